#!/usr/bin/env bash
# A command stopped halfway leaves the model as it was before it. A job of
# READ, INCLUDE and WRITE runs against a model under a file-size limit
# (ulimit -f) stepped a record at a time, so that the stop falls at every
# write of the model, its journal, its log and the interface file; each run
# is reopened without the limit and its command log read back into a fresh
# model, which must be the same model. Then the limit the fault was first
# seen with, a log whose writes fail while the model's do not, and the cases
# of its first part (argument $2): all, or one of stepped, reported, log.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
part=${2:-all}
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

# A plate of n x n shells of size 1, its left and right edges super nodes.
plate() {
    local type=$1 n=$2 i j k
    echo "IDENT 1 $type 3 0"
    for ((k = 1; k <= (n + 1) * (n + 1); k++)); do echo "GNODE $k $k 6 123456"; done
    for ((j = 0; j <= n; j++)); do
        for ((i = 0; i <= n; i++)); do echo "GCOORD $((j * (n + 1) + i + 1)) $i.0 $j.0 0.0"; done
    done
    for ((j = 0; j <= n; j++)); do
        for ((i = 0; i <= n; i++)); do
            if ((i == 0 || i == n)); then code="4 4 4 4 4 4"; else code="0 0 0 0 0 0"; fi
            echo "BNBCD $((j * (n + 1) + i + 1)) 6 $code"
        done
    done
    k=0
    for ((j = 0; j < n; j++)); do
        for ((i = 0; i < n; i++)); do
            k=$((k + 1))
            a=$((j * (n + 1) + i + 1))
            echo "GELMNT1 $k $k 24 0 $a $((a + 1)) $((a + n + 2)) $((a + n + 1))"
        done
    done
    echo "IEND 0 0 0 0"
}

# A cloud of nodes without elements.
cloud() {
    local type=$1 count=$2 k
    echo "IDENT 1 $type 3 0"
    for ((k = 1; k <= count; k++)); do echo "GNODE $k $k 3 123"; done
    for ((k = 1; k <= count; k++)); do echo "GCOORD $k $((k % 97)).0 $((k / 97)).0 $((k % 13)).5"; done
    echo "IEND 0 0 0 0"
}

build() { "$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" "$1" "$2" || fail "cannot build $2"; }

plate 1 10 > T1.ifb && build T1.ifb T1.FEM
plate 2 10 > T2.ifb && build T2.ifb T2.FEM
cloud 5 2000 > T5.ifb && build T5.ifb T5.FEM
cloud 6 20000 > T6.ifb && build T6.ifb T6.FEM

# The model the jobs start from: both plates read, the first included in
# assembly 10.
printf 'READ 1\n2\nEND\nASSEMBLY NEW 10\nINCLUDE 1\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\nEXIT\n' > base.JNL
e2e_run base /STATUS=NEW /NAME=BASE /COMMAND-FILE=base "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat base.out >&2; fail "the base model: exit code $E2E_STATUS"; }
printf 'READ 5\nEND\nASSEMBLY OLD 10\nINCLUDE 2\nTRANSLATE 10.0 0.0 0.0\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\nWRITE 10\nEXIT\n' > job.JNL
printf 'EXIT\n' > nothing.JNL

fresh() {
    rm -f M.* COPY.* T10.FEM*
    cp BASE.MOD M.MOD
    cp BASE.JNL M.JNL
}

# Runs the job (its command file $1) under a file-size limit of $2 kB: its
# exit code in $E2E_STATUS.
limited() {
    E2E_STATUS=0
    (ulimit -f "$2" && exec "$QUBRIX" /STATUS=OLD /NAME=M "/COMMAND-FILE=$1" "${line[@]}") \
        < /dev/null > limited.out 2> limited.err || E2E_STATUS=$?
}

# The model reopened without a limit, then its log read back into a fresh
# model: both models alike.
reopen_and_replay() {
    local what=$1
    e2e_run reopen /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] || { cat limited.out reopen.out >&2; fail "$what: the reopening exits $E2E_STATUS"; }
    e2e_replay M COPY /STATUS=NEW || fail "$what: the log read back gives another model"
}

if [ "$part" = all ] || [ "$part" = stepped ]; then
    # From just above the base files' size, a record more at each step,
    # until the job runs through.
    size=$(($(stat -c %s BASE.MOD) / 1024))
    stops=0
    for ((limit = size + 16; limit < size + 64 * 48; limit += 64)); do
        fresh
        limited job "$limit"
        case "$E2E_STATUS" in
        0) break ;;
        1 | 4) ;;
        *) cat limited.out >&2; fail "limit $limit kB: exit code $E2E_STATUS" ;;
        esac
        [ "$E2E_STATUS" -eq 1 ] && stops=$((stops + 1))
        reopen_and_replay "limit $limit kB"
        # A command the windup took back leaves its lines as comments.
        if grep -q 'SAVED BY "QUBRIX:WINDUP"' limited.out; then
            grep -q "LINES OF THE LOG PAST THE LAST WHOLE COMMAND ARE MADE COMMENTS" reopen.out ||
                { cat limited.out reopen.out >&2; fail "limit $limit kB: the stopped command's lines are not marked"; }
        fi
    done
    [ "$E2E_STATUS" -eq 0 ] || fail "the job never ran through under the limits tried"
    [ "$stops" -ge 3 ] || fail "only $stops runs were stopped by the limit"
fi

if [ "$part" = all ] || [ "$part" = reported ]; then
    # READ 6 of a 20,000-node cloud crosses a limit of 3000 kB while it makes
    # nodes: the model keeps no part of superelement 6, the log replays.
    fresh
    printf 'READ 6\nEND\nEXIT\n' > cloud.JNL
    limited cloud 3000
    [ "$E2E_STATUS" -eq 1 ] || { cat limited.out >&2; fail "the READ under 3000 kB: exit code $E2E_STATUS"; }
    grep -q 'SAVED BY "QUBRIX:WINDUP"' limited.out || { cat limited.out >&2; fail "the windup did not save"; }
    reopen_and_replay "the READ under 3000 kB"
    "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump M.MOD > m.dump || fail "M.MOD is not sound"
    "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump BASE.MOD > base.dump || fail "BASE.MOD is not sound"
    diff <(grep -v '^  integer slot' base.dump) <(grep -v '^  integer slot' m.dump) ||
        fail "the model after the stopped READ is not the model before it"
    grep -q "^%%READ$" M.JNL && grep -q "^%%6$" M.JNL || fail "the stopped READ is not a comment of the log"
    [ "$(grep -c '^ READ' M.JNL)" -eq 1 ] || fail "the stopped READ is still a command of the log"
fi

if [ "$part" = all ] || [ "$part" = log ]; then
    # The log alone passes the limit: padded with comments up to a few
    # lines below it, while the model stays well below. The command whose
    # line cannot be written is not run; the run ends with exit code 1, and
    # the next opening says the log was cut short.
    # What an opening and a close add to the log (its notes, the names of
    # this computer and user) leaves room for a command or two.
    fresh
    e2e_run probe /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
    room=$(($(stat -c %s M.JNL) - $(stat -c %s BASE.JNL) + 60))
    fresh
    printf 'ASSEMBLY OLD 10\nTAG GROUP 1 1 1 7 3 END\nREAD 5\nEND\nASSEMBLY NEW 20\nEXIT\n' > edits.JNL
    limit=$(($(stat -c %s BASE.MOD) / 1024 + 4000))
    { cat BASE.JNL; head -c $((limit * 1024 - $(stat -c %s BASE.JNL) - room)) < <(yes '%% padding of the log'); } > M.JNL
    sed -i '$d' M.JNL
    limited edits "$limit"
    [ "$E2E_STATUS" -eq 1 ] || { cat limited.out >&2; fail "the failed log write: exit code $E2E_STATUS"; }
    grep -q "FAILED TO WRITE ON LOG FILE" limited.out || { cat limited.out >&2; fail "the failed log write is not said"; }
    e2e_run reopen /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] || { cat reopen.out >&2; fail "after the failed log write: the reopening exits $E2E_STATUS"; }
    grep -q "THE COMMAND LOG WAS CUT SHORT" reopen.out || { cat reopen.out >&2; fail "the log cut short is not said"; }
    e2e_replay M COPY /STATUS=NEW || fail "after the failed log write: the log read back gives another model"
    e2e_run again /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
    grep -q "CUT SHORT" again.out && fail "the log cut short is said again at the opening after"
fi
echo "ok"
