#!/usr/bin/env bash
# The display commands' run of cases/display_assembly, its command log read
# back as a command file into a fresh model: the same log and the same model
# again, with nothing given up on the way; and display commands stay out
# of the log while JOURNALLING GRAPHICS is off.
source "$(dirname "$0")/lib.sh"
case_dir=$(cd "$(dirname "$0")/cases/display_assembly" && pwd)
e2e_begin "$1"
e2e_case_input "$case_dir"
check="$E2E_BUILD/tools/modelcheck/qubrix-modelcheck"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
body() { grep -v '^%%' "$1"; }

e2e_run show /STATUS=NEW /NAME=SHOW /INPUT=answers "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat show.out >&2; fail "the typed run: exit code $E2E_STATUS"; }
body SHOW.JNL > replay.JNL
e2e_run replay /STATUS=NEW /NAME=AGAIN /COMMAND-FILE=replay "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat replay.out >&2; fail "the replay: exit code $E2E_STATUS"; }
grep -q "KIRO ERROR" show.out replay.out && fail "a graphics error while displaying"
diff <(body SHOW.JNL) <(body AGAIN.JNL) || fail "the replayed command log differs"
"$check" --dump SHOW.MOD > show.dump || fail "SHOW.MOD is not sound"
"$check" --dump AGAIN.MOD > again.dump || fail "AGAIN.MOD is not sound"
diff show.dump again.dump || fail "the replayed model differs"

# Display commands reach the log only with JOURNALLING GRAPHICS on.
printf 'ASSEMBLY OLD 10\nDISPLAY CURRENT-SUPERELEMENT\nROTATE Y-AXIS 45\nEXIT\n' > quiet.JNL
e2e_run quiet /NAME=SHOW /COMMAND-FILE=quiet "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat quiet.out >&2; fail "without journalling: exit code $E2E_STATUS"; }
grep -q "^ ROTATE Y-AXIS" SHOW.JNL && fail "a display command was logged with JOURNALLING GRAPHICS off"
grep -q "^ ASSEMBLY OLD 10" SHOW.JNL || fail "the command before the display commands is missing from the log"
echo "display: ok"
