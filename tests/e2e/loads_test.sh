#!/usr/bin/env bash
# LOAD, CHANGE LOAD and DELETE LOAD in a whole run on the model of
# model_driver: node loads in the assembly 10, combinations in an assembly
# 20 that includes it, and the command log replayed into a fresh copy of
# the model gives the same log, the same model and the same loads.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
driver="$E2E_BUILD/tests/e2e/model_driver"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
listing() { "$driver" NODES /NAME="$1" "${line[@]}" < /dev/null | grep -E '^NODE (LOADCASE|SUPERELEMENT)'; }

e2e_driver_models LD COPY

cat > job.JNL <<'JOB'
TAG GROUP 1 1 1 3 1 END
BOUNDARY PRESCRIBED FREE FREE FREE FREE FREE GLOBAL SELECT SINGLE 1 2 1 END END
BOUNDARY SUPER SUPER SUPER FREE FREE FREE GLOBAL SELECT SINGLE 1 1 10 END END
LOAD NODE 25 FORCE TAGGED GLOBAL 1 0 0 0 0 0 END
2 PRESCRIBED-DISPLACEMENT SELECT SINGLE 1 2 1 2 END END GLOBAL 0.5 0.0005 0 0 0 0 IMAGINARY-COMPLEX 0.25 0 0 0 0 0
25 FORCE TAGGED TRANSFORMATION 1 1 2 3 0 0 0 PHASE-ANGLE-COMPLEX 10 20 30 40 50 60
1 FORCE SELECT SINGLE 2 1 4 END END GLOBAL 0 0 -1 0 0 0 END
3 FORCE SELECT SINGLE 2 1 4 END END GLOBAL 0 0 -3 0 0 0 END
5 FORCE SELECT SINGLE 2 1 4 END END GLOBAL 0 0 -5 0 0 0 END
END END
CHANGE LOAD NODE 25 FORCE TAGGED GLOBAL 1 9,,,,,,,
END END
NAME CREATE PLATE
ASSEMBLY NEW 20
INCLUDE 10 LOCATION CREATE HOLE
NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
END
LOAD COMBINATION 5 10 1 25 2.0
2 1.5
END
END
GROUP 10 30 10 10 1 STEP 1 2 1.0
END END
END
BOUNDARY SUPER SUPER SUPER SUPER SUPER SUPER GLOBAL SELECT ALL
ASSEMBLY NEW 30
INCLUDE 20 NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
END
LOAD ASSEMBLY 7 INCLUDE-LOAD PLATE.HOLE 25 0.5
INCLUDE-LOAD PLATE.* 1 2.0
END END
END
ASSEMBLY OLD 10
DELETE LOAD NODE 2 PRESCRIBED-DISPLACEMENT UNTAGGED 1
END
NODE 25 FORCE UNTAGGED ALL YES
END
END
END
EXIT
JOB
e2e_run job /NAME=LD /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat job.out >&2; fail "job: exit code $E2E_STATUS"; }
for said in "INSUFFICIENT BOUNDRY COND. PRESCR. DISPL./ACC." "   3 LOADS CHANGED" "   1 LOADS DELETED" \
    "NO LOADS DELETED" "DELETE LOAD CASE?" "Creating load in superelement     20"; do
    grep -q "$said" job.out || fail "job: no \"$said\""
done

# Case 2 went with its last load; index 2 of case 25 was given in the
# transformation CYL (the global directions) with phase angles; GROUP 10 to
# 30 step 10 takes the lower cases 1, 3 and 5. LOAD ASSEMBLY through the
# location PLATE.HOLE, two levels deep, makes a new case in 20 for each run
# and puts both into case 7 of 30.
cat > want <<'WANT'
NODE SUPERELEMENT 10
NODE LOADCASE 1 NODE 2,1,4: [3/1 0 0 0 -1 0 0 0 0 0 0 0 0 0]
NODE LOADCASE 3 NODE 2,1,4: [3/1 0 0 0 -3 0 0 0 0 0 0 0 0 0]
NODE LOADCASE 5 NODE 2,1,4: [3/1 0 0 0 -5 0 0 0 0 0 0 0 0 0]
NODE LOADCASE 25 NODE 1,1,3: [3/1 0 9 0 0 0 0 0 0 0 0 0 0 0] [3/2 2 1 2 3 0 0 0 10 20 30 40 50 60]
NODE LOADCASE 25 NODE 1,1,2: [3/1 0 9 0 0 0 0 0 0 0 0 0 0 0] [3/2 2 1 2 3 0 0 0 10 20 30 40 50 60]
NODE LOADCASE 25 NODE 1,1,1: [3/1 0 9 0 0 0 0 0 0 0 0 0 0 0] [3/2 2 1 2 3 0 0 0 10 20 30 40 50 60]
NODE SUPERELEMENT 20
NODE LOADCASE 5 ELEMENT 10,1: [25 2] [2 1.5]
NODE LOADCASE 6 ELEMENT 10,1: [25 0.5]
NODE LOADCASE 7 ELEMENT 10,1: [1 2]
NODE LOADCASE 10 ELEMENT 10,1: [1 1]
NODE LOADCASE 20 ELEMENT 10,1: [3 1]
NODE LOADCASE 30 ELEMENT 10,1: [5 1]
NODE SUPERELEMENT 30
NODE LOADCASE 7 ELEMENT 20,1: [6 1] [7 1]
WANT
e2e_replay LD COPY
listing LD > got
listing COPY > replayed
diff want got || fail "the loads after the job"
diff want replayed || fail "the loads after the replay"
echo "loads: ok"
