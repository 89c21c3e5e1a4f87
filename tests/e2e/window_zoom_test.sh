#!/usr/bin/env bash
# A ZOOM IN typed in the graphics window takes its box from a drag in the
# picture; the command log holds the box's corners, and PLOT AS-LAST-DISPLAY
# after it draws the page that the log's replay in line mode draws, byte for
# byte (the clock fixed in both). The three-beams example on a virtual
# display; skipped (77) without xvfb-run or xdotool.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_begin "$1"
for tool in xvfb-run xdotool; do
    command -v "$tool" > /dev/null || { echo "window zoom: skipped, no $tool"; exit 77; }
done
cp "$here/../../examples/three-beams/T1.FEM" .
# The example up to its DISPLAY, labelled, plotting SVG, with display
# commands logged.
{
    echo "SET JOURNALLING GRAPHICS ON END END"
    sed -n '/^READ 1/,/^WRITE 10/p' "$here/../../examples/three-beams/beams.JNL"
    echo "SET PLOT FORMAT SVG END END"
    printf '%s\n' "DISPLAY CURRENT-SUPERELEMENT" "LABEL NODE-NUMBERS INTERNAL-NODE-NUMBER" "NODE-SYMBOLS ALL-NODES" END
} > job.JNL
plot="PLOT AS-LAST-DISPLAY 'Zoomed' 'In the window' ' ' ' ' A4"
# The clock fixed for the program alone (not the display server).
export E2E_SHIM="$E2E_BUILD/tests/e2e/libclock_shim.so"

cat > inside.sh << 'INSIDE'
#!/usr/bin/env bash
# Runs on the virtual display: $1 the program, $2 the window helpers, $3 the
# PLOT command.
set -u
source "$2"
LD_PRELOAD="$E2E_SHIM" QUBRIX_FIXED_TIME=1781000000 TZ=UTC \
    "$1" /STATUS=NEW /NAME=WIN /COMMAND-FILE=job /HEADER=NONE < /dev/null > run.out 2> run.err &
pid=$!
finish() { echo "$1" > outcome; kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null; exit 0; }
for _ in $(seq 150); do
    grep -q "END OF COMMAND INPUT FILE" QUBRIX.MLG 2> /dev/null && break
    sleep 0.2
done
window_find || finish "no graphics window"
sleep 1
window_type "ZOOM IN"
sleep 1
# A box about the beams, in the picture.
window_drag 120 250 560 620
sleep 2
window_type "$3"
sleep 3
window_type "EXIT"
window_wait_end "$pid" || finish "EXIT typed in the window did not end the run"
wait "$pid"
echo "exit $?" > outcome
INSIDE
chmod +x inside.sh
timeout 150 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$QUBRIX" "$here/window_lib.sh" "$plot" > xvfb.out 2>&1 || true
[ -f outcome ] || { cat xvfb.out >&2; fail "the run on the virtual display did not finish"; }
[ "$(cat outcome)" = "exit 0" ] || { cat run.err >&2; tail -20 QUBRIX.MLG >&2; fail "$(cat outcome)"; }
grep -q "CURRENT DEVICE IS : WINDOWS" QUBRIX.MLG || fail "the graphics window was not the display"
! grep -q "KIRO ERROR" QUBRIX.MLG || fail "a graphics kernel error"
grep -q "^ *ZOOM IN  *[-0-9.]\+ \+[-0-9.]\+ \+[-0-9.]\+ \+[-0-9.]\+" WIN.JNL ||
    { grep -n "ZOOM" WIN.JNL QUBRIX.MLG >&2; fail "the command log holds no ZOOM IN with the dragged box's corners"; }
grep -q "PLOTTING COMPLETED" run.out QUBRIX.MLG || fail "the plot after the zoom was not completed"
[ -s WIN.SVG ] || fail "no plot file"

# The log replayed in line mode, from the same interface file.
mkdir line
cp T1.FEM line/
grep -v "^%" WIN.JNL > line/replay.JNL
cd line
LD_PRELOAD="$E2E_SHIM" QUBRIX_FIXED_TIME=1781000000 TZ=UTC \
    e2e_run line /STATUS=NEW /NAME=WIN /COMMAND-FILE=replay /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
cd ..
[ "$E2E_STATUS" -eq 0 ] || { tail -20 line/line.out >&2; fail "the replay: exit code $E2E_STATUS"; }
cmp WIN.SVG line/WIN.SVG ||
    { diff <(tr ' ' '\n' < WIN.SVG) <(tr ' ' '\n' < line/WIN.SVG) | head -20 >&2; fail "the zoomed plot of the window differs from its replay's"; }
echo "window zoom: ok"
