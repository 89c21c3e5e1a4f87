#!/usr/bin/env bash
# A command refused by its own check (no current superelement, a first-level
# superelement or one included higher up where an assembly is to change,
# nothing displayed) changes nothing and is not logged. From a command file
# the file is given up at its line (exit code 3) and nothing after it runs;
# typed or from the input file the refusal is said, the rest of its line is
# named as words left over, and input goes on.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
cp "$E2E_TOP/examples/three-beams/T1.FEM" .

first_level='READ 1
END
ASSEMBLY OLD 1'
included='READ 1
END
ASSEMBLY NEW 10
INCLUDE 1
NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
END
BOUNDARY SUPER SUPER SUPER SUPER SUPER SUPER GLOBAL SELECT SINGLE 1 1 101 END END
ASSEMBLY NEW 20
INCLUDE 10
NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
END
ASSEMBLY OLD 10'
assembly='READ 1
END
ASSEMBLY NEW 10'
none='READ 1
END'

# setup | refused line | the words it leaves | what the refusal says
cases=(
    "first_level|INCLUDE 1 NOPRINT-CHECK-INCLUDE|1 NOPRINT-CHECK-INCLUDE|FIRST LEVEL SUPER ELEMENT"
    "first_level|TRANSFORMATION 1 MOVE 1 0 0|1 MOVE 1 0 0|FIRST LEVEL SUPER ELEMENT"
    "first_level|COORDINATE-SYSTEM 1|1|FIRST LEVEL SUPER ELEMENT"
    "first_level|BOUNDARY FIXED FIXED FIXED FIXED FIXED FIXED GLOBAL SELECT SINGLE 1 1 1 END END|FIXED FIXED FIXED FIXED FIXED FIXED GLOBAL SELECT SINGLE 1 1 1 END END|FIRST LEVEL SUPER ELEMENT"
    "first_level|LINEAR-DEPENDENCY 1 1 1|1 1 1|FIRST LEVEL SUPER ELEMENT"
    "first_level|LOAD 1|1|FIRST LEVEL SUPER ELEMENT"
    "first_level|NODE 1 1 1|1 1 1|FIRST LEVEL SUPER ELEMENT"
    "first_level|CHANGE LOAD 1|1|FIRST LEVEL SUPER ELEMENT"
    "first_level|DELETE LOAD 1|1|FIRST LEVEL SUPER ELEMENT"
    "included|BOUNDARY FIXED FIXED FIXED FIXED FIXED FIXED GLOBAL SELECT SINGLE 1 1 1 END END|FIXED FIXED FIXED FIXED FIXED FIXED GLOBAL SELECT SINGLE 1 1 1 END END|ASSEMBLIES AND CAN THUS NOT BE CHANGED"
    "included|TRANSFORMATION 1|1|ASSEMBLIES AND CAN THUS NOT BE CHANGED"
    "none|TAG ALL|ALL|NO CURRENT SUPER ELEMENT"
    "none|DEFINE SET S1|S1|NO CURRENT SUPER ELEMENT"
    "assembly|LABEL NODE-NUMBERS|NODE-NUMBERS|USE \"DISPLAY\" COMMAND FIRST"
)

n=0
for entry in "${cases[@]}"; do
    IFS='|' read -r setup command rest said <<< "$entry"
    n=$((n + 1))
    setup_lines=${!setup}
    at=$(($(printf '%s\n' "$setup_lines" | wc -l) + 1))
    word=${command%% *}
    in_setup=$(printf '%s\n' "$setup_lines" | grep -c "^$word" || true)

    # From a command file: given up at the refused line, nothing after it runs.
    printf '%s\n%s\nASSEMBLY NEW 30\n' "$setup_lines" "$command" > "job$n.JNL"
    e2e_run "job$n" /STATUS=NEW /NAME="J$n" /COMMAND-FILE="job$n" "${line[@]}"
    out="job$n.out"
    [ "$E2E_STATUS" -eq 3 ] || { cat "$out" >&2; fail "$command from a file: exit code $E2E_STATUS, expected 3"; }
    grep -qF "$said" "$out" || { cat "$out" >&2; fail "$command from a file: the refusal was not said"; }
    grep -q "job$n.JNL GIVEN UP AT LINE $at; ITS REST IS NOT RUN" "$out" ||
        { cat "$out" >&2; fail "$command from a file: not given up at line $at"; }
    grep -q "LEFT OVER" "$out" && { cat "$out" >&2; fail "$command from a file: words said as left over"; }
    grep -q "#ASSEMBLY NEW 30" "$out" && fail "$command from a file: the command after it ran"
    [ "$(grep -c "^ $word" "J$n.JNL")" -eq "$in_setup" ] ||
        { cat "J$n.JNL" >&2; fail "$command from a file: the refused command was logged"; }

    # Typed: said, the rest of the line named, and the session goes on.
    printf '%s\n%s\nASSEMBLY NEW 30\nEXIT\n' "$setup_lines" "$command" > "typed$n.txt"
    E2E_STDIN="typed$n.txt" e2e_run "typed$n" /STATUS=NEW /NAME="T$n" /INTERFACE=LINE /HEADER=NONE
    out="typed$n.out"
    [ "$E2E_STATUS" -eq 0 ] || { cat "$out" >&2; fail "$command typed: exit code $E2E_STATUS"; }
    grep -qF "$said" "$out" || { cat "$out" >&2; fail "$command typed: the refusal was not said"; }
    # A long message goes on on a second line.
    named="WORDS LEFT OVER AT THE END OF THE COMMAND: $rest\$"
    [ "${#rest}" -le 30 ] || named="WORDS LEFT OVER AT THE END OF THE COMMAND: ${rest:0:30}"
    grep -q "$named" "$out" ||
        { cat "$out" >&2; fail "$command typed: the rest of the line was not named"; }
    grep -q "GIVEN UP" "$out" && fail "$command typed: input was given up"
    grep -q "^ ASSEMBLY NEW 30$" "T$n.JNL" || fail "$command typed: the command after it did not run"
    [ "$(grep -c "^ $word" "T$n.JNL")" -eq "$in_setup" ] ||
        { cat "T$n.JNL" >&2; fail "$command typed: the refused command was logged"; }
done

# The input file is read as typed: the same, in a batch run that ends well.
printf '%s\nBOUNDARY FIXED FIXED\nASSEMBLY NEW 30\n' "$first_level" > answers.txt
e2e_run input /STATUS=NEW /NAME=I /INPUT-FILE=answers.txt "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat input.out >&2; fail "input file: exit code $E2E_STATUS"; }
grep -q "WORDS LEFT OVER AT THE END OF THE COMMAND: FIXED FIXED$" input.out ||
    { cat input.out >&2; fail "input file: the rest of the line was not named"; }
grep -q "^ ASSEMBLY NEW 30$" I.JNL || fail "input file: the command after the refused one did not run"

# A boundary refused on an assembly included higher up: the WRITE after it
# does not write the assembly as if the boundary were there.
printf '%s\nBOUNDARY FIXED FIXED FIXED FIXED FIXED FIXED GLOBAL SELECT SINGLE 1 1 1 END END\nWRITE 10\n' \
    "$included" > write.JNL
e2e_run write /STATUS=NEW /NAME=W /COMMAND-FILE=write "${line[@]}"
[ "$E2E_STATUS" -eq 3 ] || { cat write.out >&2; fail "refused BOUNDARY before WRITE: exit code $E2E_STATUS"; }
[ -e T10.FEM ] && fail "refused BOUNDARY before WRITE: T10.FEM was written"
grep -q "NO SUPERELEMENT IS WRITTEN AT EXIT\|GIVEN UP" write.out || fail "refused BOUNDARY before WRITE: not said"

# A DELETE whose first sub-command ran and whose next one is refused (the
# current assembly deleted, a set then has no superelement): the command is
# logged up to the refusal, the file given up there, and the log replays
# into the same model.
printf '%s\nDELETE ASSEMBLY 10\nSET S1\nASSEMBLY NEW 30\n' "$assembly" > menu.JNL
e2e_run menu /STATUS=NEW /NAME=D /COMMAND-FILE=menu "${line[@]}"
[ "$E2E_STATUS" -eq 3 ] || { cat menu.out >&2; fail "DELETE refused after a sub-command: exit code $E2E_STATUS"; }
grep -q "menu.JNL GIVEN UP AT LINE 5;" menu.out || { cat menu.out >&2; fail "DELETE refused after a sub-command: not given up at line 5"; }
grep -q "#ASSEMBLY NEW 30" menu.out && fail "DELETE refused after a sub-command: the command after it ran"
e2e_replay D DCOPY /STATUS=NEW
echo "refused commands: ok"
