#!/usr/bin/env bash
# PLOT to PostScript in line mode, without a display, on the job of the case
# plot_to_postscript: two plots in the first file and one in the second,
# each file with one page per plot; Ghostscript renders every page, the
# page has ink where the model is drawn and none outside the frame. A PLOT
# with nothing asked for writes no file.
source "$(dirname "$0")/lib.sh"
cases="$(cd "$(dirname "$0")" && pwd)/cases"
case_dir="$cases/plot_to_postscript"
e2e_begin "$1"
e2e_case_input "$case_dir"
e2e_run_case run "$case_dir"

pages() { grep -c '^%%Page: ' "$1"; }
[ "$(pages PLATES.PS)" -eq 2 ] || fail "PLATES.PS holds $(pages PLATES.PS) pages, not 2"
[ "$(pages SECOND.PS)" -eq 1 ] || fail "SECOND.PS holds $(pages SECOND.PS) pages, not 1"
for f in PLATES.PS SECOND.PS; do
    head -1 "$f" | grep -q '^%!PS-Adobe-2.0 EPSF-1.2' || fail "$f: no PostScript header"
    grep -q '^%%Trailer' "$f" || fail "$f: no trailer"
    grep -q "^%%Pages: $(pages "$f")\$" "$f" || fail "$f: the trailer's page count is wrong"
done
[ "$(grep -c 'PLOTTING COMPLETED' run.out)" -eq 3 ] || fail "not three PLOTTING COMPLETED"
grep -q 'NOTHING TO PLOT' run.out || fail "no NOTHING TO PLOT"

e2e_render PLATES.PS plates-%d.pgm
e2e_render SECOND.PS second-%d.pgm
[ -f plates-2.pgm ] && [ -f second-1.pgm ] || fail "Ghostscript rendered too few pages"
# The frame runs from (20, 25) to 548 points wider and 767 higher; the title
# block fills its lower 219 points; the model sits in the square above.
for page in plates-1.pgm plates-2.pgm second-1.pgm; do
    [ "$(e2e_ink "$page" 100 300 490 740)" -gt 50 ] || fail "$page: no ink where the model is"
    [ "$(e2e_ink "$page" 25 30 560 240)" -gt 50 ] || fail "$page: no ink in the title block"
    [ "$(e2e_ink "$page" 0 0 16 842)" -eq 0 ] || fail "$page: ink left of the frame"
    [ "$(e2e_ink "$page" 573 0 595 842)" -eq 0 ] || fail "$page: ink right of the frame"
    [ "$(e2e_ink "$page" 0 0 595 21)" -eq 0 ] || fail "$page: ink below the frame"
    [ "$(e2e_ink "$page" 0 797 595 842)" -eq 0 ] || fail "$page: ink above the frame"
done

# Nothing asked for: message 705 and no plot file.
rm -f ./*.PS
printf '%s\n' "PLOT NO NO NO NONE NONE ' ' ' ' ' ' ' ' A4" EXIT > nothing.JNL
e2e_run nothing /STATUS=OLD /NAME=PLATES /COMMAND-FILE=nothing /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
    /PLOT-FORMAT=POSTSCRIPT
grep -q 'NOTHING TO PLOT' nothing.out || fail "the empty PLOT did not say NOTHING TO PLOT"
ls ./*.PS > /dev/null 2>&1 && fail "the empty PLOT wrote a plot file"
# The last display asked for before anything was displayed: nothing to
# plot either, and the run goes on.
printf '%s\n' "PLOT AS-LAST-DISPLAY ' ' ' ' ' ' ' ' A4" EXIT > undisplayed.JNL
e2e_run undisplayed /STATUS=OLD /NAME=PLATES /COMMAND-FILE=undisplayed /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
    /PLOT-FORMAT=POSTSCRIPT
[ "$E2E_STATUS" -eq 0 ] || fail "PLOT AS-LAST-DISPLAY without a display: exit code $E2E_STATUS"
grep -q 'NOTHING TO PLOT' undisplayed.out || fail "PLOT AS-LAST-DISPLAY without a display did not say NOTHING TO PLOT"
ls ./*.PS > /dev/null 2>&1 && fail "PLOT AS-LAST-DISPLAY without a display wrote a plot file"
# A plot file that cannot be created: message 5 names it, nothing is
# drawn and the plot is not reported as completed.
printf '%s\n' "SET PLOT FILE 'no/such/folder/' P" END END \
    "PLOT YES NO NO NONE NONE ' ' ' ' ' ' ' ' A4" EXIT > unwritable.JNL
e2e_run unwritable /STATUS=OLD /NAME=PLATES /COMMAND-FILE=unwritable /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
    /PLOT-FORMAT=POSTSCRIPT
grep -q 'ERROR WHEN OPENING PLOT' unwritable.out || fail "no message 5 for a plot file that cannot be created"
grep -q 'no/such/folder/P.PS' unwritable.out || fail "message 5 does not name the plot file, as typed"
grep -q 'PLOTTING COMPLETED' unwritable.out && fail "a plot without a file was reported as completed"

# A name that changes only after its first blank is a new name: two files.
printf '%s\n' "SET PLOT FILE ' ' 'PLAN A'" END END "PLOT YES NO NO NONE NONE ' ' ' ' ' ' ' ' A4" \
    "SET PLOT FILE ' ' 'PLAN B'" END END "PLOT YES NO NO NONE NONE ' ' ' ' ' ' ' ' A4" EXIT > renamed.JNL
e2e_run renamed /STATUS=OLD /NAME=PLATES /COMMAND-FILE=renamed /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
    /PLOT-FORMAT=POSTSCRIPT
[ "$(pages 'PLAN A.PS')" -eq 1 ] && [ "$(pages 'PLAN B.PS')" -eq 1 ] ||
    fail "a name changed after its first blank did not give a file of its own"

# The name typed again as it stands is no change: the open plot file
# stays open and takes the second plot, and no older copy is made.
rm -f ./*.PS ./*.PS.bak
printf '%s\n' "SET PLOT FILE ' ' SAME" END END "PLOT YES NO NO NONE NONE ' ' ' ' ' ' ' ' A4" \
    "SET PLOT FILE ' ' SAME" END END "PLOT YES NO NO NONE NONE ' ' ' ' ' ' ' ' A4" EXIT > same.JNL
e2e_run same /STATUS=OLD /NAME=PLATES /COMMAND-FILE=same /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
    /PLOT-FORMAT=POSTSCRIPT
[ "$(pages SAME.PS)" -eq 2 ] || fail "the same name typed again started a new plot file"
[ ! -e SAME.PS.bak ] || fail "the same name typed again replaced the plot file"

# A landscape page: the driver draws it turned on the upright sheet, which
# the file names with its orientation and asks for; the frame stands upright
# on the landscape page, so it lies across the sheet, within it, on A4 and A3.
for paper in "A4 595 842" "A3 842 1191"; do
    read -r size width height <<< "$paper"
    rm -f ./*.PS ./*.PS.bak
    printf '%s\n' "SET PLOT FILE ' ' TURNED" END END "SET PLOT ORIENTATION LANDSCAPE PAGE-SIZE $size END END" \
        "PLOT YES NO NO NONE NONE 'Landscape' ' ' ' ' ' ' $size" EXIT > turned.JNL
    e2e_run turned /STATUS=OLD /NAME=PLATES /COMMAND-FILE=turned /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
        /PLOT-FORMAT=POSTSCRIPT
    grep -q "PLOTTING COMPLETED" turned.out || { cat turned.out >&2; fail "$size landscape: the plot was not completed"; }
    read -r llx lly urx ury < <(sed -n 's/^%%BoundingBox: \([0-9-]\)/\1/p' TURNED.PS | tail -1)
    [ "$llx" -ge 0 ] && [ "$lly" -ge 0 ] && [ "$urx" -le "$width" ] && [ "$ury" -le "$height" ] ||
        fail "$size landscape: bounding box $llx $lly $urx $ury outside the $width x $height page"
    # The frame is taller than wide on the landscape page: wider than tall on the sheet.
    [ $((urx - llx)) -gt $((ury - lly)) ] || fail "$size landscape: the frame does not stand upright on the page"
    grep -q "^%%DocumentMedia: $size $width $height 0 () ()\$" TURNED.PS || fail "$size landscape: no sheet named"
    grep -q '^%%Orientation: Landscape$' TURNED.PS || fail "$size landscape: no orientation named"
    grep -q "^<</PageSize \[$width $height\]>> setpagedevice\$" TURNED.PS || fail "$size landscape: no sheet asked for"
    e2e_render TURNED.PS turned-%d.pgm
    [ "$(e2e_ink turned-1.pgm 0 0 "$width" "$height")" -gt 50 ] || fail "$size landscape: no ink on the page"
done

# A US Letter page is the sheet of 8.5 x 11 inches, named and asked for,
# with the frame inside it.
rm -f ./*.PS ./*.PS.bak
printf '%s\n' "SET PLOT FILE ' ' LETTER" END END "SET PLOT PAGE-SIZE US-LETTER END END" \
    "PLOT YES NO NO NONE NONE 'Letter' ' ' ' ' ' ' A4" EXIT > letter.JNL
e2e_run letter /STATUS=OLD /NAME=PLATES /COMMAND-FILE=letter /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
    /PLOT-FORMAT=POSTSCRIPT
grep -q "PLOTTING COMPLETED" letter.out || { cat letter.out >&2; fail "US Letter: the plot was not completed"; }
grep -q '^%%DocumentMedia: Letter 612 792 0 () ()$' LETTER.PS || fail "US Letter: the sheet is not named"
grep -q '^<</PageSize \[612 792\]>> setpagedevice$' LETTER.PS || fail "US Letter: the sheet is not asked for"
read -r llx lly urx ury < <(sed -n 's/^%%BoundingBox: \([0-9-]\)/\1/p' LETTER.PS | tail -1)
[ "$llx" -ge 0 ] && [ "$lly" -ge 0 ] && [ "$urx" -le 612 ] && [ "$ury" -le 792 ] ||
    fail "US Letter: bounding box $llx $lly $urx $ury outside the 612 x 792 sheet"
e2e_render LETTER.PS letter-%d.pgm
[ "$(e2e_ink letter-1.pgm 100 300 500 700)" -gt 50 ] || fail "US Letter: no model drawn"

# SET PLOT FORMAT while a plot file is open closes it whole; the next PLOT
# opens a file for the new device (the case set_graphics_and_plot).
e2e_run_case formats "$cases/set_graphics_and_plot"
grep -q '^%%Pages: 1$' G.PS || fail "G.PS was not closed when the plot format changed"
[ -s G.HPG2 ] || fail "no HP-GL/2 plot file G.HPG2 after SET PLOT FORMAT HPGL-2"
echo "plot: ok"
