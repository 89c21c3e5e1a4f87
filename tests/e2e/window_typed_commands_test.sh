#!/usr/bin/env bash
# Commands typed in the graphics window on a virtual display end as the
# same commands from a command file do:
#  - a PLOT typed into a full plot folder says why and that it is not
#    completed, the run goes on with what is typed next, and it ends with
#    exit code 4 (where a small file system can be mounted);
#  - SET GRAPHICS INPUT OFF, typed or from a command file, only switches
#    picking off: the answers come from the terminal, displays are drawn,
#    ON gives the window its input back, in every order of OFF, ON and
#    DISPLAY, without a graphics kernel error;
#  - LEARN keeps twenty lines, each command's answers on one: eleven LABEL
#    commands of two answers fit and come back whole from their button; the
#    command that would need a twenty-first line (a PLOT whose title lines
#    pass column 80) is not recorded, said by name, and the button holds
#    the commands before it.
# Skipped (77) without xvfb-run or xdotool.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_begin "$1"

for tool in xvfb-run xdotool; do
    command -v "$tool" > /dev/null || { echo "window typed commands: skipped, no $tool"; exit 77; }
done

# Two beams end to end in assembly 10.
cp "$here/../../examples/three-beams/T1.FEM" .
printf '%s\n' "READ 1" END "ASSEMBLY NEW 10" "INCLUDE 1" NOPRINT-CHECK-INCLUDE PERFORM-INCLUDE 1 \
    "TRANSLATE 2 0 0" NOPRINT-CHECK-INCLUDE PERFORM-INCLUDE END EXIT > make.JNL
e2e_run make /STATUS=NEW /NAME=M /COMMAND-FILE=make /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { cat make.out >&2; fail "the model could not be made: exit code $E2E_STATUS"; }
mkdir model
cp M.MOD M.JNL model/

full_disk=no
mkdir SM
if mount -t tmpfs -o size=8k tmpfs SM 2> /dev/null; then
    full_disk=yes
    trap 'umount "$E2E_WORK/SM"; rm -rf "$E2E_WORK"' EXIT
fi

export plot="PLOT YES YES YES ALL-NODES INTERNAL-NODE-NUMBER 'A' 'B' ' ' ' ' A4"
printf '%s\n' "SET PLOT FORMAT POSTSCRIPT END END" "SET PLOT FILE 'SM/' F" END END "DISPLAY CURRENT-SUPERELEMENT" > full.JNL
# Picking off and on from a command file, in each order with DISPLAY.
export off="SET GRAPHICS INPUT OFF"
on="SET GRAPHICS INPUT ON"
printf '%s\n' "$off" END END "DISPLAY CURRENT-SUPERELEMENT" "$off" END END "$on" END END \
    "DISPLAY CURRENT-SUPERELEMENT" "$on" END END "DISPLAY CURRENT-SUPERELEMENT" > switched.JNL
# Typed OFF: what follows comes from the terminal until ON.
printf '%s\n' END END "DISPLAY CURRENT-SUPERELEMENT" "$off" END END "$on" > typed_off.stdin
printf '%s\n' "SET PLOT FORMAT POSTSCRIPT END END" "DISPLAY CURRENT-SUPERELEMENT" > learn.JNL

cat > inside.sh << 'INSIDE'
#!/usr/bin/env bash
# Runs on the virtual display: $1 the program, $2 the window helpers, $3
# yes when the plot folder is a small file system; $plot and $off the lines
# typed. Each run's exit code goes to <name>.exit, its run log to
# <name>.MLG.
set -u
program=$1
full_disk=$3
source "$2"
start() {  # start <name> <stdin> qualifiers...: the run in the background
    name=$1 stdin=$2
    shift 2
    cp model/M.MOD model/M.JNL .
    rm -f QUBRIX.MLG
    "$program" /STATUS=OLD /NAME=M "$@" /HEADER=NONE < "$stdin" > "$name.out" 2> "$name.err" &
    pid=$!
    window_find || { echo "$name: no graphics window" >> problems; kill "$pid"; wait "$pid"; return 1; }
    # The command file runs before the window takes typing.
    window_wait_input_end
    sleep 1
}
finish() {
    window_type "EXIT"
    window_wait_end "$pid" || { echo "$name: EXIT did not end the run" >> problems; kill "$pid"; }
    wait "$pid"
    echo $? > "$name.exit"
    cp QUBRIX.MLG "$name.MLG"
}
typed() {
    for line in "$@"; do
        window_type "$line"
        sleep 0.5
    done
}

if [ "$full_disk" = yes ] && start full /dev/null /COMMAND-FILE=full; then
    typed "$plot" "PRINT STATUS" END
    finish
fi

if start switched /dev/null /COMMAND-FILE=switched; then
    typed "DISPLAY CURRENT-SUPERELEMENT"
    finish
fi

if start typed_off typed_off.stdin /COMMAND-FILE=learn; then
    typed "$off"
    sleep 3
    typed END END "DISPLAY CURRENT-SUPERELEMENT"
    finish
fi

if start learn /dev/null /COMMAND-FILE=learn; then
    # LEARN in the Misc section; the learned buttons come below the
    # Display section's last button, one a row.
    window_click 683 315
    sleep 1
    typed L1
    for _ in $(seq 11); do typed "LABEL NODE-SYMBOLS ALL-NODES" END; done
    window_click 683 315
    sleep 1
    window_click 683 315
    sleep 1
    typed L2
    for _ in $(seq 19); do typed "LABEL END"; done
    typed "PLOT YES YES YES ALL-NODES INTERNAL-NODE-NUMBER" "'Line one of the plot title'" \
        "'Line two of the plot title'" "' '" "' '" A4
    sleep 2
    window_click 751 454
    sleep 4
    grep -c . QUBRIX.MLG > before_l2
    window_click 751 480
    sleep 4
    finish
fi
INSIDE
chmod +x inside.sh
inside_status=0
timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh "$QUBRIX" "$here/window_lib.sh" "$full_disk" \
    > xvfb.out 2>&1 || inside_status=$?
[ ! -f problems ] || { cat problems xvfb.out >&2; fail "$(head -1 problems)"; }
[ "$inside_status" -eq 0 ] || { cat xvfb.out >&2; fail "the runs on the virtual display ended with $inside_status"; }

has() { grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "$1 does not say: $2"; }; }
lacks() { ! grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "$1 says: $2"; }; }
ends() { [ "$(cat "$1.exit")" = "$2" ] || { cat "$1.MLG" "$1.err" >&2; fail "$1: exit code $(cat "$1.exit")"; }; }

if [ "$full_disk" = yes ]; then
    ends full 4
    has full.MLG "ERROR WHEN WRITING PLOT FILE"
    has full.MLG "NO SPACE LEFT ON DEVICE"
    has full.MLG "PLOT NOT COMPLETED"
    has full.MLG "A PLOT FILE COULD NOT BE WRITTEN: EXIT CODE 4"
    lacks full.MLG "KIRO ERROR"
    lacks full.MLG "WINDUP"
    lacks full.MLG "PLOTTING COMPLETED"
    # What was typed after the PLOT ran.
    grep -A1 "^PRINT STATUS" full.MLG | grep -q "^END" || { cat full.MLG >&2; fail "the typing after the PLOT was lost"; }
    [ -z "$(ls SM)" ] || fail "the lost plot left $(ls SM)"
else
    echo "window typed commands: no small file system could be mounted, the full disk is not tried"
fi

for run in switched typed_off; do
    ends $run 0
    lacks $run.MLG "KIRO ERROR"
    lacks $run.MLG "ILLEGAL"
    [ "$(grep -c "^DISPLAY CURRENT-SUPERELEMENT" $run.MLG)" -ge 2 ] || { cat $run.MLG >&2; fail "$run: the displays did not run"; }
    [ "$(tail -1 $run.MLG)" = EXIT ] || { cat $run.MLG >&2; fail "$run: the window did not take EXIT after ON"; }
done
# Off, the prompts are shown, and the terminal answers them.
has typed_off.MLG " SET GRAPHICS? /END/"

ends learn 0
lacks learn.MLG "KIRO ERROR"
has learn.MLG "The learned sequence is full: PLOT was not recorded"
[ "$(grep -c "The learned sequence is full" learn.MLG)" -eq 1 ] || fail "the full learn store was said more than once"
has learn.MLG "PLOTTING COMPLETED"
# Eleven LABEL commands typed, and the same eleven given back by L1, each
# with its END as an answer of its own.
[ "$(grep -c "^LABEL NODE-SYMBOLS ALL-NODES" learn.MLG)" -eq 22 ] || { cat learn.MLG >&2; fail "L1 did not give back its eleven commands"; }
# L2 gives back the nineteen LABEL END commands and nothing of the PLOT.
tail -n +"$(cat before_l2)" learn.MLG > after_l2
[ "$(grep -c "^LABEL END" after_l2)" -eq 19 ] || { cat after_l2 >&2; fail "L2 did not give back its nineteen commands"; }
lacks after_l2 "PLOT"
lacks learn.MLG "PLOT AS-LAST-DISPLAY"
echo "window typed commands: ok"
