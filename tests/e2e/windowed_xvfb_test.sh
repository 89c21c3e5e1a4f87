#!/usr/bin/env bash
# A windowed run on a virtual display: the command file runs to its end in
# the graphics window (its PLOT draws the page a line-mode run draws, and
# the display is drawn again), which then shows the panel with the
# application's button bars and waits; Zoom In zooms to a rectangle dragged
# in the picture; pressing "Node Sym" sends its command line; LEARN records
# PRINT STATUS and END as a button, which, pressed, gives both back; typing
# EXIT ends the run. No step gives a graphics kernel error. Skipped (77)
# without xvfb-run, xdotool or xwd. QUBRIX_KEEP_RENDER names a folder to
# copy the screenshots (plot.xwd after the plot, zoom.xwd after the zoom,
# screen.xwd after Node Sym, and .png of each when ImageMagick is there)
# to for a look.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_begin "$1"

for tool in xvfb-run xdotool xwd; do
    command -v "$tool" > /dev/null || { echo "windowed run on a virtual display: skipped, no $tool"; exit 77; }
done
# The three-beams example up to its plot (without its EXIT).
cp "$here/../../examples/three-beams/T1.FEM" .
head -n -1 "$here/../../examples/three-beams/beams.JNL" > job.JNL
[ "$(tail -1 job.JNL | cut -d' ' -f1)" = "PLOT" ] || fail "the three-beams job no longer ends with its plot"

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
xwd -root -silent > plot.xwd
# Zoom In, the seventh View button, then a rectangle around the beams'
# middle in the picture.
window_click 679 203
sleep 1
window_drag 168 342 381 513
sleep 2
xwd -root -silent > zoom.xwd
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

if [ -n "${QUBRIX_KEEP_RENDER:-}" ]; then
    for shot in plot zoom screen; do
        [ -f $shot.xwd ] || continue
        cp $shot.xwd "$QUBRIX_KEEP_RENDER/"
        command -v convert > /dev/null && convert xwd:$shot.xwd "$QUBRIX_KEEP_RENDER/$shot.png"
    done
fi
[ -f outcome ] || { cat xvfb.out >&2; fail "the run on the virtual display did not finish"; }
[ "$(cat outcome)" = "exit 0" ] || { cat run.err >&2; fail "$(cat outcome)"; }
grep -q "END OF COMMAND INPUT FILE" QUBRIX.MLG || fail "the command file did not run to its end"
! grep -q "KIRO ERROR" QUBRIX.MLG || { grep -A6 "KIRO ERROR" QUBRIX.MLG >&2; fail "a graphics kernel error"; }
grep -A3 "END OF COMMAND INPUT FILE" QUBRIX.MLG | grep -q "LABEL NODE-SYMBOLS ALL-NODES" ||
    fail "pressing Node Sym after the command file sent nothing"
# Recorded, then replayed by the learned button: PRINT skips the rest of its
# line after STATUS, so END must come back as an answer of its own.
[ "$(tail -5 QUBRIX.MLG | tr '\n' /)" = "PRINT STATUS/END/PRINT STATUS/END/EXIT/" ] ||
    { tail -8 QUBRIX.MLG >&2; fail "the learned button did not give back PRINT STATUS and END, or EXIT did not end the run"; }
[ -f screen.xwd ] || fail "no screenshot"

# The windowed plot against the same plot in line mode: the title block's
# texts and rows (all but the time's, which the clock changes) are drawn
# alike, whatever text attributes the window had set.
mkdir line
cp T1.FEM line/
(head -n -1 "$here/../../examples/three-beams/beams.JNL" && echo EXIT) > line/job.JNL
(cd line && e2e_run line /STATUS=NEW /NAME=WIN /COMMAND-FILE=job /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
e2e_render WIN.PS window.pgm
e2e_render line/WIN.PS line.pgm
# In points from the page's lower left: the text lines, the rows below the
# time (scale, type, level), and the family and program names.
for area in "200 185 560 240" "25 45 180 102" "260 35 480 90"; do
    [ "$(e2e_dark_pixels window.pgm $area)" = "$(e2e_dark_pixels line.pgm $area)" ] ||
        fail "the windowed plot's title block differs from line mode's at $area"
done
echo "windowed run on a virtual display: ok"
