#!/usr/bin/env bash
# A write of the model file or of its journal that fails stops the command
# under way as a system error does. Each write of the two files a run over a
# model with loads, sets and nested assemblies makes is failed in turn (the
# fault shim's QUBRIX_FAULT_FAIL; a growth of the file counts as a write):
# the run stops with exit code 1, never goes on past the failure, the windup
# takes the stopped command back and saves the commands before it, and the
# model then opens and equals its command log read back.
source "$(dirname "$0")/lib.sh"
job=$(cd "$(dirname "$0")/cases/assembly_job" && pwd)
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
shim="$E2E_BUILD/tests/e2e/libfault_shim.so"
[ -f "$shim" ] || fail "no $shim"
cp "$job"/input/*.ifb .
e2e_build_descriptions

# Assembly 20 holds two of assembly 10, which holds the two plates; each
# level has boundary codes, a transformation, loads, load combinations and
# named sets.
e2e_nested_model M
mkdir base && mv M.MOD M.JNL base/

# Tags taken off, a WRITE of the nested assembly, then a new assembly with a
# transformation: new records, changed records, the journal's batches and
# the saves.
printf '%s\n' "ASSEMBLY OLD 20" "UNTAG GROUP 1 1 1 7 3 END" "WRITE 20" "ASSEMBLY NEW 30" \
    "TRANSFORMATION 3 0.0 0.0 1.0 1.0 0.0 0.0" "END" "EXIT" > job.JNL
printf 'EXIT\n' > nothing.JNL

# The routines that stopped, one line each, for the tally of kinds.
: > stopped
saved=0
for file in M.MOD M.MOD.journal; do
    for ((write = 1; ; write++)); do
        rm -rf M.* COPY.* T10.FEM T20.FEM
        cp base/M.MOD base/M.JNL .
        what="write $write of $file failed"
        e2e_faulted failed QUBRIX_FAULT_FAIL="$file:$write" "$QUBRIX" /STATUS=OLD /NAME=M /COMMAND-FILE=job "${line[@]}"
        if [ "$E2E_STATUS" -eq 0 ]; then
            # Past the run's last write of the file: nothing failed.
            ! grep -q "ERROR DURING WRITE\|FAILURE TO" failed.out || { cat failed.out >&2; fail "$what: said, yet exit code 0"; }
            break
        fi
        [ "$E2E_STATUS" -eq 1 ] || { cat failed.out >&2; fail "$what: exit code $E2E_STATUS"; }
        grep -q "SYSTEM ERROR IN ROUTINE" failed.out || { cat failed.out >&2; fail "$what: no system error"; }
        # A write of the opening, before any command, leaves nothing to
        # save; one after it has the windup save the commands before.
        if grep -q 'SAVED BY "QUBRIX:WINDUP"' failed.out; then
            saved=$((saved + 1))
        elif grep -q "ASSEMBLY OLD 20" M.JNL; then
            cat failed.out >&2
            fail "$what: a command was logged, and the windup did not save"
        fi
        # Nothing of the run went on past the failure: no interface file
        # written after it was said.
        if [ -e T20.FEM ]; then
            grep -q "INTERFACE FILE WRITTEN" failed.out || fail "$what: T20.FEM written, not said"
            ! sed -n '1,/INTERFACE FILE WRITTEN/p' failed.out | grep -q "ERROR DURING WRITE" ||
                fail "$what: the WRITE went on past the failure"
        fi
        sed -n 's/.*SYSTEM ERROR IN ROUTINE: \([A-Z0-9]*\).*/\1/p' failed.out | head -1 >> stopped
        e2e_run reopen /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
        [ "$E2E_STATUS" -eq 0 ] || { cat failed.out reopen.out >&2; fail "$what: the opening exits $E2E_STATUS"; }
        e2e_replay M COPY /STATUS=NEW || fail "$what: the log read back gives another model"
    done
    [ "$write" -gt 3 ] || fail "the run wrote $file only $((write - 1)) times"
    echo "$file: $((write - 1)) writes failed in turn"
done
# The new records of a command (their growth of the file, and the journal's
# batch before it) stop the run as the writes of a save do.
kinds=$(sort -u stopped | tr '\n' ' ')
echo "stopped in: $kinds; $saved windups saved the commands before"
[ "$saved" -gt 0 ] || fail "no windup saved the commands before the failure"
for routine in NEWREC SAVFIL; do
    grep -qx "$routine" stopped || fail "no failed write stopped the run in $routine (only in: $kinds)"
done
echo "store writes: ok"
