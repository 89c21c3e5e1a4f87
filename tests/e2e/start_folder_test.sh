#!/usr/bin/env bash
# Starts that meet the folder's state: a second run in a folder whose run
# log a live run is writing leaves that log to it and writes its own
# beside; a folder where no run log can be made ends the start, said on
# standard error as every failed start is.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

# --- Two runs in one folder -----------------------------------------------------
mkdir two && cd two
printf 'ASSEMBLY NEW 5\n' > job.JNL
e2e_run made /STATUS=NEW /NAME=JOB /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "two runs: the model was not made"
rm QUBRIX.MLG
# The first run reads its commands from a pipe the test holds open, so
# it lives until the test lets it end.
mkfifo commands
"$QUBRIX" /STATUS=OLD /NAME=JOB /INPUT-FILE=commands /INTERFACE=LINE /HEADER=NONE > first.out 2> first.err &
first=$!
exec 3> commands
printf 'ASSEMBLY NEW 6\n' >&3
for _ in $(seq 100); do grep -q "ASSEMBLY NEW 6" QUBRIX.MLG 2> /dev/null && break; sleep 0.1; done
grep -q "ASSEMBLY NEW 6" QUBRIX.MLG || fail "two runs: the first run did not start"
# The second run is refused the model the first holds.
e2e_run second /STATUS=OLD /NAME=JOB "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || { cat second.out second.err >&2; fail "two runs: second run exit code $E2E_STATUS"; }
[ ! -e QUBRIX.MLG.bak ] || fail "two runs: the live run's log was moved to QUBRIX.MLG.bak"
grep -q "THE RUN LOG QUBRIX.MLG IS WRITTEN BY ANOTHER RUN: THIS RUN'S LOG IS QUBRIX-2.MLG" second.err ||
    { cat second.err >&2; fail "two runs: the second run does not say where its log is"; }
grep -q "607:FILE READ-ONLY OR LOCKED AGAINST WRITING" QUBRIX-2.MLG ||
    fail "two runs: the second run's refusal is not in its own log"
grep -q "607:" QUBRIX.MLG && fail "two runs: the second run wrote into the live run's log"
# A third while the first still lives takes the next name.
e2e_run third /STATUS=NEW /NAME=OTHER "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat third.out third.err >&2; fail "two runs: third run exit code $E2E_STATUS"; }
grep -q "THIS RUN'S LOG IS QUBRIX-2.MLG" third.err || fail "two runs: the third run did not take the free name"
# The first run goes on writing where it began.
printf 'ASSEMBLY NEW 7\nEXIT\n' >&3
exec 3>&-
wait "$first" || fail "two runs: the first run ended with exit code $?"
grep -q "ASSEMBLY NEW 7" QUBRIX.MLG || fail "two runs: the first run's later lines are not in its log"
grep -q "ASSEMBLY NEW 6" QUBRIX.MLG || fail "two runs: the first run's log lost its start"
# With no other run left, the next run takes QUBRIX.MLG and keeps the older.
e2e_run after /STATUS=OLD /NAME=JOB "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "two runs: the run after exit code $E2E_STATUS"
grep -q "ASSEMBLY NEW 7" QUBRIX.MLG.bak || fail "two runs: the first run's log was not kept as .bak"
[ ! -s after.err ] || { cat after.err >&2; fail "two runs: a lone run says something on standard error"; }
cd ..

# --- A folder where no run log can be made -------------------------------------
# Root writes any folder, so the run is made as nobody.
if [ "$(id -u)" -eq 0 ] && ! command -v setpriv > /dev/null; then
    echo "read-only folder: skipped, no setpriv"
else
    as_user=()
    [ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 0755 .
    mkdir readonly && chmod 0555 readonly && cd readonly
    status=0
    "${as_user[@]}" "$QUBRIX" /STATUS=NEW /NAME=R "${line[@]}" < /dev/null > ../ro.out 2> ../ro.err || status=$?
    [ "$status" -eq 1 ] || { cat ../ro.err >&2; fail "read-only folder: exit code $status, expected 1"; }
    grep -q "^QUBRIX COULD NOT START:$" ../ro.err || { cat ../ro.err >&2; fail "read-only folder: no failed start said"; }
    grep -q "Error opening QUBRIX.MLG" ../ro.err || fail "read-only folder: the run log is not named"
    grep -q "600:ACCESS NOT ALLOWED" ../ro.err || fail "read-only folder: the reason is not said"
    [ -z "$(ls -A)" ] || fail "read-only folder: files were made: $(ls -A)"
    cd ..
fi
echo "start folder: ok"
