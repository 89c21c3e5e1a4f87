#!/usr/bin/env bash
# One INCLUDE of many copies of an assembly, placed side by side so that
# each copy meets the ones before it, on the model of model_driver: what
# the run prints, the assembly's nodes and sets and the model file's words
# (as qubrix-modelcheck dumps them) are pinned in include_copies/. QUBRIX_E2E_UPDATE=1 writes them anew.
source "$(dirname "$0")/lib.sh"
expected="$(cd "$(dirname "$0")" && pwd)/include_copies"
e2e_begin "$1"
driver="$E2E_BUILD/tests/e2e/model_driver"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

e2e_driver_models COPIES

# Assembly 10 gets super nodes on its long row and at both ends of its
# column, then 6 x 4 copies go into the new assembly 20, 9 apart in X and
# 3 in Y: a copy's row ends on the next one's and its column's top on the
# bottom of the copy above. Two checks print their report.
{
    echo "TAG GROUP 1 1 1 10 1 END"
    echo "BOUNDARY SUPER SUPER SUPER FREE FREE FREE GLOBAL TAGGED"
    echo "BOUNDARY SUPER SUPER SUPER SUPER SUPER SUPER GLOBAL SELECT SINGLE 2 1 1 2 1 4 END END"
    echo "ASSEMBLY NEW 20"
    echo "INCLUDE"
    for j in 0 1 2 3; do
        for i in 0 1 2 3 4 5; do
            echo "10 TRANSLATE $((9 * i)) $((3 * j)) 0"
            if [ "$i$j" = 11 ] || [ "$i$j" = 53 ]; then echo CHECK-INCLUDE; else echo NOPRINT-CHECK-INCLUDE; fi
            echo PERFORM-INCLUDE
        done
    done
    echo "END"
    echo "EXIT"
} > job.JNL
e2e_run job /NAME=COPIES /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat job.out >&2; fail "job: exit code $E2E_STATUS"; }
"$driver" NODES /NAME=COPIES "${line[@]}" < /dev/null | grep '^NODE' > nodes
"$driver" LIST /NAME=COPIES "${line[@]}" < /dev/null | grep '^LIST' > sets
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump COPIES.MOD > dump || fail "COPIES.MOD is not sound"
sha256sum < dump | cut -d' ' -f1 > dump.sha256
for f in job.out nodes sets dump.sha256; do
    e2e_expect "$f" "$expected/$f"
done
echo "include copies: ok"
