# Helpers of the whole-run tests: a fresh scratch folder, the program run on
# its qualifiers with standard input from /dev/null, and files compared with
# expected ones after masking what changes from run to run and from machine
# to machine (dates, times, computer, user, operating system, processor).
#
#   e2e_begin <build>        scratch folder as the working directory; $QUBRIX
#   e2e_case_input <case>    copies the case folder's input here and builds
#                            each interface file "<file>.ifb" describes
#   e2e_example_input <name> copies the files of examples/<name> here and
#                            builds each interface file "<file>.ifb"
#                            describes, as the example's README says
#   e2e_run <name> args...   runs the program; stdout into <name>.out, the
#                            exit code into $E2E_STATUS; standard input from
#                            the file $E2E_STDIN when it is set
#   e2e_run_case <name> <case>
#                            runs the program on the case folder's args (and
#                            its stdin when it has one) like e2e_run; fails
#                            unless the exit code is 0
#   e2e_needs <tool>...      fails unless each tool is installed
#   e2e_run_clocked <name> args...
#                            e2e_run with the clock fixed (clock_shim), so
#                            that plot files can be compared byte for byte
#   e2e_plot_views_model     makes the jacket model of the plot_views case
#                            here (its input copied, its job run) and keeps
#                            JACKET.MOD and JACKET.JNL in the folder model/
#   e2e_nested_model <name> args...
#                            makes the model <name> of the nested job: two
#                            levels of assemblies (assembly 20 holds two of
#                            assembly 10, which holds the two plates) with
#                            boundary codes, transformations, loads, load
#                            combinations and named sets at each; the
#                            interface files of the assembly_job case must
#                            be here. The job is nested.JNL; the run's output
#                            nested.out. Further qualifiers follow the line
#                            mode's. Fails unless the run ends with exit 0
#   e2e_render <ps> <pgm>    renders every page of a PostScript file with
#                            Ghostscript at 36 dpi (two points a pixel) into
#                            grey maps named by the pattern (page-%d.pgm);
#                            fails when Ghostscript is missing or reports an
#                            error
#   e2e_render_page <plot file> <pgm>
#                            e2e_render for a PostScript or PDF plot file; an
#                            SVG plot file through the PDF rsvg-convert makes
#                            of it
#   e2e_ink <pgm> x0 y0 x1 y1
#                            the count of dark pixels of a rendered page
#                            inside a rectangle of points (from the lower
#                            left corner); a pixel is dark below the grey
#                            level E2E_INK_BELOW (128 unless set: 250 counts
#                            the light colours of a colour plot too)
#   e2e_ink_box <pgm> x0 y0 x1 y1
#                            their box "x0 y0 x1 y1" in points, or "none"
#   e2e_mask <file>          the masked text of a file on standard output
#                            (the hierarchy report's "-ROOT-" lines keep their
#                            ROOT even when the user is named root)
#   e2e_expect <file> <expected file>
#                            fails unless both are equal after masking; with
#                            QUBRIX_E2E_UPDATE=1 writes the expected file
#   e2e_replay <model> <copy> [qualifiers...]
#                            reads the command log <model>.JNL back as a
#                            command file into the model <copy> (an existing
#                            fresh copy, or /STATUS=NEW among the
#                            qualifiers); fails unless it runs to its end,
#                            both logs hold the same commands and both
#                            models dump alike
#   e2e_faulted <name> VAR=value... <program> args...
#                            runs the program under the fault shim
#                            (fault_shim.cpp) with its variables: stdout into
#                            <name>.out, stderr into <name>.err, the exit code
#                            into $E2E_STATUS, without the shell's note of a
#                            killed program
#   e2e_witness_at_odds <model>
#                            sets the log length in the model's kept-figures
#                            witness to 1, at odds with its header, as a run
#                            of a build that keeps no figures leaves it: the
#                            next opening trusts no figure kept
#   e2e_driver_models <name>...
#                            makes a fresh model of model_driver (first-level
#                            superelements to edit) under each name
#   fail <text>              ends the test with a message

set -euo pipefail
E2E_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

e2e_begin() {
    local build=$1
    case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
    QUBRIX="$build/application/qubrix"
    E2E_BUILD="$build"
    E2E_WORK=$(mktemp -d)
    trap 'rm -rf "$E2E_WORK"' EXIT
    cd "$E2E_WORK"
    # Whole runs see no window system, whatever the machine running them has;
    # the windowed runs set their own.
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
}

e2e_case_input() {
    cp -r "$1/input/." .
    e2e_build_descriptions
}

e2e_example_input() {
    cp -r "$E2E_TOP/examples/$1/." .
    rm -f README.md ./*.png
    e2e_build_descriptions
}

# The description T3.FEM.ifb of a 10 x 10 plate of four-node shells: 11 x 11
# nodes 1 apart, its edge nodes super; with "load", a node load at its
# middle.
e2e_plate_description() {
    local i j k c e n
    {
        echo "IDENT 1 3 3 0"
        for k in $(seq 121); do echo "GNODE $k $k 6 123456"; done
        for j in $(seq 0 10); do
            for i in $(seq 0 10); do echo "GCOORD $((j * 11 + i + 1)) $i.0 $j.0 0.0"; done
        done
        for j in $(seq 0 10); do
            for i in $(seq 0 10); do
                c=0
                if [ "$i" -eq 0 ] || [ "$j" -eq 0 ] || [ "$i" -eq 10 ] || [ "$j" -eq 10 ]; then c=4; fi
                echo "BNBCD $((j * 11 + i + 1)) 6 $c $c $c $c $c $c"
            done
        done
        e=0
        for j in $(seq 0 9); do
            for i in $(seq 0 9); do
                e=$((e + 1))
                n=$((j * 11 + i + 1))
                echo "GELMNT1 $e $e 24 0 $n $((n + 1)) $((n + 12)) $((n + 11))"
            done
        done
        if [ "${1:-}" = load ]; then echo "BNLOAD 1 0 0 0 61 6 0 0 -100.0 0 0 0"; fi
        echo "IEND 0 0 0 0"
    } > T3.FEM.ifb
}

# Each interface file that a "<file>.ifb" here describes.
e2e_build_descriptions() {
    local description
    for description in *.ifb; do
        [ -e "$description" ] || continue
        "$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" "$description" "${description%.ifb}" ||
            fail "cannot build $description"
    done
}

e2e_run() {
    local name=$1
    shift
    E2E_STATUS=0
    "$QUBRIX" "$@" < "${E2E_STDIN:-/dev/null}" > "$name.out" 2> "$name.err" || E2E_STATUS=$?
}

e2e_run_case() {
    local name=$1 case_dir=$2 args
    mapfile -t args < "$case_dir/args"
    local stdin=
    [ -f "$case_dir/stdin" ] && stdin="$case_dir/stdin"
    E2E_STDIN=$stdin e2e_run "$name" "${args[@]}"
    [ "$E2E_STATUS" -eq 0 ] || { cat "$name.out" "$name.err" >&2; fail "$(basename "$case_dir"): exit code $E2E_STATUS"; }
}

e2e_needs() {
    local tool
    for tool in "$@"; do
        command -v "$tool" > /dev/null || fail "$tool is not installed: make deps"
    done
}

e2e_run_clocked() {
    LD_PRELOAD="$E2E_BUILD/tests/e2e/libclock_shim.so" QUBRIX_FIXED_TIME=1781000000 TZ=UTC e2e_run "$@"
}

# e2e_plot_clocked <name> <plots> [VAR=value...]: runs job.JNL in line mode
# on a new model M, the clock fixed and the settings put in its environment;
# it must end with exit code 0 and <plots> plots made. The plot file is kept
# as <name>.PS.
e2e_plot_clocked() {
    local name=$1 plots=$2
    shift 2
    rm -f M.MOD M.JNL M.PS
    E2E_STATUS=0
    env LD_PRELOAD="$E2E_BUILD/tests/e2e/libclock_shim.so" QUBRIX_FIXED_TIME=1781000000 TZ=UTC "$@" "$QUBRIX" \
        /STATUS=NEW /NAME=M /COMMAND-FILE=job /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE < /dev/null \
        > "$name.out" 2> "$name.err" || E2E_STATUS=$?
    [ "$E2E_STATUS" -eq 0 ] || { tail -20 "$name.out" >&2; fail "$name: exit code $E2E_STATUS"; }
    [ "$(grep -c 'PLOTTING COMPLETED' "$name.out")" -eq "$plots" ] ||
        { tail -20 "$name.out" >&2; fail "$name: not $plots plots"; }
    mv M.PS "$name.PS"
}

e2e_plot_views_model() {
    local case_dir="$E2E_TOP/tests/e2e/plot_views"
    e2e_case_input "$case_dir"
    e2e_run_case model "$case_dir"
    mkdir model && mv JACKET.MOD JACKET.JNL model/
    rm -f ./*.PS ./*.bak
}

e2e_nested_model() {
    local name=$1
    shift
    cat > nested.JNL <<'JOB'
SET PRINT PAGESIZE SCREEN 10000
END
END
READ 1
2
END
ASSEMBLY NEW 10
INCLUDE 1
CHECK-INCLUDE
PERFORM-INCLUDE
2
TRANSLATE 10.0 0.0 0.0
CHECK-INCLUDE
PERFORM-INCLUDE
END
BOUNDARY SUPER SUPER SUPER SUPER SUPER SUPER GLOBAL SELECT GROUP 1 1 1 7 3 GROUP 2 1 3 9 3 END
TRANSFORMATION 1 0.0 1.0 0.0 0.0 0.0 1.0
END
LOAD NODE 1 FORCE SELECT SINGLE 2 1 9 END END GLOBAL 0.0 0.0 -1000.0 0.0 0.0 0.0 END
END END
LOAD COMBINATION 2 1 1 1 1.0
END
2 1 1 1.0
END
END END END
DEFINE SET EDGE UNION-WITH NODE SINGLE 1 1 1 7 END END END
DEFINE SET MID UNION-WITH NODE SINGLE 2 1 3 9 END END END
ASSEMBLY NEW 20
INCLUDE 10
CHECK-INCLUDE
PERFORM-INCLUDE
10
TRANSLATE 20.0 0.0 0.0
CHECK-INCLUDE
PERFORM-INCLUDE
END
TAG GROUP 1 1 1 7 3 END
BOUNDARY FIXED FIXED FIXED FIXED FIXED FIXED GLOBAL TAGGED
TRANSFORMATION 2 1.0 0.0 0.0 0.0 0.0 1.0
END
LOAD NODE 3 FORCE SELECT SINGLE 2 1 9 END END GLOBAL 0.0 -50.0 0.0 0.0 0.0 0.0 END
END END
LOAD COMBINATION 1 10 1 1 1.0
END
10 2 1 1.0
END
END
2 10 1 2 1.0
END
10 2 2 0.5
END
END END END
DEFINE SET ENDS UNION-WITH NODE SET EDGE END END
DEFINE SET FAR UNION-WITH NODE PLANE 2-PLANE COORDINATE 0 0 0 COORDINATE 0 1 0 END END
OPTIMIZE 20 PROFILE
EXIT
JOB
    e2e_run nested /STATUS=NEW /NAME="$name" /COMMAND-FILE=nested /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE "$@"
    [ "$E2E_STATUS" -eq 0 ] || { cat nested.out >&2; fail "the nested job: exit code $E2E_STATUS"; }
}

e2e_render() {
    command -v gs > /dev/null || fail "Ghostscript (gs) is not installed: make deps"
    gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pgmraw -r36 -sOutputFile="$2" "$1" 2> gs.err ||
        { cat gs.err >&2; fail "Ghostscript cannot render $1"; }
    [ ! -s gs.err ] || { cat gs.err >&2; fail "Ghostscript reports errors for $1"; }
}

e2e_render_page() {
    case "$1" in
    *.SVG)
        rsvg-convert -f pdf -o svg.pdf "$1" || fail "rsvg-convert cannot read $1"
        e2e_render svg.pdf "$2"
        ;;
    *) e2e_render "$1" "$2" ;;
    esac
}

# The dark pixels of a grey map inside a rectangle of points: their count,
# then their box when there are any.
e2e_dark_pixels() {
    local file=$1 x0=$2 y0=$3 x1=$4 y1=$5
    local size width height
    # The header: "P5", comment lines, the width and height, the largest value.
    size=$(head -n 4 "$file" | grep -av '^#' | sed -n 2p)
    width=${size% *}
    height=${size#* }
    tail -c $((width * height)) "$file" | od -An -tu1 -v -w"$width" |
        awk -v w="$width" -v h="$height" -v x0="$x0" -v y0="$y0" -v x1="$x1" -v y1="$y1" \
            -v below="${E2E_INK_BELOW:-128}" '
            BEGIN { n = 0 }
            { row = NR - 1; y = (h - 1 - row) * 2
              if (y < y0 || y > y1) next
              for (i = 1; i <= NF; i++) { x = (i - 1) * 2
                  if (x >= x0 && x <= x1 && $i < below) {
                      if (n == 0 || x < ax) ax = x; if (n == 0 || x > bx) bx = x
                      if (n == 0 || y < ay) ay = y; if (n == 0 || y > by) by = y; n++ } } }
            END { if (n == 0) print 0; else print n, ax, ay, bx, by }'
}

e2e_ink() {
    local count
    read -r count _ < <(e2e_dark_pixels "$@")
    echo "$count"
}

e2e_ink_box() {
    local count box
    read -r count box < <(e2e_dark_pixels "$@")
    if [ "$count" -eq 0 ]; then echo none; else echo "$box"; fi
}

e2e_mask() {
    local host user
    host=$(hostname 2>/dev/null || uname -n)
    user=$(id -un 2>/dev/null || echo "${USER:-}")
    sed -E \
        -e 's/[0-9 ][0-9]-(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)-[0-9]{4}/DD-MMM-YYYY/g' \
        -e 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/HH:MM:SS/g' \
        -e 's/(Linux|LINUX) [0-9]+\.[0-9]+( \[[0-9]+\])?/<OS>/g' \
        -e '/(Computer|COMPUTER) *:/s/:( *)(8664|586|43620|0)\b/:\1<CPU>/' \
        -e "s/\\b${host}\\b/<COMPUTER>/gI" \
        -e "/-ROOT-/! s/\\b${user}\\b/<USER>/gI" \
        -e 's/<(OS|COMPUTER|USER|CPU)> */<\1> /g' \
        -e 's/ +$//' \
        "$1"
}

e2e_expect() {
    local actual=$1 expected=$2
    [ -f "$actual" ] || fail "$actual was not written"
    if [ "${QUBRIX_E2E_UPDATE:-0}" = 1 ]; then
        mkdir -p "$(dirname "$expected")"
        e2e_mask "$actual" > "$expected"
        return
    fi
    [ -f "$expected" ] || fail "no expected file $expected"
    if ! diff -u "$expected" <(e2e_mask "$actual") > diff.txt; then
        cat diff.txt >&2
        fail "$actual differs from $expected"
    fi
}

e2e_driver_models() {
    local name
    for name in "$@"; do
        "$E2E_BUILD/tests/e2e/model_driver" /STATUS=NEW /NAME="$name" /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
            < /dev/null > /dev/null || fail "model_driver $name"
    done
}

# A sed expression for a model dump: the kept figures' witness (the only
# two-word instance whose words the dump shows) holds the log's length and an
# epoch, which tell a model's history, not its content.
E2E_WITNESS_MASK='s/(header [0-9]+, words 2):( -?[0-9]+){2}$/\1: (history)/'

e2e_faulted() {
    local name=$1
    shift
    E2E_STATUS=0
    exec 3>&2 2> /dev/null
    env LD_PRELOAD="$E2E_BUILD/tests/e2e/libfault_shim.so" "$@" < /dev/null > "$name.out" 2> "$name.err" ||
        E2E_STATUS=$?
    exec 2>&3 3>&-
}

e2e_witness_at_odds() {
    local check="$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" record
    record=$("$check" --dump "$1" | sed -n 's/.*type 1040 (kept-figures witness):.* records \([0-9]*\)$/\1/p')
    # A model without a witness keeps no figures.
    [ -n "$record" ] || return 0
    printf '\001\000\000\000' | dd of="$1" bs=1 seek=$(((record - 1) * 65536 + 4 * 9)) conv=notrunc status=none
}

e2e_replay() {
    local model=$1 copy=$2
    shift 2
    local body='^%%'
    grep -v "$body" "$model.JNL" > replay.JNL || true
    e2e_run replay "$@" /NAME="$copy" /COMMAND-FILE=replay /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
    [ "$E2E_STATUS" -eq 0 ] || { cat replay.out >&2; fail "replay: exit code $E2E_STATUS"; }
    diff <(grep -v "$body" "$model.JNL") <(grep -v "$body" "$copy.JNL") || fail "the replayed command log differs"
    local check="$E2E_BUILD/tools/modelcheck/qubrix-modelcheck"
    # The header slots that tell a model's history, not its content (the
    # windup counter) or tie it to its own log (the log's length and stamp,
    # a log cut short) differ between a model and its replay.
    # E2E_REPLAY_HISTORY adds slots (the open counter, 1, after a killed run).
    # So does the kept figures' witness (E2E_WITNESS_MASK).
    local history="^  integer slot (2|8|9|35${E2E_REPLAY_HISTORY:+|$E2E_REPLAY_HISTORY}) = "
    "$check" --dump "$model.MOD" | grep -Ev "$history" | sed -E "$E2E_WITNESS_MASK" > "$model.dump" ||
        fail "$model.MOD is not sound"
    "$check" --dump "$copy.MOD" | grep -Ev "$history" | sed -E "$E2E_WITNESS_MASK" > "$copy.dump" ||
        fail "$copy.MOD is not sound"
    diff "$model.dump" "$copy.dump" || fail "the replayed model differs"
}
