#!/usr/bin/env bash
# A windowed run on a virtual display: the command file runs to its end in
# the graphics window, which then shows the panel with the application's
# button bars and waits; pressing "Node Sym" sends its command line, typing
# EXIT ends the run. Skipped (77) without xvfb-run, xdotool or xwd. QUBRIX_KEEP_RENDER
# names a folder to copy the screenshot (screen.xwd, and screen.png when
# ImageMagick is there) to for a look.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_begin "$1"

for tool in xvfb-run xdotool xwd; do
    command -v "$tool" > /dev/null || { echo "windowed run on a virtual display: skipped, no $tool"; exit 77; }
done
# The shipped demonstration job up to its display (without its plot and EXIT).
cp "$here/../../examples/demo/T1.FEM" .
head -n -2 "$here/../../examples/demo/demo.JNL" > job.JNL
[ "$(tail -1 job.JNL)" = "DISPLAY CURRENT-SUPERELEMENT" ] || fail "the demonstration job no longer ends with its display"

cat > inside.sh <<'INSIDE'
#!/usr/bin/env bash
# Runs on the virtual display: $1 the program.
set -u
"$1" /STATUS=NEW /NAME=WIN /COMMAND-FILE=job /HEADER=NONE < /dev/null > run.out 2> run.err &
pid=$!
finish() { echo "$1" > outcome; kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null; exit 0; }
window=""
for _ in $(seq 20); do
    window=$(xdotool search --onlyvisible --name '^QUBRIX +[0-9.-]+$' | head -1)
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || finish "no graphics window"
# The run log is written at the end: give the command file time to run
# before the window is used.
sleep 10
kill -0 "$pid" 2> /dev/null || finish "the program ended before its input did"
eval "$(xdotool getwindowgeometry --shell "$window")"
# "Node Sym", the first button of the Label section: three quarters across
# the window, in the first row of the panel.
# The pointer is moved and pressed through the X test extension, as a user
# would: events sent to a window directly are not taken by the toolkit.
xdotool mousemove $((X + WIDTH * 751 / 1000)) $((Y + HEIGHT * 43 / 1000))
xdotool click 1
sleep 2
xwd -root -silent > screen.xwd
# Without a window manager the keys go to the window under the pointer.
xdotool mousemove $((X + WIDTH / 3)) $((Y + HEIGHT / 3))
xdotool type --delay 50 "EXIT"
xdotool key Return
for _ in $(seq 40); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.5
done
kill -0 "$pid" 2> /dev/null && finish "EXIT typed in the window did not end the run"
wait "$pid"
echo "exit $?" > outcome
INSIDE
chmod +x inside.sh
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$QUBRIX" > xvfb.out 2>&1 || true

if [ -n "${QUBRIX_KEEP_RENDER:-}" ] && [ -f screen.xwd ]; then
    cp screen.xwd "$QUBRIX_KEEP_RENDER/"
    command -v convert > /dev/null && convert xwd:screen.xwd "$QUBRIX_KEEP_RENDER/screen.png"
fi
[ -f outcome ] || { cat xvfb.out >&2; fail "the run on the virtual display did not finish"; }
[ "$(cat outcome)" = "exit 0" ] || { cat run.err >&2; fail "$(cat outcome)"; }
grep -q "END OF COMMAND INPUT FILE" QUBRIX.MLG || fail "the command file did not run to its end"
grep -A3 "END OF COMMAND INPUT FILE" QUBRIX.MLG | grep -q "LABEL NODE-SYMBOLS ALL-NODES" ||
    fail "pressing Node Sym after the command file sent nothing"
tail -1 QUBRIX.MLG | grep -q "EXIT" || fail "the typed EXIT is not the run's last command"
[ -f screen.xwd ] || fail "no screenshot"
echo "windowed run on a virtual display: ok"
