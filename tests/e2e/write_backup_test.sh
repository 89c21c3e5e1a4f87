#!/usr/bin/env bash
# WRITE over an older interface file whose ".bak" name is taken by a folder:
# the older file cannot be kept, the message names that step, and the
# older file stays as it was with nothing left beside it.
source "$(dirname "$0")/lib.sh"
cases=$(cd "$(dirname "$0")/cases" && pwd)
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

# The plate of the display case, included once into the assembly 10.
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" "$cases/display_assembly/input/T1.FEM.ifb" T1.FEM ||
    fail "cannot build T1.FEM"
printf 'READ 1\nEND\nASSEMBLY NEW 10\nINCLUDE 1 NOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\nEXIT\n' > make.JNL
e2e_run make /STATUS=NEW /NAME=WB /COMMAND-FILE=make "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat make.out >&2; fail "making the assembly: exit code $E2E_STATUS"; }
printf 'WRITE 10\nEXIT\n' > job.JNL
e2e_run first /NAME=WB /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat first.out >&2; fail "first WRITE: exit code $E2E_STATUS"; }
[ -f T10.FEM ] || fail "T10.FEM was not written"
cp T10.FEM older
mkdir -p T10.FEM.bak/kept

e2e_run second /NAME=WB /COMMAND-FILE=job "${line[@]}"
grep -A2 "ERROR WHEN KEEPING THE OLDER INTERFACE FILE AS" second.out > said || { cat second.out >&2; fail "no message for the backup"; }
cat > want <<'WANT'
   ** ERROR WHEN KEEPING THE OLDER INTERFACE FILE AS
      T10.FEM.bak
      OPERATING SYSTEM MESSAGE NO.:   1021
WANT
diff want said || fail "the backup message"
grep -q "THE FILE T10.FEM IS LEFT AS IT WAS" second.out || fail "no word that the file was left"
[ "$E2E_STATUS" -eq 4 ] || fail "a WRITE that lost its file: exit code $E2E_STATUS, not 4"
grep -q "AN INTERFACE FILE COULD NOT BE WRITTEN: EXIT CODE 4" second.out || fail "no word of the exit code"
cmp -s older T10.FEM || fail "T10.FEM changed"
[ -z "$(ls T10.FEM.tmp* 2> /dev/null)" ] || fail "a temporary file was left"
echo "write backup: ok"
