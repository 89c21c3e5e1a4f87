#!/usr/bin/env bash
# Runs the program's main job on the shipped example (examples/demo) in the
# folder <build>/demo (emptied first): a new model DEMO, the commands of
# demo.JNL (the interface file T1.FEM read, an assembly built from it,
# printed, renumbered and written as T10.FEM, then displayed and plotted to
# PostScript as DEMO.PS), EXIT. Shows the command log and the interface file
# the run wrote and says where the outputs are; fails unless the run ends
# with exit code 0 and leaves the model file, its command log, the print
# file, the interface file and the plot file.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
case "$build" in /*) prog="$build" ;; *) prog="$top/$build" ;; esac
work="$prog/demo"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$top"/examples/demo/* .
"$prog/application/qubrix" /STATUS=NEW /NAME=DEMO /COMMAND-FILE=demo /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
    < /dev/null
[ -f DEMO.MOD ] && [ -f DEMO.JNL ] || { echo "demo: the model file or its command log is missing" >&2; exit 1; }
[ -f T10.FEM ] || { echo "demo: the interface file T10.FEM was not written" >&2; exit 1; }
[ -f DEMO.LIS ] || { echo "demo: the print file DEMO.LIS was not written" >&2; exit 1; }
[ -f DEMO.PS ] || { echo "demo: the plot file DEMO.PS was not written" >&2; exit 1; }
echo "----- DEMO.JNL, the command log of the run:"
cat DEMO.JNL
echo "----- T10.FEM, the interface file of assembly 10:"
cat T10.FEM
echo "----- files written:"
ls -l
echo "----- the outputs are in $work (DEMO.LIS is the print file)"
echo "----- the plot of assembly 10 is $work/DEMO.PS (PostScript, one A4 page)"
