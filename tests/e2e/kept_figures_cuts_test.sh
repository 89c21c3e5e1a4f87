#!/usr/bin/env bash
# The figures WRITE keeps, in runs cut off halfway: a run that changes the
# assemblies below assembly 20 of the write_changed_assemblies case and
# writes them as it goes, killed at each call that changes a file, and
# interrupted (Ctrl+C, the command under way taken back) at each. Whatever
# the cut left, the model opened after it writes assemblies 10 and 20 as it
# does with no figure kept holding (its witness at odds with its header), and
# the checker finds it sound. QUBRIX_KEPT_STRIDE=k cuts at every k-th call
# only (1, every call, unless set).
source "$(dirname "$0")/lib.sh"
case_dir=$(cd "$(dirname "$0")/cases/write_changed_assemblies" && pwd)
e2e_begin "$1"
e2e_case_input "$case_dir"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
shim="$E2E_BUILD/tests/e2e/libfault_shim.so"
[ -f "$shim" ] || fail "no $shim"
check="$E2E_BUILD/tools/modelcheck/qubrix-modelcheck"
stride=${QUBRIX_KEPT_STRIDE:-1}

# The case's model up to its first WRITE 20, which keeps the figures of 1,
# 10 and 20.
first_write=$(grep -n '^WRITE 20$' answers | head -1 | cut -d: -f1)
{ head -n "$first_write" answers; echo EXIT; } > make.JNL
e2e_run make /STATUS=NEW /NAME=N /COMMAND-FILE=make "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat make.out >&2; fail "the model: exit code $E2E_STATUS"; }
mkdir base && cp N.MOD N.JNL T1.FEM base/

# Assembly 10 taken out of 20 and changed between writes of it: a boundary
# condition set, tagged nodes' conditions deleted and set again (a tag does
# not drop the figures, the change after it does), its nodes renumbered; then
# put back into 20, written with it.
cat > change.JNL << 'JOB'
DELETE INCLUDED 10 1 END
END
DELETE INCLUDED 10 2 END
END
ASSEMBLY OLD 10
BOUNDARY FIXED FIXED FIXED FIXED FIXED FIXED GLOBAL SELECT SINGLE 1 2 104 END END
WRITE 10
TAG SINGLE 1 1 101 END SINGLE 1 2 106 END END
DELETE BOUNDARY TAGGED
END
WRITE 10
BOUNDARY SUPER SUPER SUPER FIXED FIXED FIXED GLOBAL TAGGED
WRITE 10
OPTIMIZE 10 BANDWIDTH
ASSEMBLY OLD 20
INCLUDE 10
NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
10
TRANSLATE 4 0 0
NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
END
WRITE 20
EXIT
JOB
printf 'WRITE 10\nWRITE 20\nEXIT\n' > write.JNL
printf 'EXIT\n' > nothing.JNL

# The interface files of the WRITEs of write.JNL run in folder $1, masked,
# after the exit code.
written() {
    local status=0
    (cd "$1" && "$QUBRIX" /STATUS=OLD /NAME=N /COMMAND-FILE=write "${line[@]}" < /dev/null > write.out 2>&1) ||
        status=$?
    echo "exit code $status"
    for file in T10.FEM T20.FEM; do
        if [ -f "$1/$file" ]; then e2e_mask "$1/$file"; else echo "no $file"; fi
    done
}

# The witness's epoch in a model's dump.
epoch() { grep -A2 'type 1040' "$1" | sed -n 's/.*instance 6: header 5, words 2: \([0-9]*\) .*/\1/p'; }

# The files a cut left (here, beside the shim's output) written from as they
# are and with every figure counted afresh.
figures_agree() {
    local what=$1
    rm -rf kept fresh
    mkdir kept fresh
    cp N.* T1.FEM write.JNL nothing.JNL kept/
    cp N.* T1.FEM write.JNL nothing.JNL fresh/
    # The opening rolls back a journal before the witness is set at odds.
    (cd fresh && "$QUBRIX" /STATUS=OLD /NAME=N /COMMAND-FILE=nothing "${line[@]}" < /dev/null > open.out 2>&1) ||
        fail "$what: the opening exits $?"
    e2e_witness_at_odds fresh/N.MOD
    written kept > kept.fem
    written fresh > fresh.fem
    diff -u fresh.fem kept.fem >&2 || fail "$what: a WRITE took figures that do not hold"
    "$check" --dump kept/N.MOD > kept.dump || { tail kept.dump >&2; fail "$what: the model is not sound"; }
    # The fresh model's opening began a new epoch: it counted every figure.
    "$check" --dump fresh/N.MOD > fresh.dump || true
    [ "$(epoch kept.dump)" -lt "$(epoch fresh.dump)" ] || fail "$what: the fresh model trusted its figures"
}

fresh_model() { rm -f N.*; cp base/N.* .; }

# Killed at every call that changes a file, up to the run that ends.
for ((change = 1; ; change += stride)); do
    fresh_model
    e2e_faulted cut QUBRIX_FAULT_KILL=$change "$QUBRIX" /STATUS=OLD /NAME=N /COMMAND-FILE=change "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] && break
    [ "$E2E_STATUS" -eq 137 ] || { cat cut.out >&2; fail "killed at change $change: exit code $E2E_STATUS"; }
    figures_agree "killed at change $change"
done
[ "$change" -gt 300 ] || fail "the run made only $change changes"

# Interrupted at every call that changes a file: the command under way is
# taken back, its change and the drop of the figures together.
taken_back=0
for ((change = 1; ; change += stride)); do
    fresh_model
    e2e_faulted cut QUBRIX_FAULT_INTERRUPT=$change "$QUBRIX" /STATUS=OLD /NAME=N /COMMAND-FILE=change "${line[@]}"
    grep -q "THE COMMAND UNDER WAY WAS TAKEN BACK" cut.out && taken_back=$((taken_back + 1))
    figures_agree "interrupted at change $change"
    [ "$E2E_STATUS" -eq 0 ] && break
    # Interrupted while it opens the model, the run does not start.
    [ "$E2E_STATUS" -eq 3 ] || { [ "$E2E_STATUS" -eq 1 ] && grep -q "COULD NOT START" cut.err; } ||
        { cat cut.out cut.err >&2; fail "interrupted at change $change: exit code $E2E_STATUS"; }
done
[ "$taken_back" -ge $((10 / stride)) ] || fail "only $taken_back commands were taken back"
echo "kept figures after cuts: ok"
