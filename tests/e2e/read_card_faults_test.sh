#!/usr/bin/env bash
# READ of the three beams' file broken as a hand-written file is broken: a
# BNBCD typed free-format, a GCOORD typed free-format, an external node
# number given twice and an element type the program does not take. Each
# READ names the card and the line that holds the fault and gives the
# superelement up, and the run ends with exit code 5. The README's first
# job no longer joins beams whose super nodes were never read: it stops at
# INCLUDE of the type given up.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
beams="$E2E_TOP/examples/three-beams/T1.FEM"
field() { printf '%16.8E' "$1"; }
# The file of type <type> with line <n> replaced by the lines given.
broken() {
    local type=$1 n=$2
    shift 2
    sed -e "1s/^\(IDENT   .\{16\}\).\{16\}/\1$(field "$type")/" "$beams" |
        awk -v n="$n" -v lines="$(printf '%s\n' "$@")" 'NR == n { print lines; next } { print }'
}
# Lines 17 and 18 are the BNBCD of node 3, typed here on one line.
sed -e '17s/.*/BNBCD 3 6 4 4 4 4 4 4/' -e '18d' "$beams" > T1.FEM
broken 2 10 "GCOORD 1 0.0 0.0 0.0" > T2.FEM
broken 3 8 "GNODE   $(field 101)$(field 2)$(field 6)$(field 123456)" > T3.FEM
broken 4 19 "GELMNT1 $(field 11)$(field 1)$(field 99)$(field 0)" > T4.FEM
grep -q '^IDENT     1.00000000E+00  4.00000000E+00' T4.FEM || fail "T4.FEM was not made as meant"

# The README's first job.
printf '%s\n' "READ 1" END "ASSEMBLY NEW 10" "INCLUDE 1" NOPRINT-CHECK-INCLUDE PERFORM-INCLUDE 1 \
    "TRANSLATE 2 0 0" NOPRINT-CHECK-INCLUDE PERFORM-INCLUDE END "WRITE 10" > first.JNL
e2e_run first /STATUS=NEW /NAME=FIRST /COMMAND-FILE=first "${line[@]}"
grep -q "THE CARD IS NAMED BNBCD, BUT ITS FIELDS ARE NOT IN THEIR COLUMNS" first.out ||
    { cat first.out >&2; fail "first job: the card out of its columns is not named"; }
grep -q "NEAR LINE       17, CARD : BNBCD" first.out || fail "first job: the line is not named"
grep -q "UNKNOWN IDENTIFIER" first.out && fail "first job: the card was passed over as unknown"
grep -q "INTERFACE FILE NOT READ: ./T1.FEM, SUPER ELEMENT TYPE 1$" first.out || fail "first job: T1.FEM is said read"
[ -f T10.FEM ] && fail "first job: an assembly was written from a superelement given up"
# INCLUDE 1 then finds no type 1: the command file is given up there,
# and its exit code 3 outranks the 5 of the superelement given up.
[ "$E2E_STATUS" -eq 3 ] || { cat first.out >&2; fail "first job: exit code $E2E_STATUS, expected 3"; }
grep -q "COMMAND FILE first.JNL GIVEN UP AT LINE 4" first.out || fail "first job: the job went on past INCLUDE 1"

printf '%s\n' "READ 2" 3 4 END > faults.JNL
e2e_run faults /STATUS=NEW /NAME=FAULTS /COMMAND-FILE=faults "${line[@]}"
[ "$E2E_STATUS" -eq 5 ] || { cat faults.out >&2; fail "faults: exit code $E2E_STATUS, expected 5"; }
grep -E '\*\*|^ +[0-9]+:|NEAR LINE|NODEEXT|THE CARD IS' faults.out | sed 's/^ *//' > said
cat > want <<'WANT'
** ERROR READING FROM INPUT INTERFACE FILE
64:INPUT CONVERSION ERROR
THE CARD IS NAMED GCOORD, BUT ITS FIELDS ARE NOT IN THEIR COLUMNS
NEAR LINE       10, CARD : GCOORD
** ABORTED READING OF SUPER ELEMENT
** EXTERNAL NODE NUMBER ALLREADY EXIST
NODEEXT = 101
NEAR LINE        8, CARD : GNODE
** Reading of superelement stopped.
** ABORTED READING OF SUPER ELEMENT
** ELEMENT TYPE 99 IS NOT IMPLEMENTED.
NEAR LINE       19, CARD : GELMNT1
** Reading of superelement stopped.
** ABORTED READING OF SUPER ELEMENT
** A SUPERELEMENT COULD NOT BE READ: EXIT CODE 5
WANT
diff want said || { cat faults.out >&2; fail "the READ messages"; }
echo "read card faults: ok"
