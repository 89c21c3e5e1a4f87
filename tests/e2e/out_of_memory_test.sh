#!/usr/bin/env bash
# Memory that runs out, under a series of address-space limits (ulimit -v):
# a hidden-line DISPLAY and PLOT of a 150 x 150 plate (the DISPLAY on the
# dummy device resolves nothing; the PLOT does), and INCLUDE of it,
# each either done or stopped and taken back with its message ("OUT OF
# MEMORY IN COMMAND"), exit code 1 and the commands before it saved; never
# an abort. The model then opens again whole.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

awk -v nx=150 -v ny=150 'BEGIN {
    cols = nx + 1; rows = ny + 1; n = cols * rows
    printf "IDENT 1 1 3 0\n"
    for (i = 1; i <= n; i++) printf "GNODE %d %d 6 123456\n", i, i
    for (j = 0; j < rows; j++) for (i = 0; i < cols; i++) printf "GCOORD %d %d.0 %d.0 0.0\n", j * cols + i + 1, i, j
    for (k = 1; k <= n; k += 151) printf "BNBCD %d 6 4 4 4 4 4 4\n", k
    e = 0
    for (j = 0; j < ny; j++) for (i = 0; i < nx; i++) {
        k = j * cols + i + 1; e++
        printf "GELMNT1 %d %d 24 0 %d %d %d %d\n", e, e, k, k + 1, k + 1 + cols, k + cols
    }
    print "IEND 0 0 0 0"
}' > plate.ifb
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" plate.ifb T1.FEM || fail "cannot build the plate"

printf 'READ 1\nEND\n' > read.JNL
e2e_run made /STATUS=NEW /NAME=P /COMMAND-FILE=read "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat made.out >&2; fail "the plate was not read: $E2E_STATUS"; }
printf 'ASSEMBLY OLD 1\nSET PLOT FORMAT POSTSCRIPT END END\nSET GRAPHICS EYE-DIRECTION 1 -1.6 0.9\nEND\nEND\nSET GRAPHICS HIDDEN ON\nEND\nEND\nDISPLAY CURRENT-SUPERELEMENT\nPLOT YES NO NO NONE NONE %s A4\nASSEMBLY NEW 7\n' "'Hidden' ' ' ' ' ' '" > hidden.JNL
printf 'ASSEMBLY NEW 10\nINCLUDE 1\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n' > include.JNL

# limited <name> <kilobytes> <model> <job>: the job on a copy of the model
# under the limit; sets $outcome to "done" or "stopped".
limited() {
    local name=$1 limit=$2 model=$3 job=$4 status=0
    mkdir "$name" && cp "$model.MOD" "$model.JNL" T1.FEM "$job.JNL" "$name/"
    (
        cd "$name"
        (ulimit -v "$limit" && exec "$QUBRIX" /STATUS=OLD /NAME="$model" /COMMAND-FILE="$job" "${line[@]}") \
            < /dev/null > run.out 2> run.err || status=$?
        case $status in
        0) echo done > outcome ;;
        1) grep -q "OUT OF MEMORY IN COMMAND" run.out || { cat run.out run.err >&2; fail "$name: exit code 1 without the memory stop"; }
           grep -q "FILES SAVED BY" run.out || fail "$name: the windup did not save"
           # A PLOT taken back leaves no plot file of its own: the job's
           # PLOT opened it for its page alone.
           if grep -q "IN THE COMMAND PLOT" run.out && ls ./*.PS > /dev/null 2>&1; then
               fail "$name: the PLOT taken back left its plot file"
           fi
           echo stopped > outcome ;;
        *) cat run.out run.err >&2; fail "$name: exit code $status" ;;
        esac
        grep -q "terminate called\|bad_alloc" run.out run.err && fail "$name: the run aborted"
        : > nothing.JNL
        e2e_run reopen /STATUS=OLD /NAME="$model" /COMMAND-FILE=nothing "${line[@]}"
        [ "$E2E_STATUS" -eq 0 ] || { cat reopen.out >&2; fail "$name: the model did not open again"; }
        # After the stop the next opening notes the windup's save, never a run
        # that was not saved at all.
        grep -q "NOT SAVED AT ALL  = *[1-9]" reopen.out && fail "$name: the model was not saved"
        "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" "$model.MOD" > /dev/null || fail "$name: the model is not sound"
        # The commands before the stopped one are kept: the plate read first.
        grep -q "^ READ" "$model.JNL" || fail "$name: the log lost the READ"
    ) || exit 1
    outcome=$(cat "$name/outcome")
}

stopped=0 done=0
# From just above what opening the model needs, where the commands run out,
# to where they are done.
for limit in 100000 110000 170000; do
    for job in hidden include; do
        limited "$job-$limit" "$limit" P "$job"
        echo "$job under $limit KB: $outcome"
        [ "$outcome" = stopped ] && stopped=$((stopped + 1)) || done=$((done + 1))
    done
done
[ "$stopped" -gt 0 ] || fail "no limit made a command run out of memory"
[ "$done" -gt 0 ] || fail "no limit let a command finish"

# READ of the plate, then one more command, into a model that holds one
# command, under limits from where the program barely starts upwards, a
# few megabytes apart, until the READ is done. Each run is done (exit code
# 0), stopped with its message naming the command it takes back (exit code
# 1), or stopped before a command began or after the last one ended, taking
# none back; the loader may also refuse to start the program at all. Then
# the model opens again, its log holds the job's commands before the one
# taken back, and the log read back into a fresh model gives the same model:
# no half-read superelement is kept.
printf 'ASSEMBLY NEW 5\n' > first.JNL
e2e_run first /STATUS=NEW /NAME=R /COMMAND-FILE=first "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat first.out >&2; fail "the model for READ was not made: $E2E_STATUS"; }
printf 'READ 1\nEND\nASSEMBLY NEW 7\n' > late.JNL

# read_limited <kilobytes>: sets $outcome to what the run under the limit
# came to.
read_limited() {
    local name=read-$1 status=0 kept
    mkdir "$name" && cp R.MOD R.JNL T1.FEM late.JNL "$name/"
    (
        cd "$name"
        (ulimit -v "$1" && exec "$QUBRIX" /STATUS=OLD /NAME=R /COMMAND-FILE=late "${line[@]}") \
            < /dev/null > run.out 2> run.err || status=$?
        grep -q "terminate called\|bad_alloc" run.out run.err && fail "$name: the run aborted"
        case $status in
        0) echo done > outcome; kept=5 ;;
        1) grep -q "OUT OF MEMORY IN COMMAND" run.out && ! grep -q "FILES SAVED BY" run.out &&
               { cat run.out >&2; fail "$name: the windup did not save"; }
           if grep -q "OUT OF MEMORY IN COMMAND: READ" run.out; then
               echo "stopped in READ" > outcome; kept=1
           elif grep -q "OUT OF MEMORY IN COMMAND: ASSEMBLY" run.out; then
               echo "stopped in ASSEMBLY" > outcome; kept=3
           elif grep -q "MEMORY RAN OUT: THE RUN IS STOPPED" run.out; then
               echo "stopped between commands" > outcome; kept=
           else
               cat run.out >&2; fail "$name: exit code 1 without the memory stop"
           fi ;;
        127) grep -q "error while loading shared libraries" run.err || { cat run.err >&2; fail "$name: exit code 127"; }
             echo "not started" > outcome; kept=1 ;;
        *) cat run.out run.err >&2; fail "$name: exit code $status" ;;
        esac
        : > nothing.JNL
        e2e_run reopen /STATUS=OLD /NAME=R /COMMAND-FILE=nothing "${line[@]}"
        [ "$E2E_STATUS" -eq 0 ] || { cat reopen.out >&2; fail "$name: the model did not open again"; }
        grep -v "^%%" R.JNL > commands
        if [ -n "$kept" ]; then
            head -n "$kept" <(printf 'ASSEMBLY NEW 5\nREAD\n1\nEND\nASSEMBLY NEW 7\n') | sed 's/^/ /' | diff - commands > /dev/null ||
                { cat run.out commands >&2; fail "$name ($(cat outcome)): the log does not hold the commands before"; }
        fi
        e2e_replay R COPY /STATUS=NEW
    ) || exit 1
    outcome=$(cat "$name/outcome")
}

read_stops=0 limit=80000
while :; do
    read_limited "$limit"
    echo "READ under $limit KB: $outcome"
    [ "$outcome" = "stopped in READ" ] && read_stops=$((read_stops + 1))
    [ "$outcome" = done ] && break
    limit=$((limit + 3000))
    [ "$limit" -le 400000 ] || fail "READ was not done under 400 MB"
done
[ "$read_stops" -gt 0 ] || fail "no limit made READ run out of memory"
echo "out of memory: ok"
