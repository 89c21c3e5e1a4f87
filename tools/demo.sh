#!/usr/bin/env bash
# Runs the program's main job on the shipped example in a scratch folder.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
case "$build" in /*) prog="$build" ;; *) prog="$top/$build" ;; esac
"$prog/application/qubrix"
