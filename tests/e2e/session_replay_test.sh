#!/usr/bin/env bash
# Generated sessions (fixed seeds), each run as a command file and as typed
# input: every model's command log, read back into a fresh model, must give
# the same model and the same log, and every model must be sound.
#   QUBRIX_SESSIONS   the number of sessions (default 300)
#   QUBRIX_FIRST_SEED the first seed (default 1)
# A failure names the seed; session_generator SEED writes that session.
source "$(dirname "$0")/replay_lib.sh"
build=$1
case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
replay_begin "$build"
generator="$build/tests/e2e/session_generator"
count=${QUBRIX_SESSIONS:-300}
first=${QUBRIX_FIRST_SEED:-1}
workers=2

check_seed() {
    local seed=$1 folder="s$1"
    mkdir "$folder"
    (cd "$folder" && "$generator" "$seed") || { echo "seed $seed: the generator failed"; return 1; }
    local bad=0 mode
    for mode in file typed; do
        if ! run_session "$mode" "$folder/session.JNL" "$folder/$mode" || ! replay_logs "$folder/$mode"; then
            bad=1
        fi
    done
    [ "$bad" -eq 0 ] && rm -rf "$folder"
    return $bad
}

worker() {
    local w=$1 seed
    for ((seed = first + w; seed < first + count; seed += workers)); do
        check_seed "$seed" > "report-$seed" 2>&1 || echo "$seed" >> "failed-$w"
        [ -s "report-$seed" ] || rm -f "report-$seed"
    done
}

for ((w = 0; w < workers; ++w)); do worker "$w" & done
wait

failed=$(cat failed-* 2> /dev/null | sort -n | tr "\n" " " || true)
if [ -n "$failed" ]; then
    shown=0
    for seed in $failed; do
        [ "$shown" -lt 3 ] || break
        echo "=== seed $seed: session" >&2
        cat "s$seed/session.JNL" >&2
        echo "=== seed $seed: what differs" >&2
        cat "report-$seed" >&2
        shown=$((shown + 1))
    done
    fail "sessions that do not replay (seeds): $failed"
fi
echo "sessions: $count replayed alike"
