#!/usr/bin/env bash
# The whole assembly job of cases/assembly_job and its follow-ups: its command
# log replayed into a fresh model writes the same interface file; the model
# reopened with STATUS OLD writes it again unchanged; a run killed while the
# model is open is reported at the next opening, which still writes the
# assembly as last saved and makes the commands not saved comments of the
# log, so that the log read back gives the model, wherever the kill fell.
source "$(dirname "$0")/lib.sh"
job=$(cd "$(dirname "$0")/cases/assembly_job" && pwd)
e2e_begin "$1"
e2e_case_input "$job"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

e2e_run job /STATUS=NEW /NAME=JACKET /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the job: exit code $E2E_STATUS"
e2e_mask T10.FEM > job.fem
# The WRITE of the job itself, as the golden case has it.
diff -u "$job/expected/T10.FEM" job.fem >&2 || fail "the job wrote another T10.FEM than the golden case"

# (a) The command log is a command file: replayed into a fresh model it
# builds the same assembly.
rm T10.FEM
e2e_run replay /STATUS=NEW /NAME=AGAIN /COMMAND-FILE=JACKET.JNL "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the replay: exit code $E2E_STATUS"
diff -u job.fem <(e2e_mask T10.FEM) >&2 || fail "the replayed log wrote another T10.FEM"

# (b) The model reopened: the assembly current as it was left (UNTAG works
# on the current superelement and changes nothing here), the same WRITE, no
# warning.
rm T10.FEM
printf 'UNTAG GROUP 1 1 1 7 3 END\nWRITE 10\nEXIT\n' > rewrite.JNL
e2e_run reopen /STATUS=OLD /NAME=JACKET /COMMAND-FILE=rewrite "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the reopened model: exit code $E2E_STATUS"
grep -q "ABNORMALLY CLOSED" reopen.out && fail "a model closed in order was reported as abnormally closed"
grep -q "NO CURRENT SUPER ELEMENT" reopen.out && fail "the reopened model lost its current superelement"
grep -q "NUMBER OF NODES SELECTED" reopen.out || fail "UNTAG did not run on the reopened model's current superelement"
diff -u job.fem <(e2e_mask T10.FEM) >&2 || fail "the reopened model wrote another T10.FEM"

# (c) A run killed in the middle of its work, waiting at the terminal after
# its command file. The model opens at its last save, and the commands the
# killed run logged after it become comments of the log: read back, the log
# gives the model as it was reopened.
printf 'TAG GROUP 1 1 1 7 3 END\nASSEMBLY NEW 50\n' > more.JNL
fifo=$E2E_WORK/input
mkfifo "$fifo"
"$QUBRIX" /STATUS=OLD /NAME=JACKET /COMMAND-FILE=more /INTERFACE=LINE /HEADER=NONE < "$fifo" > killed.out 2>&1 &
pid=$!
exec 3> "$fifo"
for _ in $(seq 300); do
    [ "$(grep -c "^ #" killed.out)" -ge 2 ] && break
    sleep 0.1
done
[ "$(grep -c "^ #" killed.out)" -ge 2 ] || fail "the killed run never reached the terminal"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
exec 3>&-
rm T10.FEM
e2e_run after_kill /STATUS=OLD /NAME=JACKET /COMMAND-FILE=rewrite "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "after a kill: exit code $E2E_STATUS"
grep -q "MODEL FILE HAS BEEN ABNORMALLY CLOSED" after_kill.out || fail "after a kill: no message 17"
grep -q "NOT SAVED AT ALL  =      1" after_kill.out || fail "after a kill: open counter not 1"
diff -u job.fem <(e2e_mask T10.FEM) >&2 || fail "after a kill: another T10.FEM"
grep -q "^%%TAG GROUP 1 1 1 7 3 END$" JACKET.JNL && grep -q "^%%ASSEMBLY NEW 50$" JACKET.JNL ||
    fail "after a kill: the killed run's commands are not made comments of the log"
grep -q "^ ASSEMBLY NEW 50" JACKET.JNL && fail "after a kill: the log still runs the killed run's commands"
grep -q "LINES OF THE LOG NOT SAVED IN THE MODEL FILE ARE MADE COMMENTS" after_kill.out ||
    fail "after a kill: the marking was not said"
# Read back into a fresh model, the marked log gives the model as reopened:
# the same commands, the same instances; only the open counter differs,
# which the kill left raised, and the kept figures' witness.
replay_marked_log() {
    grep -v '^%%' JACKET.JNL > replay.JNL
    rm -f AFTER.*
    e2e_run replay_marked /STATUS=NEW /NAME=AFTER /COMMAND-FILE=replay "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] || fail "$1: the marked log replayed: exit code $E2E_STATUS"
    diff <(grep -v '^%%' JACKET.JNL) <(grep -v '^%%' AFTER.JNL) || fail "$1: the marked log replayed logs other commands"
    local model
    for model in JACKET AFTER; do
        "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump "$model.MOD" | grep -v "^  integer slot 1 =" | sed -E "$E2E_WITNESS_MASK" > "$model.dump" ||
            fail "$1: $model.MOD is not sound"
    done
    diff JACKET.dump AFTER.dump || fail "$1: the marked log replayed gives another model"
}
replay_marked_log "after a kill"
# Opened again, the model has nothing more to mark.
cp JACKET.JNL marked.JNL
e2e_run again /STATUS=OLD /NAME=JACKET "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "opened after the marking: exit code $E2E_STATUS"
cmp -s marked.JNL <(head -c "$(stat -c %s marked.JNL)" JACKET.JNL) || fail "opened after the marking: the log changed"

# (d) A run killed at each point where it makes a file durable, the saves
# of its opening and its close among them: whatever the model opens at, the
# log marked at that opening gives it, read back.
shim="$E2E_BUILD/tests/e2e/libsync_shim.so"
[ -f "$shim" ] || fail "no $shim"
cp JACKET.MOD closed.MOD
cp JACKET.JNL closed.JNL
printf 'TAG GROUP 1 1 1 7 3 END\nASSEMBLY NEW 50\nEXIT\n' > last.JNL
for ((sync = 1; ; ++sync)); do
    cp closed.MOD JACKET.MOD
    cp closed.JNL JACKET.JNL
    QUBRIX_SYNC_KILL=$sync LD_PRELOAD="$shim" e2e_run cut /STATUS=OLD /NAME=JACKET /COMMAND-FILE=last "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] && break
    [ "$E2E_STATUS" -eq 137 ] || fail "killed at sync $sync: exit code $E2E_STATUS"
    e2e_run reopened /STATUS=OLD /NAME=JACKET "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] || fail "killed at sync $sync: reopened with exit code $E2E_STATUS"
    replay_marked_log "killed at sync $sync"
done
[ "$sync" -gt 4 ] || fail "the run made only $((sync - 1)) syncs"

# (e) Two kills in a row, on a small model: a run killed at each of its
# syncs that leaves its command logged and its closing note not (else
# there is nothing to tell apart), then the opening after it killed at each
# of the first four of its own (its rollback, its marking of the log, the
# save of the raised counter; the syncs of its close are those of any run).
# The opening after both marks what neither saved, and nothing else: the
# model is the one before the run or the one after it, and the commands its
# log runs are those that made it.
printf 'READ 1\n2\nEND\nASSEMBLY NEW 10\nEXIT\n' > small.JNL
e2e_run small /STATUS=NEW /NAME=PIER /COMMAND-FILE=small "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the small model: exit code $E2E_STATUS"
dump_of() { "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump "$1" | grep -v "^  integer slot 1 ="; }
commands_of() { grep -v '^%%' "$1"; }
cp PIER.MOD pier.MOD
cp PIER.JNL pier.JNL
dump_of pier.MOD > before.dump
commands_of pier.JNL > before.commands
printf 'ASSEMBLY NEW 50\nEXIT\n' > fifty.JNL
e2e_run fifty /STATUS=OLD /NAME=PIER /COMMAND-FILE=fifty "${line[@]}"
dump_of PIER.MOD > after.dump
commands_of PIER.JNL > after.commands
tested=0
for ((first = 1; ; ++first)); do
    for ((second = 1; second <= 4; ++second)); do
        cp pier.MOD PIER.MOD
        cp pier.JNL PIER.JNL
        rm -f PIER.MOD.journal
        QUBRIX_SYNC_KILL=$first LD_PRELOAD="$shim" e2e_run cut_first /STATUS=OLD /NAME=PIER /COMMAND-FILE=fifty "${line[@]}"
        [ "$E2E_STATUS" -eq 0 ] && break 2
        grep -q '^ ASSEMBLY NEW 50' PIER.JNL && ! grep -q '^%% CLOSED' <(tail -n 2 PIER.JNL) || break
        tested=$((tested + 1))
        QUBRIX_SYNC_KILL=$second LD_PRELOAD="$shim" e2e_run cut_second /STATUS=OLD /NAME=PIER "${line[@]}"
        cut=$E2E_STATUS
        e2e_run reopened /STATUS=OLD /NAME=PIER "${line[@]}"
        [ "$E2E_STATUS" -eq 0 ] || fail "killed at syncs $first and $second: reopened with exit code $E2E_STATUS"
        dump_of PIER.MOD > now.dump
        commands_of PIER.JNL > now.commands
        if cmp -s now.dump before.dump; then
            cmp -s now.commands before.commands ||
                fail "killed at syncs $first and $second: the log runs commands the model does not hold"
        elif cmp -s now.dump after.dump; then
            cmp -s now.commands after.commands ||
                fail "killed at syncs $first and $second: the log does not run the commands the model holds"
        else
            fail "killed at syncs $first and $second: the model is neither the one before the run nor after it"
        fi
        [ "$cut" -eq 0 ] && break
    done
done
[ "$tested" -ge 8 ] || fail "only $tested pairs of kills were tried on the small model"
echo "assembly job and its follow-ups: ok"
