#!/usr/bin/env bash
# Transformations, coordinate systems, boundary conditions, linear
# dependencies and node options in a whole run on the model of model_driver:
# what the model holds afterwards, and the command log replayed into a fresh
# copy of the model gives the same log and the same model.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
driver="$E2E_BUILD/tests/e2e/model_driver"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
listing() { "$driver" NODES /NAME="$1" "${line[@]}" < /dev/null | grep '^NODE'; }

e2e_driver_models BND COPY

# A refused answer in a command file hands the input back to the terminal,
# so the job holds none: the refusals are the unit tests' part.
cat > job.JNL <<'JOB'
% Directions and conditions on an assembly of first-level superelements.
TRANSFORMATION 2 0 1 0 0 0 1
6 1 1 0 0 0 1
END
COORDINATE-SYSTEM AXIS CYLINDRICAL COORDINATE 0 0 0 COORDINATE 0 0 1 COORDINATE 1 0 0
TAG GROUP 1 1 1 3 1 END
BOUNDARY FIXED FIXED FIXED FREE FREE FREE TRANSFORMATION 2 TAGGED
BOUNDARY SUPER,,,,,,LOCAL-COORDINATE-SYSTEM AXIS SELECT SINGLE 1 2 2 1 2 3 END END
BOUNDARY 2 FREE FREE FREE FREE FREE GLOBAL SELECT SINGLE 2 1 4 END END
LINEAR-DEPENDENCY GENERAL-NODE-DEPENDENCY 1 1 5 X 1 2 2 X 0.5
Y 1.5
END END END END END
LINEAR-DEPENDENCY TWO-NODE-DEPENDENT 1 1 8 FORCE-INTO-SUPER 1 1 7 FORCE-INTO-SUPER 1 1 10 ,
END END
CHANGE LINEAR-DEPENDENCY 1 1 5 X 1 2 2 X 0.25
END END
NODE NOT-COUPLE SELECT SINGLE 2 1 1 END END INEQUALITY 1 1 10 1 2 4 Z GREATER-OR-EQUAL NODE-DOF Z 1 CONSTANT 0.5 END END END END
DELETE TRANSFORMATION 6
BOUNDARY SELECT SINGLE 1 1 2 END END
END
CHANGE TRANSFORMATION 2 0 0 1 1 0 0
END
TRANSFORMATION 6 0 0 1 1 0 0
END
EXIT
JOB
e2e_run job /NAME=BND /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat job.out >&2; fail "job: exit code $E2E_STATUS"; }
cat > want <<'WANT'
NODE SUPERELEMENT 10
NODE TRANSFORMATION 1 KIND 2: 1.000 0.000 0.000 0.000 1.000 0.000 0.000 0.000 1.000 0.000 0.000 0.000
NODE TRANSFORMATION 2 KIND 1: 0.000 0.000 1.000 0.000 -1.000 0.000 1.000 0.000 0.000 0.000 0.000 0.000
NODE TRANSFORMATION 6 KIND 1: 0.000 0.000 1.000 0.000 -1.000 0.000 1.000 0.000 0.000 0.000 0.000 0.000
NODE TRANSFORMATION 7 KIND 2: 1.000 0.000 0.000 0.000 1.000 0.000 0.000 0.000 1.000 0.000 0.000 0.000
NODE TRANSFORMATION 8 KIND 1: 0.707 0.707 0.000 -0.707 0.707 0.000 0.000 0.000 1.000 0.000 0.000 0.000
NODE TRANSFORMATION 9 KIND 1: 0.894 0.447 0.000 -0.447 0.894 0.000 0.000 0.000 1.000 0.000 0.000 0.000
NODE TRANSFORMATION 10 KIND 1: 0.949 0.316 0.000 -0.316 0.949 0.000 0.000 0.000 1.000 0.000 0.000 0.000
NODE 1,1,1: BC 1 1 1 0 0 0 DIRECTION 2
NODE 1,1,3: BC 1 1 1 0 0 0 DIRECTION 2
NODE 1,1,5: BC 3 0 0 0 0 0 DEP 1,2,2 c(1,1)=0.25 c(1,2)=1.5
NODE 1,1,7: BC 101 101 101 101 101 101
NODE 1,1,8: BC 3 3 3 3 3 3 DEP 1,1,7 c(1,1)=0.666667 c(2,2)=0.666667 c(3,3)=0.666667 c(4,4)=0.666667 c(5,5)=0.666667 c(6,6)=0.666667 DEP 1,1,10 c(1,1)=0.333333 c(2,2)=0.333333 c(3,3)=0.333333 c(4,4)=0.333333 c(5,5)=0.333333 c(6,6)=0.333333
NODE 1,1,10: BC 101 101 101 101 101 101 IEQ 1,2,4 A(3,3)=2,B=1 A(3,7)=1,B=0.5
NODE 1,2,1: BC 4 4 4 4 4 4 DIRECTION 8
NODE 1,2,2: BC 101 101 4 4 4 4 DIRECTION 9
NODE 1,2,3: BC 4 4 4 4 4 4 DIRECTION 10
NODE 2,1,1: NOT-COUPLE
NODE 2,1,4: BC 2 0 0 0 0 0
WANT
# Replay: the command log of the job's session into the fresh copy.
e2e_replay BND COPY
listing BND > got
diff want got || fail "the nodes after the job"
listing COPY > replayed
diff want replayed || fail "the nodes after the replay"
echo "boundary: ok"
