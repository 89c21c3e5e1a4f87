#!/usr/bin/env bash
# Words left over at the end of a command are said, naming them. From a
# command file the file is given up at that line (exit code 3), what the
# command did kept; typed, the run goes on. Words a menu passes over on
# purpose (PRINT) are not left over.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
cp "$E2E_TOP/examples/three-beams/T1.FEM" .

setup='READ 1
END
ASSEMBLY NEW 10
INCLUDE 1
NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
END'

# WRITE 10 11: 10 is written, the 11 said, the file given up there.
printf '%s\nPRINT STATUS MORE WORDS\nEND\nWRITE 10 11\nASSEMBLY NEW 20\n' "$setup" > job.JNL
e2e_run job /STATUS=NEW /NAME=J /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 3 ] || { cat job.out >&2; fail "WRITE 10 11: exit code $E2E_STATUS"; }
grep -q "WORDS LEFT OVER AT THE END OF THE COMMAND: 11$" job.out || { cat job.out >&2; fail "WRITE 10 11: 11 not named"; }
grep -q "LEFT OVER AT THE END OF THE COMMAND: MORE" job.out && fail "PRINT's rest of line was said"
grep -A1 "LEFT OVER AT THE END OF THE COMMAND: 11" job.out | grep -q "job.JNL GIVEN UP AT LINE 10;" ||
    { cat job.out >&2; fail "WRITE 10 11: the file was not given up at its line"; }
grep -q "INTERFACE FILE WRITTEN: ./T10.FEM" job.out || fail "WRITE 10 11: T10.FEM was not written"
grep -q "#ASSEMBLY NEW 20" job.out && fail "the command after WRITE 10 11 ran"
e2e_replay J COPY /STATUS=NEW

# TRANSLATE 2,5 0 0 in INCLUDE: the comma separates values, the last 0 is
# said, and the INCLUDE ends there as after a refused answer.
printf 'READ 1\nEND\nASSEMBLY NEW 10\nINCLUDE 1\nTRANSLATE 2,5 0 0\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n' > move.JNL
e2e_run move /STATUS=NEW /NAME=MOVE /COMMAND-FILE=move "${line[@]}"
[ "$E2E_STATUS" -eq 3 ] || { cat move.out >&2; fail "TRANSLATE 2,5 0 0: exit code $E2E_STATUS"; }
grep -q "WORDS LEFT OVER AT THE END OF THE COMMAND: 0$" move.out || { cat move.out >&2; fail "TRANSLATE 2,5 0 0: 0 not named"; }
grep -q "move.JNL GIVEN UP AT LINE 5;" move.out || fail "TRANSLATE 2,5 0 0: not given up at its line"
grep -q "#NOPRINT-CHECK-INCLUDE" move.out && fail "the line after TRANSLATE 2,5 0 0 was read"
e2e_replay MOVE MOVECOPY /STATUS=NEW

# Typed: said, and the session goes on.
printf '%s\nWRITE 10 11\nASSEMBLY NEW 20\nEXIT\n' "$setup" > typed.txt
E2E_STDIN=typed.txt e2e_run typed /STATUS=NEW /NAME=T /INTERFACE=LINE /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { cat typed.out >&2; fail "typed: exit code $E2E_STATUS"; }
grep -q "WORDS LEFT OVER AT THE END OF THE COMMAND: 11$" typed.out || { cat typed.out >&2; fail "typed: 11 not named"; }
grep -q "GIVEN UP" typed.out && fail "typed: input was given up"
grep -q "^ ASSEMBLY NEW 20$" T.JNL || fail "typed: the command after WRITE 10 11 did not run"

# "#" in a command file hands input back to the terminal: alone it is no
# failure, but words after it (a file name, as if "#" ran that file) are
# left over, said once, and give the file up at that line.
printf 'READ 1\nEND\n#\nASSEMBLY NEW 20\n' > hash.JNL
e2e_run hash /STATUS=NEW /NAME=H /COMMAND-FILE=hash "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat hash.out >&2; fail "#: exit code $E2E_STATUS"; }
grep -q "LEFT OVER\|GIVEN UP" hash.out && { cat hash.out >&2; fail "#: said as a failure"; }
printf 'READ 1\nEND\n# sub\nASSEMBLY NEW 20\n' > hashword.JNL
e2e_run hashword /STATUS=NEW /NAME=HW /COMMAND-FILE=hashword "${line[@]}"
[ "$E2E_STATUS" -eq 3 ] || { cat hashword.out >&2; fail "# sub: exit code $E2E_STATUS"; }
[ "$(grep -c "WORDS LEFT OVER AT THE END OF THE COMMAND: SUB$" hashword.out)" -eq 1 ] ||
    { cat hashword.out >&2; fail "# sub: SUB not named once"; }
grep -q "hashword.JNL GIVEN UP AT LINE 3;" hashword.out || { cat hashword.out >&2; fail "# sub: not given up at its line"; }
grep -q "#ASSEMBLY NEW 20" hashword.out && fail "the command after # sub ran"
echo "words left over: ok"
