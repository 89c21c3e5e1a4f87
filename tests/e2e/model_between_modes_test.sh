#!/usr/bin/env bash
# One model used in line mode and in the graphics window, each made in the
# one and opened in the other. The display device is the run's own: a
# model keeps the device of the run that closed it, and a run that has
# another says so once and goes on with its own, whichever way the model
# moves; DISPLAY-DEVICE chooses the run's device. The windowed runs (on a
# virtual display) also switch the pick interface on by SET GRAPHICS INPUT
# ON, and take a typed EXIT in the window once their command file has run
# out. Skipped (77) without xvfb-run or xdotool.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_begin "$1"

for tool in xvfb-run xdotool; do
    command -v "$tool" > /dev/null || { echo "model between modes: skipped, no $tool"; exit 77; }
done

printf 'ASSEMBLY NEW 5\nEXIT\n' > make.JNL
printf 'DISPLAY CURRENT-SUPERELEMENT\nEXIT\n' > show.JNL
printf 'DISPLAY CURRENT-SUPERELEMENT\n' > open.JNL
printf 'SET GRAPHICS INPUT ON\nEND\nEND\nASSEMBLY NEW 5\nEXIT\n' > input.JNL

# run <log name> <exit code expected> qualifiers...: a line-mode run; its run
# log is kept as <log name>.
run() {
    local log=$1 want=$2
    shift 2
    e2e_run "$log" "$@" /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
    cp QUBRIX.MLG "$log"
    [ "$E2E_STATUS" -eq "$want" ] || { cat "$log" >&2; fail "$log: exit code $E2E_STATUS"; }
}
has() { grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "$1 does not say: $2"; }; }
lacks() { ! grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "$1 says: $2"; }; }

run line_made 0 /STATUS=NEW /NAME=LINE /COMMAND-FILE=make
has line_made "CURRENT DEVICE IS : DUMMY"

cat > inside.sh << 'INSIDE'
#!/usr/bin/env bash
# Runs on the virtual display: $1 the program, $2 the window helpers. Each
# run's exit code goes to <log name>.exit, its run log to <log name>.
set -u
program=$1
source "$2"
windowed() {
    local log=$1
    shift
    "$program" "$@" /HEADER=NONE < /dev/null > "$log.out" 2> "$log.err"
    echo $? > "$log.exit"
    cp QUBRIX.MLG "$log"
}
# A model made in the window; the pick interface switched on by command.
windowed window_made /STATUS=NEW /NAME=WIN /COMMAND-FILE=input /INTERFACE=WINDOWS /FORCED-EXIT

# The model made in line mode, opened in the window: its command file
# runs out, and EXIT is typed in the graphics window.
"$program" /STATUS=OLD /NAME=LINE /COMMAND-FILE=open /HEADER=NONE < /dev/null > line_opened.out 2> line_opened.err &
pid=$!
window_wait_input_end
window_find && sleep 1 && window_type "EXIT"
window_wait_end "$pid" || kill "$pid"
wait "$pid"
echo $? > line_opened.exit
cp QUBRIX.MLG line_opened

# DISPLAY-DEVICE=DUMMY in the window: the dummy device is the run's.
windowed dummy_chosen /STATUS=OLD /NAME=LINE /COMMAND-FILE=show /DISPLAY-DEVICE=DUMMY /FORCED-EXIT
INSIDE
chmod +x inside.sh
timeout 150 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$QUBRIX" "$here/window_lib.sh" > xvfb.out 2>&1 || true

for log in window_made line_opened dummy_chosen; do
    [ -f "$log.exit" ] || { cat xvfb.out >&2; fail "the windowed run $log did not finish"; }
    [ "$(cat "$log.exit")" = 0 ] || { cat "$log" "$log.err" >&2; fail "$log: exit code $(cat "$log.exit")"; }
    lacks "$log" "SYSTEM ERROR"
    lacks "$log" "KIRO ERROR"
done
has window_made "CURRENT DEVICE IS : WINDOWS"
grep -A2 "SET GRAPHICS INPUT ON" window_made | grep -q "^END" || fail "SET GRAPHICS did not go on after INPUT ON"
has window_made "ASSEMBLY NEW 5"
has line_opened "THE MODEL'S DISPLAY DEVICE 1 (DUMMY) IS NOT USED IN THIS RUN"
has line_opened "CURRENT DEVICE IS : WINDOWS"
lacks line_opened "picking is off"
[ "$(tail -1 line_opened)" = "EXIT" ] || { cat line_opened >&2; fail "the window did not take the typed EXIT"; }
has dummy_chosen "THE MODEL'S DISPLAY DEVICE 72 (WINDOWS) IS NOT USED IN THIS RUN"
has dummy_chosen "CURRENT DEVICE IS : DUMMY"

# The model made in the window, run in batch: the window is said once and
# the dummy device draws; the model was closed in order, and the next run
# finds the dummy device kept.
run window_in_batch 0 /STATUS=OLD /NAME=WIN /COMMAND-FILE=show
# Named as the display list names it, though this run has no window driver.
has window_in_batch "THE MODEL'S DISPLAY DEVICE 72 (WINDOWS) IS NOT USED IN THIS RUN"
has window_in_batch "CURRENT DEVICE IS : DUMMY"
[ "$(grep -c "DISPLAY DEVICE" window_in_batch)" -eq 1 ] || fail "the display device is said more than once"
run batch_again 0 /STATUS=OLD /NAME=WIN /COMMAND-FILE=show /DISPLAY-DEVICE=X-WINDOW
# Said before the run log opens, as the plot qualifiers are.
has batch_again.out "Display device not available in this run: X-WINDOW"
has batch_again "CURRENT DEVICE IS : DUMMY"
lacks batch_again "THE MODEL'S DISPLAY DEVICE"
lacks batch_again "ABNORMALLY CLOSED"
lacks batch_again "KIRO ERROR"

for model in LINE WIN; do
    "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" "$model.MOD" > /dev/null || fail "$model.MOD is not sound"
done
echo "model between modes: ok"
