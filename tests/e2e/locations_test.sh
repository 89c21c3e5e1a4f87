#!/usr/bin/env bash
# Included locations over two levels on the model of model_driver: an
# assembly with completed locations included twice (the carried locations
# share their names), LOCATION USE renaming by wildcards, END-DO-NOT-INCLUDE
# keeping the names LOCATION CREATE made, and DELETE INCLUDED leaving a
# shared name to the location that stays. The command log replayed into a
# fresh copy of the model gives the same log and the same model.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
driver="$E2E_BUILD/tests/e2e/model_driver"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
listing() { "$driver" NODES /NAME="$1" "${line[@]}" < /dev/null | grep -E '^NODE (SUPERELEMENT|LOCATION|NAME)'; }

e2e_driver_models LOC COPY

# Assembly 10 (named PLATE) goes into 20 with two locations, and once more
# without one; 20 goes three times into 30: the second time its locations
# come in with the names the first time gave, the third time they are
# renamed by LOCATION USE first.
cat > job.JNL <<'JOB'
TAG GROUP 1 1 1 10 9 END
BOUNDARY SUPER SUPER SUPER FREE FREE FREE GLOBAL TAGGED
NAME CREATE PLATE
ASSEMBLY NEW 20
INCLUDE 10 LOCATION CREATE HOLE1
LOCATION CREATE HOLE2
NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
10 TRANSLATE 0 5 0
LOCATION CREATE HOLE3
END-DO-NOT-INCLUDE
END
TAG ALL
BOUNDARY SUPER SUPER SUPER FREE FREE FREE GLOBAL TAGGED
ASSEMBLY NEW 30
INCLUDE 20 NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
20 TRANSLATE 0 0 10
NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
20 TRANSLATE 0 0 20
LOCATION USE HOLE* OPENING*
NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
END
EXIT
JOB
e2e_run job /NAME=LOC /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat job.out >&2; fail "job: exit code $E2E_STATUS"; }
for said in "from PLATE.HOLE1 to PLATE.OPENING1" "from PLATE.HOLE2 to PLATE.OPENING2" \
    "Super element instance PLATE.OPENING1 contains:"; do
    grep -q "$said" job.out || fail "job: no \"$said\""
done
grep -q "has no name of its own" job.out && fail "a carried location was left without a name"
grep -q "&" job.out && fail "a message line was split"

# In 20 the name END-DO-NOT-INCLUDE left stays. In 30 the first two
# occurrences' locations share their names (each name's object is one of
# the first's), the third occurrence's have names of their own.
cat > want <<'WANT'
NODE SUPERELEMENT 10
NODE LOCATION PLATE COUNT 0: 10,0,0
NODE SUPERELEMENT 20
NODE LOCATION PLATE.HOLE1 COUNT 1: 10,1,1
NODE LOCATION PLATE.HOLE2 COUNT 1: 10,1,1
NODE NAME PLATE.HOLE3 WITHOUT OBJECT
NODE SUPERELEMENT 30
NODE LOCATION PLATE.HOLE1 COUNT 1: 20,1,1 10,1,1
NODE LOCATION PLATE.HOLE2 COUNT 1: 20,1,1 10,1,1
NODE LOCATION PLATE.HOLE1 COUNT 1: 20,2,2 10,2,1 SHARED
NODE LOCATION PLATE.HOLE2 COUNT 1: 20,2,2 10,2,1 SHARED
NODE LOCATION PLATE.OPENING1 COUNT 1: 20,3,3 10,3,1
NODE LOCATION PLATE.OPENING2 COUNT 1: 20,3,3 10,3,1
WANT
listing LOC > got
diff want got || fail "the locations after the job"

# Deleting the first occurrence leaves the shared names to the second's
# locations.
printf 'DELETE INCLUDED 20 1 END\nEND\nEXIT\n' > delete.JNL
e2e_run delete /NAME=LOC /COMMAND-FILE=delete "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat delete.out >&2; fail "delete: exit code $E2E_STATUS"; }
grep -v '20,1,1' want | sed 's/ SHARED$//' > want.after
listing LOC > got
diff want.after got || fail "the locations after DELETE INCLUDED"

e2e_replay LOC COPY
listing COPY > replayed
diff want.after replayed || fail "the locations after the replay"
echo "locations: ok"
