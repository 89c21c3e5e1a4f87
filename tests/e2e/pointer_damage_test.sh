#!/usr/bin/env bash
# One bit flipped in a word of a model that may be a pointer: whenever the
# program, printing everything, stops on what it reads (a system-error stop:
# an illegal pointer, a word past an instance, a tree that is not one), the
# checker reports the file as damaged; the program never dies on it. Seeded
# copies of the assembly job's model; QUBRIX_POINTER_MUTANTS says how many
# (80), QUBRIX_FIRST_SEED the first. The seeds in `known` run always: each once
# stopped the program where the checker found nothing, or made it die.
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

stopped=0
for seed in "${seeds[@]}"; do
    rm -f JACKET.MOD.journal
    cp saved.JNL JACKET.JNL
    "$MUTATE" saved.MOD mutant.MOD "$seed" pointer || fail "mutant $seed could not be written"
    cp mutant.MOD JACKET.MOD
    status=0
    timeout 20 "$QUBRIX" /STATUS=OLD /NAME=JACKET /COMMAND-FILE=all "${line[@]}" < /dev/null > all.out 2>&1 || status=$?
    if [ "$status" -gt 128 ] && [ "$status" -ne 124 ]; then
        tail -3 all.out >&2
        fail "mutant $seed: the program died on the damaged model (exit code $status)"
    fi
    if grep -q -e "SYSTEM ERROR IN ROUTINE" -e "ILLEGAL POINTER VALUE" -e "ACCESS DELETED DATA-INSTANCE" all.out; then
        stopped=$((stopped + 1))
        if "$CHECK" mutant.MOD > check.out 2>&1; then
            grep -A3 "SYSTEM ERROR" all.out >&2
            fail "mutant $seed: the program stops on what it reads, the checker finds nothing"
        fi
    fi
done
echo "pointer damage: ok (${#seeds[@]} mutants, $stopped stopped the program)"
