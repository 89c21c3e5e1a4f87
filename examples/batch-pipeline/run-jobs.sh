#!/usr/bin/env bash
# run-jobs.sh [JOB...]: runs the jobs (command files JOB.JNL, by default
# assemble, report and plot) one after the other on the model PIPE in the
# current folder, the first with STATUS NEW and the others OLD, and acts on
# each job's exit code:
#   0  go on with the next job
#   4  a plot, print or interface file was not written: when the job's
#      output says a folder does not exist, make it and run the job once
#      more; otherwise go on, and end with 4
#   3  the job gave up its command file (a refused answer): stop; its
#      command log JOB has the commands that ran
#   143, 129, 141
#      the job was ended by SIGTERM, SIGHUP or SIGPIPE (a scheduler, a
#      closed terminal, a reader of its output gone): the command under way
#      was taken back and the ones before it are saved; stop with the same
#      code, as a shell would
#   1, 2 or another code: stop
# The program is $QUBRIX (default: qubrix on PATH). Each job's output goes
# to JOB.out. Ends with 0 when every job ran through, else with the code
# that stopped the pipeline or the last 4.
set -uo pipefail
qubrix=${QUBRIX:-qubrix}
[ $# -gt 0 ] || set -- assemble report plot
result=0
status=NEW
for job in "$@"; do
    for attempt in 1 2; do
        code=0
        "$qubrix" /STATUS=$status /NAME=PIPE /COMMAND-FILE="$job" /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
            < /dev/null > "$job.out" 2>&1 || code=$?
        echo "job $job: exit code $code"
        [ "$code" -eq 4 ] && [ "$attempt" -eq 1 ] || break
        folder=$(sed -n 's/^ *THE FOLDER \(.*\) DOES NOT EXIST$/\1/p' "$job.out" | head -n 1)
        [ -n "$folder" ] || break
        echo "job $job: making the missing folder $folder and running the job again"
        mkdir -p "$folder"
    done
    status=OLD
    case $code in
    0) ;;
    4) echo "job $job: a file was not written (see $job.out); going on"
       result=4 ;;
    3) echo "job $job: its command file was given up; stopping. Its messages:"
       grep '^ *\*\*' "$job.out" | tail -n 3
       exit 3 ;;
    129 | 141 | 143)
       echo "job $job: ended by signal; the commands before the one under way are saved; stopping"
       exit "$code" ;;
    *) echo "job $job: failed; stopping (see $job.out)"
       exit "$code" ;;
    esac
done
echo "all jobs ran; exit code $result"
exit $result
