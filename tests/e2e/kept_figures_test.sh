#!/usr/bin/env bash
# The figures WRITE keeps in the model file for later runs. The commands of
# the write_changed_assemblies case, run as three runs on one model: the
# first makes the assemblies and writes them, the second writes assembly 20
# again from the figures kept, the third changes assembly 10 below it and
# writes 20 anew. Each interface file is the one the single run writes, and
# the checker finds the model sound with its figures in place.
source "$(dirname "$0")/lib.sh"
case_dir=$(cd "$(dirname "$0")/cases/write_changed_assemblies" && pwd)
e2e_begin "$1"
e2e_case_input "$case_dir"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
check="$E2E_BUILD/tools/modelcheck/qubrix-modelcheck"

first_write=$(grep -n '^WRITE 20$' answers | head -1 | cut -d: -f1)
{ head -n "$first_write" answers; echo EXIT; } > make
{ echo 'WRITE 20'; echo EXIT; } > again
tail -n +"$((first_write + 1))" answers > change

run() {
    e2e_run "$@"
    [ "$E2E_STATUS" -eq 0 ] || { cat "$1.out" "$1.err" >&2; fail "$1: exit code $E2E_STATUS"; }
}

run make /STATUS=NEW /NAME=N /INPUT=make "${line[@]}"
# WRITE 20 writes the assembly 10 below it too.
e2e_expect T10.FEM "$case_dir/expected/T10.FEM.bak"
e2e_expect T20.FEM "$case_dir/expected/T20.FEM.bak"
"$check" N.MOD > check.out || { cat check.out >&2; fail "the model with kept figures is not sound"; }
"$check" --dump N.MOD > dump.out
[ "$(grep -c 'type 400 (kept figures)' dump.out)" -eq 3 ] || fail "figures kept for other than 1, 10 and 20"
grep -q 'type 1040 (kept-figures witness)' dump.out || fail "no witness"

# The witness: its epoch and the log's length the header keeps.
witness() { "$check" --dump N.MOD | grep -A2 'type 1040' | sed -n 's/.*instance 6: header 5, words 2: //p'; }
log_length=$(witness | cut -d' ' -f2)
[ "$(witness)" = "1 $log_length" ] && [ "$log_length" -gt 0 ] || fail "witness $(witness)"

# The next run takes the figures kept: the witness's epoch stays.
run again /NAME=N /INPUT=again "${line[@]}"
e2e_expect T20.FEM "$case_dir/expected/T20.FEM.bak"
[ "$(witness | cut -d' ' -f1)" = 1 ] || fail "the figures kept were not trusted: witness $(witness)"

# A witness at odds with the header, as a run of an older build leaves it
# (it raises the header's log length, not the witness's): every figure is
# dropped, a new epoch begun, and the file written the same.
e2e_witness_at_odds N.MOD
[ "$(witness)" = "1 1" ] || fail "the witness was not changed: $(witness)"
run again /NAME=N /INPUT=again "${line[@]}"
e2e_expect T20.FEM "$case_dir/expected/T20.FEM.bak"
[ "$(witness | cut -d' ' -f1)" = 2 ] || fail "a witness at odds kept its epoch: $(witness)"

run change /NAME=N /INPUT=change "${line[@]}"
e2e_expect T10.FEM "$case_dir/expected/T10.FEM"
e2e_expect T20.FEM "$case_dir/expected/T20.FEM"
"$check" N.MOD > check.out || { cat check.out >&2; fail "the changed model is not sound"; }

# Damaged figures of assembly 20 (their instance's own pointer): a change of
# 20 stops when its figures are dropped, but the run's earlier work (a new
# assembly 30) is saved by the windup, as with other damage.
# The directories are dumped newest first: assembly 20's figures come first.
record=$("$check" --dump N.MOD | awk '/type 400 \(kept figures\)/ && !seen {print $NF; seen = 1}')
printf '\007\000\000\000' | dd of=N.MOD bs=1 seek=$(( (record - 1) * 65536 + 4 * 7 )) conv=notrunc status=none
"$check" N.MOD > check.out && fail "the damaged figures were not reported"
printf '%s\n' 'ASSEMBLY NEW 30' 'ASSEMBLY OLD 20' \
    'BOUNDARY FIXED FIXED FIXED FIXED FIXED FIXED GLOBAL SELECT SINGLE 1 1 101 END END' END EXIT > damaged
e2e_run damaged /NAME=N /INPUT=damaged "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "damaged figures: exit code $E2E_STATUS"
grep -q 'FILES SAVED BY "QUBRIX:WINDUP"' damaged.out || fail "damaged figures: the windup did not save"
printf '%s\n' 'ASSEMBLY OLD 30' END EXIT > after
run after /NAME=N /INPUT=after "${line[@]}"
grep -q "SAVED WITH WINDUP =      1" after.out || fail "damaged figures: not saved with the windup"
echo "kept figures: ok"
