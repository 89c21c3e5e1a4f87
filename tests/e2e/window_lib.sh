# Helpers of the scripts that run on a virtual display (inside xvfb-run),
# where the graphics window is used as a user would: the pointer is moved
# and pressed, and keys typed, through the X test extension (events sent to
# a window directly are not taken by the toolkit).
#
#   window_find            waits up to 20 s for the graphics window (its
#                          title is the program's name and version alone);
#                          sets X, Y, WIDTH and HEIGHT; fails when none came
#   window_click <x> <y>   presses the left button at x and y thousandths
#                          of the window's width and height
#   window_drag <x0> <y0> <x1> <y1>
#                          drags with the left button held from the first
#                          point to the second, in thousandths as above
#   window_type <text>     types the text into the window and sends it with
#                          Enter; the pointer is moved over the picture
#                          first, as without a window manager the keys go to
#                          the window under the pointer
#   window_wait_end <pid>  waits up to 20 s for the program to end; fails
#                          when it is still running
#   window_wait_input_end  waits up to 30 s for the run log (QUBRIX.MLG in
#                          this folder) to say the command file ran out,
#                          after which the program waits in its window

window_find() {
    local window=
    for _ in $(seq 40); do
        window=$(xdotool search --onlyvisible --name '^QUBRIX +[0-9.-]+$' | head -1)
        [ -n "$window" ] && break
        sleep 0.5
    done
    [ -n "$window" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
}

window_click() {
    xdotool mousemove $((X + WIDTH * $1 / 1000)) $((Y + HEIGHT * $2 / 1000))
    xdotool click 1
}

window_drag() {
    xdotool mousemove $((X + WIDTH * $1 / 1000)) $((Y + HEIGHT * $2 / 1000)) mousedown 1
    sleep 0.3
    xdotool mousemove $((X + WIDTH * ($1 + $3) / 2000)) $((Y + HEIGHT * ($2 + $4) / 2000))
    sleep 0.3
    xdotool mousemove $((X + WIDTH * $3 / 1000)) $((Y + HEIGHT * $4 / 1000)) mouseup 1
}

window_type() {
    xdotool mousemove $((X + WIDTH / 3)) $((Y + HEIGHT / 3))
    xdotool type --delay 30 "$1"
    xdotool key Return
}

window_wait_input_end() {
    for _ in $(seq 150); do
        grep -q "END OF COMMAND INPUT FILE" QUBRIX.MLG 2> /dev/null && return 0
        sleep 0.2
    done
    return 1
}

window_wait_end() {
    for _ in $(seq 40); do
        kill -0 "$1" 2> /dev/null || return 0
        sleep 0.5
    done
    return 1
}
