#!/usr/bin/env bash
# Every plot-file format's bytes, pinned: the jacket of plot_views plotted
# with the clock fixed in each format, colour and grey, upright and turned,
# on A4, A3 and US Letter as each format offers them; each file holds the
# kinds of page the program draws (the model with its labels, a turned view,
# the load display with its legend, hidden lines with filled elements). Each file must hash as the
# list in plot_pins/expected.sha256 says; with QUBRIX_E2E_UPDATE=1 the list
# is written anew.
source "$(dirname "$0")/lib.sh"
here="$(cd "$(dirname "$0")" && pwd)"
e2e_begin "$1"
e2e_plot_views_model

# The four kinds of page, as commands after the plot file is chosen.
pages=$(cat "$here/plot_views/pages")

# pin <file name> <format> <colour> <orientation> <page size>
pin() {
    cp model/JACKET.MOD model/JACKET.JNL .
    printf '%s\n' "SET PLOT FORMAT $2 COLOUR $3 ORIENTATION $4 PAGE-SIZE $5 END END" \
        "SET PLOT FILE ' ' $1" END END "$pages" EXIT > pins.JNL
    e2e_run_clocked "$1" /STATUS=OLD /NAME=JACKET /COMMAND-FILE=pins /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
    [ "$E2E_STATUS" -eq 0 ] || { cat "$1.out" >&2; fail "$1: exit code $E2E_STATUS"; }
    [ "$(grep -c 'PLOTTING COMPLETED' "$1.out")" -eq 4 ] || { cat "$1.out" >&2; fail "$1: not four plots completed"; }
}

pin PSGREY POSTSCRIPT OFF PORTRAIT A4
pin PSCOLOUR POSTSCRIPT ON LANDSCAPE A3
pin PSLETTER POSTSCRIPT ON PORTRAIT US-LETTER
pin HP2GREY HPGL-2 OFF PORTRAIT A4
pin HP2COLOUR HPGL-2 ON LANDSCAPE A4
pin HP2LETTER HPGL-2 ON PORTRAIT US-LETTER
pin HP7550 HPGL-7550 ON PORTRAIT A4
pin CGMBIN CGM-BINARY ON PORTRAIT A4
pin CGMCHAR 235 ON PORTRAIT A4
pin CGMTEXT 435 OFF PORTRAIT A4
pin NEUTRAL TARNO-NEUTRAL ON PORTRAIT A4

files=$(ls PSGREY.* PSCOLOUR.* PSLETTER.* HP2*.HPG2 HP7550.* CGM*.CGM* NEUTRAL.* | grep -v '\.out$\|\.err$\|\.bak$')
[ "$(echo "$files" | wc -l)" -eq 11 ] || fail "not eleven plot files: $files"
if [ "${QUBRIX_E2E_UPDATE:-0}" = 1 ]; then
    sha256sum $files > "$here/plot_pins/expected.sha256"
fi
sha256sum -c --quiet "$here/plot_pins/expected.sha256" || fail "plot file bytes changed"
echo "plot pins: ok"
