#!/usr/bin/env bash
# The run's logs are made durable as the run ends: the command log and the
# run log are synced with their last bytes when a run ends in order, when it
# appends to the log of an older run and when a system error stops it. A
# failed sync of the command log is a failed close ("ERROR WHEN CLOSING LOG
# FILE", exit code 1) and one of the run log is named on standard error;
# either way the bytes written are the same as a run whose syncs succeed.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
shim="$E2E_BUILD/tests/e2e/libsync_shim.so"
[ -f "$shim" ] || fail "no $shim"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
printf '%s\n' "ASSEMBLY NEW 5" "EXIT" > job.JNL

# Runs the program, or another program given as --program, with every
# fsync recorded in the file syncs, and with QUBRIX_SYNC_FAIL passed on.
synced_run() {
    : > syncs
    LD_PRELOAD="$shim" QUBRIX_SYNC_RECORD="$E2E_WORK/syncs" e2e_run "$@"
}

# Each file named was synced last with the size it has now.
expect_synced_whole() {
    local name synced
    for name in "$@"; do
        synced=$(awk -v n="$name" '$1 == n { size = $2 } END { print size }' syncs)
        [ "$synced" = "$(stat -c %s "$name")" ] ||
            fail "$name: not synced with its last bytes (synced at ${synced:-no} bytes, holds $(stat -c %s "$name"))"
    done
}

synced_run new /STATUS=NEW /NAME=R /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "new model: exit code $E2E_STATUS"
expect_synced_whole R.JNL QUBRIX.MLG
cp R.JNL new.JNL
cp QUBRIX.MLG new.MLG

synced_run old /STATUS=OLD /NAME=R "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "reopened model: exit code $E2E_STATUS"
expect_synced_whole R.JNL QUBRIX.MLG

# A system error: the windup closes the command log, the stop the run log.
status=0
: > syncs
LD_PRELOAD="$shim" QUBRIX_SYNC_RECORD="$E2E_WORK/syncs" "$E2E_BUILD/tests/e2e/windup_driver" \
    /STATUS=NEW /NAME=W "${line[@]}" < /dev/null > stop.out 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "system error: exit code $status, expected 1"
grep -q "CLOSED DATE" W.JNL || fail "system error: the command log was not closed"
expect_synced_whole W.JNL QUBRIX.MLG

# The command log's sync fails: reported at its close, exit code 1; the
# model is saved and the log holds what a good run's does.
QUBRIX_SYNC_FAIL=F.JNL synced_run failed_log /STATUS=NEW /NAME=F /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "failed sync of the command log: exit code $E2E_STATUS, expected 1"
grep -A1 "ERROR WHEN CLOSING LOG FILE" failed_log.out | grep -q "38:ERROR DURING WRITE" ||
    { cat failed_log.out >&2; fail "failed sync of the command log: not reported"; }
diff <(e2e_mask new.JNL) <(e2e_mask F.JNL) || fail "failed sync of the command log: its bytes differ"
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" F.MOD > check.out || fail "failed sync of the command log: model damaged"

# The run log's sync fails: named on standard error; the run did its work.
# It starts as the first run did, with no model of that name yet.
rm -f R.MOD R.JNL R.MOD.bak R.JNL.bak
QUBRIX_SYNC_FAIL=QUBRIX.MLG synced_run failed_run_log /STATUS=NEW /NAME=R /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "failed sync of the run log: exit code $E2E_STATUS"
grep -q "I/O error 38 on unit 6 (QUBRIX.MLG)" failed_run_log.err || fail "failed sync of the run log: not reported"
diff new.MLG QUBRIX.MLG || fail "failed sync of the run log: its bytes differ"
diff <(e2e_mask new.JNL) <(e2e_mask R.JNL) || fail "failed sync of the run log: the command log differs"
echo "logs synced at the end of the run: ok"
