#!/usr/bin/env bash
# The windowed mode of a batch job: without a display the program says so
# and goes on as in line mode; on Qt's offscreen platform it runs the job in
# its windows. Neither waits for anyone, and both write the same command log.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

printf 'ASSEMBLY NEW 5\nPRINT STATUS\nOVERVIEW-OF-SUPER-ELEMENTS\nEND\nASSEMBLY NEW 10\n' > job.JNL
windowed=(/STATUS=NEW /COMMAND-FILE=job /FORCED-EXIT /HEADER=NONE)

run_in() {  # run_in <name> <environment words>... -- <qualifiers>...
    local name=$1 env_words=()
    shift
    while [ "$1" != -- ]; do env_words+=("$1"); shift; done
    shift
    E2E_STATUS=0
    env "${env_words[@]}" timeout 60 "$QUBRIX" "$@" < /dev/null > "$name.out" 2> "$name.err" || E2E_STATUS=$?
}

# No display: the window system's line and why on standard error, then the
# run of line mode, its screen report on standard output.
run_in nodisplay -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -- /NAME=A "${windowed[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat nodisplay.err >&2; fail "no display: exit code $E2E_STATUS"; }
[ "$(cat nodisplay.err)" = "Vesmain: Could not register main window
No display could be opened: the run goes on in line mode" ] ||
    { cat nodisplay.err >&2; fail "no display: not the two lines on standard error"; }
grep -q "UNIT-VECTOR-TOLERANCE" nodisplay.out || fail "no display: the screen report is not on standard output"

# A platform named in the environment that finds no display counts as no
# display too, rather than ending the program.
run_in namedplatform -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb -- /NAME=D "${windowed[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat namedplatform.err >&2; fail "xcb without a display: exit code $E2E_STATUS"; }
grep -q "Vesmain: Could not register main window" namedplatform.err || fail "xcb without a display: not said"
grep -q "UNIT-VECTOR-TOLERANCE" namedplatform.out || fail "xcb without a display: the screen report is not on standard output"

# The offscreen platform: the windows take the report; nothing waits.
run_in offscreen -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen -- /NAME=B "${windowed[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat offscreen.err >&2; fail "offscreen: exit code $E2E_STATUS"; }
grep -q "Vesmain" offscreen.err && fail "offscreen: the windows were not made"
grep -q "UNIT-VECTOR-TOLERANCE" offscreen.out && fail "offscreen: the screen report reached standard output"
grep -q "END OF COMMAND INPUT FILE" QUBRIX.MLG || fail "offscreen: the job did not run to its end"

# Line mode as the reference: the same command log in every mode.
run_in line -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -- /NAME=C "${windowed[@]}" /INTERFACE=LINE
[ "$E2E_STATUS" -eq 0 ] || fail "line mode: exit code $E2E_STATUS"
[ ! -s line.err ] || { cat line.err >&2; fail "line mode: something on standard error"; }
for log in A.JNL B.JNL; do
    diff <(e2e_mask C.JNL | grep -v "^%%") <(e2e_mask "$log" | grep -v "^%%") > /dev/null ||
        fail "$log differs from the command log of line mode"
done
# Windows without picking (/INTERFACE=WINDOWS or COMMAND): the window is
# opened bare for the displays, without the pick interface's keyboard line
# and sub-windows; a display, plain and with hidden lines, draws there
# without a kernel error.
printf 'ASSEMBLY NEW 5\nDISPLAY CURRENT-SUPERELEMENT\nSET GRAPHICS HIDDEN ON\nEND\nEND\nDISPLAY CURRENT-SUPERELEMENT\n' > show.JNL
for interface in WINDOWS COMMAND; do
    rm -f QUBRIX.MLG
    run_in "bare$interface" -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen -- \
        /NAME="E$interface" /STATUS=NEW /COMMAND-FILE=show /FORCED-EXIT /HEADER=NONE /INTERFACE=$interface
    [ "$E2E_STATUS" -eq 0 ] || { cat "bare$interface.err" >&2; fail "$interface: exit code $E2E_STATUS"; }
    grep -q "CURRENT DEVICE IS : WINDOWS" QUBRIX.MLG || fail "$interface: the window did not draw"
    grep -q "KIRO ERROR" QUBRIX.MLG && { cat QUBRIX.MLG >&2; fail "$interface: a display raised a kernel error"; }
done
echo "windowed start: ok"
