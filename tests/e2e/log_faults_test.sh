#!/usr/bin/env bash
# The model and its command log agree whatever cuts a run off: the log read
# back gives the model. Part $2 (all, or one of):
#   kills    an opening that marks lines (after a stopped command, after a
#            killed run) killed at each call that changes a file, then
#            opened again: the log is marked, nothing is left beside it
#   power_close, power_windup
#            what a power loss could leave at each change of a run that
#            closes in order, and of one whose windup saves (fault_shim's
#            trace, power_replay's states): each opens, NUL bytes of lost
#            log writes cut out and said; QUBRIX_POWER_STRIDE=k takes the
#            states of every k-th change only (1, every change, unless set)
#   writes   a write of the log failed at each of its writes: the run stops
#            with exit code 1 and the next opening says the log was cut short
#   counter  a save of the close that fails at each write of the model and
#            its journal never leaves the open counter below 0
#   folders  a folder at a name a new start writes or keeps is named, and
#            nothing changes
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
part=${2:-all}
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
shim="$E2E_BUILD/tests/e2e/libfault_shim.so"
[ -f "$shim" ] || fail "no $shim"
check="$E2E_BUILD/tools/modelcheck/qubrix-modelcheck"

printf 'EXIT\n' > nothing.JNL
printf 'ASSEMBLY NEW 10\nASSEMBLY NEW 11\nEXIT\n' > base.JNL
printf 'ASSEMBLY NEW 20\nASSEMBLY NEW 30\nASSEMBLY NEW 40\nASSEMBLY NEW 50\nEXIT\n' > four.JNL
e2e_run base /STATUS=NEW /NAME=M /COMMAND-FILE=base "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the base model: exit code $E2E_STATUS"
mkdir base && mv M.MOD M.JNL base/
rm -f M.*

fresh() {
    rm -rf M.* COPY.* state
    cp base/M.MOD base/M.JNL .
}

# The model opened in order, then its log read back into a fresh model. A
# killed run leaves the open counter raised for good: slot 1 is history.
E2E_REPLAY_HISTORY=1
opens_and_replays() {
    local what=$1
    e2e_run reopen /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] || { cat reopen.out reopen.err >&2; fail "$what: the opening exits $E2E_STATUS"; }
    rm -f COPY.*
    e2e_replay M COPY /STATUS=NEW || fail "$what: the log read back gives another model"
}

# The folder's files kept in $1, and put back from it.
keep() { rm -rf "$1" && mkdir "$1" && cp -p M.* "$1"/; }
restore() { rm -rf M.* COPY.* && cp -p "$1"/* .; }

if [ "$part" = all ] || [ "$part" = kills ]; then
    # A command stopped by the file-size limit: READ of a cloud of 20,000
    # nodes makes the model grow past it. The windup takes the command back
    # and saves; its lines stay in the log past the length the model keeps.
    fresh
    printf 'READ 1\nEND\nASSEMBLY NEW 60\nEXIT\n' > stopped.JNL
    {
        echo "IDENT 1 1 3 0"
        for ((k = 1; k <= 20000; k++)); do echo "GNODE $k $k 3 123"; done
        for ((k = 1; k <= 20000; k++)); do echo "GCOORD $k $((k % 97)).0 $((k / 97)).0 0.0"; done
        echo "IEND 0 0 0 0"
    } > T1.ifb
    "$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" T1.ifb T1.FEM || fail "cannot build T1.FEM"
    E2E_STATUS=0
    (ulimit -f 2000 && exec "$QUBRIX" /STATUS=OLD /NAME=M /COMMAND-FILE=stopped "${line[@]}") \
        < /dev/null > stop.out 2> stop.err || E2E_STATUS=$?
    [ "$E2E_STATUS" -eq 1 ] && grep -q 'SAVED BY "QUBRIX:WINDUP"' stop.out && grep -q '^ READ' M.JNL ||
        { cat stop.out >&2; fail "the READ was not stopped and taken back"; }
    keep after_stop

    # A run killed after it logged its commands, before the save of its
    # close: the first kill after the last command's line.
    killed=no
    for ((change = 1; change <= 400; change++)); do
        fresh
        e2e_faulted cut QUBRIX_FAULT_KILL=$change "$QUBRIX" /STATUS=OLD /NAME=M /COMMAND-FILE=four "${line[@]}"
        [ "$E2E_STATUS" -eq 0 ] && break
        if grep -q '^ ASSEMBLY NEW 50' M.JNL; then
            killed=yes
            break
        fi
    done
    [ $killed = yes ] || fail "no kill left the run's commands logged and unsaved"
    keep after_kill

    for before in after_stop after_kill; do
        marked=0
        for ((change = 1; ; change++)); do
            restore "$before"
            e2e_faulted opening QUBRIX_FAULT_KILL=$change "$QUBRIX" /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
            [ "$E2E_STATUS" -eq 0 ] && break
            [ "$E2E_STATUS" -eq 137 ] || { cat opening.out >&2; fail "$before, killed at change $change: exit code $E2E_STATUS"; }
            opens_and_replays "$before, the opening killed at change $change"
            [ ! -e M.JNL.tmp ] || fail "$before, the opening killed at change $change: M.JNL.tmp is left"
            grep -q "ARE MADE COMMENTS" opening.out reopen.out && marked=$((marked + 1))
        done
        [ "$change" -gt 20 ] || fail "$before: the opening made only $((change - 1)) changes"
        [ "$marked" -gt 0 ] || fail "$before: no opening marked the log"
        opens_and_replays "$before, the opening not killed"
    done
fi

# Each state a power loss could leave of the traced run (its snapshot in
# snap/, its trace in trace): opened, then its log read back.
power_states() {
    local what=$1 changes point mode sum stride=${QUBRIX_POWER_STRIDE:-1}
    changes=$("$E2E_BUILD/tests/e2e/power_replay" trace count)
    [ "$changes" -gt 10 ] || fail "$what: only $changes changes traced"
    : > seen
    for ((point = 0; point <= changes; point += stride)); do
        for mode in all synced zeros last; do
            rm -rf state && mkdir state
            "$E2E_BUILD/tests/e2e/power_replay" trace snap state "$point" "$mode" || fail "$what: power_replay"
            sum=$(cd state && { cat M.MOD M.JNL M.MOD.journal 2> /dev/null || true; } | md5sum)
            grep -qx "$sum" seen && continue
            echo "$sum" >> seen
            cp nothing.JNL state/
            (
                cd state
                e2e_run reopen /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
                [ "$E2E_STATUS" -eq 0 ] ||
                    { cat reopen.out reopen.err >&2; fail "$what, change $point ($mode): the opening exits $E2E_STATUS"; }
                e2e_replay M COPY /STATUS=NEW || fail "$what, change $point ($mode): the log read back gives another model"
                if grep -q "RUNS OF NUL BYTES" reopen.out; then echo nul >> ../said; fi
            ) || fail "$what, change $point ($mode): see above"
        done
    done
    echo "$what: $(wc -l < seen) states of $changes changes"
}

if [ "$part" = all ] || [ "$part" = power_close ]; then
    : > said
    # A normal close.
    fresh
    keep snap
    rm -f trace
    e2e_faulted traced QUBRIX_FAULT_TRACE="$E2E_WORK/trace" "$QUBRIX" /STATUS=OLD /NAME=M /COMMAND-FILE=four "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] || fail "the traced close: exit code $E2E_STATUS"
    power_states "a normal close"
    grep -q nul said || fail "no state's opening cut NUL bytes from the log"
fi

if [ "$part" = all ] || [ "$part" = power_windup ]; then
    # A windup: the last command stopped by a failed write of the model,
    # the commands before it saved.
    for ((write = 1; write <= 60; write++)); do
        fresh
        keep snap
        rm -f trace
        e2e_faulted traced QUBRIX_FAULT_TRACE="$E2E_WORK/trace" QUBRIX_FAULT_FAIL="M.MOD:$write" \
            "$QUBRIX" /STATUS=OLD /NAME=M /COMMAND-FILE=four "${line[@]}"
        [ "$E2E_STATUS" -eq 1 ] && grep -q 'SAVED BY "QUBRIX:WINDUP"' traced.out && break
    done
    grep -q 'SAVED BY "QUBRIX:WINDUP"' traced.out || fail "no failed write of the model left a windup save"
    power_states "a windup"
fi

if [ "$part" = all ] || [ "$part" = writes ]; then
    for ((write = 1; ; write++)); do
        fresh
        e2e_faulted failed QUBRIX_FAULT_FAIL="M.JNL:$write" "$QUBRIX" /STATUS=OLD /NAME=M /COMMAND-FILE=four "${line[@]}"
        # A run past its last write of the log ends whole: its opening
        # note, its commands, its closing note.
        if [ "$E2E_STATUS" -eq 0 ]; then
            [ "$(grep -c '^%% OPENED DATE' M.JNL)" -eq 2 ] && grep -q '^ ASSEMBLY NEW 50' M.JNL &&
                tail -n 2 M.JNL | grep -q '^%% CLOSED' ||
                fail "log write $write failed: exit code 0"
            break
        fi
        [ "$E2E_STATUS" -eq 1 ] || { cat failed.out >&2; fail "log write $write failed: exit code $E2E_STATUS"; }
        grep -q "FAILED TO WRITE ON LOG FILE\|ERROR WHEN CLOSING LOG FILE" failed.out ||
            { cat failed.out >&2; fail "log write $write failed: not said"; }
        e2e_run reopen /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
        [ "$E2E_STATUS" -eq 0 ] || { cat reopen.out >&2; fail "log write $write failed: the opening exits $E2E_STATUS"; }
        grep -q "THE COMMAND LOG WAS CUT SHORT" reopen.out ||
            { cat failed.out reopen.out >&2; fail "log write $write failed: the cut is not said"; }
        rm -f COPY.*
        e2e_replay M COPY /STATUS=NEW || fail "log write $write failed: the log read back gives another model"
    done
    [ "$write" -gt 6 ] || fail "the run wrote its log only $((write - 1)) times"
fi

if [ "$part" = all ] || [ "$part" = counter ]; then
    for file in M.MOD M.MOD.journal; do
        for ((write = 1; ; write++)); do
            fresh
            e2e_faulted failed QUBRIX_FAULT_FAIL="$file:$write" "$QUBRIX" /STATUS=OLD /NAME=M /COMMAND-FILE=four "${line[@]}"
            [ "$E2E_STATUS" -eq 0 ] && break
            for run in 1 2; do
                e2e_run reopen /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
                [ "$E2E_STATUS" -eq 0 ] || { cat reopen.out >&2; fail "$file write $write failed: the opening exits $E2E_STATUS"; }
                ! grep -q -- "= *-[0-9]" reopen.out ||
                    { cat failed.out reopen.out >&2; fail "$file write $write failed: a counter below 0"; }
            done
            "$check" --dump M.MOD | grep -q "^  integer slot 1 = -" && fail "$file write $write failed: the stored counter is below 0"
            rm -f COPY.*
            e2e_replay M COPY /STATUS=NEW || fail "$file write $write failed: the log read back gives another model"
        done
        [ "$write" -gt 3 ] || fail "the run wrote $file only $((write - 1)) times"
    done
fi

if [ "$part" = all ] || [ "$part" = folders ]; then
    fresh
    e2e_run second /STATUS=NEW /NAME=M /COMMAND-FILE=base "${line[@]}"
    e2e_run third /STATUS=NEW /NAME=M /COMMAND-FILE=base "${line[@]}"
    names() { for f in M.MOD M.MOD.bak M.JNL M.JNL.bak M.MOD.tmp M.JNL.tmp; do
        if [ -d "$f" ]; then echo "$f folder"; elif [ -e "$f" ]; then echo "$f $(stat -c '%i %h' "$f") $(md5sum < "$f")"; else echo "$f none"; fi
    done; }
    for folder in M.MOD.bak M.JNL.bak M.MOD.tmp M.JNL.tmp; do
        rm -rf "$folder" && mkdir "$folder"
        names > before
        e2e_run refused /STATUS=NEW /NAME=M /COMMAND-FILE=base "${line[@]}"
        [ "$E2E_STATUS" -eq 1 ] || { cat refused.out >&2; fail "a folder at $folder: exit code $E2E_STATUS"; }
        grep -q "^$folder: a folder stands at this name" refused.err ||
            { cat refused.out refused.err >&2; fail "a folder at $folder: the folder is not named"; }
        names > after
        diff before after || fail "a folder at $folder: the refused start changed a name"
        rmdir "$folder"
    done
fi
echo "ok"
