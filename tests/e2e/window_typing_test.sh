#!/usr/bin/env bash
# Commands given in the graphics window itself: the program runs windowed on
# a virtual display, a Select-list entry is clicked and the rest is typed
# into the prompt line, as a user would; the command log must be the one
# that the same answers give in line mode. Skipped (77) without xvfb-run,
# xdotool or ImageMagick's import. QUBRIX_SCREENSHOT names a PNG file that
# receives the screen after the commands, to be looked at.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

for tool in xvfb-run xdotool import; do
    command -v "$tool" > /dev/null || { echo "window typing: skipped, no $tool"; exit 77; }
done

cat > drive.sh << 'EOF'
#!/usr/bin/env bash
# Runs inside the virtual display: $1 the program.
set -u
"$1" /STATUS=NEW /NAME=A /HEADER=NONE < /dev/null > run.out 2> run.err &
pid=$!

# The logs are written as the program ends: each step is given a moment.
settle() { sleep "${1:-1}"; }

# The graphics window: its title is the program's name and version alone.
window=
for _ in $(seq 1 100); do
    window=$(xdotool search --name '^QUBRIX +[0-9][0-9.-]*$' 2> /dev/null | tail -1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no graphics window" >&2; kill "$pid"; exit 1; }
settle 2
xdotool windowfocus --sync "$window"

# The first entry of the Select list (the column at the window's right
# edge) answers the command prompt with its command word.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH - 30)) 12 click 1
settle
for line in "NEW 5" "PRINT STATUS" "END"; do
    xdotool type --delay 20 "$line"
    xdotool key Return
    settle
done
import -window root screen.png
xdotool type --delay 20 "EXIT"
xdotool key Return
for _ in $(seq 1 100); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2> /dev/null; then
    kill "$pid"
    echo "the program did not end at EXIT" >&2
    exit 1
fi
wait "$pid"
EOF
chmod +x drive.sh

E2E_STATUS=0
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" ./drive.sh "$QUBRIX" > drive.out 2>&1 || E2E_STATUS=$?
[ -z "${QUBRIX_SCREENSHOT:-}" ] || [ ! -f screen.png ] || cp screen.png "$QUBRIX_SCREENSHOT"
[ "$E2E_STATUS" -eq 0 ] || { cat drive.out run.err >&2; tail -20 QUBRIX.MLG >&2; fail "windowed run: exit code $E2E_STATUS"; }
grep -q "CURRENT DEVICE IS : WINDOWS" QUBRIX.MLG || fail "the graphics window was not the display"
grep -q "KIRO ERROR" QUBRIX.MLG && fail "a graphics error was logged"

# The same answers in line mode give the same command log.
mkdir line
(cd line && printf 'ASSEMBLY\nNEW 5\nPRINT STATUS\nEND\nEXIT\n' |
    "$QUBRIX" /STATUS=NEW /NAME=A /HEADER=NONE /INTERFACE=LINE > run.out 2>&1) || fail "line mode: exit code $?"
grep -q "ASSEMBLY NEW 5" A.JNL || fail "the command log has no ASSEMBLY NEW 5"
diff <(e2e_mask line/A.JNL | grep -v "^%%") <(e2e_mask A.JNL | grep -v "^%%") ||
    fail "the command log differs from the one of line mode"
echo "window typing: ok"
