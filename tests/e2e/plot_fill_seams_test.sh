#!/usr/bin/env bash
# Filled elements without seams: the platform of the jacket example, drawn
# with hidden lines and its deck's elements filled (each quad filled as two
# triangles), in PostScript, PDF and SVG, each rendered as readers that
# smooth edges render it (Ghostscript with anti-aliasing, pdftoppm,
# rsvg-convert). Where two fills meet, a reader that fills them one by one
# blends each edge with the white below it and leaves a light line through
# the element; filled as one path they leave none. The light pixels are
# those between the fill's light blue and white.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
for tool in gs pdftoppm rsvg-convert convert; do
    command -v "$tool" > /dev/null || fail "$tool is not installed: make deps"
done
e2e_example_input jacket
e2e_run jacket /STATUS=NEW /NAME=JACKET /COMMAND-FILE=jacket /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { tail -20 jacket.out >&2; fail "jacket.JNL: exit code $E2E_STATUS"; }
cat > filled.JNL << 'JOB'
SET PLOT COLOUR ON
END
END
SET GRAPHICS EYE-DIRECTION 1 -1.6 0.9
END
END
SET GRAPHICS HIDDEN ON
END
END
SET GRAPHICS PRESENTATION FILLED-ELEMENTS ON
END
END
DISPLAY CURRENT-SUPERELEMENT
PLOT YES NO NO NONE NONE 'Jacket and deck' 'Hidden lines removed' ' ' ' ' A4
EXIT
JOB

# rgb <ppm>: the pixels of a colour map (P6), "r g b" a line.
rgb() {
    local size
    # The header: "P6", comment lines, the width and height, the largest value.
    size=$(head -n 4 "$1" | grep -av '^#' | sed -n 2p | awk '{ print $1 * $2 }')
    tail -c $((size * 3)) "$1" | od -An -tu1 -v -w3
}
for format in POSTSCRIPT:PS PDF:PDF SVG:SVG; do
    e2e_run "${format%:*}" /STATUS=OLD /NAME=JACKET /COMMAND-FILE=filled /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
        "/PLOT-FORMAT=${format%:*}"
    [ "$E2E_STATUS" -eq 0 ] || { tail -20 "${format%:*}.out" >&2; fail "${format%:*}: exit code $E2E_STATUS"; }
    file=JACKET.${format#*:}
    case $file in
    *.PS) gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r100 -dGraphicsAlphaBits=4 -sOutputFile=page.ppm "$file" ;;
    *.PDF) pdftoppm -r 100 -singlefile "$file" page ;;
    *.SVG) rsvg-convert -d 100 -p 100 -b white "$file" -o page.png && convert page.png -flatten -depth 8 page.ppm ;;
    esac || fail "cannot render $file"
    # The deck must be there, filled: many pixels of the fill's own blue.
    fill=$(rgb page.ppm | awk '$1 == 102 && $2 == 204 && $3 == 255 { n++ } END { print n + 0 }')
    [ "$fill" -gt 5000 ] || fail "$file: the deck is not filled ($fill pixels of its blue)"
    # Lighter than the fill's blue but not white.
    seams=$(rgb page.ppm |
        awk '$3 >= 250 && $1 >= 115 && $1 <= 240 && $2 >= 210 && $2 <= 250 && $1 < $2 { n++ } END { print n + 0 }')
    [ "$seams" -lt 20 ] || fail "$file: $seams light pixels where filled elements meet"
    rm -f "$file" page.*
done
echo "plot fill seams: ok"
