#!/usr/bin/env bash
# Many copies of an assembly with named locations included into one more
# assembly, in one INCLUDE and in a second one, on the model of
# model_driver: locations carried in, made by LOCATION CREATE, renamed by
# LOCATION USE and dropped by END-DO-NOT-INCLUDE among completed ones. What
# the run prints, the locations and names and the model file's words (as
# qubrix-modelcheck dumps them) are pinned in include_locations/;
# QUBRIX_E2E_UPDATE=1 writes them anew. The command log replayed into a
# fresh copy of the model gives the same log and the same model.
source "$(dirname "$0")/lib.sh"
expected="$(cd "$(dirname "$0")" && pwd)/include_locations"
e2e_begin "$1"
driver="$E2E_BUILD/tests/e2e/model_driver"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

e2e_driver_models PLACES COPY

# Assembly 10 (PLATE) goes into 20 twice with ten locations between them
# (a third inclusion is not performed); 20 (DECK) goes into 30 sixteen
# times, 4 apart in Z: every third copy renames its H locations by
# LOCATION USE, every fourth adds one of its own by LOCATION CREATE, and
# one copy between them is not performed. The second copy is deleted
# before a second INCLUDE brings four more, whose locations take the room
# its locations left.
{
    echo "TAG GROUP 1 1 1 10 9 END"
    echo "BOUNDARY SUPER SUPER SUPER FREE FREE FREE GLOBAL TAGGED"
    echo "NAME CREATE PLATE"
    echo "ASSEMBLY NEW 20"
    echo "INCLUDE 10"
    for k in 1 2 3 4 5 6; do echo "LOCATION CREATE H$k"; done
    echo "NOPRINT-CHECK-INCLUDE"
    echo "PERFORM-INCLUDE"
    echo "10 TRANSLATE 0 5 0"
    for k in 1 2 3 4; do echo "LOCATION CREATE K$k"; done
    echo "NOPRINT-CHECK-INCLUDE"
    echo "PERFORM-INCLUDE"
    echo "10 TRANSLATE 0 10 0"
    echo "LOCATION CREATE UNUSED"
    echo "END-DO-NOT-INCLUDE"
    echo "END"
    echo "TAG ALL"
    echo "BOUNDARY SUPER SUPER SUPER FREE FREE FREE GLOBAL TAGGED"
    echo "NAME CREATE DECK"
    echo "ASSEMBLY NEW 30"
    echo "INCLUDE"
    for i in $(seq 1 12); do
        echo "20 TRANSLATE 0 0 $((4 * i))"
        [ $((i % 3)) -eq 0 ] && echo "LOCATION USE H* G$i*"
        [ $((i % 4)) -eq 0 ] && echo "LOCATION CREATE X$i"
        echo "NOPRINT-CHECK-INCLUDE"
        echo "PERFORM-INCLUDE"
        if [ "$i" -eq 7 ]; then
            echo "20 TRANSLATE 0 0 100"
            echo "LOCATION CREATE DROPPED"
            echo "END-DO-NOT-INCLUDE"
        fi
    done
    echo "END"
    echo "DELETE INCLUDED 20 2 END"
    echo "END"
    echo "INCLUDE"
    for i in 13 14 15 16; do
        echo "20 TRANSLATE 0 0 $((4 * i))"
        echo "NOPRINT-CHECK-INCLUDE"
        echo "PERFORM-INCLUDE"
    done
    echo "END"
    echo "EXIT"
} > job.JNL
e2e_run job /NAME=PLACES /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat job.out >&2; fail "job: exit code $E2E_STATUS"; }
"$driver" NODES /NAME=PLACES "${line[@]}" < /dev/null | grep -E '^NODE (SUPERELEMENT|LOCATION|NAME)' > locations
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump PLACES.MOD > dump || fail "PLACES.MOD is not sound"
sha256sum < dump | cut -d' ' -f1 > dump.sha256
for f in job.out locations dump.sha256; do
    e2e_expect "$f" "$expected/$f"
done

e2e_replay PLACES COPY
echo "include locations: ok"
