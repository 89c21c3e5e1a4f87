#!/usr/bin/env bash
# A filled page of overlapping layers, pinned: 72 copies of a 10 x 10 plate
# in two layers, 36 side by side at height 0 and 36 more 4 units below,
# shifted by half a plate, seen from (1, -1.2, 0.8) with hidden lines and
# filled elements, so that the upper layer hides most of the lower and
# faces of both are cut against each other. The PostScript page, in grey
# and in colour, must hash as plot_layers_filled/expected.sha256 says (the
# clock fixed); with QUBRIX_E2E_UPDATE=1 the list is written anew.
source "$(dirname "$0")/lib.sh"
here="$(cd "$(dirname "$0")" && pwd)"
e2e_begin "$1"

e2e_plate_description
e2e_build_descriptions
{
    printf '%s\n' "READ 3" END "ASSEMBLY NEW 10" INCLUDE
    for k in $(seq 0 71); do
        lower=$((k / 36))
        at=$((k % 36))
        printf '%s\n' "3 TRANSLATE $((at % 6 * 10 + lower * 5)) $((at / 6 * 10 + lower * 5)) $((-4 * lower))" \
            NOPRINT-CHECK-INCLUDE PERFORM-INCLUDE
    done
    printf '%s\n' END EXIT
} > model.JNL
e2e_run model /STATUS=NEW /NAME=M /COMMAND-FILE=model /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { cat model.out >&2; fail "model: exit code $E2E_STATUS"; }
mkdir model && mv M.MOD M.JNL model/

# pin <file name> <colour>
pin() {
    cp model/M.MOD model/M.JNL .
    printf '%s\n' "SET PLOT FORMAT POSTSCRIPT COLOUR $2 PAGE-SIZE A4 END END" "SET PLOT FILE ' ' $1" END END \
        "SET GRAPHICS EYE-DIRECTION 1 -1.2 0.8" END END "SET GRAPHICS HIDDEN ON" END END \
        "SET GRAPHICS PRESENTATION FILLED-ELEMENTS ON" END END "DISPLAY CURRENT-SUPERELEMENT" \
        "PLOT YES NO NO NONE NONE 'Layers' ' ' ' ' ' ' A4" EXIT > pin.JNL
    E2E_STATUS=0
    LD_PRELOAD="$E2E_BUILD/tests/e2e/libclock_shim.so" QUBRIX_FIXED_TIME=1781000000 TZ=UTC \
        "$QUBRIX" /STATUS=OLD /NAME=M /COMMAND-FILE=pin /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
        < /dev/null > "$1.out" 2> "$1.err" || E2E_STATUS=$?
    [ "$E2E_STATUS" -eq 0 ] || { cat "$1.out" >&2; fail "$1: exit code $E2E_STATUS"; }
    grep -q 'PLOTTING COMPLETED' "$1.out" || { cat "$1.out" >&2; fail "$1: the plot was not completed"; }
}

pin LAYERSGREY OFF
pin LAYERSCOLOUR ON
files="LAYERSGREY.PS LAYERSCOLOUR.PS"
if [ "${QUBRIX_E2E_UPDATE:-0}" = 1 ]; then
    sha256sum $files > "$here/plot_layers_filled/expected.sha256"
fi
sha256sum -c --quiet "$here/plot_layers_filled/expected.sha256" || fail "plot file bytes changed"
echo "filled layers pin: ok"
