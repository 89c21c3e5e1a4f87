#!/usr/bin/env bash
# READ of input a user can hand it by mistake: a GNODE card with a bad DOF
# code among good ones, an interface file that is a link to /dev/zero, one
# whose second line is 64 MB long, a pipe that never sends a line end, a
# folder, and a pipe that sends a whole file and ends (read once, it cannot
# be read again). Each READ ends with its messages, in bounded time and
# memory, and the next one is read. A superelement given up makes exit code
# 5 in every mode, outranked by the codes 1 to 4.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
field() { printf '%16.8E' "$1"; }
card() { printf '%-8s%s%s%s%s' "$1" "$(field "$2")" "$(field "$3")" "$(field "$4")" "$(field "$5")"; }

# A row of 20 nodes whose third card has the DOF code 789: that card alone
# is rejected, and the superelement goes at the end of the READ.
{
    echo "IDENT 1 1 3 0"
    for n in $(seq 1 20); do
        if [ "$n" = 3 ]; then echo "GNODE $n $n 3 789"; else echo "GNODE $n $n 3 123"; fi
    done
    for n in $(seq 1 20); do echo "GCOORD $n $n 0 0"; done
    echo "IEND 0 0 0 0"
} > T1.FEM.ifb
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" T1.FEM.ifb T1.FEM || fail "cannot build T1.FEM"
ln -s /dev/zero T2.FEM
{
    card IDENT 1 3 3 0
    head -c $((64 * 1024 * 1024)) /dev/zero | tr '\0' ' '
    echo
    card IEND 0 0 0 0
    echo
} > T3.FEM
mkfifo T4.FEM
mkdir T5.FEM
sed -e 's/^IDENT 1 1/IDENT 1 6/' -e 's/ 789$/ 123/' T1.FEM.ifb > T6.ifb
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" T6.ifb T6.whole || fail "cannot build T6.whole"
mkfifo T6.FEM
# The pipe: a good first card, then blanks without end. The writer ends
# when the program closes the pipe; the trap ends it otherwise.
{ card IDENT 1 4 3 0; while :; do printf '%4096s' ''; done; } > T4.FEM 2> /dev/null &
writer=$!
cat T6.whole > T6.FEM &
whole_writer=$!
trap 'kill "$writer" "$whole_writer" 2> /dev/null || true; rm -rf "$E2E_WORK"' EXIT

printf 'READ 1\n2\n3\n4\n5\n6\nEND\nEXIT\n' > answers
measure=()
[ -x /usr/bin/time ] && measure=(/usr/bin/time -f %M -o peak)
E2E_STATUS=0
timeout 120 "${measure[@]}" "$E2E_BUILD/application/qubrix" /STATUS=NEW /NAME=R /INPUT=answers "${line[@]}" \
    < /dev/null > run.out 2> run.err || E2E_STATUS=$?
[ "$E2E_STATUS" -eq 124 ] && fail "the READs did not end within 120 s"
# The superelements given up make exit code 5; the unreadable folder is a
# refused answer, asked again from the input file.
[ "$E2E_STATUS" -eq 5 ] || { cat run.out run.err >&2; fail "exit code $E2E_STATUS"; }
if [ -f peak ]; then
    kb=$(tail -1 peak)
    [ "$kb" -lt 100000 ] || fail "the READs took $kb kB at their peak"
fi

grep -E '\*\*|^ +[0-9]+:|T5\.FEM$' run.out | sed 's/^.*   \*\*/   **/' > said
cat > want <<'WANT'
   ** ILLEGAL VALUE OF: DOFCOD  =             789
   ** ERRORS DURING READ OF SUPER ELEMENT
   ** ERROR READING FROM INPUT INTERFACE FILE
          64:INPUT CONVERSION ERROR
   ** ABORTED READING OF SUPER ELEMENT
   ** ERROR READING FROM INPUT INTERFACE FILE
          22:INPUT RECORD TOO LONG
   ** ABORTED READING OF SUPER ELEMENT
   ** ERROR READING FROM INPUT INTERFACE FILE
          22:INPUT RECORD TOO LONG
   ** ABORTED READING OF SUPER ELEMENT
   ** ERROR WHEN OPENING INTERFACE  FILE
      T5.FEM
          30:OPEN FAILURE
   ** UNEXPECTED END-OF-FILE
   ** ABORTED READING OF SUPER ELEMENT
   ** A SUPERELEMENT COULD NOT BE READ: EXIT CODE 5
WANT
diff want said || { cat run.out >&2; fail "the READ messages"; }
grep -q "20 NODES READ" run.out || fail "the READ of T1.FEM did not go to its end"

# Exit code 5 in every mode, below the codes 1 to 4: a command file that
# gives up a superelement goes on to its end; a missing interface file in
# a command file gives the command input up (3), which outranks it; a lost
# plot file (4) outranks it too; typed at the terminal it is 5 as well.
mkdir model_copy
cp R.MOD R.JNL model_copy/
read_run() {  # read_run <name> <expected exit code> <lines>...: a run on R
    local name=$1 want=$2
    shift 2
    cp model_copy/R.MOD model_copy/R.JNL .
    printf '%s\n' "$@" > "$name.JNL"
    e2e_run "$name" /STATUS=OLD /NAME=R "/COMMAND-FILE=$name" "${line[@]}"
    [ "$E2E_STATUS" -eq "$want" ] || { cat "$name.out" >&2; fail "$name: exit code $E2E_STATUS, expected $want"; }
}
read_run given_up 5 "READ 1" END "PRINT STATUS" END EXIT
grep -q "ERRORS DURING READ OF SUPER ELEMENT" given_up.out || fail "given up: no message 148"
grep -q "INTERFACE FILE NOT READ: ./T1.FEM, SUPER ELEMENT TYPE 1$" given_up.out ||
    fail "given up: the file and type given up are not named"
grep -q "INTERFACE FILE READ:" given_up.out && fail "given up: a file given up is said to be read"
grep -q "^ #PRINT STATUS" given_up.out || fail "given up: the command after the READ did not run"
grep -q "A SUPERELEMENT COULD NOT BE READ: EXIT CODE 5" given_up.out || fail "given up: exit code 5 is not said"
read_run missing 3 "READ 1" 9 END EXIT
grep -q "EXIT CODE 5" missing.out && fail "missing: exit code 5 said where 3 holds"
read_run plot_lost 4 "READ 1" END "ASSEMBLY NEW 5" "SET PLOT FILE 'no/such/' P" END END \
    "PLOT YES NO NO NONE NONE ' ' ' ' ' ' ' ' A4" EXIT
grep -q "EXIT CODE 5" plot_lost.out && fail "plot lost: exit code 5 said where 4 holds"
cp model_copy/R.MOD model_copy/R.JNL .
E2E_STDIN=typed
printf '%s\n' "READ 1" END EXIT > typed
e2e_run typed_read /STATUS=OLD /NAME=R /INTERFACE=LINE /HEADER=NONE
unset E2E_STDIN
[ "$E2E_STATUS" -eq 5 ] || { cat typed_read.out >&2; fail "typed: exit code $E2E_STATUS, expected 5"; }
echo "read faults: ok"
