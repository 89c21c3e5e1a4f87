#!/usr/bin/env bash
# make install's rules into a scratch DESTDIR: the programs, the man pages,
# the guide's folder and the examples land under the prefix; the installed
# program answers --help and --version, the installed checker runs, and
# man -l formats each page.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
stage="$E2E_WORK/stage"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$E2E_BUILD/CMakeCache.txt")
DESTDIR="$stage" cmake --install "$E2E_BUILD" > install.out 2>&1 ||
    { cat install.out >&2; fail "cmake --install into DESTDIR failed"; }
root="$stage$prefix"
for file in bin/qubrix bin/qubrix-modelcheck share/man/man1/qubrix.1 share/man/man1/qubrix-modelcheck.1 \
    share/doc/qubrix/examples/demo/demo.JNL; do
    [ -e "$root/$file" ] || fail "not installed: $file"
done
status=0
"$root/bin/qubrix" --help > help.out || status=$?
[ "$status" -eq 0 ] || fail "installed qubrix --help: exit code $status"
grep -q "$prefix/share/doc/qubrix" help.out || fail "--help does not name the installed guide"
"$root/bin/qubrix" --version | grep -q "^QUBRIX 7.4-03" || fail "installed qubrix --version"
ls -A | grep -q "QUBRIX.MLG" && fail "--help opened the run log"
status=0
"$root/bin/qubrix-modelcheck" "$root/share/man/man1/qubrix.1" > check.out 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "installed qubrix-modelcheck on a text file: exit code $status"
if command -v man > /dev/null && command -v groff > /dev/null; then
    for page in qubrix qubrix-modelcheck; do
        MANWIDTH=80 man -l "$root/share/man/man1/$page.1" > "$page.txt" 2> "$page.err" ||
            { cat "$page.err" >&2; fail "man -l $page.1 failed"; }
        [ ! -s "$page.err" ] || { cat "$page.err" >&2; fail "man -l $page.1 warned"; }
        grep -q "EXIT STATUS" "$page.txt" || fail "$page.1 has no EXIT STATUS"
    done
    grep -q "did you mean\|none of the" qubrix.txt || fail "qubrix.1 does not tell of refused qualifiers"
else
    echo "man pages: not formatted, no man or groff"
fi
echo "install: ok"
