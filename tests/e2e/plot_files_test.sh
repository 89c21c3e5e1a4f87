#!/usr/bin/env bash
# Plot files on disk, on the job of the case plot_to_postscript: the CGM
# clear text plotted and read back element by element; a lower-case folder
# and name used as typed; a plot file that cannot be opened (a folder, a
# planted link, a missing folder) makes no file and no ".bak", says the
# system's reason, leaves what stands there alone and gives exit code 4; a
# link at the ".bak" name refuses the close, named as its step; a
# file-size limit loses the plot file that would pass it as a full disk
# does, and one that stops a later command keeps the plots completed; and,
# where a small file system can be mounted, a full disk loses the plot
# with its message, no completion, the older file kept (said only when
# there was one) and exit code 4 for every format.
source "$(dirname "$0")/lib.sh"
cases="$(cd "$(dirname "$0")" && pwd)/cases"
case_dir="$cases/plot_to_postscript"
e2e_begin "$1"
e2e_case_input "$case_dir"
e2e_run_case setup "$case_dir"
rm -f ./*.PS ./*.PS.bak

plot="PLOT YES YES YES ALL-NODES INTERNAL-NODE-NUMBER 'Line one' 'Line two' ' ' ' ' A4"
# plot_job <name> <format> <prefix> <file name>: one DISPLAY and two PLOTs.
plot_job() {
    printf '%s\n' "SET PLOT FORMAT $2 END END" "SET PLOT FILE '$3' '$4'" END END "DISPLAY CURRENT-SUPERELEMENT" \
        "$plot" "$plot" EXIT > "$1.JNL"
    e2e_run "$1" /STATUS=OLD /NAME=PLATES "/COMMAND-FILE=$1" /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
}

# The clear text: two pictures of whole elements, each a name line, its
# parameter lines and " ;", in the order a metafile holds them.
plot_job cleartext 435 ' ' PICTURES
[ "$E2E_STATUS" -eq 0 ] || { cat cleartext.out >&2; fail "clear text: exit code $E2E_STATUS"; }
[ "$(grep -c 'PLOTTING COMPLETED' cleartext.out)" -eq 2 ] || fail "clear text: not two PLOTTING COMPLETED"
[ -s PICTURES.CGMT ] || fail "no clear-text plot PICTURES.CGMT"
awk '
    function fail(text) { print "element " n ": " text > "/dev/stderr"; bad = 1; exit 1 }
    $0 == " ;" { if (!open) fail("an end without an element"); open = 0; next }
    !open {
        if ($0 !~ /^ [A-Za-z_]+$/) fail("not a name line: " $0)
        n++; names[n] = substr($0, 2); open = 1; next
    }
    $0 !~ /^    / && $0 !~ /^  / { fail("a parameter line without its indent: " $0) }
    END {
        if (bad) exit 1
        if (open) { print "the last element has no end" > "/dev/stderr"; exit 1 }
        for (k = 1; k <= n; k++) printf "%s\n", names[k]
    }' PICTURES.CGMT > elements || fail "the clear text does not read back"
head -4 elements | tr '\n' ' ' | grep -q '^Beg_MF MF_Version MF_Desc VDC_Type $' || fail "the header: $(head -4 elements | tr '\n' ' ')"
[ "$(tail -1 elements)" = End_MF ] || fail "the metafile does not end with End_MF"
[ "$(grep -cx BegPic elements)" -eq 2 ] && [ "$(grep -cx EndPic elements)" -eq 2 ] || fail "not two pictures"
[ "$(grep -cx BegPicBody elements)" -eq 2 ] || fail "not two picture bodies"
[ "$(grep -cx Line elements)" -gt 20 ] || fail "too few polylines: $(grep -cx Line elements)"
grep -q '^    "CGM ' PICTURES.CGMT || fail "BEGIN METAFILE has no name"

# A lower-case folder and name are used as typed.
mkdir plots
plot_job lowercase POSTSCRIPT plots/ plotx
[ "$E2E_STATUS" -eq 0 ] || { cat lowercase.out >&2; fail "lower case: exit code $E2E_STATUS"; }
[ -s plots/plotx.PS ] || { cat lowercase.out >&2; fail "no plots/plotx.PS"; }
grep -q "SET PLOT FILE 'plots/' 'plotx'" PLATES.JNL || fail "the command log does not keep the name as typed"

# Plot files that cannot be opened: no file, no .bak, the reason said, and
# what stands at the name, or at the name it is written under, left as it
# is. The message's first line keeps its field of ten characters.
mkdir FOLDER.CGMT
ln -s ../victim LINKED.PS
ln -s ../victim WRITTEN.PS.tmp
for job in "folder 435 FOLDER FOLDER STANDS" "linked POSTSCRIPT LINKED SYMBOLIC LINK STANDS AT THAT NAME" \
    "written POSTSCRIPT WRITTEN THE NAME IT IS WRITTEN UNDER: IT IS NOT FOLLOWED" \
    "missing 435 no/such/ FILE NOT FOUND" "missing POSTSCRIPT no/such/ THE FOLDER no DOES NOT EXIST"; do
    read -r name format file reason <<< "$job"
    prefix=' '
    [ "$name" = missing ] && { prefix=$file; file=M; }
    plot_job "$name" "$format" "$prefix" "$file"
    grep -qx '   \*\* ERROR WHEN OPENING PLOT       FILE' "$name.out" || fail "$name: no message 5"
    grep -q "$reason" "$name.out" || { cat "$name.out" >&2; fail "$name: the reason is not said"; }
    grep -q 'PLOTTING COMPLETED' "$name.out" && fail "$name: a plot without a file was reported as completed"
    [ "$E2E_STATUS" -eq 4 ] || { cat "$name.out" >&2; fail "$name: a refused plot gave exit code $E2E_STATUS"; }
    grep -q 'EXIT CODE 4' "$name.out" || fail "$name: the exit code is not said"
done
[ -d FOLDER.CGMT ] && [ -z "$(ls -A FOLDER.CGMT)" ] || fail "the folder at the plot file's name was touched"
[ -L LINKED.PS ] && [ "$(readlink LINKED.PS)" = ../victim ] || fail "the planted link was touched"
[ -L WRITTEN.PS.tmp ] && [ "$(readlink WRITTEN.PS.tmp)" = ../victim ] || fail "the link at .tmp was touched"
grep -qx "      WRITTEN.PS.tmp" written.out && grep -q "^WRITTEN.PS.tmp: a link stands at this name" written.err ||
    fail "the link at .tmp was not named"
[ ! -e ../victim ] || fail "the plot was written through the planted link"
rm WRITTEN.PS.tmp
ls ./*.bak ./*.tmp FOLDER.CGMT.* LINKED.PS.* WRITTEN.PS* 2> /dev/null && fail "a failed open made a file"

# A link planted at the name the older file is kept under: the step that
# failed is named, the older file stays, nothing is written through the link.
echo "older" > KEPT.PS
ln -s ../victim KEPT.PS.bak
plot_job kept POSTSCRIPT ' ' KEPT
[ "$E2E_STATUS" -eq 4 ] || { cat kept.out >&2; fail "kept: exit code $E2E_STATUS"; }
grep -q 'ERROR WHEN KEEPING THE OLDER PLOT FILE AS' kept.out || { cat kept.out >&2; fail "kept: the step is not named"; }
grep -q 'KEPT.PS.bak' kept.out || fail "kept: the .bak is not named"
grep -q 'A SYMBOLIC LINK STANDS AT THAT NAME' kept.out || fail "kept: the link is not said"
[ "$(cat KEPT.PS)" = older ] && [ -L KEPT.PS.bak ] && [ ! -e ../victim ] || fail "kept: the files were touched"
[ ! -e KEPT.PS.tmp ] || fail "kept: the new file was left"

# A file-size limit (ulimit -f) is a failed write like a full disk: the plot
# file that would pass it is lost with the system's reason and the older
# file kept, the next PLOT starts a new file, the model is saved, exit code 4.
# Where a later command's write to the model passes it too (a new record past
# the model file's end), the run stops with a system error (exit code 1), the
# plots said completed are put in place, and the model is saved as it stood
# before that command: the next opening finds no journal to roll back and
# makes the stopped command a comment in the log.
cp PLATES.MOD PLATES.JNL ..
# limited_job <name> <plots> <limit in kB> [commands after the plots...]
limited_job() {
    cp ../PLATES.MOD ../PLATES.JNL .
    rm -f LIMITED.PS*
    echo "older" > LIMITED.PS
    { printf '%s\n' "SET PLOT FORMAT POSTSCRIPT END END" "SET PLOT FILE ' ' LIMITED" END END "DISPLAY CURRENT-SUPERELEMENT"
      for _ in $(seq "$2"); do echo "$plot"; done
      printf '%s\n' "${@:4}"
      echo EXIT; } > "$1.JNL"
    E2E_STATUS=0
    (ulimit -f "$3" && exec "$QUBRIX" /STATUS=OLD /NAME=PLATES "/COMMAND-FILE=$1" /INTERFACE=LINE /FORCED-EXIT \
        /HEADER=NONE < /dev/null > "$1.out" 2> "$1.err") || E2E_STATUS=$?
    ls ./*.tmp 2> /dev/null && fail "$1: a file was left beside its name"
    [ "$(cat LIMITED.PS.bak)" = older ] || fail "$1: the older plot file was not kept"
}
limited_job limited 40 400
[ "$E2E_STATUS" -eq 4 ] || { cat limited.out limited.err >&2; fail "a plot past the file-size limit: exit code $E2E_STATUS"; }
grep -A3 'ERROR WHEN WRITING PLOT FILE' limited.out | grep -q 'OPERATING SYSTEM MESSAGE NO.:   1027' ||
    { cat limited.out >&2; fail "a plot past the file-size limit: the reason is not said"; }
grep -q 'ITS PLOTS ARE LOST' limited.out || fail "a plot past the file-size limit: the loss is not said"
[ ! -e PLATES.MOD.journal ] || fail "a plot past the file-size limit: the model was not saved"
[ "$(grep -c '^%%Page:' LIMITED.PS)" -ge 1 ] && grep -q '^%%Trailer' LIMITED.PS ||
    fail "a plot past the file-size limit: the plots after the lost file are not whole in LIMITED.PS"
limited_job stopped 2 400 "ASSEMBLY NEW 20" END
[ "$E2E_STATUS" -eq 1 ] || { cat stopped.out stopped.err >&2; fail "a write past the file-size limit: exit code $E2E_STATUS"; }
[ "$(grep -c 'PLOTTING COMPLETED' stopped.out)" -eq 2 ] || { cat stopped.out >&2; fail "the limit stopped the run before its plots"; }
sed -n '/^ #ASSEMBLY NEW 20/,$p' stopped.out | grep -A2 'FAILURE TO CREATE FILE-RECORD' | grep -q 'OPERATING SYSTEM MESSAGE NO.:   1027' &&
    grep -q '^\*\*\*\*\* SYSTEM ERROR IN ROUTINE' stopped.out || { cat stopped.out >&2; fail "a write past the file-size limit: not said"; }
[ "$(grep -c '^%%Page:' LIMITED.PS)" -eq 2 ] && grep -q '^%%Trailer' LIMITED.PS ||
    fail "a run stopped by the limit lost the plots it completed"
echo EXIT > just_exit.JNL
e2e_run after_limit /STATUS=OLD /NAME=PLATES /COMMAND-FILE=just_exit /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ ! -e PLATES.MOD.journal ] && "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" PLATES.MOD > check.out ||
    fail "after a write past the file-size limit: the model does not reopen at its save"
grep -qx '%%ASSEMBLY NEW 20' PLATES.JNL || fail "after a write past the file-size limit: the stopped command is not a comment in the log"
cp ../PLATES.MOD ../PLATES.JNL .

# A full disk, where a small file system can be mounted (as root).
mkdir small
if mount -t tmpfs -o size=16k tmpfs small 2> /dev/null; then
    trap 'umount "$E2E_WORK/small"; rm -rf "$E2E_WORK"' EXIT
    for format in POSTSCRIPT TARNO-NEUTRAL HPGL-7550 CGM-BINARY 235 435; do
        rm -f small/*
        echo "older" > small/FULL.PS
        plot_job full "$format" small/ FULL
        [ "$E2E_STATUS" -eq 4 ] || { cat full.out >&2; fail "$format: a lost plot gave exit code $E2E_STATUS"; }
        grep -q 'ERROR WHEN WRITING PLOT FILE' full.out || fail "$format: no write failure said"
        grep -q 'NO SPACE LEFT ON DEVICE' full.out || fail "$format: the system's reason is not said"
        grep -q 'EXIT CODE 4' full.out || fail "$format: the exit code is not said"
        grep -q 'PICTURE TOO COMPLEX' full.out && fail "$format: the wrong cause is named"
        [ "$(grep -c 'PLOTTING COMPLETED' full.out)" -lt 2 ] || fail "$format: the lost plot was reported as completed"
        [ "$(ls small)" = FULL.PS ] || fail "$format: a half file is left: $(ls small)"
        [ "$(cat small/FULL.PS)" = older ] || fail "$format: the older file was not kept"
        if [ "$format" = POSTSCRIPT ]; then
            grep -q 'AN OLDER FILE OF THAT NAME IS KEPT' full.out || fail "$format: the older file kept is not said"
        else
            grep -q 'OLDER FILE' full.out && fail "$format: an older file is said to be kept, but none was"
        fi
    done
    # Without an older file nothing is said to be kept, and nothing is left.
    rm -f small/*
    plot_job full POSTSCRIPT small/ FULL
    [ "$E2E_STATUS" -eq 4 ] || { cat full.out >&2; fail "no older file: exit code $E2E_STATUS"; }
    grep -q 'ITS PLOTS ARE LOST' full.out || fail "no older file: the loss is not said"
    grep -q 'OLDER FILE' full.out && fail "no older file: an older file is said to be kept"
    [ -z "$(ls small)" ] || fail "no older file: left $(ls small)"
fi
echo "plot files: ok"
