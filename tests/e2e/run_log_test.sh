#!/usr/bin/env bash
# A run (a new model QUBRIX, reopened twice) writes QUBRIX.MLG with its banner and exits 0; a second run keeps the
# first log as QUBRIX.MLG.bak; /HEADER=NONE writes no banner; a broken
# invariant ends with exit code 1 and the stop report and walkback in the
# run log.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$build/application/qubrix" /STATUS=NEW /INTERFACE=LINE /FORCED-EXIT < /dev/null > first.out || fail "first run exit code $?"
[ -f QUBRIX.MLG ] || fail "no run log"
grep -q "Q U B R I X" QUBRIX.MLG || fail "no program name in the banner"
grep -q "Program id   : 7.4-03" QUBRIX.MLG || fail "no identification block"
grep -q "Access time  : [0-9][0-9]-[A-Z][A-Z][A-Z]-[0-9]\{4\} [0-9][0-9]:[0-9][0-9]:[0-9][0-9]" QUBRIX.MLG \
    || fail "no access time"
cp QUBRIX.MLG first.MLG

"$build/application/qubrix" /INTERFACE=LINE /FORCED-EXIT < /dev/null > second.out || fail "second run exit code $?"
cmp -s first.MLG QUBRIX.MLG.bak || fail "the first run log was not kept as QUBRIX.MLG.bak"

"$build/application/qubrix" /HEADER=NONE /INTERFACE=LINE /FORCED-EXIT < /dev/null > none.out || fail "HEADER=NONE exit code $?"
[ -f QUBRIX.MLG ] && ! grep -q "Q U B R I X" QUBRIX.MLG || fail "HEADER=NONE should write no banner"

rm -f QUBRIX.MLG QUBRIX.MLG.bak
status=0
"$build/tests/e2e/stop_driver" > stop.out 2> stop.err || status=$?
[ "$status" -eq 1 ] || fail "stop exit code $status, expected 1"
grep -q " SYSTEM ERROR IN ROUTINE: DRIVER" QUBRIX.MLG || fail "no stop report in the run log"
grep -q "INVARIANT BROKEN ON PURPOSE" QUBRIX.MLG || fail "no message lines in the run log"
grep -q "%PROGRAM WALKBACK BY JURVAK:WALK:" QUBRIX.MLG || fail "no walkback in the run log"
echo "run log: ok"
