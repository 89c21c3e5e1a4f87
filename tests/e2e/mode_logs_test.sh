#!/usr/bin/env bash
# The logs of one mode are good in the other: a command log that chose the
# printer (as windowed runs offer it) replays in line mode, which refuses
# only the PLOT; and a windowed run writes its run log line by line, so the
# log is complete while the program waits in its window and after it is
# killed there.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# The three-beams example with its plot on the printer, in line mode.
cp "$(dirname "$0")/../../examples/three-beams/T1.FEM" .
sed -e 's/^SET PLOT FORMAT POSTSCRIPT END END$/SET PLOT FORMAT WINDOWS-PRINTER END END/' \
    -e '/^PRINT ALL$/,/^END$/d' "$(dirname "$0")/../../examples/three-beams/beams.JNL" > job.JNL
grep -q "WINDOWS-PRINTER" job.JNL || fail "the three-beams job no longer sets its plot format"
e2e_run printer /STATUS=NEW /NAME=P /COMMAND-FILE=job /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { cat printer.err >&2; fail "the printer's format in line mode: exit code $E2E_STATUS"; }
grep -q "ILLEGAL ALTERNATIVE" QUBRIX.MLG && fail "line mode does not know the printer"
grep -q "THE PLOT DEVICE CANNOT BE OPENED" QUBRIX.MLG || fail "PLOT on the printer in line mode did not say it cannot open it"
grep -q "^ SET PLOT FORMAT WINDOWS-PRINTER END END" P.JNL || fail "the command log does not hold the printer's format"

# That command log read back into a fresh model in line mode.
mkdir replay
cp T1.FEM replay/
grep -v "^%" P.JNL > replay/again.JNL
(cd replay && "$QUBRIX" /STATUS=NEW /NAME=R /COMMAND-FILE=again /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
    < /dev/null > run.out 2> run.err) || fail "the command log with the printer did not replay: exit code $?"
grep -q "ILLEGAL ALTERNATIVE" replay/QUBRIX.MLG && fail "the replay refused the printer"
grep -q "^ SET PLOT FORMAT WINDOWS-PRINTER END END" replay/R.JNL || fail "the replay's log lost the printer's format"

# A windowed run on the offscreen platform runs its command file and then
# waits in the graphics window: its run log already holds every line.
mkdir windowed
cp T1.FEM windowed/
head -n -2 "$(dirname "$0")/../../examples/three-beams/beams.JNL" | sed -e '/^PRINT ALL$/,/^END$/d' > windowed/job.JNL
cd windowed
QT_QPA_PLATFORM=offscreen "$QUBRIX" /STATUS=NEW /NAME=W /COMMAND-FILE=job /HEADER=NONE < /dev/null > run.out 2> run.err &
pid=$!
for _ in $(seq 100); do
    grep -q "END OF COMMAND INPUT FILE" QUBRIX.MLG 2> /dev/null && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.2
done
alive=0
kill -0 "$pid" 2> /dev/null && alive=1
kill -KILL "$pid" 2> /dev/null || true
wait "$pid" 2> /dev/null || true
[ "$alive" -eq 1 ] || { cat run.err >&2; fail "the windowed run did not wait in its window"; }
grep -q "END OF COMMAND INPUT FILE" QUBRIX.MLG || fail "the run log of a waiting windowed run is not written"
grep -q "LOAD CASES WRITTEN" QUBRIX.MLG || fail "the run log lost the messages of a killed windowed run"
echo "logs of one mode in the other: ok"
