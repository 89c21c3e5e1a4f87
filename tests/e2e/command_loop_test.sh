#!/usr/bin/env bash
# The command loop over several runs: a job's command log replayed into a
# fresh model gives the same log; the current superelement and the
# tolerances come back when the model is reopened; EXIT with a
# WRITE-SUPERELEMENT that cannot be written ends with exit code 2, one that
# names an assembly writes it.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
cases=$(cd "$(dirname "$0")/cases" && pwd)
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
body() { grep -v '^%%' "$1"; }

# Replay.
cp "$cases/assemblies_and_settings/input/job.JNL" .
e2e_run job /STATUS=NEW /NAME=JOB /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "job: exit code $E2E_STATUS"
cp JOB.JNL replay.JNL
e2e_run replay /STATUS=NEW /NAME=COPY /COMMAND-FILE=replay "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "replay: exit code $E2E_STATUS"
diff <(body JOB.JNL) <(body COPY.JNL) || fail "the replayed command log differs"

# The current superelement comes back from the model file; DELETE ASSEMBLY
# leaves none, as does a model without ASSEMBLY.
printf 'ASSEMBLY NEW 5\nSET COORDINATE-TOLERANCE 0.25 END\n' > first.JNL
e2e_run first /STATUS=NEW /NAME=R /COMMAND-FILE=first "${line[@]}"
printf 'LABEL\nSET COORDINATE-TOLERANCE\n\nEND\n' > answers
e2e_run reopened /NAME=R /INPUT=answers "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "reopened: exit code $E2E_STATUS"
grep -q 'USE "DISPLAY" COMMAND FIRST' reopened.out || fail "the current superelement was not restored"
grep -q "NO CURRENT SUPER ELEMENT" reopened.out && fail "no current superelement after reopening"
grep -q "TOLERANCE? /0.25/" reopened.out || fail "the coordinate tolerance was not restored"
e2e_run deleted /NAME=JOB /INPUT=answers "${line[@]}"
grep -q "NO CURRENT SUPER ELEMENT" deleted.out || fail "DELETE ASSEMBLY left a current superelement in the file"
grep -q "^ LABEL" JOB.JNL && fail "a refused command reached the command log"
grep -q "^ SET COORDINATE-TOLERANCE" JOB.JNL || fail "a command after a refused one is missing from the command log"

# SET MODEL-FILE closes the model and asks for the next; an abort at that
# question opens the model just closed again, as it was left.
printf 'ASSEMBLY NEW 10\nSET MODEL-FILE\n\nOTHER\nNEW\nEND\nASSEMBLY NEW 7\nSET MODEL-FILE\n\nMISSING\nOLD\n..\nLABEL\nEXIT\n' > switch
e2e_run switch /STATUS=NEW /NAME=S /INPUT=switch "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "SET MODEL-FILE: exit code $E2E_STATUS"
[ -f OTHER.MOD ] || fail "SET MODEL-FILE: the new model was not created"
[ "$(grep -c 'CLOSED DATE' S.JNL)" -eq 1 ] || fail "SET MODEL-FILE: the first model was not closed"
grep -q "MISSING.MOD" switch.out || fail "SET MODEL-FILE: a missing model is not reported"
[ "$(grep -c 'OPENED DATE' OTHER.JNL)" -eq 2 ] || fail "SET MODEL-FILE: the model was not opened again after the abort"
grep -q 'USE "DISPLAY" COMMAND FIRST' switch.out || fail "SET MODEL-FILE: the reopened model lost its current superelement"
# Inside a command file SET MODEL-FILE does nothing and ends SET.
printf 'SET MODEL-FILE\nASSEMBLY NEW 3\n' > batch.JNL
e2e_run batch /NAME=OTHER /COMMAND-FILE=batch "${line[@]}"
[ "$(grep -c 'OPENED DATE' OTHER.JNL)" -eq 3 ] || fail "SET MODEL-FILE in a command file switched the model"
grep -q "^ ASSEMBLY NEW 3" OTHER.JNL || fail "SET MODEL-FILE in a command file: the next command was lost"

# DELETE asks its menu again on a new line after each sub-command: the rest
# of the line after DELETE ASSEMBLY END is passed over.
printf 'ASSEMBLY NEW 5\nDELETE ASSEMBLY END END\nEND\nASSEMBLY NEW 4\n' > menu.JNL
e2e_run menu /STATUS=NEW /NAME=MENU /COMMAND-FILE=menu "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "DELETE menu: exit code $E2E_STATUS"
grep -q "^ ASSEMBLY NEW 4" MENU.JNL || { cat menu.out >&2; fail "DELETE menu: the line after DELETE was not its answer"; }
diff <(body MENU.JNL) <(printf ' ASSEMBLY NEW 5\n DELETE ASSEMBLY END\n END\n ASSEMBLY NEW 4\n') ||
    fail "DELETE menu: command log"

# "#" ended with ".." at its question: the loop goes on with the next command.
printf 'ASSEMBLY NEW 8\n' > SUB.JNL
printf 'SET COMMAND-INPUT-FILE SUB\nEND\n#\n..\nASSEMBLY NEW 3\nEXIT\n' > hash_answers
e2e_run hash /STATUS=NEW /NAME=HASH /INPUT=hash_answers "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat hash.out >&2; fail "# ended: exit code $E2E_STATUS"; }
grep -q "^ ASSEMBLY NEW 3" HASH.JNL || fail "# ended: the next command was lost"

# EXIT cannot write a first-level superelement: the model is saved, exit
# code 2, and no file is made.
e2e_run write /NAME=R /WRITE-SUPERELEMENT=5 "${line[@]}"
[ "$E2E_STATUS" -eq 2 ] || fail "WRITE-SUPERELEMENT: exit code $E2E_STATUS, expected 2"
grep -q "QUBRIX CANNOT WRITE FIRST LEVEL SUPER ELEMENT" write.out || fail "WRITE-SUPERELEMENT: no message"
[ "$(grep -c 'CLOSED DATE' R.JNL)" -eq 3 ] || fail "WRITE-SUPERELEMENT: the model was not closed in order"
[ ! -e T5.FEM ] || fail "WRITE-SUPERELEMENT: a file was written"
echo "command loop: ok"
