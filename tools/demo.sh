#!/usr/bin/env bash
# tools/demo.sh [BUILD [FOLDER]]: the showcase (examples/jacket), run with
# the programs of BUILD (default build) in FOLDER (default BUILD/demo),
# emptied first: the interface files of a leg, a brace panel and a deck built by
# qubrix-ifbuild from their descriptions, then two runs of the program in
# line mode:
#   1. jacket.JNL into the new model JACKET: the side frames, brace frames,
#      jacket and platform assembled, boundary conditions and load cases,
#      OPTIMIZE, PRINT ALL, WRITE;
#   2. pictures.JNL on the model JACKET opened again, once for each plot
#      format in PLOT_FORMATS (the run's /PLOT-FORMAT qualifier).
# Shows the hierarchy of the model from the print file, and ends by naming
# each output and what it shows. Fails unless both runs end with exit code
# 0 and leave every output.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
case "$build" in /*) prog="$build" ;; *) prog="$top/$build" ;; esac
work=${2:-$prog/demo}
case "$work" in /*) ;; *) work="$(pwd)/$work" ;; esac
qubrix="$prog/application/qubrix"
ifbuild="$prog/tools/ifbuild/qubrix-ifbuild"
# Plot format (the /PLOT-FORMAT keyword) and the extension of its file.
PLOT_FORMATS=("POSTSCRIPT PS" "PDF PDF")

start=$(date +%s%N)
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$top"/examples/jacket/*.JNL "$top"/examples/jacket/*.ifb .
for description in *.ifb; do
    "$ifbuild" "$description" "${description%.ifb}"
done
rm ./*.ifb

line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
run() {
    local name=$1
    shift
    local status=0
    "$qubrix" "$@" "${line[@]}" < /dev/null > "$name.out" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 30 "$name.out" >&2
        echo "demo: the run of $name.JNL ended with exit code $status (its output: $work/$name.out)" >&2
        exit 1
    fi
}
run jacket /STATUS=NEW /NAME=JACKET /COMMAND-FILE=jacket
for format in "${PLOT_FORMATS[@]}"; do
    run pictures /STATUS=OLD /NAME=JACKET /COMMAND-FILE=pictures "/PLOT-FORMAT=${format% *}"
    [ "$(grep -c 'PLOTTING COMPLETED' pictures.out)" -eq 3 ] ||
        { echo "demo: the pictures in ${format% *} were not all plotted" >&2; exit 1; }
done
for file in JACKET.MOD JACKET.JNL JACKET.LIS T30.FEM T20.FEM T10.FEM T11.FEM; do
    [ -s "$file" ] || { echo "demo: $file was not written" >&2; exit 1; }
done
for format in "${PLOT_FORMATS[@]}"; do
    [ -s "JACKET.${format#* }" ] || { echo "demo: JACKET.${format#* } was not written" >&2; exit 1; }
done
elapsed_ms=$((($(date +%s%N) - start) / 1000000))

# The hierarchy and the table of superelement types, from the print file.
echo "----- the model, from the print file JACKET.LIS:"
awk '/SUPER ELEMENT HIERARCHY|SUPER EL. TYPES IN MODEL/ { show = 1 }
     /^ DATE:/ { show = 0 }
     show && !/SUB PAGE|^ *$/ { sub(/ +$/, ""); print }' JACKET.LIS
echo "----- renumbering of the platform (OPTIMIZE 30 PROFILE):"
grep -E "PROFILE +(BEFORE|AFTER)|MODEL RENUMBERED" jacket.out
echo "----- outputs in $work:"
cat << EOF
  JACKET.MOD    the model file: 3 first-level types (T1 leg, T2 brace panel,
                T3 deck) and the assemblies 10, 11, 20 and 30
  JACKET.JNL    its command log: every command of both runs, a command file
                that builds the same model again
  JACKET.LIS    the print file of PRINT ALL: status, hierarchy, types,
                matrix-reduction estimates, and for each assembly its nodes,
                boundary conditions, lower superelements and load cases
  T30.FEM       the platform written as an interface file for the analysis,
  T20.FEM       with the jacket, the side frame and the brace frame below it
  T10.FEM T11.FEM
  jacket.out    what the first run printed (the inclusions, selections, loads)
  pictures.out  what the pictures run printed
  QUBRIX.MLG    the run log of the last run
EOF
for format in "${PLOT_FORMATS[@]}"; do
    printf '  %-13s %s\n' "JACKET.${format#* }" "${format% *}, three A4 pages:" \
        "" "1 a 3-D view of jacket and deck, the fixed nodes at the mud line" \
        "" "2 the same view with hidden lines removed, elements filled" \
        "" "3 load case 2 (the wave): the loaded superelements coloured, with" \
        "" "  the legend"
done
printf -- '----- the demo took %d.%01d s\n' $((elapsed_ms / 1000)) $((elapsed_ms % 1000 / 100))
cat << EOF
----- next: a first job of your own in README.md ("A first job"), the guide
      in docs/README.md (docs/interface-files.md tells how to write an
      interface file), and the other examples in examples/README.md
EOF
