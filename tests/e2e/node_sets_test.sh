#!/usr/bin/env bash
# TAG, UNTAG and the named sets in whole runs on a model with first-level
# superelements made by model_driver: the tags and sets they leave, and the
# command log replayed into a fresh copy of the model gives the same log,
# the same tags and sets, and the same model file layout.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
driver="$E2E_BUILD/tests/e2e/model_driver"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
listing() { "$driver" LIST /NAME="$1" "${line[@]}" < /dev/null | grep '^LIST'; }

e2e_driver_models SETS COPY

cat > job.JNL <<'JOB'
% Tags and named sets on an assembly of first-level superelements.
TAG GROUP 1 1 1 10 3 END
UNTAG SINGLE 1 1 4 END END
TAG USE-COORDINATE-SYSTEM CYL VOLUME LOCAL-COORDINATE 1.5 80 -1 LOCAL-COORDINATE 4.5 100 1 END
DEFINE SET ROW UNION-WITH NODE LINE SEGMENT COORDINATE 2 1 0 COORDINATE 4 1 0 END
SUBTRACT-BY NODE SINGLE 1 2 3 END END
END
DEFINE SET BOTH UNION-WITH NODE SET ENDS SET ROW END
INTERSECTION-WITH NODE PLANE 2-PLANE COORDINATE 0 0 0 COORDINATE 0 1 0 END
END
CHANGE SET ENDS UNION-WITH NODE SINGLE 2 1 4 END END END
DEFINE SET GONE END
DELETE SET GONE
END
ASSEMBLY OLD 1
TAG SET EDGE END
DEFINE SET LOCAL UNION NODE ALL END
CHANGE SET EDGE
EXIT
JOB
e2e_run job /NAME=SETS /COMMAND-FILE=job "${line[@]}"
# The refused CHANGE SET gives the command file up.
[ "$E2E_STATUS" -eq 3 ] || { cat job.out >&2; fail "job: exit code $E2E_STATUS"; }
grep -q "SUPER ELEMENT IS FIRST LEVEL SUPER ELEMENT" job.out || fail "CHANGE SET on a first-level superelement was not refused"
grep -q "^ CHANGE SET EDGE" SETS.JNL && fail "a refused CHANGE SET reached the command log"

cat > want <<'WANT'
LIST 1 SET EDGE: 1,1,1 1,1,10
LIST 1 SET LOCAL: 1,1,1 1,1,2 1,1,3 1,1,4 1,1,5 1,1,6 1,1,7 1,1,8 1,1,9 1,1,10
LIST 1 TAGGED: 1,1,1 1,1,10
LIST 2 TAGGED:
LIST 10 SET ENDS: 1,1,1 1,1,10 2,1,4
LIST 10 SET ROW: 1,2,2 1,2,4
LIST 10 SET BOTH: 1,1,1 1,1,10
LIST 10 TAGGED: 1,1,1 1,1,7 1,1,10 2,1,2 2,1,3 2,1,4
WANT
# Replay: the command log of the job's session into the fresh copy.
e2e_replay SETS COPY
listing SETS > got
diff want got || fail "the tags and sets after the job"
listing COPY > replayed
diff want replayed || fail "the tags and sets after the replay"
echo "node sets: ok"
