#!/usr/bin/env bash
# A windowed start that fails, on a virtual display: plain "qubrix" in an
# empty folder shows an error box with the reason and how to make a model,
# says the same on standard error, and ends with exit code 1 once the box
# is answered. Skipped (77) without xvfb-run or xdotool.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_begin "$1"
for tool in xvfb-run xdotool; do
    command -v "$tool" > /dev/null || { echo "failed start on a virtual display: skipped, no $tool"; exit 77; }
done
cat > inside.sh <<'INSIDE'
#!/usr/bin/env bash
# Runs on the virtual display: $1 the program, $2 the window helpers.
set -u
source "$2"
"$1" < /dev/null > run.out 2> run.err &
pid=$!
finish() { echo "$1" > outcome; kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null; exit 0; }
box=
for _ in $(seq 40); do
    box=$(xdotool search --onlyvisible --name '^Error$' | head -1)
    [ -n "$box" ] && break
    kill -0 "$pid" 2> /dev/null || finish "the program ended without a box"
    sleep 0.5
done
[ -n "$box" ] || finish "no error box"
# The box waits for its OK: the run is still there.
sleep 1
kill -0 "$pid" 2> /dev/null || finish "the box did not wait"
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
xdotool key Return
window_wait_end "$pid" || finish "the box's OK did not end the run"
wait "$pid"
echo "exit $?" > outcome
INSIDE
chmod +x inside.sh
timeout 90 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$QUBRIX" "$here/window_lib.sh" > xvfb.out 2>&1 || true
[ -f outcome ] || { cat xvfb.out >&2; fail "the run on the virtual display did not finish"; }
[ "$(cat outcome)" = "exit 1" ] || { cat run.err >&2; fail "$(cat outcome)"; }
grep -q "QUBRIX COULD NOT START:" run.err || { cat run.err >&2; fail "nothing on standard error"; }
grep -q "QUBRIX.MOD" run.err || fail "standard error does not name the model file"
grep -q "A NEW MODEL IS MADE WITH /STATUS=NEW /NAME=QUBRIX" run.err || fail "standard error does not say how to make one"
echo "failed start on a virtual display: ok"
