#!/usr/bin/env bash
# A stiffened deck (the input in hidden_deck: plates with beams lying on
# them, legs and a girder below) plotted in a turned view and in a plan
# view, as it stands and with hidden lines. With hidden lines the beams
# lying in the plates' plane are drawn whole in both views, the plan view
# seeing the plates face-on, while the girder 2 units below the deck stays
# hidden where the deck covers it.
source "$(dirname "$0")/lib.sh"
case_dir="$(cd "$(dirname "$0")" && pwd)/hidden_deck"
e2e_begin "$1"
e2e_case_input "$case_dir"
e2e_run_case run "$case_dir"
[ "$(grep -c 'PLOTTING COMPLETED' run.out)" -eq 4 ] || fail "not four PLOTTING COMPLETED"
e2e_render DECK.PS page-%d.pgm

# Where a point of the deck's plane (model x 0..20, y 0..15) falls on the
# page: its corners (0,0), (20,0) and (0,15) given in points, the mapping
# between them affine, as the views are parallel projections.
at() {
    awk -v x="$1" -v y="$2" -v ox="$3" -v oy="$4" -v ux="$5" -v uy="$6" -v vx="$7" -v vy="$8" \
        'BEGIN { printf "%d %d\n", ox + x / 20 * (ux - ox) + y / 15 * (vx - ox) + 0.5, oy + x / 20 * (uy - oy) + y / 15 * (vy - oy) + 0.5 }'
}
# Ink within 2 points of the point (x, y) of the deck on the page.
ink_at() {
    local page=$1 px py
    shift
    read -r px py < <(at "$@")
    e2e_ink "$page" $((px - 2)) $((py - 2)) $((px + 2)) $((py + 2))
}
# The three stiffeners across the middle of the plates (y 2.5, 7.5 and
# 12.5) are inked at every unit along them, halfway between the plates'
# edges.
stiffeners_whole() {
    local page=$1 view=$2 y x
    shift 2
    for y in 2.5 7.5 12.5; do
        for x in 0.5 1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5 9.5 10.5 11.5 12.5 13.5 14.5 15.5 16.5 17.5 18.5 19.5; do
            [ "$(ink_at "$page" "$x" "$y" "$@")" -gt 0 ] || fail "$view: the stiffener at y $y has a gap at x $x"
        done
    done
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
for x in 2.4 12.4 17.6; do
    y=$(awk -v x="$x" 'BEGIN { print x * 0.75 }')
    [ "$(ink_at page-3.pgm "$x" "$y" "${plan[@]}")" -eq 0 ] || fail "plan view, hidden: the girder is drawn at x $x"
    [ "$(ink_at page-4.pgm "$x" "$y" "${plan[@]}")" -gt 0 ] || fail "plan view: the girder is not drawn at x $x"
done
echo "hidden deck: ok"
