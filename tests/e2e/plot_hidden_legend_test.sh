#!/usr/bin/env bash
# A load display drawn with hidden lines keeps its legend: the jacket of
# plot_views, DISPLAY LOAD with hidden lines on and off, plotted AS-LAST-
# DISPLAY. In PostScript, PDF and SVG the legend's corner of the rendered
# hidden-line page holds the ink of the plain page's legend, also when the
# picture is drawn in quarters (a small hidden-line budget); in HP-GL/2 and
# clear-text CGM the hidden-line page fills the legend's two squares, as
# the plain page does.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_needs gs rsvg-convert
e2e_plot_views_model

# load <name> <format> <hidden ON/OFF>: the load display plotted into the
# plot file <name>, with the clock fixed. QUBRIX_TEST_HIDDEN_MEMORY passes.
load() {
    cp model/JACKET.MOD model/JACKET.JNL .
    printf '%s\n' "SET PLOT FORMAT $2 COLOUR ON PAGE-SIZE A4 END END" "SET PLOT FILE ' ' $1" END END \
        "SET GRAPHICS HIDDEN $3" END END "DISPLAY LOAD LOADED-SUPERELEMENT 1" \
        "PLOT AS-LAST-DISPLAY 'Load' ' ' ' ' ' ' A4" EXIT > "$1.JNL"
    e2e_run_clocked "$1" /STATUS=OLD /NAME=JACKET "/COMMAND-FILE=$1" /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
    [ "$E2E_STATUS" -eq 0 ] || { cat "$1.out" >&2; fail "$1: exit code $E2E_STATUS"; }
    grep -q 'PLOTTING COMPLETED' "$1.out" || { cat "$1.out" >&2; fail "$1: no plot completed"; }
    ! grep -q 'PICTURE TOO COMPLEX' "$1.out" || fail "$1: a piece was drawn without hidden lines"
}

# The legend stands in the top right corner of the drawing area (x 20-568,
# y 244-792 points on A4); the model stays left of it.
legend_box="440 700 562 786"
for format in POSTSCRIPT:PS PDF:PDF SVG:SVG; do
    ext=${format#*:}
    load PLAIN "${format%:*}" OFF
    load HIDDEN "${format%:*}" ON
    e2e_render_page "PLAIN.$ext" plain.pgm
    e2e_render_page "HIDDEN.$ext" hidden.pgm
    plain=$(E2E_INK_BELOW=250 e2e_ink_box plain.pgm $legend_box)
    [ "$plain" != none ] || fail "$ext: the plain load display has no legend"
    [ "$(E2E_INK_BELOW=250 e2e_ink_box hidden.pgm $legend_box)" = "$plain" ] ||
        fail "$ext: the hidden-line load display's legend is not the plain one's ($plain)"
    [ "$(E2E_INK_BELOW=250 e2e_ink plain.pgm $legend_box)" = "$(E2E_INK_BELOW=250 e2e_ink hidden.pgm $legend_box)" ] ||
        fail "$ext: the hidden-line legend's ink differs from the plain one's"
done

# In quarters: the picture is drawn in pieces, the legend once and whole.
QUBRIX_TEST_HIDDEN_MEMORY=3000 load PIECES POSTSCRIPT ON
cmp -s PIECES.PS HIDDEN.PS && fail "in pieces: the plot file is the whole picture's; no piece was drawn"
e2e_render_page PIECES.PS pieces.pgm
e2e_render_page HIDDEN.PS hidden.pgm
[ "$(E2E_INK_BELOW=250 e2e_ink pieces.pgm $legend_box)" = "$(E2E_INK_BELOW=250 e2e_ink hidden.pgm $legend_box)" ] ||
    fail "in pieces: the legend is not the whole picture's"

# The formats read as text: the legend's two squares are the page's only
# filled polygons.
load PLAIN HPGL-2 OFF
load HIDDEN HPGL-2 ON
[ "$(grep -o 'FP' HIDDEN.HPG2 | wc -l)" -eq 2 ] && [ "$(grep -o 'FP' PLAIN.HPG2 | wc -l)" -eq 2 ] ||
    fail "HP-GL/2: not the legend's two squares filled"
load PLAIN 435 OFF
load HIDDEN 435 ON
[ "$(grep -ci 'polygon' HIDDEN.CGMT)" -eq 2 ] && [ "$(grep -ci 'polygon' PLAIN.CGMT)" -eq 2 ] ||
    fail "clear-text CGM: not the legend's two squares filled"
echo "plot hidden legend: ok"
