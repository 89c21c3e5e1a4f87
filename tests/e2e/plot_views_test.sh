#!/usr/bin/env bash
# Plots of a jacket after each turn of the view (the input in plot_views): the
# model's ink is centred in the drawing area above the title block after
# turns about Z, X and Y, a new eye direction and ZOOM FRAME, nothing is
# drawn outside the frame, and the load display's legend stands inside it.
# Zoomed in, with node labels and the origin's text, and with hidden lines
# and filled elements, the model runs past the drawing area: nothing of it
# reaches the title block.
# A new model keeps the size settings' defaults for the next run.
source "$(dirname "$0")/lib.sh"
case_dir="$(cd "$(dirname "$0")" && pwd)/plot_views"
e2e_begin "$1"
e2e_case_input "$case_dir"
e2e_run_case run "$case_dir"
[ "$(grep -c 'PLOTTING COMPLETED' run.out)" -eq 9 ] || fail "not nine PLOTTING COMPLETED"
e2e_render JACKET.PS page-%d.pgm

# The frame runs from (20, 25) to (568, 792); the title block fills its
# lower 219 points, the drawing area is the square above it.
for page in 1 2 3 4 5 6 7 8 9; do
    file=page-$page.pgm
    [ -f "$file" ] || fail "page $page was not rendered"
    [ "$(e2e_ink_box "$file" 0 0 16 842)" = none ] || fail "page $page: ink left of the frame"
    [ "$(e2e_ink_box "$file" 573 0 595 842)" = none ] || fail "page $page: ink right of the frame"
    [ "$(e2e_ink_box "$file" 0 797 595 842)" = none ] || fail "page $page: ink above the frame"
    [ "$(e2e_ink_box "$file" 0 0 595 21)" = none ] || fail "page $page: ink below the frame"
done
# Pages 2 to 6 hold the model alone: its box is centred in the drawing area
# (x 20-568, y 244-792, centre 294 518) within 12 points.
for page in 2 3 4 5 6; do
    read -r ax ay bx by < <(e2e_ink_box page-$page.pgm 26 250 562 786)
    [ -n "${by:-}" ] || fail "page $page: no model drawn"
    cx=$(((ax + bx) / 2))
    cy=$(((ay + by) / 2))
    [ "${cx#-}" -ge 282 ] && [ "$cx" -le 306 ] && [ "$cy" -ge 506 ] && [ "$cy" -le 530 ] ||
        fail "page $page: the model's box $ax $ay $bx $by is not centred in the drawing area"
done
# The legend of the load display stands in the top right of the drawing area.
read -r ax ay bx by < <(e2e_ink_box page-7.pgm 440 700 562 786)
[ -n "${by:-}" ] || fail "the load display's legend is not in the drawing area's top right corner"
# The zoomed pages: the model reaches the drawing area's top, and the title
# block's blank band under it (above its first text line) stays blank.
for page in 8 9; do
    [ "$(e2e_ink_box page-$page.pgm 26 780 562 786)" != none ] || fail "page $page: the zoomed model does not run past the top"
    [ "$(e2e_ink_box page-$page.pgm 190 232 560 240)" = none ] || fail "page $page: ink in the title block under the drawing area"
done

# Reopened, the new model gives the size settings' defaults (origin 10.0,
# node numbers 2.0, load numbers 2.0 mm) as SIZE-SYMBOLS asks for them.
printf '%s\n' 'SET GRAPHICS SIZE-SYMBOLS ORIGIN-SYMBOL' '' NODE-NUMBERS '' LOAD-NUMBERS '' END END END EXIT > sizes.JNL
e2e_run sizes /STATUS=OLD /NAME=JACKET /COMMAND-FILE=sizes /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { cat sizes.out >&2; fail "sizes: exit code $E2E_STATUS"; }
mapfile -t sizes < <(grep -o '100.0? /[0-9.]*/' sizes.out | sed 's/100.0? \///; s/\///')
[ "${sizes[*]}" = "10.0 2.0 2.0" ] || fail "the reopened model's sizes are ${sizes[*]}, not 10.0 2.0 2.0"
echo "plot views: ok"
