# Helpers of the replay tests: a session is run, and the command log of every
# model it wrote is read back as a command file into a fresh model; the two
# models must dump alike and the two logs must hold the same commands.
#
#   replay_begin <build>     $QUBRIX, $MODELCHECK; a scratch folder (in
#                            memory when it can be: the model files are
#                            synced) as the working directory
#   run_session <mode> <file> [<folder>]
#                            runs the session file in a new folder (default:
#                            the mode), as a command file (mode "file") or as
#                            typed input (mode "typed"); stdout in run.out
#   replay_logs <folder>     replays every model's log of that run; prints
#                            what differs and returns 1 when anything does
#   log_body <file>          the log without its "%%" lines

set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

REPLAY_LINE=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

replay_begin() {
    local build=$1
    case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
    QUBRIX="$build/application/qubrix"
    MODELCHECK="$build/tools/modelcheck/qubrix-modelcheck"
    local parent=${TMPDIR:-/tmp}
    [ -d /dev/shm ] && [ -w /dev/shm ] && parent=/dev/shm
    REPLAY_WORK=$(mktemp -d "$parent/qubrix-replay-XXXXXX")
    trap 'rm -rf "$REPLAY_WORK"' EXIT
    cd "$REPLAY_WORK"
}

log_body() { grep -v '^%%' "$1" || true; }

run_session() {
    local mode=$1 session=$2 folder=${3:-$1}
    rm -rf "$folder"
    mkdir "$folder"
    cp "$session" "$folder/session.JNL"
    local dir
    dir=$(dirname "$session")
    for sub in "$dir"/SUB*.JNL; do [ -e "$sub" ] && cp "$sub" "$folder/"; done
    local status=0
    if [ "$mode" = typed ]; then
        (cd "$folder" && "$QUBRIX" /STATUS=NEW /NAME=S /INPUT=session.JNL "${REPLAY_LINE[@]}" < /dev/null \
            > run.out 2> run.err) || status=$?
    else
        (cd "$folder" && "$QUBRIX" /STATUS=NEW /NAME=S /COMMAND-FILE=session "${REPLAY_LINE[@]}" < /dev/null \
            > run.out 2> run.err) || status=$?
    fi
    # A session may give up its command input (a refused answer in a command
    # file): exit code 3. Its log still holds only what was done, so the
    # replay of that log must end with 0.
    if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
        echo "$mode run: exit code $status"
        return 1
    fi
}

replay_logs() {
    local folder=$1 bad=0 model name
    for model in "$folder"/*.MOD; do
        [ -e "$model" ] || continue
        name=$(basename "$model" .MOD)
        [ -f "$folder/$name.JNL" ] || continue
        # The dump ends with what the check found ("OK" for a sound file).
        if ! "$MODELCHECK" --dump "$model" > "$folder/$name.dump"; then
            echo "$folder/$name.MOD is not sound:"
            grep -v '^ ' "$folder/$name.dump" | tail -20
            bad=1
        fi
        local replay="$folder/replay-$name"
        rm -rf "$replay"
        mkdir "$replay"
        cp "$folder/$name.JNL" "$replay/log.JNL"
        local status=0
        (cd "$replay" && "$QUBRIX" /STATUS=NEW /NAME=R /COMMAND-FILE=log "${REPLAY_LINE[@]}" < /dev/null \
            > run.out 2> run.err) || status=$?
        if [ "$status" -ne 0 ]; then
            echo "replay of $folder/$name.JNL: exit code $status"
            bad=1
            continue
        fi
        if ! diff -u <(log_body "$folder/$name.JNL") <(log_body "$replay/R.JNL") > "$replay/log.diff"; then
            echo "replay of $folder/$name.JNL: the logs differ"
            cat "$replay/log.diff"
            bad=1
        fi
        "$MODELCHECK" --dump "$replay/R.MOD" > "$replay/R.dump" || true
        if ! diff -u "$folder/$name.dump" "$replay/R.dump" > "$replay/model.diff"; then
            echo "replay of $folder/$name.JNL: the models differ"
            head -40 "$replay/model.diff"
            bad=1
        fi
    done
    return $bad
}
