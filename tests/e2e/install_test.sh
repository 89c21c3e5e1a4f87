#!/usr/bin/env bash
# make install's rules into a scratch DESTDIR, as make install runs them
# (stripped): the programs, the man pages, the guide's folder and the
# examples land under the prefix; the installed programs answer --help and
# --version, the installed checker runs, man -l formats each page, and every
# installed example runs from a copy of its folder as its README says, with
# the installed programs alone on the PATH.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
stage="$E2E_WORK/stage"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$E2E_BUILD/CMakeCache.txt")
DESTDIR="$stage" cmake --install "$E2E_BUILD" --strip > install.out 2>&1 ||
    { cat install.out >&2; fail "cmake --install into DESTDIR failed"; }
root="$stage$prefix"
for file in bin/qubrix bin/qubrix-modelcheck bin/qubrix-ifbuild \
    share/man/man1/qubrix.1 share/man/man1/qubrix-modelcheck.1 share/man/man1/qubrix-ifbuild.1 \
    share/doc/qubrix/examples/three-beams/beams.JNL share/doc/qubrix/examples/jacket/README.md share/doc/qubrix/docs/running.md share/doc/qubrix/README.md; do
    [ -e "$root/$file" ] || fail "not installed: $file"
done
# The guide's links to the examples and to each other hold where it is installed.
doc="$root/share/doc/qubrix"
for page in "$doc/README.md" "$doc"/docs/*.md; do
    for link in $(grep -o '](\(\.\./\)\?\(docs\|examples\)/[^)#]*' "$page" | sed 's/^](//' | sort -u); do
        [ -e "$(dirname "$page")/$link" ] || fail "$(basename "$page"): the link $link leads nowhere once installed"
    done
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
    for page in qubrix qubrix-modelcheck qubrix-ifbuild; do
        MANWIDTH=80 man -l "$root/share/man/man1/$page.1" > "$page.txt" 2> "$page.err" ||
            { cat "$page.err" >&2; fail "man -l $page.1 failed"; }
        [ ! -s "$page.err" ] || { cat "$page.err" >&2; fail "man -l $page.1 warned"; }
        grep -q "EXIT STATUS" "$page.txt" || fail "$page.1 has no EXIT STATUS"
    done
    grep -q "did you mean\|none of the" qubrix.txt || fail "qubrix.1 does not tell of refused qualifiers"
else
    echo "man pages: not formatted, no man or groff"
fi
# The programs are installed without their debugging symbols.
for program in qubrix qubrix-modelcheck qubrix-ifbuild; do
    if readelf -S "$root/bin/$program" | grep -q '\.debug_info'; then
        fail "$program is installed with its debugging symbols"
    fi
done
"$root/bin/qubrix-ifbuild" --help > ifbuild.out || fail "installed qubrix-ifbuild --help"
grep -q "^usage: qubrix-ifbuild DESCRIPTION OUTPUT" ifbuild.out || fail "qubrix-ifbuild --help gives no usage"

# Each installed example, copied out of the installed folder, runs the block
# its README marks <!-- run --> with the installed programs on the PATH and
# nothing of the build tree.
examples=0
for folder in "$doc"/examples/*/; do
    name=$(basename "$folder")
    [ -f "$folder/README.md" ] || continue
    block=$(awk '/^<!-- run -->$/ { marked = 1; next }
                 marked && /^```/ { if (inside) exit; inside = 1; next }
                 inside { print }' "$folder/README.md")
    [ -n "$block" ] || fail "examples/$name/README.md marks no block to run"
    copy="$E2E_WORK/examples/$name"
    mkdir -p "$E2E_WORK/examples"
    cp -r "$folder" "$copy"
    status=0
    (cd "$copy" && env -i HOME="$E2E_WORK" PATH="$root/bin:/usr/bin:/bin" bash -euo pipefail -c "$block") \
        < /dev/null > "$name.run" 2>&1 || status=$?
    [ "$status" -eq 0 ] || { tail -n 30 "$name.run" >&2; fail "the installed example $name ended with exit code $status"; }
    grep -q "ERROR WHEN OPENING" "$name.run" && { cat "$name.run" >&2; fail "the installed example $name could not open a file"; }
    examples=$((examples + 1))
done
[ "$examples" -ge 6 ] || fail "only $examples installed examples ran"
[ -f "$E2E_WORK/examples/jacket/T30.FEM" ] || fail "the installed jacket example wrote no T30.FEM"
[ -f "$E2E_WORK/examples/jacket/JACKET.PS" ] || fail "the installed jacket example plotted nothing"
[ -f "$E2E_WORK/examples/jacket/JACKET.PDF" ] || fail "the installed jacket example made no PDF, which its README names"

echo "install: ok"
