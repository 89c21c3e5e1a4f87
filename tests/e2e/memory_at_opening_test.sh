#!/usr/bin/env bash
# Memory that runs out while the model opens, before any command: under a
# series of address-space limits (ulimit -v), from one so low that the
# program cannot even be loaded up to one at which the run is done, each run
# either never starts (nothing printed, nothing opened), is done, or stops
# with "OUT OF MEMORY" and exit code 1; never an abort once it has started,
# whatever the stop meets on its way out. The model then opens whole, its
# commands kept.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_example_input three-beams
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
printf 'READ 1\nEND\nASSEMBLY NEW 10\n' > made.JNL
e2e_run made /STATUS=NEW /NAME=M /COMMAND-FILE=made "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat made.out >&2; fail "the model was not made: exit code $E2E_STATUS"; }
mkdir model && mv M.MOD M.JNL model/
printf 'ASSEMBLY NEW 20\n' > job.JNL
: > nothing.JNL

stopped=0 loaded=0
for ((limit = 40000; limit < 400000; limit += 1000)); do
    rm -f M.MOD* M.JNL*
    cp model/M.MOD model/M.JNL .
    status=0
    (ulimit -v "$limit" && exec "$QUBRIX" /STATUS=OLD /NAME=M /COMMAND-FILE=job "${line[@]}") \
        < /dev/null > run.out 2> run.err || status=$?
    what="under $limit KB"
    # Too little to start: the loader cannot map the libraries, or their
    # own start-up runs out before the program's first line (an abort that
    # the program never sees). Nothing is printed, nothing is opened.
    if [ "$status" -ne 0 ] && [ ! -s run.out ]; then
        cmp -s M.MOD model/M.MOD && cmp -s M.JNL model/M.JNL || fail "$what: the model changed, yet the run did not start"
        continue
    fi
    ! grep -q "free()\|terminate called\|bad_alloc\|corrupted\|double free" run.out run.err ||
        { cat run.out run.err >&2; fail "$what: the run aborted"; }
    case $status in
    0) break ;;
    1) grep -q "OUT OF MEMORY" run.out || { cat run.out run.err >&2; fail "$what: exit code 1 without the memory stop"; }
       stopped=$((stopped + 1)) ;;
    *) cat run.out run.err >&2; fail "$what: exit code $status" ;;
    esac
    loaded=$((loaded + 1))
    e2e_run reopen /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] || { cat run.out reopen.out >&2; fail "$what: the model did not open again"; }
    "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" M.MOD > /dev/null || fail "$what: the model is not sound"
    grep -q "^ ASSEMBLY NEW 10" M.JNL || fail "$what: the log lost ASSEMBLY NEW 10"
done
[ "$status" -eq 0 ] || fail "no limit up to $limit KB let the run finish"
[ "$stopped" -gt 0 ] || fail "no limit stopped the opening for memory (runs loaded: $loaded)"
echo "memory at opening: $stopped runs stopped for memory, done from $limit KB"
