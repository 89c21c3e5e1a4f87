#!/usr/bin/env bash
# Named runs, one for each way a command log failed to read back into the
# same model: the run's log must hold what is expected here, and every
# model's log, read back into a fresh model, must give the same model and
# the same log.
#   log_replay_test.sh BUILD CAUSE
# CAUSE: tries_used_up, interrupt, refused_delete, model_switch, log_layout.
source "$(dirname "$0")/replay_lib.sh"
replay_begin "$1"
cause=$2

# expect_log <log file> <expected body, one record a line>
expect_log() {
    if ! diff -u <(printf '%s\n' "${@:2}") <(log_body "$1"); then
        fail "$cause: $1 is not as expected"
    fi
}

replays() {
    replay_logs "$1" || fail "$cause: a log of $1 does not read back alike"
}

case "$cause" in
tries_used_up)
    # Ten bad answers end SET and ASSEMBLY NEW; the log holds ".." in place
    # of the last one and the commands after them still run.
    {
        echo "ASSEMBLY NEW 5"
        echo "SET"
        for _ in $(seq 10); do echo X; done
        echo "ASSEMBLY NEW"
        for _ in $(seq 10); do echo J; done
        echo "ASSEMBLY NEW 6"
        echo "EXIT"
    } > session
    run_session typed session || fail "$cause: the run failed"
    [ "$(grep -c 'END COMMAND' typed/run.out)" -eq 2 ] || fail "$cause: the commands were not ended"
    expect_log typed/S.JNL " ASSEMBLY NEW 5" " SET .." " ASSEMBLY NEW .." " ASSEMBLY NEW 6"
    replays typed
    ;;
interrupt)
    # Ctrl+C (the "!" line interrupts the program) while an answer is read,
    # typed in line mode: the command ends there, logged as if ".." had been
    # typed in place of that answer, and the next commands run.
    printf 'ASSEMBLY NEW\n! kill -INT $PPID\n5\nASSEMBLY NEW 6\nEXIT\n' > first
    mkdir typed
    status=0
    (cd typed && "$QUBRIX" /STATUS=NEW /NAME=S /INTERFACE=LINE /HEADER=NONE < ../first > run.out 2> run.err) ||
        status=$?
    [ "$status" -eq 0 ] || fail "$cause: the typed run ended with $status"
    grep -q "TERMINATED BY CONTROL-C" typed/run.out || fail "$cause: no abort"
    expect_log typed/S.JNL " ASSEMBLY NEW .." " ASSEMBLY NEW 6"
    replays typed
    # In a batch run the same ends the run: the command is taken back, the
    # file is given up (exit code 3), and the log read back gives the model.
    for mode in typed file; do
        printf 'ASSEMBLY NEW 6\nSET PRINT DESTINATION\n! kill -INT $PPID\nFILE\nASSEMBLY NEW 7\n' > second
        run_session "$mode" second "batch-$mode" || fail "$cause: the $mode run failed"
        out="batch-$mode/run.out"
        grep -q "THE RUN WAS INTERRUPTED: THE COMMAND UNDER WAY WAS TAKEN BACK" "$out" ||
            fail "$cause: the $mode run does not say it was interrupted"
        grep -q "EXIT CODE 3" "$out" || fail "$cause: the $mode run did not end with exit code 3"
        grep -q "ASSEMBLY NEW 7" "$out" && fail "$cause: the $mode run went on after the interrupt"
        expect_log "batch-$mode/S.JNL" " ASSEMBLY NEW 6" " SET PRINT DESTINATION .."
        replays "batch-$mode"
    done
    grep -q "STOPPED READING FROM COMMAND INPUT FILE" batch-file/run.out || fail "$cause: the file was not left"
    # Line 4, the answer read when the abort test took the request.
    grep -q "GIVEN UP AT LINE 4;" batch-file/run.out || fail "$cause: the line the file stopped at is not named"
    ;;
refused_delete)
    # A refused DELETE sub-command in a command file ends the command: the
    # batch job ends (forced exit, code 3 for the command input it gave up)
    # instead of waiting for an answer on a standard input that stays open.
    printf 'DELETE INCLUDED\nEND\nASSEMBLY NEW 20\n' > batch.JNL
    mkfifo stdin
    sleep 60 > stdin &
    holder=$!
    status=0
    timeout 20 "$QUBRIX" /STATUS=NEW /NAME=B /COMMAND-FILE=batch "${REPLAY_LINE[@]}" < stdin > batch.out || status=$?
    kill "$holder" 2> /dev/null || true
    [ "$status" -eq 3 ] || fail "$cause: the batch job ended with $status"
    grep -q "PROGRAM EXIT REQUESTED FROM COMMAND LINE" batch.out || fail "$cause: the batch job did not exit"
    expect_log B.JNL " DELETE,.."
    # Refused after DELETE ASSEMBLY was written: the log ends the command.
    printf 'ASSEMBLY NEW 20\nDELETE ASSEMBLY 20\nLOAD\nDELETE\nTRANSFORMATION\nEND\nASSEMBLY NEW 7\nEXIT\n' > typed_session
    run_session typed typed_session || fail "$cause: the run failed"
    # DELETE TRANSFORMATION with no current superelement is refused by its
    # check and taken back, so DELETE reads END on. In a command file the
    # refused LOAD gives the file up where the log ends the DELETE.
    expect_log typed/S.JNL " ASSEMBLY NEW 20" " DELETE ASSEMBLY 20" " .." " DELETE END" " ASSEMBLY NEW 7"
    replays typed
    run_session file typed_session || fail "$cause: the run failed"
    expect_log file/S.JNL " ASSEMBLY NEW 20" " DELETE ASSEMBLY 20" " .."
    replays file
    ;;
model_switch)
    # SET MODEL-FILE: the rest of the SET command goes to the new model's
    # log, which then rebuilds that model.
    printf 'ASSEMBLY NEW 5\nSET MODEL-FILE ,,Y,NEW COORDINATE-TOLERANCE 0.5 END\nASSEMBLY NEW 7\nEXIT\n' > session
    run_session typed session || fail "$cause: the run failed"
    expect_log typed/S.JNL " ASSEMBLY NEW 5" " SET MODEL-FILE"
    expect_log typed/Y.JNL " SET COORDINATE-TOLERANCE 0.5 END" " ASSEMBLY NEW 7"
    "$MODELCHECK" --dump typed/Y.MOD | grep -q "real slot 1 = 0.5" || fail "$cause: Y lost its tolerance"
    replays typed
    ;;
log_layout)
    # The note of a command file opened behind the start-up file does not
    # split the command read after it; empty answers at the command prompt
    # are not logged; DELETE after a refused sub-command stays on one line.
    mkdir start
    printf 'SET COORDINATE-TOLERANCE 0.2 END\n' > start/QUBRIX.INI
    printf 'ASSEMBLY NEW 5\nEXIT\n' > start/job.JNL
    (cd start && "$QUBRIX" /STATUS=NEW /NAME=S /COMMAND-FILE=job "${REPLAY_LINE[@]}" < /dev/null > run.out) ||
        fail "$cause: the run with a start-up file failed"
    grep -q "^%%  *READING COMMAND INPUT FILE: job.JNL" start/S.JNL || fail "$cause: no note of the command file"
    expect_log start/S.JNL " SET COORDINATE-TOLERANCE 0.2 END" " ASSEMBLY NEW 5"
    replays start
    printf '\n,\n,,\nDELETE\nINCLUDED\nEND\nASSEMBLY NEW 6\nEXIT\n' > session
    run_session typed session || fail "$cause: the run failed"
    expect_log typed/S.JNL " DELETE END" " ASSEMBLY NEW 6"
    replays typed
    # Six degrees of freedom all left free are refused: the refusal's
    # message stays out of the log with the answers, so BOUNDARY and the
    # answers that stand make one record, as when the log is read again.
    {
        printf 'ASSEMBLY NEW 2\nBOUNDARY\n'
        for _ in $(seq 10); do echo 0; done
        printf 'DELETE ASSEMBLY\nEND\n,\n'
        for _ in $(seq 10); do echo 0; done
        echo "EXIT"
    } > boundary
    run_session typed boundary refused_boundary || fail "$cause: the BOUNDARY run failed"
    expect_log refused_boundary/S.JNL " ASSEMBLY NEW 2" " BOUNDARY FREE 0 0 0 0 0 .."
    replays refused_boundary
    ;;
*)
    fail "unknown cause $cause"
    ;;
esac
echo "$cause: ok"
