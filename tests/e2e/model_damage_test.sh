#!/usr/bin/env bash
# Model files that a crash or a disk left damaged. A model made anew over a
# crashed one keeps its last save as ".bak"; a damaged journal refuses the
# opening and stays; a model whose current superelement's directory is
# damaged still opens, with none current. Then a few hundred damaged copies
# of a real model (bits flipped, words spoilt, records zeroed or swapped, the
# file cut) are opened by the program and by the checker, each bounded in
# time: each ends with an exit code and a message, never a crash or a hang.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
CHECK="$E2E_BUILD/tools/modelcheck/qubrix-modelcheck"
MUTATE="$E2E_BUILD/tests/e2e/mutate"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
mutants=${QUBRIX_CORRUPTION_MUTANTS:-300}

printf '%s\n' "ASSEMBLY NEW 10" "ASSEMBLY NEW 20" "ASSEMBLY OLD 10" \
    "SET COORDINATE-TOLERANCE 0.01 END" "EXIT" > make.JNL
e2e_run make /STATUS=NEW /NAME=M /COMMAND-FILE=make "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "making the model: exit code $E2E_STATUS"
cp M.MOD saved.MOD
cp M.JNL saved.JNL
printf '%s\n' "ASSEMBLY OLD 20" "ASSEMBLY OLD 10" "EXIT" > open.JNL

# A crashed run's model: two records overwritten (swapped) and the file cut,
# with the journal the run left.
crashed_model() {
    cp saved.JNL M.JNL
    "$MUTATE" saved.MOD M.MOD 4 journal || fail "no crashed model"
    [ -s M.MOD.journal ] || fail "the crashed model has no journal"
}

# A model made anew over a crashed one: the .bak is the last save.
crashed_model
e2e_run renew /STATUS=NEW /NAME=M "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "new over a crashed model: exit code $E2E_STATUS"
cmp -s M.MOD.bak saved.MOD || fail "the .bak is not the last save of the crashed model"
[ ! -e M.MOD.journal ] && [ ! -e M.MOD.bak.journal ] || fail "a journal was left behind"

# The checker says a crashed model is one, and checks it as it will open.
crashed_model
"$CHECK" M.MOD > check_crashed.out || fail "the checker found a crashed model damaged"
grep -q "did not finish" check_crashed.out || fail "the checker did not say the run did not finish"
cp M.MOD.journal crashed.journal
cp M.MOD crashed.MOD

# A journal damaged in its first entry, which both of its batches vouch
# for: the opening is refused, and both files stay as they were.
entry=65548
if [ "$(stat -c %s M.MOD.journal)" -ge $((48 + 2 * entry)) ]; then
    printf '\x55' | dd of=M.MOD.journal bs=1 seek=100 conv=notrunc 2> /dev/null
    cp M.MOD.journal damaged.journal
    e2e_run damaged_journal /STATUS=OLD /NAME=M "${line[@]}"
    [ "$E2E_STATUS" -eq 1 ] || fail "damaged journal: exit code $E2E_STATUS, expected 1"
    grep -q "IS DAMAGED" damaged_journal.out || fail "damaged journal: not reported"
    cmp -s M.MOD crashed.MOD && cmp -s M.MOD.journal damaged.journal \
        || fail "damaged journal: the files were changed"
    "$CHECK" M.MOD > check_damaged.out && fail "the checker took a damaged journal for sound"
    grep -q "journal damaged" check_damaged.out || fail "the checker did not name the damaged journal"
fi
# Without it, the crashed model reopens at its last save.
cp crashed.journal M.MOD.journal
e2e_run recovered /STATUS=OLD /NAME=M /COMMAND-FILE=open "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "crashed model: exit code $E2E_STATUS"
"$CHECK" M.MOD > /dev/null || fail "the recovered model is damaged"

# The current superelement's directory (10's, made first, so last in the
# ring) damaged: the model opens and says so; the superelement can be
# deleted and made again, and the other one made current, and the run that
# did so ends with exit code 0 (one that left it, with 1). Only the records
# of the damaged directory's lists are left unused.
cp saved.MOD M.MOD
cp saved.JNL M.JNL
directory=$("$CHECK" --dump saved.MOD | awk '/^directory / && $2 != "1:" {sub(":", "", $2); print $2}' | tail -1)
[ -n "$directory" ] || fail "no superelement directory in the model"
printf '\0\0\0\0' | dd of=M.MOD bs=1 seek=$(((directory - 1) * 65536 + 24)) conv=notrunc 2> /dev/null
cp M.MOD damaged.MOD
printf '%s\n' "ASSEMBLY OLD 20" "EXIT" > left.JNL
e2e_run damaged_left /STATUS=OLD /NAME=M /COMMAND-FILE=left "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "damaged directory left as it was: exit code $E2E_STATUS, expected 1"
# The lower exit code wins: the damage left outranks a superelement EXIT
# could not write (99 does not exist).
cp damaged.MOD M.MOD
cp saved.JNL M.JNL
e2e_run damaged_left_write /STATUS=OLD /NAME=M /COMMAND-FILE=left /WRITE-SUPERELEMENT=99 "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "damaged directory left, no superelement written: exit code $E2E_STATUS, expected 1"
cp damaged.MOD M.MOD
cp saved.JNL M.JNL
printf '%s\n' "DELETE ASSEMBLY 10" "END" "ASSEMBLY NEW 10" "ASSEMBLY OLD 20" "EXIT" > other.JNL
e2e_run damaged_current /STATUS=OLD /NAME=M /COMMAND-FILE=other "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "damaged current superelement: exit code $E2E_STATUS"
[ "$(head -3 damaged_current.out | grep -c "ERROR IN DIRECTORY-IDENTIFICATOR")" -eq 1 ] \
    || fail "the opening did not report the damaged directory"
"$CHECK" M.MOD | grep -v "is neither listed, a directory nor free" > check_current.out || true
[ ! -s check_current.out ] || fail "the model is damaged after the superelement was deleted: $(cat check_current.out)"

# Damaged copies, opened by the program and by the checker. Every tenth is
# a crashed run's instead (each kind of damage in turn): it reopens at its
# last save.
for ((seed = 1; seed <= mutants; ++seed)); do
    cp saved.JNL M.JNL
    rm -f M.MOD.journal
    if ((seed % 10 == 0)); then
        "$MUTATE" saved.MOD M.MOD "$((seed / 10))" journal || fail "crashed mutant $seed could not be written"
        "$CHECK" M.MOD > check.out || fail "crashed mutant $seed: the checker found it damaged"
        e2e_run crashed /STATUS=OLD /NAME=M "${line[@]}"
        [ "$E2E_STATUS" -eq 0 ] || fail "crashed mutant $seed: exit code $E2E_STATUS"
        [ ! -e M.MOD.journal ] || fail "crashed mutant $seed: the journal stayed"
        continue
    fi
    "$MUTATE" saved.MOD M.MOD "$seed" || fail "mutant $seed could not be written"
    status=0
    timeout 20 "$QUBRIX" /STATUS=OLD /NAME=M /COMMAND-FILE=open "${line[@]}" < /dev/null > mutant.out 2>&1 || status=$?
    # 3: a damaged superelement refused ASSEMBLY OLD, which gave up the command file.
    [ "$status" -eq 0 ] || [ "$status" -eq 1 ] || [ "$status" -eq 3 ] || fail "mutant $seed: the program ended with $status"
    [ "$status" -eq 0 ] || [ -s mutant.out ] || fail "mutant $seed: the program failed without a word"
    status=0
    timeout 20 "$CHECK" --dump M.MOD > check.out 2>&1 || status=$?
    [ "$status" -le 2 ] || fail "mutant $seed: the checker ended with $status"
    [ -s check.out ] || fail "mutant $seed: the checker said nothing"
done
echo "model damage: ok ($mutants mutants)"
