#!/usr/bin/env bash
# Batch runs that finish what they can, on the plate of batch_ends/: a
# screen that is not paged (page size 0, negative, or too small for the
# headings) asks nothing in the reports that page by themselves, so the
# next command of the file stays a command; a WRITE-SUPERELEMENT value
# that cannot name a superelement (0 too) is refused on the command line
# (exit code 6) and ends a run that took it from an argument file with
# exit code 2 and no interface file; PRINT SET ALL-SETS and END run alike in a model
# without sets (which says so) and in one with a set (which prints it). The
# command log replays to the same log and model.
source "$(dirname "$0")/lib.sh"
fixtures="$(cd "$(dirname "$0")" && pwd)/batch_ends"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" "$fixtures/T102.FEM.ifb" T102.FEM || fail "cannot build T102.FEM"

# The plate included once into 900, a combination of its load cases, the
# screen page set, then the included superelements and the combinations
# printed on the screen and the assembly written.
job() {
    cat <<JOB
READ 102
END
ASSEMBLY NEW 900
INCLUDE 102
NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
END
LOAD COMBINATION 1 102 1 1 1.0
2 0.5
END
END
END
END
SET JOURNALLING PRINT ON END END
SET PRINT PAGESIZE SCREEN $1
END
END
PRINT ELEMENT
LOAD 1 COMBINATIONS
END
END
END
WRITE 900
${2:-% no set}
PRINT SET ALL-SETS
END
ASSEMBLY NEW 901
JOB
}

for size in 0 -4 5 24; do
    rm -f T900.FEM
    job "$size" > "job$size.JNL"
    e2e_run "job$size" /STATUS=NEW /NAME="P$size" /COMMAND-FILE="job$size" "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] || { cat "job$size.out" >&2; fail "page size $size: exit code $E2E_STATUS"; }
    grep -q "CONTINUE" "job$size.out" && { cat "job$size.out" >&2; fail "page size $size: the screen asked to go on"; }
    grep -q "   102      1      1  NO" "job$size.out" || fail "page size $size: no included superelement shown"
    grep -q "     1     102      1      1       1    1.000       2    0.500" "job$size.out" ||
        fail "page size $size: no combination shown"
    [ -f T900.FEM ] || fail "page size $size: T900.FEM was not written"
    grep -q "No set exists." "job$size.out" || fail "page size $size: PRINT SET ALL-SETS said nothing"
    grep -q "^ #ASSEMBLY NEW 901" "job$size.out" || fail "page size $size: the command after PRINT SET did not run"
done
# Logged as given, END included, without a "..".
grep -v "^%%" P0.JNL | grep -A1 "^ PRINT SET ALL-SETS$" | tail -1 | grep -q "^ END$" || { cat P0.JNL >&2; fail "PRINT SET ALL-SETS and END are not logged as given"; }
grep -q '\.\.' P0.JNL && fail "the command log holds a .."
e2e_replay P0 COPY /STATUS=NEW
# The same command file on a model with a set: printed, then END ends PRINT.
job 0 "DEFINE SET EDGE UNION NODE ALL END" > sets.JNL
e2e_run sets /STATUS=NEW /NAME=SETS /COMMAND-FILE=sets "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat sets.out >&2; fail "with a set: exit code $E2E_STATUS"; }
grep -q "SET: EDGE" sets.out || { cat sets.out >&2; fail "with a set: the set was not printed"; }
grep -q "No set exists." sets.out && fail "with a set: said there is none"
grep -q "^ #ASSEMBLY NEW 901" sets.out || fail "with a set: the command after PRINT SET did not run"

# WRITE-SUPERELEMENT: 0 and a negative value are refused alike, on the
# command line before anything is opened, from an argument file at EXIT.
rm -f T900.FEM
for value in 0 -5; do
    e2e_run "write$value" /NAME=P0 /WRITE-SUPERELEMENT="$value" "${line[@]}"
    [ "$E2E_STATUS" -eq 6 ] || { cat "write$value.out" >&2; fail "=$value: exit code $E2E_STATUS, expected 6"; }
    grep -q "/WRITE-SUPERELEMENT takes a superelement number from 1 to 10000000" "write$value.err" ||
        fail "=$value: no message"
    printf '[qubrix]\nWRITE-SUPERELEMENT=%s\n' "$value" > write.arg
    e2e_run "file$value" /NAME=P0 /ARGFILE=write.arg "${line[@]}"
    [ "$E2E_STATUS" -eq 2 ] || { cat "file$value.out" >&2; fail "file =$value: exit code $E2E_STATUS, expected 2"; }
    grep -q "must be between 1 and    10000000" "file$value.out" || fail "file =$value: no message"
    [ ! -e T900.FEM ] || fail "=$value: an interface file was written"
done
echo "batch ends: ok"
