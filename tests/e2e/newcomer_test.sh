#!/usr/bin/env bash
# The mistakes a new user makes, told as whole runs: --help and --version
# answered and refused words ended with exit code 6 before anything is
# opened; a failed start said on standard error with how to make a model; a
# report page in a command file that takes only an answer standing next; a
# given-up command file named with its line; READ and WRITE naming their
# files and folders; STATUS NEW over a model telling of its .bak; piped
# lines echoed where they are read; the model checker refusing a file that
# is no model file; qubrix-ifbuild's usage, its refusal of a wrong line and
# of a link, and the older file it keeps.
source "$(dirname "$0")/lib.sh"
fixtures="$(cd "$(dirname "$0")" && pwd)/batch_ends"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

nothing_opened() {
    local listing
    listing=$(ls -A)
    [ -z "$listing" ] || fail "$1: files were made: $listing"
}

# --- The command-line words -------------------------------------------------
mkdir words && cd words
printf 'ASSEMBLY NEW 5\n' > QUBRIX.INI
printf '[qubrix]\nCOMMAND-FILE=x\n' > job.arg
# Each case: the words, the exit code, a text standard output or standard
# error must hold.
while IFS='|' read -r words code text; do
    read -ra argv <<< "$words"
    status=0
    "$QUBRIX" "${argv[@]}" < /dev/null > run.out 2> run.err || status=$?
    [ "$status" -eq "$code" ] || { cat run.out run.err >&2; fail "$words: exit code $status, expected $code"; }
    grep -qF -- "$text" run.out run.err || { cat run.out run.err >&2; fail "$words: no \"$text\""; }
    rm run.out run.err
    [ "$(ls -A | sort | tr '\n' ' ')" = "QUBRIX.INI job.arg " ] || fail "$words: something was opened: $(ls -A)"
done <<'CASES'
--help|0|/COMMAND-FILE=file
-h /STATUS=NEW /NAME=J /INTERFACE=LINE /FORCED-EXIT|0|Exit codes
/FOO=1 --help /ARGFILE=job.arg|0|--help | -h | --version
--version /INTERFACE=LINE|0|QUBRIX 7.4-03
/STATUS=NEW /NAME=Q2 /COMMANDFILE=ok /INTERFACE=LINE /FORCED-EXIT|6|Cmd.Line: /COMMANDFILE is not a qualifier of QUBRIX (did you mean /COMMAND-FILE?)
/FOO=1 /INTERFACE=LINE /FORCED-EXIT|6|Cmd.Line: /FOO is not a qualifier of QUBRIX (qubrix --help lists them)
/STATUS=NEW /NAME=J /INTERFCE=LINE /FORCED-EXIT|6|did you mean /INTERFACE?
--helo /INTERFACE=LINE /FORCED-EXIT|6|Cmd.Line: --helo is not an option of QUBRIX
/ARGFILE=job.arg /NOFORCED-EXITT|6|did you mean /NOFORCED-EXIT?
/STATUS=NEW /NAME=J /PLOT-FORMAT=PNG /INTERFACE=LINE /FORCED-EXIT|6|Cmd.Line: /PLOT-FORMAT=PNG is refused: /PLOT-FORMAT takes TARNO-NEUTRAL, POSTSCRIPT,
/STATUS=NEW /PLOT-FORMAT=HPGL-7470 /INTERFACE=LINE /FORCED-EXIT|6|/PLOT-FORMAT=HPGL-7470 is refused
/STATUS=NEW /NAME= /INTERFACE=LINE /FORCED-EXIT|6|Cmd.Line: /NAME= is refused: /NAME needs a value
/STATUS=NEW /NAME=J /PLOT-PAGE-SIZE=B4 /INTERFACE=LINE /FORCED-EXIT|6|/PLOT-PAGE-SIZE=B4 is refused: /PLOT-PAGE-SIZE takes A4 with the plot format TARNO-NEUTRAL
/STATUS=NEW /NAME=J /PLOT-FORMAT=PDF /PLOT-PAGE-SIZE=A0 /INTERFACE=LINE|6|takes A1, A2, A3, A4, A5 or US-LETTER with the plot format PDF
/STATUS=NEW /NAME=J /PLOT-ORIENTATION=LANDSCAPE /INTERFACE=LINE|6|/PLOT-ORIENTATION takes PORTRAIT with the plot format TARNO-NEUTRAL
/STATUS=NEWER /NAME=J /INTERFACE=LINE /FORCED-EXIT|6|Cmd.Line: /STATUS=NEWER is refused: /STATUS takes OLD, NEW or UNKNOWN
/STATUS=NEW /NAME=J /INTERFACE=TEXT /FORCED-EXIT|6|/INTERFACE=TEXT is refused: /INTERFACE takes LINE, WINDOWS, PICK or COMMAND
/STATUS=NEW /NAME=J /EYEDIR-X=up /INTERFACE=LINE /FORCED-EXIT|6|/EYEDIR-X=up is refused: /EYEDIR-X takes a number
/STATUS=NEW /NAME=J /WINDOW-SIZE=big /INTERFACE=LINE /FORCED-EXIT|6|/WINDOW-SIZE=big is refused: /WINDOW-SIZE takes a whole number
/STATUS=NEW /NAME=J /WRITE-SUPERELEMENT=x /INTERFACE=LINE /FORCED-EXIT|6|/WRITE-SUPERELEMENT=x is refused
/STATUS=NEW /NAME=J /P-F=PDF /INTERFACE=LINE /FORCED-EXIT|6|/P-F abbreviates more than one qualifier: /PLOT-FORMAT or /PRINT-FORMFEED
first.JNL /INTERFACE=LINE /FORCED-EXIT|6|Cmd.Line: first.JNL is not a qualifier of QUBRIX (did you mean /COMMAND-FILE=first?)
/STATUS=NEW /NAME=J -x /INTERFACE=LINE -LX|6|-LX is refused: -L must stand by itself
/STATUS=NEW /NAME=J -x /INTERFACE=LINE /FORCED-EXIT|6|Cmd.Line: -x is not a qualifier of QUBRIX
CASES
cd ..

# The usage does not offer /HELP, an abbreviation of HELPFILE.
"$QUBRIX" --help > usage.out
grep -q "/HELP\b" usage.out && fail "the usage offers /HELP"
rm usage.out

# A word after a word ending in "=" is that qualifier's value ("--x", or
# a path); names the program reads outside the table and -L are kept;
# values the qualifiers take pass.
mkdir values && cd values
printf 'ASSEMBLY NEW 5\n' > job.JNL
e2e_run dash /STATUS=NEW /NAME= --x /COMMAND-FILE=job -L /FORCED-EXIT /HEADER=NONE /PRINT-PAGESIZE=20
[ "$E2E_STATUS" -eq 0 ] || { cat dash.out dash.err >&2; fail "/NAME= --x: exit code $E2E_STATUS"; }
[ -f ./--x.MOD ] || fail "/NAME= --x did not name the model --x"
mkdir sub
e2e_run path /STATUS=new /NAME= sub/first /COMMAND-FILE=job /INTERFACE=l /FORCED-EXIT /PLOT-FORMAT=pdf \
    /PLOT-PAGE-SIZE=A3 /PLOT-ORIENTATION=LANDSCAPE /EYEDIR-X=1 /WINDOW-SIZE=120 /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { cat path.out path.err >&2; fail "values taken: exit code $E2E_STATUS"; }
[ -f sub/first.MOD ] || fail "/NAME= sub/first did not name the model sub/first"
grep -q "Illegal plot" path.out && fail "a plot value taken at the check was refused at the start"
# An unknown name in the argument file stays allowed.
printf '[tarno]\nOTHER-PROGRAMS-QUALIFIER=1\n' > family.arg
e2e_run family /STATUS=NEW /NAME=F /ARGFILE=family.arg /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat family.out >&2; fail "unknown name in the argument file: exit code $E2E_STATUS"; }
cd ..

# --- A start that fails -------------------------------------------------------
mkdir empty && cd empty
e2e_run start "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "missing model: exit code $E2E_STATUS"
grep -q "QUBRIX COULD NOT START:" start.err || { cat start.err >&2; fail "missing model: nothing on standard error"; }
grep -q "29:FILE NOT FOUND" start.err || fail "missing model: standard error does not say why"
grep -q "A NEW MODEL IS MADE WITH /STATUS=NEW /NAME=QUBRIX" start.out ||
    fail "missing model: no line on how to make one"
cd ..

# --- Report pages in a command file -------------------------------------------
mkdir pages && cd pages
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" "$fixtures/T102.FEM.ifb" T102.FEM || fail "cannot build T102.FEM"
# The check report fills more than a screen page of 12 lines. Each case:
# what follows CHECK-INCLUDE (on its line, or on lines of their own as "\n"),
# the log line the include is logged with, and whether the report's second
# page (node 18) is shown. The next command line is no answer: the question
# is withdrawn and the include performed; a CONTINUE or END standing next,
# as a log of typed answers holds them, answers it.
while IFS='|' read -r after logged second_page; do
    printf 'READ 102\nEND\nSET PRINT PAGESIZE SCREEN 12\nEND\nEND\nASSEMBLY NEW 900\nINCLUDE 102\n' > job.JNL
    printf "CHECK-INCLUDE$after\nPERFORM-INCLUDE\nEND\nASSEMBLY NEW 901\n" >> job.JNL
    rm -f P.MOD P.JNL
    e2e_run page /STATUS=NEW /NAME=P /COMMAND-FILE=job "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] || { cat page.out >&2; fail "page answers '$after': exit code $E2E_STATUS"; }
    grep -q "SUPER ELEMENT INCLUDED" page.out || fail "page answers '$after': not included"
    grep -q "^ #ASSEMBLY NEW 901" page.out || fail "page answers '$after': the next command did not run"
    grep -qx " $logged" P.JNL || { cat P.JNL >&2; fail "page answers '$after': not logged as '$logged'"; }
    shown=$(grep -c "^   102      1     18 " page.out || true)
    [ "$shown" -eq "$second_page" ] || { cat page.out >&2; fail "page answers '$after': second page shown $shown times"; }
    rm -rf copy && mkdir copy
    e2e_replay P copy/P /STATUS=NEW /HEADER=NONE
done <<'CASES'
|INCLUDE 102 CHECK-INCLUDE|1
 CONTINUE|INCLUDE 102 CHECK-INCLUDE CONTINUE|1
\n%% a comment\nC|INCLUDE 102 CHECK-INCLUDE|1
CASES
cd ..

# --- A command file given up ---------------------------------------------------
mkdir given_up && cd given_up
printf 'ASSEMBLY NEW 20\n%% a comment\nASSEMBLI NEW 20\nASSEMBLY NEW 21\n' > job.JNL
e2e_run job /STATUS=NEW /NAME=G /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 3 ] || fail "given up: exit code $E2E_STATUS"
grep -q "COMMAND FILE job.JNL GIVEN UP AT LINE 3; ITS REST IS NOT RUN" job.out ||
    { cat job.out >&2; fail "given up: the file and line are not named"; }
grep -q "#ASSEMBLY NEW 21" job.out && fail "given up: its rest was run"
cd ..

# --- READ and WRITE name their files; a name with .MOD; STATUS NEW over a model
mkdir -p files/job files/run && cd files/run
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" "$fixtures/T102.FEM.ifb" T102.FEM || fail "cannot build T102.FEM"
printf 'READ 102\nEND\nASSEMBLY NEW 20\nINCLUDE 102\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\nWRITE 20\n' > job.JNL
e2e_run write /STATUS=NEW /NAME=../job/MYJOB.MOD /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat write.out >&2; fail "write: exit code $E2E_STATUS"; }
[ -f ../job/MYJOB.MOD ] && [ -f ../job/MYJOB.JNL ] || fail "/NAME=../job/MYJOB.MOD did not make MYJOB.MOD: $(ls ../job)"
grep -q "INTERFACE FILE READ: ./T102.FEM" write.out || fail "READ does not name its file"
grep -q "INTERFACE FILE WRITTEN: ./T20.FEM" write.out || fail "WRITE does not name its file"
[ -f T20.FEM ] || fail "T20.FEM is not where WRITE said"
grep -q "OLDER MODEL FILE" write.out && fail "a first model said an older one was kept"
printf 'ASSEMBLY NEW 30\n' > again.JNL
e2e_run again /STATUS=NEW /NAME=../job/MYJOB /COMMAND-FILE=again "${line[@]}"
grep -q "THE OLDER MODEL FILE IS KEPT AS ../job/MYJOB.MOD.bak" again.out || { cat again.out >&2; fail "no word of the .bak"; }
[ -f ../job/MYJOB.MOD.bak ] || fail "the older model was not kept"
cd ../..

# --- Piped lines echoed where they are read --------------------------------------
mkdir piped && cd piped
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" "$fixtures/T102.FEM.ifb" T102.FEM || fail "cannot build T102.FEM"
printf 'READ 102\n' > typed
E2E_STDIN=typed e2e_run piped /STATUS=NEW /NAME=S2 /INTERFACE=LINE /HEADER=NONE
order=$(grep -n "READ 102\|HAVE YOU REMEMBERED\|INTERFACE FILE READ" piped.out | cut -d: -f1 | tr '\n' ' ')
[ "$(grep -c "READ 102" piped.out)" -eq 1 ] || { cat piped.out >&2; fail "piped: the line is not echoed once"; }
read -r first second third <<< "$order"
[ "$first" -lt "$second" ] && [ "$second" -lt "$third" ] || { cat piped.out >&2; fail "piped: echoed out of order"; }
cd ..

# --- The model checker on a file that is no model file ------------------------------
status=0
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" piped/T102.FEM > check.out 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "modelcheck on an interface file: exit code $status, expected 2"
grep -q "not a model file" check.out || fail "modelcheck on an interface file: not said"
# Its own words: each case the words, the exit code, a text its standard
# output or standard error must hold.
while IFS='|' read -r words code text; do
    read -ra argv <<< "$words"
    status=0
    "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" "${argv[@]}" > check.out 2>&1 || status=$?
    [ "$status" -eq "$code" ] || { cat check.out >&2; fail "modelcheck $words: exit code $status, expected $code"; }
    grep -qF -- "$text" check.out || { cat check.out >&2; fail "modelcheck $words: no \"$text\""; }
done <<'CASES'
--help|0|usage: qubrix-modelcheck [--dump] FILE
-h piped/T102.FEM|0|Exit codes:
piped/T102.FEM --version|0|qubrix-modelcheck 7.4-03
--dumb piped/T102.FEM|2|--dumb is not an option
piped/T102.FEM other.MOD|2|one FILE is checked at a time
-- --help|2|cannot open
CASES
# --- qubrix-ifbuild as a user runs it -------------------------------------------------
mkdir ifbuild && cd ifbuild
ifbuild="$E2E_BUILD/tools/ifbuild/qubrix-ifbuild"
"$ifbuild" --help > help.out || fail "qubrix-ifbuild --help: exit code $?"
grep -q "REPEAT n" help.out || fail "qubrix-ifbuild --help names no entries"
printf 'IDENT 1 2 3 0\nGNODE 1 1 6 123456\nIEND 0\n' > one.ifb
printf 'IDENT 1 2 3 0\nGNODE 1 x 6 123456\n' > wrong.ifb
status=0
"$ifbuild" wrong.ifb T2.FEM 2> wrong.err || status=$?
[ "$status" -eq 1 ] && grep -q "not a number: x" wrong.err || fail "a wrong description: exit code $status"
[ ! -e T2.FEM ] && [ ! -e T2.FEM.tmp ] || fail "a wrong description left a file"
"$ifbuild" one.ifb T2.FEM || fail "qubrix-ifbuild one.ifb"
[ "$(head -c 14 T2.FEM)" = "IDENT     1.00" ] || fail "the IDENT card is not in its columns"
cp T2.FEM first.FEM
"$ifbuild" one.ifb T2.FEM || fail "qubrix-ifbuild over an older file"
cmp -s T2.FEM.bak first.FEM || fail "the older file is not kept as T2.FEM.bak"
ln -s elsewhere.FEM T9.FEM
status=0
"$ifbuild" one.ifb T9.FEM 2> link.err || status=$?
[ "$status" -eq 1 ] && [ ! -e elsewhere.FEM ] && [ -L T9.FEM ] || fail "qubrix-ifbuild wrote through a link"
cd ..

echo "newcomer: ok"
