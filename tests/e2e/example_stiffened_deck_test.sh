#!/usr/bin/env bash
# examples/stiffened-deck run as its README says: four panels of plate and
# T-girders joined into one deck, its edges supported, written and plotted
# from below as a wire frame and with hidden lines removed.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_example_input stiffened-deck
e2e_run deck /STATUS=NEW /NAME=DECK /COMMAND-FILE=deck /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { tail deck.out >&2; fail "exit code $E2E_STATUS"; }
# The panels' super nodes, shared where they meet: 45 of the plate's 81
# grid points (the lines X and Y = 0, 10, 20) and the 18 girder ends.
[ "$(grep -o 'NO. OF NODES: *[0-9]*' deck.out | tail -n 1 | awk '{ print $NF }')" -eq 63 ] ||
    fail "the deck does not have 63 nodes"
grep -q 'NUMBER OF NODES SELECTED: *32$' deck.out || fail "the four edges did not select 32 nodes"
# The written deck read back: its nodes, the four panels, the 32 supported
# nodes, each fixed in Z alone.
[ "$(grep -c '^GNODE' T10.FEM)" -eq 63 ] && [ "$(grep -c '^GELMNT2' T10.FEM)" -eq 4 ] ||
    fail "T10.FEM does not hold 63 nodes and 4 panels"
codes=$(awk '/^BNBCD/ { getline second; split($0 " " substr(second, 9), v)
        printf "%d%d%d%d%d%d\n", v[4], v[5], v[6], v[7], v[8], v[9] }' T10.FEM | sort | uniq -c | awk '{ $1 = $1; print }')
[ "$codes" = "32 001000" ] || fail "the supported nodes' codes in T10.FEM are: $codes"
# Both pages show the same view of the deck; the hidden-line page fills the
# visible faces, so far more of its drawing is coloured.
e2e_render DECK.PS page-%d.pgm
[ -f page-2.pgm ] && [ ! -f page-3.pgm ] || fail "DECK.PS does not hold two pages"
export E2E_INK_BELOW=250
box1=$(e2e_ink_box page-1.pgm 26 250 562 786)
box2=$(e2e_ink_box page-2.pgm 26 250 562 786)
[ "$box1" != none ] && [ "$box1" = "$box2" ] || fail "the pages do not show the deck alike: $box1 and $box2"
wire=$(e2e_ink page-1.pgm 26 250 562 786)
hidden=$(e2e_ink page-2.pgm 26 250 562 786)
[ "$hidden" -gt $((2 * wire)) ] || fail "the hidden-line page is not filled ($hidden against $wire)"
echo "example stiffened deck: ok"
