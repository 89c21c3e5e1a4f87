#!/usr/bin/env bash
# Ctrl+C at a terminal, under a pseudo-terminal: pressed at the "#" prompt
# the abort question comes at once; NO shows the prompt again and the next
# line typed runs, echoed in the run log and kept in the command log; YES
# at a command's question ends that command. A batch run at a terminal asks
# nothing: Ctrl+C ends it with exit code 3.
source "$(dirname "$0")/lib.sh"
session="$(cd "$(dirname "$0")" && pwd)/terminal_session.py"
e2e_begin "$1"
question="Abort command: Enter YES to abort command, NO to continue?"

cat > typed.steps <<STEPS
expect #
send \x03
expect $question
send NO\n
expect #
send ASSEMBLY NEW 10\n
expect #
send \x03
expect $question
send YES\n
expect TERMINATED BY CONTROL-C OR <SHIFT><ESC>
expect #
send ASSEMBLY\n
expect ?
send \x03
expect $question
send YES\n
expect TERMINATED BY CONTROL-C OR <SHIFT><ESC>
expect #
send ASSEMBLY NEW 11\n
expect #
send EXIT\n
end 0
STEPS
python3 "$session" typed.steps typed.transcript -- "$QUBRIX" /STATUS=NEW /NAME=T /INTERFACE=LINE /HEADER=NONE ||
    fail "the typed session did not go as expected"
for typed in "ASSEMBLY NEW 10" "ASSEMBLY NEW 11"; do
    grep -q "$typed" QUBRIX.MLG || fail "the run log lost \"$typed\""
    grep -q "^ $typed\$" T.JNL || { cat T.JNL >&2; fail "the command log lost \"$typed\""; }
done
grep -q "^ ASSEMBLY \.\.$" T.JNL || { cat T.JNL >&2; fail "the ended ASSEMBLY is not logged with .."; }
grep -qi "^ *no *$\|^ *yes *$" T.JNL && fail "an answer to the abort question reached the command log"

# Ctrl+C and the next lines in one burst (pasted or scripted input): the
# question takes NO, and the line after it runs and is logged.
cat > burst.steps <<STEPS
expect #
send \x03NO\nASSEMBLY NEW 20\n
expect $question
expect ASSEMBLY NEW 20
expect #
send EXIT\n
end 0
STEPS
python3 "$session" burst.steps burst.transcript -- "$QUBRIX" /STATUS=OLD /NAME=T /INTERFACE=LINE /HEADER=NONE ||
    fail "the burst session did not go as expected"
grep -q "^ ASSEMBLY NEW 20\$" T.JNL || { cat T.JNL >&2; fail "the line after the burst's answer was lost"; }
grep -q "^ NO" T.JNL && fail "the answer NO was taken for a command"

# A batch run at a terminal: nothing is asked. The command file's READ reads
# a named pipe that stays empty until the signal was sent.
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" /dev/stdin T1.FEM <<'IFB' || fail "cannot build T1.FEM"
IDENT 1 1 3 0
GNODE 1 1 6 123456
GCOORD 1 0.0 0.0 0.0
IEND 0 0 0 0
IFB
mv T1.FEM whole.FEM
mkfifo T1.FEM
printf 'READ 1\nEND\n' > job.JNL
(until [ -e go ]; do sleep 0.05; done; cat whole.FEM) > T1.FEM 2> /dev/null &
cat > batch.steps <<STEPS
expect READING PASS   1
send \x03
refuse $question
touch go
expect TERMINATED BY CONTROL-C OR <SHIFT><ESC>
end 3
STEPS
python3 "$session" batch.steps batch.transcript -- "$QUBRIX" /STATUS=OLD /NAME=T /COMMAND-FILE=job \
    /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE || fail "the batch session did not go as expected"
grep -q "EXIT CODE 3" QUBRIX.MLG || fail "the batch run does not end with exit code 3"
echo "interrupt at a terminal: ok"
