#!/usr/bin/env bash
# One bit flipped in a word of a model that may be a pointer (and for every
# eighth seed also such a word given the value of another one of its record,
# which links instances across): whenever the program, printing everything,
# stops on what it reads (a system-error stop: an illegal pointer, a word
# past an instance, a tree that is not one, a walk that comes round), the
# checker reports the file as damaged; the program never dies on it and
# never runs on. Seeded copies of the assembly job's model;
# QUBRIX_POINTER_MUTANTS says how many (80), QUBRIX_FIRST_SEED the first. The
# seeds in `known` run always: each once stopped the program where the
# checker found nothing, or made it die.
#
# Then each kind of chain the program walks turned into a loop: the run that
# walks it stops as on a damaged model, with a system error and exit code 1,
# and the checker reports the loop.
source "$(dirname "$0")/lib.sh"
job=$(cd "$(dirname "$0")/cases/assembly_job" && pwd)
e2e_begin "$1"
CHECK="$E2E_BUILD/tools/modelcheck/qubrix-modelcheck"
MUTATE="$E2E_BUILD/tests/e2e/mutate"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
mutants=${QUBRIX_POINTER_MUTANTS:-80}
first=${QUBRIX_FIRST_SEED:-1}
e2e_case_input "$job"

e2e_run job /STATUS=NEW /NAME=JACKET /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the job: exit code $E2E_STATUS"
"$CHECK" JACKET.MOD > check.out || { cat check.out >&2; fail "the checker refuses the job's sound model"; }
cp JACKET.MOD saved.MOD
cp JACKET.JNL saved.JNL
printf '%s\n' "ASSEMBLY OLD 10" "PRINT ALL" "END" "EXIT" > all.JNL

known=(78 106 125 208 227 344 434 438 481 567 609 666 771)
seeds=("${known[@]}")
for ((seed = first; seed < first + mutants; ++seed)); do seeds+=("$seed"); done

# The program on a damaged copy, printing everything: never killed by a
# signal, never still running after 20 s (a print file it would never end),
# never past 1 GB of memory (a list it would never end; the allocation that
# fails kills it).
run_mutant() {
    local name=$1
    cp mutant.MOD JACKET.MOD
    status=0
    (
        ulimit -v 1048576
        exec timeout 20 "$QUBRIX" /STATUS=OLD /NAME=JACKET /COMMAND-FILE="${2:-all}" "${line[@]}"
    ) < /dev/null > all.out 2>&1 || status=$?
    [ "$status" -ne 124 ] || fail "$name: the program ran on for 20 s"
    if [ "$status" -gt 128 ]; then
        tail -3 all.out >&2
        fail "$name: the program died on the damaged model (exit code $status)"
    fi
}

stopped=0
mutants=0
for seed in "${seeds[@]}"; do
    for kind in pointer link; do
        [ "$kind" = pointer ] || [ $((seed % 8)) -eq 0 ] || continue
        mutants=$((mutants + 1))
        rm -f JACKET.MOD.journal
        cp saved.JNL JACKET.JNL
        "$MUTATE" saved.MOD mutant.MOD "$seed" "$kind" || fail "mutant $seed ($kind) could not be written"
        run_mutant "mutant $seed ($kind)"
        if grep -q -e "SYSTEM ERROR IN ROUTINE" -e "ILLEGAL POINTER VALUE" -e "ACCESS DELETED DATA-INSTANCE" all.out; then
            stopped=$((stopped + 1))
            if "$CHECK" mutant.MOD > check.out 2>&1; then
                grep -A3 "SYSTEM ERROR" all.out >&2
                fail "mutant $seed ($kind): the program stops on what it reads, the checker finds nothing"
            fi
        fi
    done
done
echo "pointer damage: ok ($mutants mutants, $stopped stopped the program)"

# Loops: the chain, the command file that walks it, the routine that stops.
printf '%s\n' "ASSEMBLY OLD 10" "LOAD NODE 3 FORCE SELECT SINGLE 2 1 9 END END GLOBAL 0.0 0.0 -1.0 0.0 0.0 0.0 END" \
    "END END" "EXIT" > load.JNL
printf '%s\n' "ASSEMBLY OLD 10" "DELETE INCLUDED 1 1 END" "END" "EXIT" > unlink.JNL
loops=(
    "case-heads all PRILOV"
    "object-heads load GIPLHH"
    "load-data all PRILOV"
    "identifications all PRINDC"
    "key-order all AVLNXT"
    "assembly all PRIASU"
    "element-rings unlink DELNEL"
)
for case in "${loops[@]}"; do
    read -r chain commands routine <<< "$case"
    rm -f JACKET.MOD.journal
    cp saved.JNL JACKET.JNL
    "$MUTATE" saved.MOD mutant.MOD "$chain" loop || fail "no loop made in the chain $chain"
    run_mutant "loop in $chain" "$commands"
    [ "$status" -eq 1 ] || { tail -5 all.out >&2; fail "loop in $chain: exit code $status, expected 1"; }
    grep -q "SYSTEM ERROR IN ROUTINE: $routine" all.out || { tail -8 all.out >&2; fail "loop in $chain: no stop in $routine"; }
    "$CHECK" mutant.MOD > check.out 2>&1 && fail "loop in $chain: the checker finds nothing"
done
# The directory ring: a directory made and deleted, everything printed.
rm -f JACKET.MOD.journal
cp saved.JNL JACKET.JNL
"$MUTATE" saved.MOD mutant.MOD directories loop || fail "no loop made in the directory ring"
printf '%s\n' "ASSEMBLY NEW 30" "DELETE ASSEMBLY 30" "END" "ASSEMBLY OLD 10" "PRINT ALL" "END" "EXIT" > ring.JNL
run_mutant "loop in the directory ring" ring
"$CHECK" mutant.MOD > check.out 2>&1 && fail "loop in the directory ring: the checker finds nothing"

# Linear dependencies and inequalities, made on the editing commands' model.
e2e_driver_models BND
printf '%s\n' "LINEAR-DEPENDENCY TWO-NODE-DEPENDENT 1 1 8 FORCE-INTO-SUPER 1 1 7 FORCE-INTO-SUPER 1 1 10 ," "END END" \
    "NODE NOT-COUPLE SELECT SINGLE 2 1 1 END END INEQUALITY 1 1 10 1 2 4 Z GREATER-OR-EQUAL NODE-DOF Z 1 CONSTANT 0.5 END END END END" \
    "EXIT" > constraints.JNL
e2e_run constraints /NAME=BND /COMMAND-FILE=constraints "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat constraints.out >&2; fail "the constraints: exit code $E2E_STATUS"; }
cp BND.MOD bnd.MOD
cp BND.JNL bnd.JNL
printf '%s\n' "PRINT ALL" "END" "EXIT" > print.JNL
for case in "dependencies PRILDP" "inequalities PRIIEQ"; do
    read -r chain routine <<< "$case"
    rm -f BND.MOD.journal
    cp bnd.JNL BND.JNL
    "$MUTATE" bnd.MOD BND.MOD "$chain" loop || fail "no loop made in the chain $chain"
    status=0
    timeout 20 "$QUBRIX" /STATUS=OLD /NAME=BND /COMMAND-FILE=print "${line[@]}" < /dev/null > all.out 2>&1 || status=$?
    [ "$status" -eq 1 ] || { tail -5 all.out >&2; fail "loop in $chain: exit code $status, expected 1"; }
    grep -q "SYSTEM ERROR IN ROUTINE: $routine" all.out || { tail -8 all.out >&2; fail "loop in $chain: no stop in $routine"; }
    "$MUTATE" bnd.MOD mutant.MOD "$chain" loop
    "$CHECK" mutant.MOD > check.out 2>&1 && fail "loop in $chain: the checker finds nothing"
done
echo "loops: ok"
