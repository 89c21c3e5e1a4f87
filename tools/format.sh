#!/bin/sh
# Formats the C++ sources with clang-format and the tree's .clang-format.
#   tools/format.sh              every tracked .cpp and .h file
#   tools/format.sh PATH...      the files, and the files under the folders, given
#   tools/format.sh --check ...  changes nothing; lists the files that would change, exit 1 when any
set -eu
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format.sh: clang-format is not installed (apt-get install clang-format)" >&2; exit 2; }
check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi
files=$(git ls-files -- "${@:-.}" | grep -E '\.(cpp|h)$' || true)
[ -n "$files" ] || exit 0
if [ "$check" = 1 ]; then
    status=0
    for f in $files; do
        if ! clang-format --style=file "$f" | cmp -s "$f" -; then
            echo "$f"
            status=1
        fi
    done
    exit $status
fi
echo "$files" | xargs clang-format --style=file -i
