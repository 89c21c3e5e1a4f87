#!/usr/bin/env bash
# INCLUDE, DELETE INCLUDED, NAME and included locations in a whole run on
# the model of model_driver: the CHECK-INCLUDE report, what the assembly
# holds afterwards, and the command log replayed into a fresh copy of the
# model gives the same log and the same model.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
driver="$E2E_BUILD/tests/e2e/model_driver"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
listing() {
    "$driver" NODES /NAME="$1" "${line[@]}" < /dev/null | grep '^NODE' | sed -n '/SUPERELEMENT 20/,$p'
    "$driver" LIST /NAME="$1" "${line[@]}" < /dev/null | grep '^LIST 20'
}

e2e_driver_models INC COPY

# Assembly 10 gets super nodes and a name, then goes twice into the new
# assembly 20, the second time shifted so that one super node meets a node
# of the first; the first occurrence is deleted again and included anew.
cat > job.JNL <<'JOB'
TAG GROUP 1 1 1 10 9 END
BOUNDARY SUPER SUPER SUPER FREE FREE FREE GLOBAL TAGGED
BOUNDARY SUPER SUPER SUPER SUPER SUPER SUPER GLOBAL SELECT SINGLE 2 1 4 END END
NAME CREATE PLATE
ASSEMBLY NEW 20
INCLUDE 10 LOCATION CREATE HOLE1
NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
10 TRANSLATE 9 0 0
LOCATION CREATE HOLE2
CHECK-INCLUDE
PERFORM-INCLUDE
10 LOCATION CREATE HOLE3
END-DO-NOT-INCLUDE
END
DELETE INCLUDED 10 1 END
END
INCLUDE 10 ROTATE GLOBAL-AXIS Z-AXIS 180
TRANSLATE 19 0 0
PRINT-T-MATRIX
NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
END
EXIT
JOB
e2e_run job /NAME=INC /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat job.out >&2; fail "job: exit code $E2E_STATUS"; }
sed -n '/INCLUDE? CHECK-INCLUDE/,/CHECK INCLUDE SUMMARY/p' job.out > report
cat > want.report <<'WANT'
 INCLUDE? CHECK-INCLUDE

SUPER ELEMENT TYPE:       20  LEVEL:        3  COTOL:          0.100

INCLUDE NODES        BOU ASSEMBLY NODES
SUP.EL SUP.EL EXT.   NOT SUP.EL SUP.EL EXT.         GLOBAL COORDINATES
TYPE   INDEX  NO.    OK  TYPE   INDEX  NO.           X          Y          Z
------ ------ ------ --- ------ ------ ------  ---------- ---------- ----------
     1      1      1          1      1     10      10.000      0.000      0.000
     1      1     10                               19.000      0.000      0.000
     2      1      4                                9.000      4.000      0.000
   ** CHECK INCLUDE SUMMARY
WANT
diff want.report report || fail "the CHECK-INCLUDE report"
for said in "Super element instance PLATE.HOLE1 contains:" "Super element instance PLATE.HOLE2 contains:"; do
    grep -q "$said" job.out || fail "job: no \"$said\""
done
grep -q "Super element instance PLATE.HOLE3" job.out && fail "PLATE.HOLE3 was completed"

# The first occurrence went with its location PLATE.HOLE1 and its nodes;
# the name PLATE.HOLE3 that END-DO-NOT-INCLUDE left stands alone;
# the node at (10, 0, 0) keeps the identification of the second. The
# occurrence included again is placed by the rotation and the shift.
cat > want <<'WANT'
NODE SUPERELEMENT 20
NODE LOCATION PLATE.HOLE2 COUNT 1: 10,2,2
NODE NAME PLATE.HOLE3 WITHOUT OBJECT
NODE 1,1,10: BC 0 0 0 -1 -1 -1 AT 9 0 0 IDS 1,1,10
NODE 1,3,1: BC 0 0 0 -1 -1 -1 AT 10 0 0 IDS 1,3,1
NODE 1,1,1: BC 0 0 0 -1 -1 -1 AT 18 0 0 IDS 1,1,1
NODE 1,3,10: BC 0 0 0 -1 -1 -1 AT 19 0 0 IDS 1,3,10
NODE 2,2,4: AT 9 4 0 IDS 2,2,4
NODE 2,1,4: AT 19 -4 0 IDS 2,1,4
LIST 20 SET ENDS: 1,1,10 1,3,1 1,1,1 1,3,10
LIST 20 TAGGED:
WANT
e2e_replay INC COPY
listing INC > got
listing COPY > replayed
diff want got || fail "the assembly after the job"
diff want replayed || fail "the assembly after the replay"
echo "include: ok"
