#!/usr/bin/env bash
# examples/batch-pipeline run as its README says: the jobs run one after the
# other, the missing plot folder made after exit code 4 and the job run
# again, and a job whose command file is given up stops the pipeline.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_example_input batch-pipeline
export QUBRIX
status=0
./run-jobs.sh > pipeline.out 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat pipeline.out >&2; fail "the pipeline ended with $status"; }
diff - pipeline.out << 'EOF2' >&2 || fail "the pipeline's report"
job assemble: exit code 0
job report: exit code 0
job plot: exit code 4
job plot: making the missing folder plots and running the job again
job plot: exit code 0
all jobs ran; exit code 0
EOF2
[ -s plots/pipe.PS ] && [ -s PIPE.LIS ] && [ -s T10.FEM ] || fail "the pipeline's files are missing"
e2e_render plots/pipe.PS page-%d.pgm
[ "$(e2e_ink page-1.pgm 26 250 562 786)" -gt 0 ] || fail "the plot is empty"
[ "$(grep -c '^GNODE' T10.FEM)" -eq 4 ] || fail "T10.FEM does not hold the four nodes of three beams"
# A job that gives up its command file stops the pipeline: report never runs.
rm -rf PIPE.* T10.FEM report.out
status=0
./run-jobs.sh assemble broken report > stopped.out 2>&1 || status=$?
[ "$status" -eq 3 ] || { cat stopped.out >&2; fail "the pipeline with a broken job ended with $status"; }
grep -q 'SUPER ELEMENT TYPE       99 DO NOT EXSITS' stopped.out || fail "the broken job's message was not shown"
[ ! -e report.out ] && [ ! -e T10.FEM ] || fail "the job after the broken one ran"
echo "example batch pipeline: ok"
