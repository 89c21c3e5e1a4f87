#!/usr/bin/env bash
# INCLUDE with placements beyond the largest real, typed as a user would:
# a TRANSLATE answer that would carry the translation past it is refused
# and asked again, CHECK-INCLUDE refuses a T-MATRIX that is not finite and
# one that would place a super node at no finite point or whose inverse,
# which WRITE puts in the file, is not finite, so PERFORM-INCLUDE
# waits for a good check; the assembly and the interface file WRITE makes
# hold finite numbers only. An assembly included with a far move whose own
# occurrences, moved far again, would lie beyond the largest real is refused
# at CHECK-INCLUDE too, though each move and every node stays finite; and
# DISPLAY draws nothing placed beyond it. The report lines stay together with the
# command echoed after them, and the command log replays to the same log
# and model.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

# Three super nodes, the first far out at x = 3E+38.
cat > T1.FEM.ifb <<'T1'
IDENT 1 1 3 0
GNODE 1 1 6 123456
GNODE 2 2 6 123456
GNODE 3 3 6 123456
GCOORD 1 3.0E+38 0.0 0.0
GCOORD 2 0.0 0.0 0.0
GCOORD 3 1.0 0.0 0.0
BNBCD 1 6 4 4 4 4 4 4
BNBCD 2 6 4 4 4 4 4 4
BNBCD 3 6 4 4 4 4 4 4
GELMNT1 1 1 15 0 2 3
IEND 0 0 0 0
T1
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" T1.FEM.ifb T1.FEM || fail "cannot build T1.FEM"

# Three super nodes near -3E+38: moved by 3E+38 they lie near the origin,
# and moved once more still below the largest real.
sed -e 's/^IDENT 1 1 /IDENT 1 2 /' -e 's/^GCOORD 1 .*/GCOORD 1 -3.0E+38 0.0 0.0/' \
    -e 's/^GCOORD 2 .*/GCOORD 2 -2.9E+38 0.0 0.0/' -e 's/^GCOORD 3 .*/GCOORD 3 -2.8E+38 0.0 0.0/' T1.FEM.ifb > T2.FEM.ifb
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" T2.FEM.ifb T2.FEM || fail "cannot build T2.FEM"

cat > answers <<'ANSWERS'
READ 1
END
ASSEMBLY NEW 10
INCLUDE 1 TRANSLATE 1E38 0 0
TRANSLATE 3E38
2E38 0 0
CHECK-INCLUDE
PERFORM-INCLUDE
RESET-T-MATRIX
TRANSLATE 3E38 3E38 0
ROTATE GLOBAL-AXIS Z-AXIS 45
DECODE-T-MATRIX
DISPLAY
CHECK-INCLUDE
RESET-T-MATRIX
ROTATE GLOBAL-AXIS Z-AXIS 45
TRANSLATE 3E38 3E38 0
CHECK-INCLUDE
RESET-T-MATRIX
TRANSLATE 0 1 0
CHECK-INCLUDE
PERFORM-INCLUDE
END
WRITE 10
READ 2
END
ASSEMBLY NEW 30
INCLUDE 2 TRANSLATE 3E38 0 0
CHECK-INCLUDE
PERFORM-INCLUDE
END
ASSEMBLY NEW 40
INCLUDE 30 TRANSLATE 3E38 0 0
DISPLAY
CHECK-INCLUDE
PERFORM-INCLUDE
END-DO-NOT-INCLUDE
END
EXIT
ANSWERS
e2e_run job /STATUS=NEW /NAME=LIM /INPUT=answers "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat job.out >&2; fail "job: exit code $E2E_STATUS"; }
for said in "TRANSLATION BEYOND THE LARGEST REAL: GIVE A SMALLER DELTA" \
    "1 SUPER NODES WOULD LIE BEYOND THE LARGEST REAL: NO CHECK" \
    "THE T-MATRIX IS NOT FINITE: NO CHECK. RESET-T-MATRIX AND PLACE AGAIN" \
    "THE T-MATRIX HAS NO FINITE INVERSE: NO CHECK. RESET-T-MATRIX AND PLACE AGAIN" \
    "AN OCCURRENCE INSIDE THE INCLUDED ASSEMBLY WOULD BE PLACED BEYOND" \
    "THE T-MATRIX PLACES THE SUPER ELEMENT BEYOND THE LARGEST REAL: NO DISPLAY" \
    "HAS SUCCESSFULLY BEEN COMPLETED" "SUPER ELEMENT INCLUDED"; do
    grep -q "$said" job.out || { cat job.out >&2; fail "job: no \"$said\""; }
done
[ "$(grep -c "SUPER ELEMENT INCLUDED" job.out)" -eq 2 ] || fail "not two inclusions"
sed -n '/INCLUDE 30 TRANSLATE/,$p' job.out | grep -q "SUPER ELEMENT INCLUDED" &&
    fail "30 was included with a placement beyond the largest real"
grep -q "ERROR WHEN DECODING" job.out && fail "a finite rotation was not decoded"
# The check's summary comes whole, the command echoed where it was read,
# before it.
grep -A4 "CHECK INCLUDE SUMMARY" job.out | grep -q "CHECK-INCLUDE" && fail "the echoed command split the summary"
grep -B12 "CHECK INCLUDE SUMMARY" job.out | grep -q "? CHECK-INCLUDE$" || fail "the echoed command is not before the summary"

[ -f T10.FEM ] || fail "T10.FEM was not written"
grep -q '\*' T10.FEM && fail "T10.FEM holds a field of stars"
grep -q "^GCOORD .*E+38" T10.FEM || fail "T10.FEM lacks the far node"

e2e_replay LIM AGAIN /STATUS=NEW
echo "include limits: ok"
