#!/usr/bin/env bash
# Ctrl+C (SIGINT), SIGTERM and SIGHUP sent to a batch run inside a long
# command: the command stops at its next abort test and is taken back whole,
# the command file is given up, nothing is written at exit (no interface or
# plot file, no .tmp left), and the run ends with exit code 3 for SIGINT
# (also over the 5 of a READ given up), 143 for SIGTERM and 129 for SIGHUP.
# The next opening makes the stopped command's lines of the log comments.
# Ctrl+C that stops EXIT writing the superelement takes no command back
# and ends with the exit code 2 of a superelement not written.
# The commands take the three signals in turn: they share every step but
# the signal's name and the exit code.
#
# Each signal is sent while its command is under way, without a race:
# READ reads its interface file from a named pipe, which the test fills in
# two halves, the signal sent between them; the other commands work on
# assemblies large enough to take seconds (OPTIMIZE PROFILE on one whose
# one element joins every node, so that each step walks them all), and the
# run is held (SIGSTOP) while the test checks that the command has started
# and not ended, then signalled and let go.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

# plate NX NY TYPE: a plate of NX x NY four-node shells, 1 apart, every node
# a super node, as a description for qubrix-ifbuild.
plate() {
    awk -v nx="$1" -v ny="$2" -v type="$3" 'BEGIN {
        cols = nx + 1; rows = ny + 1; n = cols * rows
        printf "IDENT 1 %d 3 0\n", type
        for (i = 1; i <= n; i++) printf "GNODE %d %d 6 123456\n", i, i
        for (j = 0; j < rows; j++) for (i = 0; i < cols; i++) printf "GCOORD %d %d.0 %d.0 0.0\n", j * cols + i + 1, i, j
        for (k = 1; k <= n; k++) printf "BNBCD %d 6 4 4 4 4 4 4\n", k
        e = 0
        for (j = 0; j < ny; j++) for (i = 0; i < nx; i++) {
            k = j * cols + i + 1; e++
            printf "GELMNT1 %d %d 24 0 %d %d %d %d\n", e, e, k, k + 1, k + 1 + cols, k + cols
        }
        print "IEND 0 0 0 0"
    }'
}

# started <out> <text> <pid>: waits until the run's output shows the text.
started() {
    local waited=0
    until grep -q "$2" "$1" 2> /dev/null; do
        kill -0 "$3" 2> /dev/null || { cat "$1" >&2; fail "the run ended before \"$2\""; }
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -lt 2400 ] || fail "no \"$2\" after two minutes"
    done
}

# interrupted <out> <status> <signal>: what every batch run stopped by the
# signal says, and its exit code.
interrupted() {
    local out=$1 status=$2 signal=${3:-INT} code how terminated
    case $signal in
    INT) code=3 how="THE RUN WAS INTERRUPTED" terminated="TERMINATED BY CONTROL-C OR <SHIFT><ESC>" ;;
    TERM) code=143 how="THE RUN WAS ENDED BY SIGTERM" terminated="TERMINATED BY SIGTERM" ;;
    HUP) code=129 how="THE RUN WAS ENDED BY SIGHUP" terminated="TERMINATED BY SIGHUP" ;;
    esac
    [ "$status" -eq "$code" ] || { cat "$out" >&2; fail "$out: exit code $status, expected $code"; }
    for said in "$terminated" "STOPPED READING FROM COMMAND INPUT FILE" \
        "$how: THE COMMAND UNDER WAY WAS TAKEN BACK" "$how: NO SUPERELEMENT IS WRITTEN AT EXIT" \
        "COMMAND INPUT WAS GIVEN UP BEFORE ITS END: EXIT CODE $code"; do
        grep -qF "$said" "$out" || { cat "$out" >&2; fail "$out does not say \"$said\""; }
    done
    grep -q "EXIT CODE 5" "$out" && fail "$out: a READ given up is said besides"
    grep -q "PROGRAM EXIT REQUESTED" "$out" && fail "$out: the run went on to EXIT"
    ! ls ./*.tmp > /dev/null 2>&1 || fail "$out: a .tmp file was left: $(ls ./*.tmp)"
    return 0
}

# --- READ: the signal between the two halves of the file ---------------------
plate 40 40 1 > plate.ifb
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" plate.ifb whole.FEM || fail "cannot build the plate"
head -n 300 whole.FEM > first-half
tail -n +301 whole.FEM > second-half
printf 'READ 1\nEND\nASSEMBLY NEW 10\n' > read.JNL
e2e_run start /STATUS=NEW /NAME=R "${line[@]}"
cp R.MOD R-before.MOD
mkfifo T1.FEM
(cat first-half; until [ -e go ]; do sleep 0.05; done; cat second-half) > T1.FEM 2> /dev/null &
writer=$!
status=0
"$QUBRIX" /STATUS=OLD /NAME=R /COMMAND-FILE=read /WRITE-SUPERELEMENT=10 "${line[@]}" < /dev/null \
    > >(cat > read.out) 2>&1 &
run=$!
started read.out "READING PASS   1" "$run"
kill -INT "$run"
touch go
wait "$run" || status=$?
wait "$writer" 2> /dev/null || true
sleep 0.2  # the output's copy finishes
interrupted read.out "$status"
grep -q "ABORTED READING OF SUPER ELEMENT" read.out || fail "READ did not stop inside the file"
grep -q "GIVEN UP AT LINE 1;" read.out || fail "the line the file stopped at is not named"
grep -q "ASSEMBLY NEW 10" read.out && fail "the command after READ ran"
[ ! -e T10.FEM ] || fail "an interface file was written at exit"
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump R.MOD > after.dump || fail "the model is not sound"
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump R-before.MOD > before.dump
diff -q <(grep -v -i "date\|time\|counter\|log" before.dump) <(grep -v -i "date\|time\|counter\|log" after.dump) > /dev/null ||
    fail "the READ was not taken back"
# The next opening makes the READ's lines comments; the log then replays.
: > nothing.JNL
e2e_run reopen /STATUS=OLD /NAME=R /COMMAND-FILE=nothing "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the model did not open again: $E2E_STATUS"
grep -q "LINES OF THE LOG PAST THE LAST WHOLE COMMAND ARE MADE COMMENTS" reopen.out ||
    fail "the stopped READ's lines were not made comments"
grep -q "^ READ" R.JNL && fail "the stopped READ stays a command of the log"

# --- OPTIMIZE: held, checked, then signalled --------------------------------
rm -f T1.FEM
plate 110 110 2 > big.ifb
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" big.ifb T2.FEM || fail "cannot build the large plate"
printf 'READ 2\nEND\nASSEMBLY NEW 20\nINCLUDE 2\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n' > make.JNL
e2e_run make /STATUS=NEW /NAME=O /COMMAND-FILE=make "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat make.out >&2; fail "the assembly was not made: $E2E_STATUS"; }
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump O.MOD > O-before.dump
printf 'OPTIMIZE 20 PROFILE\nASSEMBLY NEW 30\n' > opt.JNL
status=0
"$QUBRIX" /STATUS=OLD /NAME=O /COMMAND-FILE=opt /WRITE-SUPERELEMENT=20 "${line[@]}" < /dev/null \
    > >(cat > opt.out) 2>&1 &
run=$!
started opt.out "Working array allocated" "$run"
kill -STOP "$run"
grep -q "PROFILE AFTER\|MODEL RENUMBERED\|ASSEMBLY NEW 30" opt.out && fail "OPTIMIZE ended before it was signalled"
kill -TERM "$run"
kill -CONT "$run"
wait "$run" || status=$?
sleep 0.2
interrupted opt.out "$status" TERM
grep -q "ASSEMBLY NEW 30" opt.out && fail "the command after OPTIMIZE ran"
[ ! -e T20.FEM ] || fail "an interface file was written at exit"
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump O.MOD > O-after.dump || fail "the optimised model is not sound"
diff -q <(grep -v -i "date\|time\|counter\|log" O-before.dump) <(grep -v -i "date\|time\|counter\|log" O-after.dump) \
    > /dev/null || fail "OPTIMIZE changed the model"
# --- The other long commands: held, checked, then signalled -----------------
# held <name> <model> <job> <started> <ended> [signal]: runs the job on a copy of the
# model, holds the run once its output shows <started>, checks that it does
# not show <ended> (the command has not ended), signals it and lets it go;
# then the run was interrupted, the command after it did not run, nothing
# was written at exit and the model is as it was.
held() {
    local name=$1 model=$2 job=$3 started_text=$4 ended_text=$5 signal=${6:-INT} status=0 run
    mkdir "$name" && cp "$model.MOD" "$model.JNL" "$name/"
    (
        cd "$name"
        printf '%b' "$job" "ASSEMBLY NEW 30\n" > job.JNL
        "$QUBRIX" /STATUS=OLD /NAME="$model" /COMMAND-FILE=job /WRITE-SUPERELEMENT=10 "${line[@]}" < /dev/null \
            > >(cat > run.out) 2>&1 &
        run=$!
        started run.out "$started_text" "$run"
        kill -STOP "$run"
        grep -q "$ended_text" run.out && { kill -CONT "$run"; fail "$name: the command ended before it was signalled"; }
        kill -"$signal" "$run"
        kill -CONT "$run"
        wait "$run" || status=$?
        sleep 0.2
        interrupted run.out "$status" "$signal"
        grep -q "ASSEMBLY NEW 30" run.out && fail "$name: the command after it ran"
        [ ! -e T10.FEM ] || fail "$name: an interface file was written"
        if [ -n "${HELD_PLOTS_KEPT:-}" ]; then
            [ -s "$HELD_PLOTS_KEPT" ] || fail "$name: the plot file with the finished plots was lost"
        else
            ! ls ./*.PS > /dev/null 2>&1 || fail "$name: a plot file was left"
        fi
        "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump "$model.MOD" > after.dump || fail "$name: the model is not sound"
        diff -q <(grep -v -i "date\|time\|counter\|log" ../big-before.dump) \
            <(grep -v -i "date\|time\|counter\|log" after.dump) > /dev/null || fail "$name: the model changed"
    ) || exit 1
}

plate 300 300 1 > large.ifb
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" large.ifb T1.FEM || fail "cannot build the 90,000-node plate"
printf 'READ 1\nEND\nASSEMBLY NEW 10\nINCLUDE 1\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n' > large.JNL
e2e_run large /STATUS=NEW /NAME=B /COMMAND-FILE=large "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat large.out >&2; fail "the large assembly was not made: $E2E_STATUS"; }
mv T1.FEM plate.FEM  # kept aside for the replay of the log after INCLUDE
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump B.MOD > big-before.dump

held write B 'WRITE 10\n' "WRITING: SUPER ELEMENT TYPE" "WRITTEN" TERM
grep -q "THE FILE T10.FEM IS LEFT AS IT WAS" write/run.out || fail "WRITE did not stop inside its file"
held print B 'PRINT NODE COORDINATES UNTAGGED\nEND\nEND\n' "C O O R D I N A T E S" "^ END" HUP
held display B 'DISPLAY CURRENT-SUPERELEMENT\n' "#DISPLAY CURRENT-SUPERELEMENT" "ASSEMBLY NEW 30" TERM
held plot B "SET PLOT FORMAT POSTSCRIPT COLOUR ON PAGE-SIZE A4\nEND\nEND\nPLOT YES NO YES ALL-NODES INTERNAL-NODE-NUMBER 'big' ' ' ' ' ' ' A4\n" \
    "#PLOT YES" "PLOTTING COMPLETED" HUP
grep -q "PLOT NOT COMPLETED" plot/run.out || fail "PLOT did not stop inside its drawing"
# A PLOT cut short after a finished one in the same file: the file keeps
# the finished page, put in place with the cut page last, and says so.
plot_line="PLOT YES NO YES ALL-NODES INTERNAL-NODE-NUMBER"
HELD_PLOTS_KEPT=B.PS held second_plot B \
    "SET PLOT FORMAT POSTSCRIPT COLOUR ON PAGE-SIZE A4\nEND\nEND\n$plot_line 'first' ' ' ' ' ' ' A4\n$plot_line 'second' ' ' ' ' ' ' A4\n" \
    "#$plot_line 'SECOND'" "ASSEMBLY NEW 30"
grep -q "PLOT NOT COMPLETED" second_plot/run.out || fail "the second PLOT did not stop inside its drawing"
grep -q "THE PLOT FILE KEEPS THE PLOTS BEFORE; ITS LAST PAGE IS NOT COMPLETE" second_plot/run.out \
    || fail "the run does not say the plot file keeps the finished plot"
grep -q "^%%Pages: 2" second_plot/B.PS || fail "the plot file does not hold the finished page and the cut one"
# INCLUDE of the plate into its assembly again, three times in one command:
# signalled in the first check, and after the first inclusion is made (the
# signal lands in the second), the command is taken back whole, the finished
# inclusion with it. The next opening makes its lines comments, and the log
# read back into a fresh model gives the same model.
include_job='INCLUDE 1\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n1\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n1\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n'
held include_check B "$include_job" "INCLUDE? NOPRINT-CHECK-INCLUDE" "CHECK INCLUDE SUMMARY"
grep -q "CHECK-INCLUD/NOPRINT-CHECK-INCLUDE ABORTED" include_check/run.out || fail "INCLUDE did not stop in its check"
held include B "$include_job" "SUPER ELEMENT INCLUDED" "/END/ END" TERM
(
    cd include
    : > nothing.JNL
    e2e_run reopen /STATUS=OLD /NAME=B /COMMAND-FILE=nothing "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] || { cat reopen.out >&2; fail "include: the model did not open again"; }
    grep -q "LINES OF THE LOG PAST THE LAST WHOLE COMMAND ARE MADE COMMENTS" reopen.out ||
        fail "include: the stopped INCLUDE's lines were not made comments"
    [ "$(grep -c "^ INCLUDE" B.JNL)" -eq 1 ] || fail "include: the stopped INCLUDE stays a command of the log"
    mv ../plate.FEM T1.FEM
    e2e_replay B COPY /STATUS=NEW
) || exit 1
# OPTIONS orders the graph of the lower superelement's shells in a work
# pool large enough for it.
printf 'MSIZE-QUBRIX-WORK 40000000\n' > tarno.cfg
TARNO_CONFIG="$PWD/tarno.cfg" held options B 'OPTIMIZE 10 OPTIONS PROFILE LOWER-LEVEL-SUPER-ELEMENT 1 100\n' \
    "OPTIMIZING:" "OPTIMIZATION PERFORMED" HUP

# Ctrl+C after the last command, while EXIT writes the superelement: no
# command is taken back, the write is given up and the file left as it was,
# and the run ends with exit code 2, as for a superelement EXIT could not
# write.
mkdir at_exit && cp B.MOD B.JNL at_exit/
(
    cd at_exit
    : > job.JNL
    status=0
    "$QUBRIX" /STATUS=OLD /NAME=B /COMMAND-FILE=job /WRITE-SUPERELEMENT=10 "${line[@]}" < /dev/null \
        > >(cat > run.out) 2>&1 &
    run=$!
    started run.out "WRITING: SUPER ELEMENT TYPE" "$run"
    kill -STOP "$run"
    grep -q "WRITTEN" run.out && { kill -CONT "$run"; fail "at exit: the write ended before it was signalled"; }
    kill -INT "$run"
    kill -CONT "$run"
    wait "$run" || status=$?
    sleep 0.2
    [ "$status" -eq 2 ] || { cat run.out >&2; fail "at exit: exit code $status, expected 2"; }
    for said in "TERMINATED BY CONTROL-C OR <SHIFT><ESC>" "WRITING OF SUPER ELEMENTS ABORTED" \
        "THE FILE T10.FEM IS LEFT AS IT WAS"; do
        grep -qF "$said" run.out || { cat run.out >&2; fail "at exit: no \"$said\""; }
    done
    grep -q "TAKEN BACK\|GIVEN UP" run.out && { cat run.out >&2; fail "at exit: a command was said taken back"; }
    [ ! -e T10.FEM ] || fail "at exit: an interface file was written"
    ! ls ./*.tmp > /dev/null 2>&1 || fail "at exit: a .tmp file was left"
) || exit 1
echo "interrupt: ok"
