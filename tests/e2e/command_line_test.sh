#!/usr/bin/env bash
# The command line as a script meets it: plot page sizes checked against the
# format the run starts with (the command line's, else the argument file's);
# eye directions and superelement numbers outside what the program keeps, a
# "/NAME=" with nothing after it, and an argument file that cannot be read,
# each refused with exit code 6 before anything is opened; keyword values
# abbreviated while unique; --help naming every qualifier taken.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# --- Refused before anything is opened ------------------------------------------
mkdir words && cd words
printf '[qubrix]\nPLOT-FORMAT=POSTSCRIPT\n' > ps.arg
printf '[qubrix]\nPLOT-FORMAT=HPGL-7\nPLOT-FORMAT=PD\n' > pdf.arg
mkdir folder.arg
present="folder.arg pdf.arg ps.arg "
# Each case: the words after /STATUS=NEW /NAME=J /INTERFACE=LINE
# /FORCED-EXIT, the exit code, and a text standard error must hold.
while IFS='|' read -r words text; do
    read -ra argv <<< "$words"
    status=0
    "$QUBRIX" /STATUS=NEW /NAME=J /INTERFACE=LINE /FORCED-EXIT "${argv[@]}" < /dev/null > run.out 2> run.err ||
        status=$?
    [ "$status" -eq 6 ] || { cat run.out run.err >&2; fail "$words: exit code $status, expected 6"; }
    grep -qF -- "$text" run.err || { cat run.out run.err >&2; fail "$words: no \"$text\""; }
    rm run.out run.err
    [ "$(ls -A | sort | tr '\n' ' ')" = "$present" ] || fail "$words: something was opened: $(ls -A)"
done <<'CASES'
/ARGFILE=ps.arg /PLOT-PAGE-SIZE=A0|Cmd.Line: /PLOT-PAGE-SIZE=A0 is refused: /PLOT-PAGE-SIZE takes A1, A2, A3, A4, A5 or US-LETTER with the plot format POSTSCRIPT
/ARGFILE=ps.arg /PLOT-FORMAT=TARNO /PLOT-PAGE-SIZE=A3|/PLOT-PAGE-SIZE takes A4 with the plot format TARNO-NEUTRAL
/ARGFILE=pdf.arg /PLOT-PAGE-SIZE=A0|with the plot format PDF
/PLOT-ORIENTATION=LANDSCAPE|/PLOT-ORIENTATION takes PORTRAIT with the plot format TARNO-NEUTRAL
/PLOT-FORMAT=HPGL-7|HPGL-7 abbreviates more than one value of /PLOT-FORMAT: HPGL-7470 or HPGL-7550
/EYEDIR-X=1e39|Cmd.Line: /EYEDIR-X=1e39 is refused: /EYEDIR-X takes 0 or a number from 1.2E-38 to 3.4E+38 in size
/EYEDIR-Y=-3.5e38|/EYEDIR-Y=-3.5e38 is refused
/EYEDIR-Z=1e-50|/EYEDIR-Z=1e-50 is refused
/EYEDIR-X=1e400|/EYEDIR-X=1e400 is refused: /EYEDIR-X takes a number
/STRUCTURE-TYPE=|Cmd.Line: /STRUCTURE-TYPE= is refused: /STRUCTURE-TYPE needs a value
/FORCED-EXIT=|/FORCED-EXIT= is refused: /FORCED-EXIT takes no value
/NOHEADER=|/NOHEADER= is refused: /NOHEADER takes no value
/WRITE-SUPERELEMENT=-7|Cmd.Line: /WRITE-SUPERELEMENT=-7 is refused: /WRITE-SUPERELEMENT takes a superelement number from 1 to 10000000
/WRITE-SUPERELEMENT=0|/WRITE-SUPERELEMENT=0 is refused
/WRITE-SUPERELEMENT=10000001|/WRITE-SUPERELEMENT=10000001 is refused
/ARGFILE=nothere.arg|Cmd.Line: the argument file nothere.arg cannot be read: 29:FILE NOT FOUND
/ARGFILE=folder.arg|Cmd.Line: the argument file folder.arg cannot be read
/COM=x|/COM abbreviates more than one qualifier: /COMPANY-NAME or /COMMAND-FILE
CASES
cd ..

# --help names every qualifier the program takes, and every STATUS value.
"$QUBRIX" --help > usage.out
for name in EXECUTABLE HEADER PREFIX NAME STATUS ARGFILE INTERFACE COMPANY-NAME DISPLAY-DEVICE DISPLAY-COLOUR \
    PLOT-COLOUR PLOT-FORMAT PLOT-PAGE-SIZE PLOT-ORIENTATION READ-SUPERELEMENT WRITE-SUPERELEMENT COMMAND-FILE \
    FORCED-EXIT MENUFILE HELPFILE ARGINFO STRUCTURE-TYPE EYEDIR-X EYEDIR-Y EYEDIR-Z PROGRAM VERSION MODE \
    PARENT-NETADDR PARENT-NODE NETDEBUG WINDOW-SIZE PRINT-FORMFEED INPUT-FILE PRINT-PAGESIZE RUN-MODE; do
    grep -q -- "/$name\b" usage.out || fail "--help does not name /$name"
done
grep -q "OLD|NEW|UNKNOWN" usage.out || fail "--help does not name STATUS UNKNOWN"
grep -q "1 to 10000000" usage.out || fail "--help does not give the range of /WRITE-SUPERELEMENT"

# --- Taken, and the run starts as they say ----------------------------------------
e2e_plot_views_model

# plots <name> [qualifiers...]: one plot of the model into <name>.<ext>, the
# format and page as the qualifiers left them, the clock fixed.
plots() {
    local name=$1
    shift
    cp model/JACKET.MOD model/JACKET.JNL .
    printf '%s\n' "SET PLOT FILE ' ' $name" END END "DISPLAY CURRENT-SUPERELEMENT" \
        "PLOT YES NO NO NONE NONE 'View' ' ' ' ' ' ' A4" EXIT > "$name.JNL"
    e2e_run_clocked "$name" /STATUS=OLD /NAME=JACKET "/COMMAND-FILE=$name" /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE "$@"
    [ "$E2E_STATUS" -eq 0 ] || { cat "$name.out" "$name.err" >&2; fail "$name: exit code $E2E_STATUS"; }
    grep -q 'PLOTTING COMPLETED' "$name.out" || { cat "$name.out" >&2; fail "$name: no plot"; }
    ! grep -q "Illegal plot\|passed over\|LENGTH OF VECTOR" "$name.out" || { cat "$name.out" >&2; fail "$name: said"; }
}

page_size() { pdfinfo "$1" | sed -n 's/^Page size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p'; }

# The argument file's format takes the command line's page: A3 turned.
printf '[qubrix]\nPLOT-FORMAT=PD\n' > pdf.arg
plots A3 /ARGFILE=pdf.arg /PLOT-PAGE-SIZE=A3 /PLOT-ORIENTATION=L
[ "$(page_size A3.PDF)" = "1190.55 x 841.89" ] || fail "argument file's PDF on A3 landscape: $(page_size A3.PDF)"
# A value abbreviated while unique, on the command line: PD is PDF, US US-LETTER.
plots US /PLOT-FORMAT=PD /PLOT-PAGE-SIZE=US
[ "$(page_size US.PDF)" = "612 x 792" ] || fail "PD on US: $(page_size US.PDF)"

# An eye direction whose squares leave the float range gives the view of
# the same direction in small numbers.
plots small /PLOT-FORMAT=POSTSCRIPT /EYEDIR-X=0.5 /EYEDIR-Y=-1 /EYEDIR-Z=0.5
plots large /PLOT-FORMAT=POSTSCRIPT /EYEDIR-X=1e20 /EYEDIR-Y=-2e20 /EYEDIR-Z=1e20
plots largest /PLOT-FORMAT=POSTSCRIPT /EYEDIR-X=1.5e38 /EYEDIR-Y=-3e38 /EYEDIR-Z=1.5e38
cmp -s small.PS large.PS || fail "the eye direction 1e20 -2e20 1e20 does not give the view of 0.5 -1 0.5"
cmp -s small.PS largest.PS || fail "the eye direction 1.5e38 -3e38 1.5e38 does not give the view of 0.5 -1 0.5"

# The same from SET GRAPHICS EYE-DIRECTION.
cp model/JACKET.MOD model/JACKET.JNL .
printf '%s\n' "SET GRAPHICS EYE-DIRECTION 1e20 -2e20 1e20" END END "SET PLOT FILE ' ' set" END END \
    "DISPLAY CURRENT-SUPERELEMENT" "PLOT YES NO NO NONE NONE 'View' ' ' ' ' ' ' A4" EXIT > set.JNL
LD_PRELOAD="$E2E_BUILD/tests/e2e/libclock_shim.so" QUBRIX_FIXED_TIME=1781000000 TZ=UTC \
    "$QUBRIX" /STATUS=OLD /NAME=JACKET /COMMAND-FILE=set /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
    /PLOT-FORMAT=POSTSCRIPT < /dev/null > set.out 2>&1 || { cat set.out >&2; fail "SET GRAPHICS EYE-DIRECTION 1e20"; }
cmp -s small.PS set.PS || fail "SET GRAPHICS EYE-DIRECTION 1e20 -2e20 1e20 does not give the view of 0.5 -1 0.5"

# An argument file's value out of range is said and passed over, as any
# value of the file its qualifier does not take.
printf '[qubrix]\nEYEDIR-X=1e39\n' > eye.arg
cp model/JACKET.MOD model/JACKET.JNL .
e2e_run said /STATUS=OLD /NAME=JACKET /ARGFILE=eye.arg /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { cat said.out said.err >&2; fail "eye.arg: exit code $E2E_STATUS"; }
grep -q "Cmd.Line: /EYEDIR-X=1e39 passed over: out of range" said.out || { cat said.out >&2; fail "eye.arg: the value is not said"; }

# /NOWRITE-SUPERELEMENT writes nothing, exit code 0; a number in range that
# names no superelement is known only at exit: exit code 2.
cp model/JACKET.MOD model/JACKET.JNL .
printf 'EXIT\n' > end.JNL
e2e_run nowrite /STATUS=OLD /NAME=JACKET /COMMAND-FILE=end /NOWRITE-SUPERELEMENT /INTERFACE=LINE /FORCED-EXIT
[ "$E2E_STATUS" -eq 0 ] || { cat nowrite.out >&2; fail "/NOWRITE-SUPERELEMENT: exit code $E2E_STATUS"; }
e2e_run missing /STATUS=OLD /NAME=JACKET /COMMAND-FILE=end /WRITE-SUPERELEMENT=9999 /INTERFACE=LINE /FORCED-EXIT
[ "$E2E_STATUS" -eq 2 ] || { cat missing.out >&2; fail "/WRITE-SUPERELEMENT=9999: exit code $E2E_STATUS"; }
