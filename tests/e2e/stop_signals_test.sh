#!/usr/bin/env bash
# SIGTERM and SIGHUP between commands, while a shell command of the command
# file runs: the shell command ends with the run, the commands before it are
# saved, the ones after it do not run, nothing is written at exit, and the
# run says so on standard error and ends with 128 plus the signal's number.
# The model opens again whole, and its log read back into a fresh model
# gives the same model. At a terminal SIGTERM ends the run without a
# question, and a closed terminal (SIGHUP) ends it the same way; so do both
# in the windowed mode waiting for window input.
source "$(dirname "$0")/lib.sh"
session="$(cd "$(dirname "$0")" && pwd)/terminal_session.py"
e2e_begin "$1"
e2e_example_input three-beams
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

# started <out> <text> <pid>: waits until the run's output shows the text.
started() {
    local waited=0
    until grep -q "$2" "$1" 2> /dev/null; do
        kill -0 "$3" 2> /dev/null || { cat "$1" >&2; fail "the run ended before \"$2\""; }
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -lt 1200 ] || fail "no \"$2\" after a minute"
    done
}

# closed_in_order <model> <what>: the model opens again without a word of
# an abnormal close or of lines made comments, and its log read back into a
# fresh model gives the same model.
closed_in_order() {
    : > nothing.JNL
    e2e_run reopen /STATUS=OLD /NAME="$1" /COMMAND-FILE=nothing "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] || { cat reopen.out >&2; fail "$2: the model did not open again"; }
    grep -q "ABNORMALLY CLOSED\|MADE COMMENTS" reopen.out && fail "$2: the model was not closed in order"
    e2e_replay "$1" COPY /STATUS=NEW
}

for case in TERM:143 HUP:129; do
    signal=${case%%:*} code=${case##*:}
    mkdir "$signal" && cp T1.FEM "$signal/"
    (
        cd "$signal"
        printf 'READ 1\nEND\nASSEMBLY NEW 10\n! sleep 40\nASSEMBLY NEW 20\n' > job.JNL
        began=$SECONDS
        status=0
        "$QUBRIX" /STATUS=NEW /NAME=M /COMMAND-FILE=job /WRITE-SUPERELEMENT=10 "${line[@]}" < /dev/null \
            > >(cat > run.out) 2> run.err &
        run=$!
        started run.out "sleep 40" "$run"
        sleep 0.3  # the shell command runs
        kill -"$signal" "$run"
        wait "$run" || status=$?
        sleep 0.2
        [ "$status" -eq "$code" ] || { cat run.out run.err >&2; fail "SIG$signal: exit code $status, expected $code"; }
        [ $((SECONDS - began)) -lt 30 ] || fail "SIG$signal: the shell command did not end with the run"
        for said in "TERMINATED BY SIG$signal" "THE RUN WAS ENDED BY SIG$signal: NO SUPERELEMENT IS WRITTEN AT EXIT" \
            "COMMAND INPUT WAS GIVEN UP BEFORE ITS END: EXIT CODE $code"; do
            grep -qF "$said" run.out || { cat run.out >&2; fail "SIG$signal: the run does not say \"$said\""; }
        done
        grep -qF "THE RUN WAS ENDED BY SIG$signal" run.err || { cat run.err >&2; fail "SIG$signal: nothing on standard error"; }
        grep -q "ASSEMBLY NEW 20" run.out && fail "SIG$signal: the command after the shell command ran"
        [ ! -e T10.FEM ] || fail "SIG$signal: an interface file was written at exit"
        grep -q "^ ASSEMBLY NEW 10" M.JNL || fail "SIG$signal: the log lost ASSEMBLY NEW 10"
        closed_in_order M "SIG$signal"
    ) || exit 1
done

# At a terminal, in line mode without the forced exit: SIGTERM at the
# prompt ends the run at once, no question asked, the commands typed kept.
cat > term.steps <<STEPS
expect #
send ASSEMBLY NEW 10\n
expect #
signal TERM
refuse Abort command
expect THE RUN WAS ENDED BY SIGTERM
end 143
STEPS
python3 "$session" term.steps term.transcript -- "$QUBRIX" /STATUS=NEW /NAME=T /INTERFACE=LINE /HEADER=NONE ||
    fail "SIGTERM at the terminal did not end the run"
# The terminal closed while the run waits for a line: SIGHUP, and the read
# that fails is not tried again.
cat > hup.steps <<STEPS
expect #
send ASSEMBLY NEW 11\n
expect #
hangup
end 129
STEPS
python3 "$session" hup.steps hup.transcript -- "$QUBRIX" /STATUS=OLD /NAME=T /INTERFACE=LINE /HEADER=NONE ||
    fail "a closed terminal did not end the run"
grep -q "THE RUN WAS ENDED BY SIGHUP" QUBRIX.MLG || fail "the run log does not name SIGHUP"
: > nothing.JNL
e2e_run reopen /STATUS=OLD /NAME=T /COMMAND-FILE=nothing "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the model did not open again after the terminal closed"
for typed in "ASSEMBLY NEW 10" "ASSEMBLY NEW 11"; do
    grep -q "^ $typed\$" T.JNL || { cat T.JNL >&2; fail "the command log lost \"$typed\""; }
done

# The windowed mode (on Qt's offscreen platform) waiting for window input
# after its command file: SIGTERM and SIGHUP wake the wait and end the run
# at once, as in line mode, with no question; the commands run are kept.
for case in TERM:143 HUP:129; do
    signal=${case%%:*} code=${case##*:}
    mkdir "window-$signal"
    (
        cd "window-$signal"
        printf 'ASSEMBLY NEW 10\n' > job.JNL
        status=0
        env QT_QPA_PLATFORM=offscreen "$QUBRIX" /STATUS=NEW /NAME=W /COMMAND-FILE=job /HEADER=NONE \
            < /dev/null > run.out 2> run.err &
        run=$!
        # The command is logged when the next line is asked for: the run
        # then waits in its window, for good without the signal.
        waited=0
        until grep -q "^ ASSEMBLY NEW 10" W.JNL 2> /dev/null; do
            kill -0 "$run" 2> /dev/null || { cat run.err >&2; fail "window SIG$signal: the run ended by itself"; }
            sleep 0.1
            waited=$((waited + 1))
            [ "$waited" -lt 600 ] || { kill -KILL "$run"; fail "window SIG$signal: the command file did not run"; }
        done
        sleep 1
        kill -0 "$run" 2> /dev/null || fail "window SIG$signal: the run did not wait for input"
        kill -"$signal" "$run"
        waited=0
        while kill -0 "$run" 2> /dev/null; do
            sleep 0.1
            waited=$((waited + 1))
            [ "$waited" -lt 200 ] || { kill -KILL "$run"; fail "window SIG$signal: the waiting window did not end"; }
        done
        wait "$run" || status=$?
        [ "$status" -eq "$code" ] || { cat run.err >&2; fail "window SIG$signal: exit code $status, expected $code"; }
        for said in "TERMINATED BY SIG$signal" "COMMAND INPUT WAS GIVEN UP BEFORE ITS END: EXIT CODE $code"; do
            grep -qF "$said" QUBRIX.MLG || { cat QUBRIX.MLG >&2; fail "window SIG$signal: the run log does not say \"$said\""; }
        done
        grep -qF "THE RUN WAS ENDED BY SIG$signal" run.err || { cat run.err >&2; fail "window SIG$signal: nothing on standard error"; }
        closed_in_order W "window SIG$signal"
    ) || exit 1
done
# The reader of standard output goes away (a pipe into a pager or a log
# collector that ended): the run stops as for a closed terminal instead of
# dying with its work, with the code a shell gives a job SIGPIPE ends; the
# run log, a file, says it all.
mkdir pipe && cp T1.FEM pipe/
(
    cd pipe
    printf 'READ 1\nEND\nASSEMBLY NEW 10\n! sleep 1\nASSEMBLY NEW 20\nPRINT ALL\nEND\n' > job.JNL
    "$QUBRIX" /STATUS=NEW /NAME=P /COMMAND-FILE=job "${line[@]}" < /dev/null 2> run.err | sed -n '/sleep 1/q'
    status=${PIPESTATUS[0]}
    [ "$status" -eq 141 ] || { cat QUBRIX.MLG run.err >&2; fail "SIGPIPE: exit code $status, expected 141"; }
    grep -qF "THE RUN WAS ENDED BY SIGPIPE" QUBRIX.MLG || { cat QUBRIX.MLG >&2; fail "SIGPIPE: the run log does not say so"; }
    grep -qF "THE RUN WAS ENDED BY SIGPIPE" run.err || { cat run.err >&2; fail "SIGPIPE: nothing on standard error"; }
    grep -q "^ ASSEMBLY NEW 10" P.JNL || fail "SIGPIPE: the log lost ASSEMBLY NEW 10"
    closed_in_order P SIGPIPE
) || exit 1
echo "stop signals: ok"
