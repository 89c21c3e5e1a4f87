#!/usr/bin/env bash
# Opening and closing a model file over several runs: a new model, reopened
# with STATUS OLD, and refused while its command log is missing; a run
# killed after the model opened warns at the next opening (message 17); a
# file that is no model, one made by another program and one of another
# version are refused with exit code 1; a system error
# saves through the windup once and exits 1, and a stop raised while the
# windup saves ends the run without a second save.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

# A new model, then the same model reopened: no warning, the log appended.
e2e_run new /STATUS=NEW /NAME=M "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "new model: exit code $E2E_STATUS"
[ -f M.MOD ] && [ -f M.JNL ] || fail "new model: model file or command log missing"
e2e_run old /STATUS=OLD /NAME=M "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "reopened model: exit code $E2E_STATUS"
grep -q "ABNORMALLY CLOSED" old.out && fail "a model closed in order was reported as abnormally closed"
[ "$(grep -c "OPENED DATE" M.JNL)" -eq 2 ] && [ "$(grep -c "CLOSED DATE" M.JNL)" -eq 2 ] \
    || fail "the reopened run did not append its notes to the command log"

# Missing model file: message 5 and no command loop.
e2e_run missing /NAME=NONE "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "missing model: exit code $E2E_STATUS, expected 1"
grep -q "ERROR WHEN OPENING MODEL" missing.out || fail "missing model: no message 5"
grep -q "NONE.MOD" missing.out || fail "missing model: the file is not named"

# An old model whose command log is missing, run on a command file of
# another name: the log is appended to and must exist, so the run ends
# before the command file with message 5 naming the log and exit code 1,
# and leaves the model as it was, neither changed nor counted as opened.
printf '%s\n' "ASSEMBLY NEW 7" "EXIT" > other.JNL
mv M.JNL M.JNL.saved
model_before=$(md5sum < M.MOD)
e2e_run no_log /STATUS=OLD /NAME=M /COMMAND-FILE=other "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "missing command log: exit code $E2E_STATUS, expected 1"
grep -A2 "ERROR WHEN OPENING LOG  *FILE" no_log.out | grep -q "^ *M.JNL$" || fail "missing command log: no message 5 naming it"
grep -q "29:FILE NOT FOUND" no_log.out || fail "missing command log: the reason is not given"
[ ! -e M.JNL ] || fail "missing command log: a new log was made"
[ "$(md5sum < M.MOD)" = "$model_before" ] || fail "missing command log: the model file changed"
mv M.JNL.saved M.JNL
e2e_run log_back /STATUS=OLD /NAME=M /COMMAND-FILE=other "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "command log back: exit code $E2E_STATUS"
grep -q "ABNORMALLY CLOSED" log_back.out && fail "the run refused for its missing log counted as an opening"
grep -q "^ ASSEMBLY NEW 7$" M.JNL || fail "command log back: the command file was not run"

# A run killed while the model is open.
fifo=$E2E_WORK/input
mkfifo "$fifo"
"$QUBRIX" /STATUS=NEW /NAME=K /INTERFACE=LINE /HEADER=NONE < "$fifo" > killed.out 2>&1 &
pid=$!
exec 3> "$fifo"
# The command prompt comes after the model is opened and its open counter
# saved; the device line comes before, so a kill then may find no model.
for _ in $(seq 300); do
    grep -q "^ #" killed.out && break
    sleep 0.1
done
grep -q "^ #" killed.out || fail "the killed run never opened its model"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
exec 3>&-
e2e_run after_kill /NAME=K "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "after a kill: exit code $E2E_STATUS"
grep -q "MODEL FILE HAS BEEN ABNORMALLY CLOSED" after_kill.out || fail "after a kill: no message 17"
grep -q "NOT SAVED AT ALL  =      1" after_kill.out || fail "after a kill: open counter not 1"
grep -q "SAVED WITH WINDUP =      0" after_kill.out || fail "after a kill: windup counter not 0"
e2e_run after_kill_again /NAME=K "${line[@]}"
# The count of runs that did not close the model stays in the file; an
# orderly run does not add to it.
grep -q "NOT SAVED AT ALL  =      1" after_kill_again.out || fail "an orderly run changed the count of abnormal ends"

# Not a model file at all.
# (Status OLD appends to the command log, which must exist.)
head -c 70000 /dev/urandom > JUNK.MOD
: > JUNK.JNL
e2e_run junk /NAME=JUNK "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "junk file: exit code $E2E_STATUS, expected 1"
grep -q "ERROR WHEN INITIALIZING MODEL,BACKUP FILES" junk.out || fail "junk file: no message 6"

# A model made by another program, and one of another version: the header
# words are the layout number 830903, the version 70401 and the program code.
patch_header() {
    local at
    at=$(LC_ALL=C grep -obUaP '\xb7\xad\x0c\x00\x01\x13\x01\x00' "$1" | head -1 | cut -d: -f1)
    [ -n "$at" ] || fail "no model file header in $1"
    if [ "$2" = version ]; then
        # 60101 instead of 70401
        printf '\xc5\xea\x00\x00' | dd of="$1" bs=1 seek=$((at + 4)) conv=notrunc status=none
    else
        # The program code follows, four characters a word, the first in the
        # word's highest byte: "RT58" is stored as "85TR"; "XK12" replaces it.
        [ "$(dd if="$1" bs=1 skip=$((at + 8)) count=4 status=none)" = 85TR ] || fail "no program code in $1"
        printf '21KX' | dd of="$1" bs=1 seek=$((at + 8)) conv=notrunc status=none
    fi
}
cp M.JNL OTHER.JNL && cp M.MOD OTHER.MOD && patch_header OTHER.MOD program
e2e_run other /NAME=OTHER "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "foreign model: exit code $E2E_STATUS, expected 1"
grep -q "MODEL FILE NOT MADE BY QUBRIX" other.out || fail "foreign model: no message 8"
grep -q "XK1221" other.out || fail "foreign model: the maker is not named"
cp M.JNL OLDER.JNL && cp M.MOD OLDER.MOD && patch_header OLDER.MOD version
e2e_run older /NAME=OLDER "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "other version: exit code $E2E_STATUS, expected 1"
grep -q "WRONG VERSION OF THE MODEL FILE" older.out || fail "other version: no message 9"
grep -q "Version file: *60101" older.out || fail "other version: the file's version is not shown"

# A system error while the model is open: one save through the windup.
driver="$E2E_BUILD/tests/e2e/windup_driver"
status=0
"$driver" /STATUS=NEW /NAME=W "${line[@]}" > stop.out 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "system error: exit code $status, expected 1"
[ "$(grep -c 'FILES SAVED BY "QUBRIX:WINDUP"' QUBRIX.MLG)" -eq 1 ] || fail "system error: not saved once by the windup"
grep -q "CLOSED DATE" W.JNL || fail "system error: the command log was not closed"
e2e_run after_stop /NAME=W "${line[@]}"
grep -q "NOT SAVED AT ALL  =      0" after_stop.out || fail "after the windup: open counter not 0"
grep -q "SAVED WITH WINDUP =      1" after_stop.out || fail "after the windup: windup counter not 1"

# A stop raised while the windup saves: no second save, exit code 1.
status=0
"$driver" FAIL-IN-SAVE /STATUS=NEW /NAME=F "${line[@]}" > stop2.out 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "stop inside the windup: exit code $status, expected 1"
grep -q " \*\*\*\*\* ERROR WHEN SAVING FILES" QUBRIX.MLG || fail "stop inside the windup: no error line"
grep -q 'PROGRAM TERMINATED BY "QUBRIX:WINDUP"' QUBRIX.MLG || fail "stop inside the windup: no termination line"
grep -q 'FILES SAVED BY' QUBRIX.MLG && fail "stop inside the windup: reported as saved"

# A stop before any model is open saves nothing and writes no windup line.
status=0
"$driver" BEFORE-OPEN /STATUS=NEW /NAME=B "${line[@]}" > stop3.out 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "stop before opening: exit code $status, expected 1"
grep -q 'QUBRIX:WINDUP' QUBRIX.MLG && fail "stop before opening: the windup wrote a line"
echo "model start and stop: ok"
