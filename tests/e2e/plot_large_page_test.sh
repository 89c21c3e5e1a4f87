#!/usr/bin/env bash
# A large page of many copies, pinned in every plot-file format: an
# assembly of 144 copies of a 10 x 10 plate in a grid of 12 x 12, each
# copy turned a little more than the one before, so that lines run in every
# direction and at every length. Each file holds four pages: the whole
# assembly with its node symbols, numbers and boundary symbols; a display
# zoomed in, with LABEL's labels, plotted AS-LAST-DISPLAY; the load display; and the
# assembly with hidden lines and filled elements. The files (a PDF with its
# streams inflated) must hash as plot_large_page/expected.sha256 says (the
# clock fixed); with
# QUBRIX_E2E_UPDATE=1 the list is written anew.
source "$(dirname "$0")/lib.sh"
here="$(cd "$(dirname "$0")" && pwd)"
e2e_begin "$1"

e2e_plate_description load
e2e_build_descriptions
{
    printf '%s\n' "READ 3" END "ASSEMBLY NEW 10" INCLUDE
    for k in $(seq 0 143); do
        printf '%s\n' "3 ROTATE GLOBAL-AXIS Z-AXIS $((k % 7 * 3))" "TRANSLATE $((k % 12 * 13)) $((k / 12 * 13)) 0" \
            NOPRINT-CHECK-INCLUDE PERFORM-INCLUDE
    done
    printf '%s\n' END "LOAD COMBINATION 1"
    for k in $(seq 1 144); do printf '%s\n' "3 $k 1 1.0" END; done
    printf '%s\n' END END END EXIT
} > model.JNL
e2e_run model /STATUS=NEW /NAME=M /COMMAND-FILE=model /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { cat model.out >&2; fail "model: exit code $E2E_STATUS"; }
mkdir model && mv M.MOD M.JNL model/

pages=$(printf '%s\n' "DISPLAY CURRENT-SUPERELEMENT" \
    "PLOT YES YES YES ALL-NODES INTERNAL-NODE-NUMBER 'Copies' 'Whole' ' ' ' ' A4" \
    "DISPLAY CURRENT-SUPERELEMENT" "ZOOM IN 0.3 0.3 0.5 0.45" \
    "LABEL NODE-NUMBERS INTERNAL-NODE-NUMBER" BOUNDARY-CONDITION-SYMBOLS "NODE-SYMBOLS ALL-NODES" ORIGIN-SYMBOL END \
    "PLOT AS-LAST-DISPLAY 'Zoomed' ' ' ' ' ' ' A4" \
    "DISPLAY LOAD LOADED-SUPERELEMENT 1" \
    "PLOT AS-LAST-DISPLAY 'Load' ' ' ' ' ' ' A4" \
    "SET GRAPHICS HIDDEN ON" END END "SET GRAPHICS PRESENTATION FILLED-ELEMENTS ON" END END \
    "DISPLAY CURRENT-SUPERELEMENT" \
    "PLOT YES NO NO NONE NONE 'Hidden' ' ' ' ' ' ' A4")

# pin <file name> <format> <colour> <orientation>
pin() {
    cp model/M.MOD model/M.JNL .
    printf '%s\n' "SET PLOT FORMAT $2 COLOUR $3 ORIENTATION $4 PAGE-SIZE A4 END END" \
        "SET PLOT FILE ' ' $1" END END "$pages" EXIT > pins.JNL
    e2e_run_clocked "$1" /STATUS=OLD /NAME=M /COMMAND-FILE=pins /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
    [ "$E2E_STATUS" -eq 0 ] || { cat "$1.out" >&2; fail "$1: exit code $E2E_STATUS"; }
    [ "$(grep -c 'PLOTTING COMPLETED' "$1.out")" -eq 4 ] || { cat "$1.out" >&2; fail "$1: not four plots completed"; }
}

pin PSCOLOUR POSTSCRIPT ON LANDSCAPE
pin PSGREY POSTSCRIPT OFF PORTRAIT
pin PDFCOLOUR PDF ON LANDSCAPE
pin SVGCOLOUR SVG ON PORTRAIT
pin HP2COLOUR HPGL-2 ON LANDSCAPE
pin HP7550 HPGL-7550 ON PORTRAIT
pin CGMBIN CGM-BINARY ON PORTRAIT
pin NEUTRAL TARNO-NEUTRAL ON PORTRAIT

# A PDF is pinned as qpdf writes it again with its streams inflated, in a
# fixed form: what its pages draw, whichever compressor packed them.
for pdf in PDF*.PDF; do
    qpdf --static-id --object-streams=disable --decode-level=generalized --stream-data=uncompress \
        "$pdf" "${pdf%.PDF}-INFLATED.PDF" > qpdf.out 2>&1 || { cat qpdf.out >&2; fail "qpdf does not read $pdf"; }
done
files=$(ls PS*.PS PDF*-INFLATED.PDF SVG*.SVG HP2*.HPG2 HP7550.HP70 CGM*.CGM NEUTRAL.PLO | grep -v '\.out$\|\.err$\|\.bak$')
[ "$(echo "$files" | wc -l)" -eq 11 ] || fail "not eleven plot files: $files"
if [ "${QUBRIX_E2E_UPDATE:-0}" = 1 ]; then
    sha256sum $files > "$here/plot_large_page/expected.sha256"
fi
sha256sum -c --quiet "$here/plot_large_page/expected.sha256" || fail "plot file bytes changed"
echo "large page pins: ok"
