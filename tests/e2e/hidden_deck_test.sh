#!/usr/bin/env bash
# A stiffened deck (the input in hidden_deck: plates with beams lying on
# them, legs and a girder below) plotted in a turned view and in a plan
# view, as it stands and with hidden lines. With hidden lines the beams
# lying in the plates' plane are drawn whole in both views, the plan view
# seeing the plates face-on, while the girder 2 units below the deck stays
# hidden where the deck covers it. The plot file's bytes, whole and in
# pieces, are pinned in hidden_deck/expected.sha256 (the clock fixed through
# clock_shim); QUBRIX_E2E_UPDATE=1 writes them anew.
source "$(dirname "$0")/lib.sh"
case_dir="$(cd "$(dirname "$0")" && pwd)/hidden_deck"
e2e_begin "$1"
e2e_case_input "$case_dir"
shim="$E2E_BUILD/tests/e2e/libclock_shim.so"  # the clock fixed, so that the bytes can be pinned
LD_PRELOAD="$shim" QUBRIX_FIXED_TIME=1781000000 TZ=UTC e2e_run_case run "$case_dir"
[ "$(grep -c 'PLOTTING COMPLETED' run.out)" -eq 4 ] || fail "not four PLOTTING COMPLETED"
e2e_render DECK.PS page-%d.pgm
# pinned <name>: the plot file's hash against the one pinned under the name.
pinned() {
    local hash
    hash="$(sha256sum < DECK.PS | cut -d' ' -f1)"
    if [ "${QUBRIX_E2E_UPDATE:-0}" = 1 ]; then
        touch "$case_dir/expected.sha256"
        { grep -v " $1\$" "$case_dir/expected.sha256" || true; echo "$hash $1"; } | sort -k2 > pins.new
        mv pins.new "$case_dir/expected.sha256"
        return
    fi
    grep -qx "$hash $1" "$case_dir/expected.sha256" || fail "$1: the plot file's bytes changed"
}
pinned whole

# Where points of the deck's plane (model x 0..20, y 0..15; "x y" a line
# on standard input) fall on the page: the boxes within 2 points of them
# ("x0 y0 x1 y1"). The deck's corners (0,0), (20,0) and (0,15) are given
# in points; the views are parallel projections, so the mapping is affine.
boxes_at() {
    awk -v ox="$1" -v oy="$2" -v ux="$3" -v uy="$4" -v vx="$5" -v vy="$6" '{
        px = int(ox + $1 / 20 * (ux - ox) + $2 / 15 * (vx - ox) + 0.5)
        py = int(oy + $1 / 20 * (uy - oy) + $2 / 15 * (vy - oy) + 0.5)
        print px - 2, py - 2, px + 2, py + 2 }'
}
# The dark pixels of a grey map in each box of a file of boxes of points,
# one count a line, in one pass over the map.
ink_in_boxes() {
    local file=$1 size width height
    size=$(head -n 4 "$file" | grep -av '^#' | sed -n 2p)
    width=${size% *}
    height=${size#* }
    tail -c $((width * height)) "$file" | od -An -tu1 -v -w"$width" |
        awk -v h="$height" -v boxes="$2" '
            BEGIN { while ((getline line < boxes) > 0) { n++; split(line, b, " ")
                        x0[n] = b[1]; y0[n] = b[2]; x1[n] = b[3]; y1[n] = b[4]; count[n] = 0 } }
            { y = (h - NR) * 2
              for (k = 1; k <= n; k++) if (y >= y0[k] && y <= y1[k])
                  for (i = 1; i <= NF; i++) { x = (i - 1) * 2
                      if (x >= x0[k] && x <= x1[k] && $i < 128) count[k]++ } }
            END { for (k = 1; k <= n; k++) print count[k] }'
}
# The points of the three stiffeners across the middle of the plates (y
# 2.5, 7.5 and 12.5) at every unit along them, halfway between the
# plates' edges.
for y in 2.5 7.5 12.5; do
    for x in 0.5 1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5 9.5 10.5 11.5 12.5 13.5 14.5 15.5 16.5 17.5 18.5 19.5; do
        echo "$x $y"
    done
done > stiffeners
# Each of them is inked on the page, in the view whose corners are given.
stiffeners_whole() {
    local page=$1 view=$2 gaps
    shift 2
    boxes_at "$@" < stiffeners > boxes
    gaps=$(paste -d' ' stiffeners <(ink_in_boxes "$page" boxes) | awk '$3 == 0 { printf " (%s, %s)", $1, $2 }')
    [ -z "$gaps" ] || fail "$view: the stiffeners have gaps at$gaps"
}

# The turned view (pages 1 and 2): the deck's corner (0,0) is the leftmost
# ink, (20,15) the rightmost and (0,15) the topmost (the legs and the
# girder hang below the corners); (20,0) completes the parallelogram.
read -r lx _ rx ty < <(e2e_ink_box page-1.pgm 26 250 562 786)
read -r _ _ _ ly < <(e2e_ink_box page-1.pgm "$lx" 250 $((lx + 2)) 786)
read -r _ _ _ ry < <(e2e_ink_box page-1.pgm $((rx - 2)) 250 "$rx" 786)
read -r tx _ tx2 _ < <(e2e_ink_box page-1.pgm 26 $((ty - 2)) 562 "$ty")
tx=$(((tx + tx2) / 2))
turned=("$lx" "$ly" $((lx + rx - tx)) $((ly + ry - ty)) "$tx" "$ty")
stiffeners_whole page-1.pgm "turned view" "${turned[@]}"
stiffeners_whole page-2.pgm "turned view, hidden" "${turned[@]}"
[ "$(e2e_ink page-2.pgm 26 250 562 786)" -lt "$(e2e_ink page-1.pgm 26 250 562 786)" ] ||
    fail "turned view: nothing hidden"

# The plan view (pages 3 and 4): the deck fills its ink box, x to the
# right and y up.
read -r ax ay bx by < <(e2e_ink_box page-4.pgm 26 250 562 786)
plan=("$ax" "$ay" "$bx" "$ay" "$ax" "$by")
stiffeners_whole page-3.pgm "plan view, hidden" "${plan[@]}"
stiffeners_whole page-4.pgm "plan view" "${plan[@]}"
# The girder from (0,0) to (20,15), 2 units below the deck, between the
# plates' edges and the stiffeners: hidden, and drawn without hidden lines.
printf '%s\n' "2.4 1.8" "12.4 9.3" "17.6 13.2" > girder
boxes_at "${plan[@]}" < girder > boxes
[ "$(ink_in_boxes page-3.pgm boxes | tr '\n' ' ')" = "0 0 0 " ] || fail "plan view, hidden: the girder is drawn"
[ "$(ink_in_boxes page-4.pgm boxes | grep -c '^0$')" -eq 0 ] || fail "plan view: the girder is not drawn"

# The same plots with the hidden-line collection's memory budget so small
# that each hidden-line picture is drawn in pieces: the lines come in
# another order, and the pages show the same picture.
mkdir whole && mv DECK.PS page-*.pgm whole/
LD_PRELOAD="$shim" QUBRIX_FIXED_TIME=1781000000 TZ=UTC QUBRIX_TEST_HIDDEN_MEMORY=10000 e2e_run_case pieces "$case_dir"
[ "$(grep -c 'PLOTTING COMPLETED' pieces.out)" -eq 4 ] || fail "in pieces: not four PLOTTING COMPLETED"
grep -q 'PICTURE TOO COMPLEX' pieces.out && fail "in pieces: a piece was drawn without hidden lines"
e2e_render DECK.PS page-%d.pgm
pinned pieces
untimed() { sed -E '/%%CreationDate/d; s/[0-9]{2}:[0-9]{2}:[0-9]{2}//g' "$1"; }
cmp -s <(untimed DECK.PS) <(untimed whole/DECK.PS) &&
    fail "in pieces: the plot file is the whole picture's; no piece was drawn"
for page in 2 3; do
    whole_ink=$(e2e_ink "whole/page-$page.pgm" 26 250 562 786)
    pieces_ink=$(e2e_ink "page-$page.pgm" 26 250 562 786)
    [ $((100 * (pieces_ink - whole_ink))) -le "$whole_ink" ] && [ $((100 * (whole_ink - pieces_ink))) -le "$whole_ink" ] ||
        fail "in pieces, page $page: ink $pieces_ink, whole $whole_ink"
done
stiffeners_whole page-2.pgm "turned view, hidden, in pieces" "${turned[@]}"
stiffeners_whole page-3.pgm "plan view, hidden, in pieces" "${plan[@]}"
boxes_at "${plan[@]}" < girder > boxes
[ "$(ink_in_boxes page-3.pgm boxes | tr '\n' ' ')" = "0 0 0 " ] || fail "plan view, hidden, in pieces: the girder is drawn"
echo "hidden deck: ok"
