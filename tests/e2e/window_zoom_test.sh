#!/usr/bin/env bash
# A ZOOM IN typed in the graphics window takes its box from a drag in the
# picture; the command log holds the box's corners, and PLOT AS-LAST-DISPLAY
# after it draws the page that the log's replay in line mode draws, byte for
# byte (the clock fixed in both). Boxes dragged at several places (a large
# one, a small one, boxes at the picture's edges), each on the display drawn
# anew, plotted in PostScript and one in SVG; a drag that ends outside the
# picture is refused and leaves no corner in the log. The three-beams
# example on a virtual display; skipped (77) without xvfb-run or xdotool.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_begin "$1"
for tool in xvfb-run xdotool; do
    command -v "$tool" > /dev/null || { echo "window zoom: skipped, no $tool"; exit 77; }
done
cp "$here/../../examples/three-beams/T1.FEM" .
# The example up to its DISPLAY, labelled, plotting PostScript, with display
# commands logged.
{
    echo "SET JOURNALLING GRAPHICS ON END END"
    sed -n '/^READ 1/,/^WRITE 10/p' "$here/../../examples/three-beams/beams.JNL"
    echo "SET PLOT FORMAT POSTSCRIPT END END"
    printf '%s\n' "DISPLAY CURRENT-SUPERELEMENT" "LABEL NODE-NUMBERS INTERNAL-NODE-NUMBER" "NODE-SYMBOLS ALL-NODES" END
} > job.JNL
# The clock fixed for the program alone (not the display server).
export E2E_SHIM="$E2E_BUILD/tests/e2e/libclock_shim.so"

# The boxes, in thousandths of the window's width and height (the picture
# takes about the left 650 and the top 930 of them; the message window lies
# over its lower left part): one dragged before, one whose page the replay
# once drew a tenth of a dot apart, a small one, one at the picture's upper
# left corner, and one at its right edge, plotted in SVG.
cat > inside.sh << 'INSIDE'
#!/usr/bin/env bash
# Runs on the virtual display: $1 the program, $2 the window helpers.
set -u
source "$2"
LD_PRELOAD="$E2E_SHIM" QUBRIX_FIXED_TIME=1781000000 TZ=UTC \
    "$1" /STATUS=NEW /NAME=WIN /COMMAND-FILE=job /HEADER=NONE < /dev/null > run.out 2> run.err &
pid=$!
finish() { echo "$1" > outcome; kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null; exit 0; }
window_wait_input_end
window_find || finish "no graphics window"
sleep 1
plot="PLOT AS-LAST-DISPLAY 'Zoomed' 'In the window' ' ' ' ' A4"
zoom_and_plot() {
    window_type "ZOOM IN"
    sleep 1
    window_drag "$@"
    sleep 2
    window_type "$plot"
    sleep 3
}
first=yes
for box in "120 250 560 620" "307 413 588 883" "450 300 470 325" "5 5 200 150"; do
    [ "$first" = yes ] || { window_type "DISPLAY CURRENT-SUPERELEMENT"; sleep 2; }
    first=no
    zoom_and_plot $box
done
window_type "SET PLOT FORMAT SVG END END"
sleep 1
window_type "DISPLAY CURRENT-SUPERELEMENT"
sleep 2
zoom_and_plot 400 100 640 400
# A box that ends on the panel, outside the picture.
window_type "ZOOM IN"
sleep 1
window_drag 300 300 800 500
sleep 2
window_type "EXIT"
window_wait_end "$pid" || finish "EXIT typed in the window did not end the run"
wait "$pid"
echo "exit $?" > outcome
INSIDE
chmod +x inside.sh
timeout 240 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$QUBRIX" "$here/window_lib.sh" > xvfb.out 2>&1 || true
[ -f outcome ] || { cat xvfb.out >&2; fail "the run on the virtual display did not finish"; }
[ "$(cat outcome)" = "exit 0" ] || { cat run.err >&2; tail -20 QUBRIX.MLG >&2; fail "$(cat outcome)"; }
grep -q "CURRENT DEVICE IS : WINDOWS" QUBRIX.MLG || fail "the graphics window was not the display"
! grep -q "KIRO ERROR" QUBRIX.MLG || fail "a graphics kernel error"
corners=$(grep -c "^ *ZOOM IN\( \+[-0-9.E+]\+\)\{4\} *$" WIN.JNL)
[ "$corners" -eq 5 ] ||
    { grep -n "ZOOM" WIN.JNL QUBRIX.MLG >&2; fail "the command log holds $corners ZOOM IN lines with a dragged box's corners, not 5"; }
[ "$(grep -c "PLOTTING COMPLETED" QUBRIX.MLG)" -eq 5 ] || fail "not every plot after a zoom was completed"
[ "$(grep -c "^%%Page:" WIN.PS)" -eq 4 ] || fail "the PostScript file does not hold the four zoomed pages"
[ -s WIN.SVG ] || fail "no SVG plot file"
# The refused box: its message, and a log line that ends the command
# without a corner.
grep -q "CROSS-HAIR INDICATED POINT OUTSIDE CURRENT VIEWPORT" QUBRIX.MLG ||
    fail "the box that ended outside the picture was not refused"
grep -q "^ *ZOOM IN \.\. *$" WIN.JNL ||
    { grep -n "ZOOM" WIN.JNL >&2; fail "the refused box is not logged as a ZOOM IN ended before its corners"; }

# The log replayed in line mode, from the same interface file.
mkdir line
cp T1.FEM line/
grep -v "^%" WIN.JNL > line/replay.JNL
cd line
LD_PRELOAD="$E2E_SHIM" QUBRIX_FIXED_TIME=1781000000 TZ=UTC \
    e2e_run line /STATUS=NEW /NAME=WIN /COMMAND-FILE=replay /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
cd ..
[ "$E2E_STATUS" -eq 0 ] || { tail -20 line/line.out >&2; fail "the replay: exit code $E2E_STATUS"; }
for page in 1 2 3 4; do
    cmp <(awk -v p="$page" '/^%%Page:/ { n++ } n == p' WIN.PS) <(awk -v p="$page" '/^%%Page:/ { n++ } n == p' line/WIN.PS) > /dev/null ||
        { diff <(awk -v p="$page" '/^%%Page:/ { n++ } n == p' WIN.PS) <(awk -v p="$page" '/^%%Page:/ { n++ } n == p' line/WIN.PS) | head -20 >&2
          fail "zoomed page $page in PostScript: the window's differs from its replay's"; }
done
cmp WIN.PS line/WIN.PS || fail "the window's PostScript file differs from its replay's"
cmp WIN.SVG line/WIN.SVG ||
    { diff <(tr ' ' '\n' < WIN.SVG) <(tr ' ' '\n' < line/WIN.SVG) | head -20 >&2; fail "the zoomed SVG plot of the window differs from its replay's"; }
echo "window zoom: ok"
