#!/usr/bin/env bash
# What a batch run tells about inputs that are not what they seem: a model
# file that cannot be written, and a command file that is the run's own
# (existing) command log.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

# A model file that cannot be written is refused at opening: nothing in it
# or beside it changes. Root writes any file, so the run is made as nobody.
printf 'ASSEMBLY NEW 5\n' > job.JNL
e2e_run first /STATUS=NEW /NAME=RO /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "read-only: the model was not made"
chmod 0444 RO.MOD
chmod 0666 RO.JNL QUBRIX.MLG
chmod 0777 .
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv > /dev/null || { echo "read-only model: skipped, no setpriv"; as_user=(skip); }
    [ "${as_user[0]:-}" = skip ] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if [ "${as_user[0]:-}" != skip ]; then
    before_model=$(md5sum < RO.MOD)
    before_log=$(md5sum < RO.JNL)
    status=0
    "${as_user[@]}" "$QUBRIX" /NAME=RO "${line[@]}" < /dev/null > ro.out 2>&1 || status=$?
    [ "$status" -eq 1 ] || { cat ro.out >&2; fail "read-only: exit code $status, expected 1"; }
    grep -q "ERROR WHEN OPENING MODEL" ro.out || fail "read-only: no message 5"
    grep -q "607:FILE READ-ONLY OR LOCKED AGAINST WRITING" ro.out || fail "read-only: not the read-only text"
    [ "$(md5sum < RO.MOD)" = "$before_model" ] || fail "read-only: the model file changed"
    [ "$(md5sum < RO.JNL)" = "$before_log" ] || fail "read-only: the command log changed"
    ls RO.MOD?* RO.JNL?* 2> /dev/null && fail "read-only: files were left beside the model"
fi

# The existing command log named as the command file (STATUS OLD, the same
# file in other letters): refused before anything is opened.
printf 'ASSEMBLY NEW 6\n' > job2.JNL
e2e_run made /STATUS=NEW /NAME=JOB /COMMAND-FILE=job2 "${line[@]}"
before_log=$(md5sum < JOB.JNL)
rm job.JNL  # "job" now reaches JOB.JNL
e2e_run replay /STATUS=OLD /NAME=JOB /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 3 ] || { cat replay.out >&2; fail "own log: exit code $E2E_STATUS, expected 3"; }
grep -q "COMMAND-INPUT-FILE IS SAME AS COMMAND-LOG-FILE" replay.out || fail "own log: no message 28"
[ "$(md5sum < JOB.JNL)" = "$before_log" ] || fail "own log: the command log changed"

# The same log named as the input file, whose answers are read as typed: a
# run appending each line it reads to the file it reads would never end.
# Refused the same way, at its own name and at another letter case.
for input in JOB.JNL job.jnl; do
    status=0
    timeout 20 "$QUBRIX" /STATUS=OLD /NAME=JOB /INPUT-FILE=$input /INTERFACE=LINE /HEADER=NONE \
        < /dev/null > input.out 2>&1 || status=$?
    [ "$status" -eq 3 ] || fail "own log as the input file $input: exit code $status, expected 3"
    grep -q "COMMAND-INPUT-FILE IS SAME AS COMMAND-LOG-FILE" input.out ||
        fail "own log as the input file $input: no message 28"
    [ "$(md5sum < JOB.JNL)" = "$before_log" ] || fail "own log as the input file $input: the command log changed"
done
# A UTF-8 byte-order mark, as some editors write at the start of a file, is
# passed over at the start of a command file, an input file, the start-up
# file QUBRIX.INI and an argument file: the first line reads as written.
mkdir marked
cd marked
cp "$E2E_TOP/examples/three-beams/T1.FEM" .
mark=$'\xEF\xBB\xBF'
printf '%sREAD 1\nEND\nASSEMBLY NEW 10\n' "$mark" > job.JNL
e2e_run command /STATUS=NEW /NAME=C /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat command.out >&2; fail "marked command file: exit code $E2E_STATUS"; }
grep -q "INTERFACE FILE READ: ./T1.FEM" command.out || fail "marked command file: READ 1 did not run"
e2e_run input /STATUS=NEW /NAME=I /INPUT-FILE=job.JNL "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat input.out >&2; fail "marked input file: exit code $E2E_STATUS"; }
grep -q "INTERFACE FILE READ: ./T1.FEM" input.out || fail "marked input file: READ 1 did not run"
printf '%sREAD 1\nEND\n' "$mark" > QUBRIX.INI
printf 'ASSEMBLY NEW 10\n' > after.JNL
e2e_run startup /STATUS=NEW /NAME=S /COMMAND-FILE=after "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat startup.out >&2; fail "marked QUBRIX.INI: exit code $E2E_STATUS"; }
grep -q "INTERFACE FILE READ: ./T1.FEM" startup.out || { cat startup.out >&2; fail "marked QUBRIX.INI: its READ did not run"; }
rm QUBRIX.INI
printf '%s[qubrix]\nCOMMAND-FILE=job\nFORCED-EXIT\nHEADER=NONE\n' "$mark" > job.arg
e2e_run argfile /ARGFILE=job.arg /INTERFACE=LINE /STATUS=NEW /NAME=A
[ "$E2E_STATUS" -eq 0 ] || { cat argfile.out >&2; fail "marked argument file: exit code $E2E_STATUS"; }
grep -q "^ ASSEMBLY NEW 10$" A.JNL || { cat argfile.out >&2; fail "marked argument file: its qualifiers were lost"; }
cd ..
echo "batch truth: ok"
