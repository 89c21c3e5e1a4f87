#!/usr/bin/env bash
# A windowed run on a virtual display: the command file runs to its end in
# the graphics window, which then shows the panel with the application's
# button bars and waits; pressing "Node Sym" sends its command line; LEARN
# records PRINT STATUS and END as a button, which, pressed, gives both back;
# typing EXIT ends the run. Skipped (77) without xvfb-run, xdotool or xwd. QUBRIX_KEEP_RENDER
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
# Runs on the virtual display: $1 the program, $2 the window helpers.
set -u
source "$2"
"$1" /STATUS=NEW /NAME=WIN /COMMAND-FILE=job /HEADER=NONE < /dev/null > run.out 2> run.err &
pid=$!
finish() { echo "$1" > outcome; kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null; exit 0; }
window_find || finish "no graphics window"
# The run log is written at the end: give the command file time to run
# before the window is used.
sleep 10
kill -0 "$pid" 2> /dev/null || finish "the program ended before its input did"
# "Node Sym", the first button of the Label section: three quarters across
# the window, in the first row of the panel.
window_click 751 43
sleep 2
xwd -root -silent > screen.xwd
# LEARN in the Misc section; the learned button comes below the Display
# section's last button.
window_click 683 315
sleep 1
for line in L1 "PRINT STATUS" END; do
    window_type "$line"
    sleep 1
done
window_click 683 315
sleep 1
window_click 751 454
sleep 2
window_type "EXIT"
window_wait_end "$pid" || finish "EXIT typed in the window did not end the run"
wait "$pid"
echo "exit $?" > outcome
INSIDE
chmod +x inside.sh
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$QUBRIX" "$here/window_lib.sh" > xvfb.out 2>&1 || true

if [ -n "${QUBRIX_KEEP_RENDER:-}" ] && [ -f screen.xwd ]; then
    cp screen.xwd "$QUBRIX_KEEP_RENDER/"
    command -v convert > /dev/null && convert xwd:screen.xwd "$QUBRIX_KEEP_RENDER/screen.png"
fi
[ -f outcome ] || { cat xvfb.out >&2; fail "the run on the virtual display did not finish"; }
[ "$(cat outcome)" = "exit 0" ] || { cat run.err >&2; fail "$(cat outcome)"; }
grep -q "END OF COMMAND INPUT FILE" QUBRIX.MLG || fail "the command file did not run to its end"
grep -A3 "END OF COMMAND INPUT FILE" QUBRIX.MLG | grep -q "LABEL NODE-SYMBOLS ALL-NODES" ||
    fail "pressing Node Sym after the command file sent nothing"
# Recorded, then replayed by the learned button: PRINT skips the rest of its
# line after STATUS, so END must come back as an answer of its own.
[ "$(tail -5 QUBRIX.MLG | tr '\n' /)" = "PRINT STATUS/END/PRINT STATUS/END/EXIT/" ] ||
    { tail -8 QUBRIX.MLG >&2; fail "the learned button did not give back PRINT STATUS and END, or EXIT did not end the run"; }
[ -f screen.xwd ] || fail "no screenshot"
echo "windowed run on a virtual display: ok"
