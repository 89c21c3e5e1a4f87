#!/usr/bin/env bash
# One whole run from a case folder:
#   args        the qualifiers, one a line
#   input/      files copied into the scratch folder first (command files...);
#               an interface-file description "<file>.ifb" is built as <file>
#   stdin       the program's standard input (/dev/null when missing)
#   exit_code   the expected exit code (0 when missing)
#   expected/   the files the run must write, masked; "stdout" is the
#               standard output
# Files compared are exactly those in expected/.
source "$(dirname "$0")/lib.sh"
case_dir=$(cd "$2" && pwd)
e2e_begin "$1"
[ -d "$case_dir/input" ] && cp -r "$case_dir/input/." .
# An input "<file>.ifb" describes an interface file: it is built as <file>.
for description in *.ifb; do
    [ -e "$description" ] || continue
    "$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" "$description" "${description%.ifb}" || fail "cannot build ${description%.ifb}"
    rm "$description"
done
mapfile -t args < "$case_dir/args"
[ -f "$case_dir/stdin" ] && E2E_STDIN="$case_dir/stdin"
e2e_run run "${args[@]}"
mv run.out stdout
want=0
[ -f "$case_dir/exit_code" ] && want=$(cat "$case_dir/exit_code")
if [ "${QUBRIX_E2E_UPDATE:-0}" = 1 ]; then
    mkdir -p "$case_dir/expected"
    echo "$E2E_STATUS" > "$case_dir/exit_code"
    for f in "$case_dir/expected"/*; do e2e_expect "$(basename "$f")" "$f"; done
    exit 0
fi
[ "$E2E_STATUS" -eq "$want" ] || { cat stdout run.err >&2; fail "exit code $E2E_STATUS, expected $want"; }
for f in "$case_dir/expected"/*; do
    e2e_expect "$(basename "$f")" "$f"
done
echo "$(basename "$case_dir"): ok"
