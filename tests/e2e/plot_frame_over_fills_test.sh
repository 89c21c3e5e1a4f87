#!/usr/bin/env bash
# The page's frame and the title block's lines stay on top of filled
# elements: the jacket of plot_views seen from above, its deck filled with
# hidden lines and zoomed in until the fill runs past the drawing area on
# every side, plotted AS-LAST-DISPLAY in PostScript, PDF and SVG. Rendered,
# each frame line about the drawing area is dark along its whole length, as
# on the page without fills.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_needs gs rsvg-convert
e2e_plot_views_model

# zoomed <name> <format> <filled ON/OFF>
zoomed() {
    cp model/JACKET.MOD model/JACKET.JNL .
    printf '%s\n' "SET PLOT FORMAT $2 COLOUR ON PAGE-SIZE A4 END END" "SET PLOT FILE ' ' $1" END END \
        "SET GRAPHICS EYE-DIRECTION 0 0 1" END END "SET GRAPHICS HIDDEN ON" END END \
        "SET GRAPHICS PRESENTATION FILLED-ELEMENTS $3" END END "DISPLAY CURRENT-SUPERELEMENT" \
        "ZOOM IN 0.45 0.45 0.55 0.55" "PLOT AS-LAST-DISPLAY 'Filled' ' ' ' ' ' ' A4" EXIT > "$1.JNL"
    e2e_run "$1" /STATUS=OLD /NAME=JACKET "/COMMAND-FILE=$1" /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
    [ "$E2E_STATUS" -eq 0 ] || { cat "$1.out" >&2; fail "$1: exit code $E2E_STATUS"; }
    grep -q 'PLOTTING COMPLETED' "$1.out" || { cat "$1.out" >&2; fail "$1: no plot completed"; }
}

# The drawing area is x 20-568, y 244-792 points on A4. Each frame line's
# strip, 3 points wide, along the line short of the corners: its dark
# pixels must cover at least 95 of each 100 points of its length (a pixel is
# two points).
lines=("left 18 250 22 786 536" "right 566 250 570 786 536" "top 26 790 562 794 536" "bottom 26 242 562 246 536")
for format in POSTSCRIPT:PS PDF:PDF SVG:SVG; do
    ext=${format#*:}
    zoomed FILLED "${format%:*}" ON
    e2e_render_page "FILLED.$ext" filled.pgm
    # The fill covers the drawing area: its middle is not white.
    [ "$(E2E_INK_BELOW=250 e2e_ink filled.pgm 200 400 400 600)" -gt 5000 ] || fail "$ext: the drawing area is not filled"
    for line in "${lines[@]}"; do
        read -r name x0 y0 x1 y1 length <<< "$line"
        dark=$(e2e_ink filled.pgm "$x0" "$y0" "$x1" "$y1")
        [ "$dark" -ge $((length * 95 / 200)) ] ||
            fail "$ext: the $name frame line is covered by the fill ($dark dark pixels of $((length / 2)))"
    done
done
echo "plot frame over fills: ok"
