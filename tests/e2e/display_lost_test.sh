#!/usr/bin/env bash
# A display that goes away while the program waits in its graphics window
# (the X server ends, a remote session drops): the toolkit would end the
# process there and then, losing the run's work; the run is stopped in
# order instead, as one that ran out of memory: exit code 1, the command
# under way taken back, the commands before it saved in the model file.
# Skipped (77) without xvfb-run.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_begin "$1"

command -v xvfb-run > /dev/null || { echo "display lost: skipped, no xvfb-run"; exit 77; }

printf 'ASSEMBLY NEW 77\nDISPLAY CURRENT-SUPERELEMENT\n' > work.JNL
printf 'PRINT STATUS\nOVERVIEW-OF-SUPER-ELEMENTS\nEND\nEXIT\n' > check.JNL

cat > inside.sh << 'INSIDE'
#!/usr/bin/env bash
# On the virtual display: the run's command file runs out and it waits in
# the graphics window; then the display's server is killed.
program=$1
source "$2"
"$program" /STATUS=NEW /NAME=LOST /COMMAND-FILE=work /HEADER=NONE < /dev/null > lost.out 2> lost.err &
pid=$!
window_wait_input_end
sleep 1
pkill -KILL -f "Xvfb $DISPLAY "
for _ in $(seq 100); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.2
done
kill -0 "$pid" 2> /dev/null && kill -KILL "$pid"
wait "$pid"
echo $? > lost.exit
INSIDE
chmod +x inside.sh
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$QUBRIX" "$here/window_lib.sh" > xvfb.out 2>&1 || true

[ -f lost.exit ] || { cat xvfb.out >&2; fail "the windowed run did not finish"; }
cp QUBRIX.MLG lost.MLG
[ "$(cat lost.exit)" = 1 ] || { cat lost.MLG lost.err >&2; fail "exit code $(cat lost.exit), not 1"; }
grep -q "The X11 connection broke" lost.err || { cat lost.err >&2; fail "the display was not lost"; }
grep -q "THE DISPLAY WAS LOST: THE RUN IS STOPPED" lost.MLG || { cat lost.MLG >&2; fail "the stop is not said"; }
grep -q "FILES SAVED BY" lost.MLG || { cat lost.MLG >&2; fail "the windup did not save"; }

# The model: closed by the windup, the assembly made before kept.
e2e_run check /STATUS=OLD /NAME=LOST /COMMAND-FILE=check /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { cat QUBRIX.MLG >&2; fail "the model did not open again: exit code $E2E_STATUS"; }
grep -q "SAVED WITH WINDUP = *1" QUBRIX.MLG || { cat QUBRIX.MLG >&2; fail "the model was not saved by the windup"; }
grep -Eq "^[+ ]+77 " check.out || { cat check.out >&2; fail "assembly 77, made before the display was lost, is gone"; }
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" LOST.MOD > /dev/null || fail "LOST.MOD is not sound"
echo "display lost: ok"
