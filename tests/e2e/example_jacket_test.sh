#!/usr/bin/env bash
# The showcase of examples/jacket as `make demo` runs it (tools/demo.sh): the
# model it reports (hierarchy, superelement types, node selections), the
# interface files it writes read back record by record, its command log
# read back into a fresh model, and its three plot pages rendered: the 3-D
# view with the boundary symbols at the mud line, the hidden-line view with
# the deck filled, the load display with its legend.
source "$(dirname "$0")/lib.sh"
top=$(cd "$(dirname "$0")/../.." && pwd)
e2e_begin "$1"
"$top/tools/demo.sh" "$E2E_BUILD" "$E2E_WORK/demo" > demo.out 2> demo.err ||
    { cat demo.out demo.err >&2; fail "tools/demo.sh failed"; }
# The demo ends by naming each output.
for file in JACKET.MOD JACKET.JNL JACKET.LIS T30.FEM T20.FEM T10.FEM jacket.out JACKET.PS JACKET.PDF; do
    grep -q "^  $file" demo.out || fail "the demo does not name $file"
done
grep -q '^----- the demo took' demo.out || fail "the demo does not end with its time"
cd demo

# The superelement types: type, level, nodes, elements, load cases.
table=$(awk '/SUPER EL. TYPES IN MODEL/ { on = 1 } on && /^ +[0-9]+ +[0-9]+ +[0-9]+ +[0-9]+ +[0-9]+ *$/ { $1 = $1; print } /MATRIX REDUCTION/ { on = 0 }' JACKET.LIS)
expected="1 1 13 12 2
2 1 10 10 2
3 1 49 60 2
10 2 8 5 2
11 2 8 3 2
20 3 16 4 2
30 4 8 2 4"
[ "$table" = "$expected" ] || fail "the types in JACKET.LIS are
$table"
# The platform holds the jacket and the deck, the jacket two side frames and
# two brace frames, each side frame two legs and three panels.
grep -q -- '-ROOT----------1:30.1----------1:20.1----------1:10.1-----------1:1.1' JACKET.LIS ||
    fail "the hierarchy does not start ROOT, 30, 20, 10, 1"
for occurrence in '2:10.2' '3:11.1' '4:11.2' '2:3.1' '5:2.9' '3:2.12'; do
    grep -q -- "-$occurrence" JACKET.LIS || fail "no $occurrence in the hierarchy"
done
# Super nodes chosen by triplets, by all, by planes; the mud line fixed.
[ "$(grep -o 'NUMBER OF NODES SELECTED: *[0-9]*' jacket.out | awk '{ print $NF }' | tr '\n' ' ')" = "8 8 8 4 " ] ||
    fail "the node selections did not take 8, 8, 8 and 4 nodes"
grep -q 'MODEL RENUMBERED *: *NO' jacket.out || fail "OPTIMIZE did not report its result"

# The interface files read back: the records of each, and the codes of the
# platform's nodes: four fixed at the mud line, no record for the others.
records() { cut -c1-8 "$1" | sed 's/ *$//' | grep -v '^$' | sort | uniq -c | awk '{ printf "%s:%s ", $2, $1 }'; }
[ "$(records T30.FEM)" = "BNBCD:4 BSELL:6 DATE:1 GCOORD:8 GELMNT2:2 GNODE:8 HIERARCH:23 HSUPSTAT:7 HSUPTRAN:22 IDENT:1 IEND:1 " ] ||
    fail "T30.FEM holds $(records T30.FEM)"
[ "$(grep -c '^GNODE' T20.FEM)" -eq 16 ] && [ "$(grep -c '^GELMNT2' T20.FEM)" -eq 4 ] ||
    fail "T20.FEM does not hold 16 nodes and 4 superelements"
fixed=$(awk '/^BNBCD/ { getline second; split($0 " " substr(second, 9), v); n = 0
        for (i = 4; i <= 9; i++) if (v[i] + 0 == 1) n++; print n }' T30.FEM | sort | uniq -c | awk '{ $1 = $1; print }')
[ "$fixed" = "4 6" ] || fail "the platform's boundary records are not four nodes fixed in all six degrees of freedom: $fixed"
grep -q 'LOAD CASES WRITTEN' jacket.out && [ "$(grep -m1 'LOAD CASES WRITTEN' jacket.out | awk '{ print $1 }')" -eq 4 ] ||
    fail "the platform was not written with its four load cases"

# The command log of both runs is a command file that builds the same model.
cp T30.FEM job.fem
rm T*0.FEM T11.FEM
grep -v '^%%' JACKET.JNL > replay.JNL
e2e_run replay /STATUS=NEW /NAME=AGAIN /COMMAND-FILE=replay /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { tail replay.out >&2; fail "the command log replayed: exit code $E2E_STATUS"; }
diff <(e2e_mask job.fem) <(e2e_mask T30.FEM) >&2 || fail "the replayed log wrote another T30.FEM"

# The pictures. Plots in colour: every colour counts as ink.
e2e_render JACKET.PS page-%d.pgm
[ -f page-3.pgm ] && [ ! -f page-4.pgm ] || fail "JACKET.PS does not hold three pages"
[ "$(pdfinfo JACKET.PDF | awk '/^Pages:/ { print $2 }')" = 3 ] || fail "JACKET.PDF does not hold three pages"
export E2E_INK_BELOW=250
for page in 1 2 3; do
    [ "$(e2e_ink page-$page.pgm 26 250 562 786)" -gt 1000 ] || fail "page $page: no model drawn"
done
# Page 1 shows the fixed nodes' symbols below the legs' ends; the others do not.
[ "$(e2e_ink page-1.pgm 26 250 562 329)" -gt 0 ] || fail "page 1: no boundary symbols at the mud line"
[ "$(e2e_ink page-2.pgm 26 250 562 329)" -eq 0 ] || fail "page 2: ink below the legs"
# Page 2 fills the deck (the top of the drawing): far more ink there.
deck1=$(e2e_ink page-1.pgm 26 650 430 786)
deck2=$(e2e_ink page-2.pgm 26 650 430 786)
[ "$deck2" -gt $((3 * deck1)) ] || fail "page 2: the deck is not filled ($deck2 against $deck1)"
# Page 3 alone has the legend, in the top right corner.
[ "$(e2e_ink_box page-3.pgm 440 700 562 786)" != none ] || fail "page 3: no legend"
[ "$(e2e_ink_box page-1.pgm 440 700 562 786)" = none ] || fail "page 1: a legend"
echo "example jacket: ok"
