#!/usr/bin/env bash
# Damage is never passed on as a result. Seeded damaged copies of two
# models (the assembly job's, and a nested one: two levels of assemblies
# with boundary codes, transformations, loads, load combinations and named
# sets at each) are each opened by a run that prints everything and writes
# the assembly. The kinds of damage: a bit flipped in a word that may be a
# pointer, such a word given another's value, a 4 KiB page of the file
# copied over another or zeroed, and every fifth copy one of the coarser
# kinds (records zeroed or swapped, words spoilt, the file cut). Of the
# copies the checker reports damaged, every run either ends with exit code 1
# and names the damage, or writes exactly what the sound model gives: the
# same exit code, run log, print file and interface files. And every copy
# on which the program cannot read the model file or stops with a system
# error is one the checker reports.
#
# QUBRIX_TEST_ITERATIONS says how many copies of the nested model (60),
# QUBRIX_FIRST_SEED the first seed (1); QUBRIX_DAMAGE_TALLY names a file
# that gets the counts. Without a first seed given, the seeds in `known`
# run as well: each once gave damage a run passed over, or a model the
# program could not read while the checker passed it. A big sweep is run by
# hand, e.g. QUBRIX_FIRST_SEED=1000 QUBRIX_TEST_ITERATIONS=3000.
source "$(dirname "$0")/lib.sh"
job=$(cd "$(dirname "$0")/cases/assembly_job" && pwd)
e2e_begin "$1"
CHECK="$E2E_BUILD/tools/modelcheck/qubrix-modelcheck"
MUTATE="$E2E_BUILD/tests/e2e/mutate"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
mutants=${QUBRIX_TEST_ITERATIONS:-60}
first=${QUBRIX_FIRST_SEED:-1}
# Seeds as model:seed. 300008: superelement 10's occurrence 1 numbered
# 513, so that the type had no prototype occurrence.
# The nested model's: 1081 the file's version; 1033, 1122, 1195 and 1247 a
# name or a virtual-array page the program follows; 1089 a page over a set
# area; 1178 a boundary code; 1225 a real setting; 1320 a type counting more
# instances than words; 2308 an occurrence's position; 2336 a set member;
# 4086 an
# occurrence's type; 4143 a node without its identification; 4186 a node's
# internal number past the nodes; 4918 a combination term's lower load case
# 0; 8652 and 9757 a set's member tree holding fewer members than its group
# counts; 7246 and 9736 a name counting more characters than its words hold;
# 7113 a set's group list whose root page covers fewer groups than the set
# counts; 11168, 10123, 10728 and 11246 a group counting more members than
# its tree holds; 13338 a group of members naming no member tree; 17130 a
# combination term's lower load case past the largest integer; 17721 two
# superelement elements naming one occurrence; 22233 a set's member keys out
# of order; 23155 an internal node number that names no node; 8130 a key
# pair of boundary conditions naming a place past their words, which no
# look-up of the run searches (beside a coordinate changed); 11215 a load
# case's number that is not its key; 10984 a page over the superelement
# prototypes' key pairs, out of order; 15738 a name-tree entry naming the
# names' first instance.
# 21069 and 26095 a name tree that no longer finds a set's name (its
# entries naming no name, a key out of order); 14252 and 27277 a set's node
# group turned into one of another data-type; 27471 a name counting -1
# characters.
# 25607 a record listed twice in one directory, 26211 one listed in two;
# 25098 a type counting fewer live instances than its record holds; 18918
# the root occurrence's level at odds with its children; 19290 a boundary
# condition's list word past the type's words.
known=(JACKET:300008 JACKET:322206 JACKET:320997 JACKET:310791 JACKET:310497
    NEST:1033 NEST:1081 NEST:1089 NEST:1122 NEST:1178 NEST:1195 NEST:1225 NEST:1247 NEST:1320 NEST:2308 NEST:2336
    NEST:4086 NEST:4143 NEST:4186 NEST:4918 NEST:8652 NEST:9757
    NEST:7246 NEST:9736 NEST:7113 NEST:11168 NEST:10123 NEST:10728 NEST:11246 NEST:13338 NEST:17130 NEST:17721
    NEST:22233 NEST:23155 NEST:8130 NEST:11215 NEST:10984 NEST:15738
    NEST:21069 NEST:26095 NEST:14252 NEST:27277 NEST:27471
    NEST:25607 NEST:26211 NEST:25098 NEST:18918 NEST:19290)
[ -z "${QUBRIX_FIRST_SEED:-}" ] || known=()
e2e_case_input "$job"

e2e_run job /STATUS=NEW /NAME=JACKET /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the job: exit code $E2E_STATUS"
cp JACKET.MOD saved.MOD
cp JACKET.JNL saved.JNL
printf '%s\n' "ASSEMBLY OLD 10" "PRINT ALL" "END" "WRITE 10" "EXIT" > all.JNL

# The nested model: assembly 20 holds two of assembly 10, the second moved.
e2e_nested_model NEST
"$CHECK" NEST.MOD > check.out || fail "the nested model: $(cat check.out)"
mv NEST.MOD saved-NEST.MOD
mv NEST.JNL saved-NEST.JNL
printf '%s\n' "ASSEMBLY OLD 20" "PRINT ALL" "END" "WRITE 20" "EXIT" > all-NEST.JNL
cp saved.MOD saved-JACKET.MOD
cp saved.JNL saved-JACKET.JNL
cp all.JNL all-JACKET.JNL

# One run on the model in $2.MOD (JACKET by default); its outputs masked
# into folder $1.
run_all() {
    local into=$1 model=${2:-JACKET}
    rm -rf "$into" "$model.LIS" T10.FEM T20.FEM "$model.MOD.journal"
    mkdir "$into"
    cp "saved-$model.JNL" "$model.JNL"
    cp "all-$model.JNL" all.JNL
    status=0
    (
        ulimit -v 1048576
        exec timeout 20 "$QUBRIX" /STATUS=OLD /NAME="$model" /COMMAND-FILE=all "${line[@]}"
    ) < /dev/null > run.out 2> run.err || status=$?
    echo "$status" > "$into/status"
    e2e_mask run.out > "$into/out"
    local file
    for file in "$model.LIS" T10.FEM T20.FEM; do
        if [ -e "$file" ]; then e2e_mask "$file" > "$into/$file"; fi
    done
}

cp saved.MOD JACKET.MOD
run_all sound
[ "$(cat sound/status)" -eq 0 ] || fail "the sound model: exit code $(cat sound/status)"
cp saved-NEST.MOD NEST.MOD
run_all sound-NEST NEST
[ "$(cat sound-NEST/status)" -eq 0 ] || fail "the sound nested model: exit code $(cat sound-NEST/status)"
[ -s sound-NEST/T20.FEM ] && [ -s sound-NEST/T10.FEM ] || fail "the sound nested model: no interface files written"

# One bit flipped in the directory record the last superelement (10)
# names, the lowest of 16 .. 128 that takes it past the file's end: the
# program cannot read that record, and the checker says so. A
# superelement's data words follow its header, length, own pointer and
# key: the directory is at pointer + 6.
read -r record pointer < <("$CHECK" --dump saved.MOD | awk '
    /^directory / { main = $2 == "1:" }
    main && /^  type / { prototypes = $2 == 1000; if (prototypes) record = $NF }
    main && prototypes && /^    instance / && $2 != "1:" { pointer = $2 }
    END { sub(":", "", pointer); print record, pointer }')
at=$(((record - 1) * 65536 + (pointer + 6 - 1) * 4))
byte=$(od -An -tu1 -j "$at" -N1 saved.MOD | tr -d ' ')
records=$(($(stat -c %s saved.MOD) / 65536))
bit=16
while (( ($(od -An -tu4 -j "$at" -N4 saved.MOD) ^ bit) <= records )); do bit=$((bit * 2)); done
((bit <= 128)) || fail "no bit of the directory's low byte takes it past the file's end"
cp saved.MOD JACKET.MOD
printf "\\$(printf %o $((byte ^ bit)))" | dd of=JACKET.MOD bs=1 seek="$at" conv=notrunc 2> /dev/null
cp JACKET.MOD far.MOD
"$CHECK" far.MOD > check.out && fail "a superelement's directory past the file's end: the checker finds nothing"
grep -q "outside the file" check.out || fail "the checker does not say the directory lies outside the file: $(cat check.out)"
run_all far
[ "$(cat far/status)" -eq 1 ] && grep -q "FAILURE TO READ MODEL-FILE" far/out \
    || fail "a superelement's directory past the file's end: exit code $(cat far/status), $(head -5 far/out)"

directory=$(od -An -tu4 -j "$at" -N4 saved.MOD | tr -d ' ')

# The byte offset of data word $2 of the first instance (pointer 6) of
# type $1 in superelement 10's directory: its data words follow the header
# words its attribute gives it.
first_word_at() {
    local attribute record data
    read -r attribute record < <("$CHECK" --dump saved.MOD | awk -v d="directory $directory:" -v type="$1" '
        /^directory / { here = index($0, d) == 1 }
        here && $1 == "type" && $2 == type { match($0, /attribute [0-9]+/); print substr($0, RSTART + 10, RLENGTH - 10), $NF }')
    data=$((1 + 2 * ((attribute >> 2) & 1) + (attribute & 1) + ((attribute >> 1) & 1) + ((attribute >> 4) & 63)))
    echo $(((record - 1) * 65536 + (6 + data + $2 - 1) * 4))
}

# A pointer word of the first instance of a type in superelement 10's
# directory set to none: the checker names it, and the run stops naming the
# damage.
#   none_at <type> <word> <what> <the checker's finding> <what the run says>
none_at() {
    local at
    at=$(first_word_at "$1" "$2")
    [ "$(od -An -td4 -j "$at" -N4 saved.MOD | tr -d ' ')" -gt 0 ] || fail "$3: the word names nothing before"
    cp saved.MOD JACKET.MOD
    printf '\xff\xff\xff\xff' | dd of=JACKET.MOD bs=1 seek="$at" conv=notrunc 2> /dev/null
    "$CHECK" JACKET.MOD > check.out && fail "$3: the checker finds nothing"
    grep -q "$4" check.out || fail "$3: the checker does not say \"$4\": $(cat check.out)"
    run_all none
    [ "$(cat none/status)" -eq 1 ] && grep -q "$5" none/out || fail "$3: exit code $(cat none/status), $(head -5 none/out)"
}

# Superelement 10's first load case's word (data word 3) that names its
# newest node-load head: that node load is in no chain the program walks.
# The run stops naming the damaged heads rather than print and write the
# loads without it.
none_at 110 3 "a node load no chain reaches" "of load kind 2 is in no chain of its load case" \
    "DATA-TYPE    111: ERROR IN LIST OF DATA-INSTANCES."
# The node tree word (data word 3) of its first element, a superelement
# element: the program follows it whatever it holds.
none_at 20 3 "an element naming no node tree" "word 3 names -1, no live instance of type 21" "SYSTEM ERROR IN ROUTINE"
# The first word (data word 8) of its first load head, a node load of two
# index words: the root of its index tree, where the program looks for its
# loads whatever the word holds.
none_at 111 8 "a load head naming no index tree" "word 8 names -1, no live instance of type 112" "SYSTEM ERROR IN ROUTINE"

# A node of superelement 10's node permutation tree cut off its parent's
# left link: a walk in key order misses it, and PRINT ALL would leave its
# line out. The walk counts the entries it reaches against those held.
"$MUTATE" saved.MOD JACKET.MOD key-order cut || fail "no node permutation tree to cut"
"$CHECK" JACKET.MOD > check.out && fail "a node permutation entry cut off: the checker finds nothing"
run_all cut
[ "$(cat cut/status)" -eq 1 ] && grep -q "DATA-TYPE     11: ERROR IN LIST OF DATA-INSTANCES." cut/out \
    || fail "a node permutation entry cut off: exit code $(cat cut/status), $(head -5 cut/out)"

# Superelement 2's prototype naming superelement 1's directory: neither may
# be made current (each would show the other's model); the run says the
# directory is damaged and ends with exit code 1. DELETE of the one takes
# out its prototype and leaves the directory to the other.
"$MUTATE" saved.MOD JACKET.MOD directories cut || fail "fewer than two superelements"
"$CHECK" JACKET.MOD > check.out && fail "two superelements naming one directory: the checker finds nothing"
cp JACKET.MOD shared.MOD
run_all shared
[ "$(cat shared/status)" -eq 1 ] && grep -q "ERROR IN DIRECTORY-IDENTIFICATOR." shared/out \
    || fail "two superelements naming one directory: exit code $(cat shared/status), $(head -5 shared/out)"
cp saved.JNL JACKET.JNL
printf '%s\n' "DELETE ASSEMBLY 10" "END" "DELETE ASSEMBLY 2" "END" "ASSEMBLY OLD 1" "PRINT ALL" "END" "EXIT" > keep.JNL
e2e_run keep /STATUS=OLD /NAME=JACKET /COMMAND-FILE=keep "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the superelement left after the other sharing its directory was deleted: exit code $E2E_STATUS"
grep -q "DIRECTORY-IDENTIFICATOR" keep.out && fail "the directory left to one superelement is still said to be damaged"
"$CHECK" JACKET.MOD > check.out || fail "the model after the superelement was deleted: $(cat check.out)"

# What a run that met damage says: a system error, a damaged directory or
# data-type, a record that cannot be read, a model file refused as damaged.
named='SYSTEM ERROR IN ROUTINE|VERSION OF MODEL FILE|WRONG VERSION OF THE MODEL FILE|THE MODEL FILE IS DAMAGED|ERROR IN DIRECTORY|ERROR IN LIST OF DATA-INSTANCES|FAILURE TO READ MODEL-FILE|ERROR IN NUMBER OF CREATED RECORDS'

# Each mutant that fails is said, with the first lines of what it shows;
# the test fails once all have run.
failed=0
wrong() {
    echo "FAIL: $*" >&2
    failed=$((failed + 1))
}

damaged=0
stopped=0
identical=0
seeds=("${known[@]}")
for ((seed = first; seed < first + mutants; ++seed)); do seeds+=("NEST:$seed"); done
for entry in "${seeds[@]}"; do
    model=${entry%%:*}
    seed=${entry#*:}
    if ((seed % 5 == 0)); then
        kind=""
    elif ((seed % 5 == 4)) && [ "$model" = NEST ]; then
        kind=page
    elif ((seed % 3 == 0)); then
        kind=link
    else
        kind=pointer
    fi
    what="mutant $model $seed${kind:+ ($kind)}"
    "$MUTATE" "saved-$model.MOD" mutant.MOD "$seed" $kind || fail "$what could not be written"
    check=0
    timeout 20 "$CHECK" mutant.MOD > check.out 2>&1 || check=$?
    [ "$check" -le 2 ] || fail "$what: the checker ended with $check"
    cp mutant.MOD "$model.MOD"
    run_all damaged "$model"
    sound=sound
    [ "$model" = JACKET ] || sound=sound-$model
    status=$(cat damaged/status)
    [ "$status" -ne 124 ] || fail "$what: the program ran on for 20 s"
    [ "$status" -le 128 ] || fail "$what: the program died (exit code $status)"
    if [ "$check" -eq 0 ]; then
        if grep -q -E 'FAILURE TO READ MODEL-FILE|SYSTEM ERROR IN ROUTINE' run.out; then
            grep -B2 -A3 -E 'FAILURE TO READ|SYSTEM ERROR' run.out >&2
            wrong "$what: the program cannot read the model, the checker finds nothing"
        fi
        continue
    fi
    damaged=$((damaged + 1))
    if [ "$status" -eq 1 ] && grep -q -E "$named" run.out; then
        stopped=$((stopped + 1))
    elif diff -r "$sound" damaged > diff.txt; then
        identical=$((identical + 1))
    else
        head -5 check.out >&2
        head -40 diff.txt >&2
        wrong "$what: damaged, and the run neither stops on it (exit code $status) nor gives the sound model's outputs"
    fi
done
tally="${#seeds[@]} mutants (${#known[@]} known, $mutants of the nested model from seed $first), $damaged damaged, $stopped stopped naming the damage, $identical gave the sound outputs, $failed failed"
[ -z "${QUBRIX_DAMAGE_TALLY:-}" ] || echo "$tally" > "$QUBRIX_DAMAGE_TALLY"
[ "$failed" -eq 0 ] || fail "damage outputs: $tally"
echo "damage outputs: ok ($tally)"
