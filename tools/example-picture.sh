#!/usr/bin/env bash
# tools/example-picture.sh PLOT.PS OUT.png [PAGE...]: the picture of an
# example's README, made from its PostScript plot file: the drawing area of
# each page named (all pages when none are), side by side, WIDTH pixels wide
# in all (600 unless set), as an 8-bit palette PNG; with TRIM=1 each page
# is cut down to the model with a margin. Needs Ghostscript and
# ImageMagick (convert, montage); the tests do not use it. Lines are drawn
# thicker before the pages are scaled down, so they stay visible.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: tools/example-picture.sh PLOT.PS OUT.png [PAGE...]" >&2; exit 2; }
plot=$1
out=$2
shift 2
width=${WIDTH:-600}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=png16m -r144 -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
    -sOutputFile="$scratch/page-%d.png" "$plot"
pages=("$@")
if [ ${#pages[@]} -eq 0 ]; then
    mapfile -t pages < <(ls "$scratch" | sed -n 's/^page-\([0-9]*\)\.png$/\1/p' | sort -n)
fi
# An A4 page at 144 dpi is 1191 x 1684 pixels; its frame's drawing area runs
# from 20 to 568 points across and from 244 to 792 points up.
tiles=()
for page in "${pages[@]}"; do
    convert "$scratch/page-$page.png" -crop 1096x1096+40+100 +repage -morphology Erode Disk:1.5 \
        "$scratch/tile-$page.png"
    if [ "${TRIM:-0}" = 1 ]; then
        convert "$scratch/tile-$page.png" -shave 12x12 -trim +repage -bordercolor white -border 24 "$scratch/tile-$page.png"
    fi
    tiles+=("$scratch/tile-$page.png")
done
tile_width=$(((width - 4 * ${#tiles[@]}) / ${#tiles[@]}))
montage "${tiles[@]}" -tile "${#tiles[@]}x1" -geometry "${tile_width}x+2+2" -background white \
    "$scratch/all.png"
convert "$scratch/all.png" -colors 64 -type Palette -strip "PNG8:$out"
