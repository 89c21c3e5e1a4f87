#!/usr/bin/env bash
# Report pages in command files and in typed sessions. The same report
# command file runs to its end on models of 3, 40 and 400 nodes at the
# default screen page size: a page question takes no END standing next,
# which belongs to the menu. A typed session's page answers (CONTINUE, and
# END after a logged message) are logged on the report command's line, and
# the log replays at the same page size, at another one, and windowed.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

# A chain of n beam nodes, 1 apart, all super nodes: superelement 1.
chain() {
    local n=$1
    echo "IDENT 1 1 3 0"
    printf 'REPEAT %s\nGNODE @ @ 6 123456\nEND\n' "$n"
    printf 'REPEAT %s\nGCOORD @ @ 0 0\nEND\n' "$n"
    printf 'REPEAT %s\nBNBCD @ 6 4 4 4 4 4 4\nEND\n' "$n"
    printf 'REPEAT %s\nGELMNT1 @ @ 15 0 @ @+1\nEND\n' "$((n - 1))"
    echo "IEND 0 0 0 0"
}

# The model of n nodes in the folder m<n>: the chain included into 10.
model() {
    local n=$1
    mkdir "m$n"
    chain "$n" > "m$n/T1.FEM.ifb"
    "$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" "m$n/T1.FEM.ifb" "m$n/T1.FEM" || fail "cannot build T1.FEM of $n nodes"
    printf 'READ 1\nEND\nASSEMBLY NEW 10\nINCLUDE 1\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n' > "m$n/setup.JNL"
    cd "m$n"
    e2e_run setup /STATUS=NEW /NAME=M /COMMAND-FILE=setup "${line[@]}"
    cd ..
    [ "$E2E_STATUS" -eq 0 ] || { cat "m$n/setup.out" >&2; fail "$n nodes: the model was not made"; }
    cp "m$n/M.MOD" "m$n/base.MOD"
    cp "m$n/M.JNL" "m$n/base.JNL"
}

cat > report.JNL <<'JOB'
ASSEMBLY OLD 10
PRINT SET ALL-SETS
END
PRINT NODE COORDINATES UNTAGGED
END
END
PRINT STATUS
END
WRITE 10
JOB
for n in 3 40 400; do
    model "$n"
    cp report.JNL "m$n/"
    cd "m$n"
    e2e_run report /STATUS=OLD /NAME=M /COMMAND-FILE=report "${line[@]}"
    cd ..
    out="m$n/report.out"
    [ "$E2E_STATUS" -eq 0 ] || { cat "$out" >&2; fail "$n nodes: exit code $E2E_STATUS"; }
    grep -q "GIVEN UP\|LEFT OVER\|CONTINUE or END" "$out" && { cat "$out" >&2; fail "$n nodes: the report file did not run as written"; }
    grep -Eq "^ +1 +1 +$n +$n +$n\.0+ " "$out" || { cat "$out" >&2; fail "$n nodes: the last node was not printed"; }
    grep -q "COORDINATE-TOLERANCE" "$out" || fail "$n nodes: PRINT STATUS did not run"
    [ -f "m$n/T10.FEM" ] || fail "$n nodes: T10.FEM was not written"
done

# A CONTINUE line where no page question came (the report fit its page) is
# passed over as a page answer not asked for, as one on the report's own
# line is: the same file runs on 3 and 400 nodes at page sizes 10, 20, 60.
for n in 3 400; do
    for size in 10 20 60; do
        cd "m$n"
        cp base.MOD M.MOD
        cp base.JNL M.JNL
        rm -f T10.FEM
        printf 'SET PRINT PAGESIZE SCREEN %s\nEND\nEND\nPRINT NODE COORDINATES UNTAGGED\nCONTINUE\nEND\nEND\nWRITE 10\n' \
            "$size" > page.JNL
        e2e_run page /STATUS=OLD /NAME=M /COMMAND-FILE=page "${line[@]}"
        cd ..
        out="m$n/page.out"
        [ "$E2E_STATUS" -eq 0 ] || { cat "$out" >&2; fail "$n nodes, page $size: exit code $E2E_STATUS"; }
        grep -q "GIVEN UP\|ILLEGAL\|LEFT OVER" "$out" && { cat "$out" >&2; fail "$n nodes, page $size: CONTINUE was refused"; }
        grep -Eq "^ +1 +1 +$n +$n +$n\.0+ " "$out" || { cat "$out" >&2; fail "$n nodes, page $size: the last node was not printed"; }
        [ -f "m$n/T10.FEM" ] || fail "$n nodes, page $size: T10.FEM was not written"
    done
done

# A typed session on 40 nodes (two screen pages and a half): CONTINUE and
# END at the pages of one report; then END at the first page of another,
# after the selection's message was logged.
cd m40
cp base.MOD M.MOD
cp base.JNL M.JNL
cat > typed.txt <<'TYPED'
SET JOURNALLING PRINT ON END END
PRINT NODE COORDINATES UNTAGGED
CONTINUE
END
END
END
PRINT NODE COORDINATES SELECT ALL END
END
END
EXIT
TYPED
E2E_STDIN=typed.txt e2e_run typed /STATUS=OLD /NAME=M /INTERFACE=LINE /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { cat typed.out >&2; fail "typed session: exit code $E2E_STATUS"; }
[ "$(grep -c "CONTINUE or END" typed.out)" -ge 2 ] || { cat typed.out >&2; fail "typed session: the pages were not asked"; }
grep -q "^ PRINT NODE COORDINATES UNTAGGED CONTINUE END$" M.JNL ||
    { cat M.JNL >&2; fail "the typed page answers are not on the report's line"; }
grep -q "LEFT OVER\|GIVEN UP" typed.out && fail "typed session: words left over"

# Its log replayed as a command file at the same page size, at another
# page size, and windowed: each runs to its end and makes the same model.
grep -v "^%%" M.JNL | sed -n '/^ SET JOURNALLING/,$p' > again.JNL
replay() {
    local name=$1
    shift
    cp base.MOD "$name.MOD"
    cp base.JNL "$name.JNL"
    e2e_run "$name" /STATUS=OLD /NAME="$name" /COMMAND-FILE="$name-job" "$@"
    [ "$E2E_STATUS" -eq 0 ] || { cat "$name.out" >&2; fail "$name: exit code $E2E_STATUS"; }
    grep -q "LEFT OVER\|GIVEN UP" "$name.out" && { cat "$name.out" >&2; fail "$name: words left over"; }
    "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump "$name.MOD" | grep -Ev '^  integer slot (2|8|9|35) = ' \
        > "$name.dump" || fail "$name.MOD is not sound"
    "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump M.MOD | grep -Ev '^  integer slot (2|8|9|35) = ' \
        > M.dump || fail "M.MOD is not sound"
    # A windowed run keeps its own display device in the model.
    [ "$name" = WINDOWED ] || diff M.dump "$name.dump" > /dev/null || fail "$name: the replayed model differs"
}
cp again.JNL SAME-job.JNL
replay SAME "${line[@]}"
grep -q "^ PRINT NODE COORDINATES UNTAGGED CONTINUE END$" SAME.JNL || { cat SAME.JNL >&2; fail "the replay did not take the page answers"; }
grep -Eq "^ +1 +1 +33 +33 " SAME.out && fail "the replay did not end the report where the session did"
{ printf 'SET PRINT PAGESIZE SCREEN 0\nEND\nEND\n'; cat again.JNL; } > UNPAGED-job.JNL
replay UNPAGED "${line[@]}"
grep -Eq "^ +1 +1 +40 +40 " UNPAGED.out || fail "the unpaged replay did not print the whole report"
{ printf 'SET PRINT PAGESIZE SCREEN 12\nEND\nEND\n'; cat again.JNL; } > SMALL-job.JNL
replay SMALL "${line[@]}"
cp again.JNL WINDOWED-job.JNL
QT_QPA_PLATFORM=offscreen replay WINDOWED /FORCED-EXIT /HEADER=NONE
grep -q "^ PRINT NODE COORDINATES UNTAGGED CONTINUE END$" WINDOWED.JNL ||
    { cat WINDOWED.JNL >&2; fail "the windowed replay did not take the page answers"; }
