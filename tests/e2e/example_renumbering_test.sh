#!/usr/bin/env bash
# examples/renumbering run as its README says: a plate whose strips were
# included from both ends in turn is renumbered by OPTIMIZE PROFILE; the
# profile, the bandwidth and the estimate fall, and the written interface
# file numbers the nodes from one end of the plate to the other.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_example_input renumbering
e2e_run renumber /STATUS=NEW /NAME=RENUMBER /COMMAND-FILE=renumber /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { tail renumber.out >&2; fail "exit code $E2E_STATUS"; }
grep -q 'PROFILE   BEFORE *: *410$' renumber.out && grep -q 'PROFILE    AFTER *: *270$' renumber.out &&
    grep -q 'MODEL RENUMBERED *: *YES' renumber.out || fail "OPTIMIZE did not bring the profile from 410 to 270"
# The estimates of assembly 10, before and after: free d.o.f.s, bandwidth, MFLOP.
estimates=$(awk '/^\+\+ +10 / { print $3, $4, $6 }' renumber.out | tr '\n' ' ')
[ "$estimates" = "240 95 1.196 240 65 0.623 " ] || fail "the estimates before and after are: $estimates"
# T10.FEM read back: its nodes taken by their numbers walk along the
# plate, never more than one strip from the node before (as included, node
# 9 stood 9 m from node 8).
jump=$(awk '/^GCOORD/ { printf "%d %d\n", $2, $3 }' T10.FEM | sort -n |
    awk 'NR > 1 { d = $2 - x; if (d < 0) d = -d; if (d > m) m = d } { x = $2 } END { print m + 0 }')
[ "$(grep -c '^GCOORD' T10.FEM)" -eq 44 ] || fail "T10.FEM does not hold the 44 nodes"
[ "$jump" -le 1 ] || fail "the written numbering jumps $jump m along the plate"
e2e_render RENUMBER.PS page-%d.pgm
[ -f page-2.pgm ] && [ ! -f page-3.pgm ] || fail "RENUMBER.PS does not hold two pages"
echo "example renumbering: ok"
