#!/usr/bin/env bash
# The assembly job's model with one occurrence's stored level damaged (far
# above the top level: the mutant of seed 567 of the pointer damage test):
# PRINT ALL draws the superelement tree from those levels and must end with
# a message or a status, never die on the word it read.
source "$(dirname "$0")/lib.sh"
job=$(cd "$(dirname "$0")/cases/assembly_job" && pwd)
e2e_begin "$1"
MUTATE="$E2E_BUILD/tests/e2e/mutate"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
e2e_case_input "$job"
e2e_run job /STATUS=NEW /NAME=JACKET /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the job: exit code $E2E_STATUS"
cp JACKET.MOD saved.MOD
"$MUTATE" saved.MOD JACKET.MOD 567 pointer || fail "the mutant could not be written"
printf '%s\n' "ASSEMBLY OLD 10" "PRINT ALL" "END" "EXIT" > all.JNL
status=0
timeout 20 "$QUBRIX" /STATUS=OLD /NAME=JACKET /COMMAND-FILE=all "${line[@]}" < /dev/null > all.out 2>&1 || status=$?
[ "$status" -le 1 ] || fail "PRINT ALL of a model with a damaged level: exit code $status"
echo "damaged level: ok"
