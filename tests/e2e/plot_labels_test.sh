#!/usr/bin/env bash
# PLOT AS-LAST-DISPLAY draws the labels LABEL drew on the display (node
# numbers, node symbols, boundary symbols, the origin symbol) in every plot
# format, and the display keeps them: a second plot draws the same page. In
# grey plots the classes of a load display's legend differ.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_needs qpdf
e2e_plot_views_model

label=$(printf '%s\n' "LABEL NODE-NUMBERS INTERNAL-NODE-NUMBER" BOUNDARY-CONDITION-SYMBOLS "NODE-SYMBOLS ALL-NODES" \
    ORIGIN-SYMBOL END)
last="PLOT AS-LAST-DISPLAY 'As shown' ' ' ' ' ' ' A4"

# plots <file name> <format> <colour> <commands>: the commands after the
# plot file is chosen, with the clock fixed.
plots() {
    cp model/JACKET.MOD model/JACKET.JNL .
    printf '%s\n' "SET PLOT FORMAT $2 COLOUR $3 PAGE-SIZE A4 END END" "SET PLOT FILE ' ' $1" END END "$4" EXIT > "$1.JNL"
    e2e_run_clocked "$1" /STATUS=OLD /NAME=JACKET "/COMMAND-FILE=$1" /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
    [ "$E2E_STATUS" -eq 0 ] || { cat "$1.out" >&2; fail "$1: exit code $E2E_STATUS"; }
    grep -q 'PLOTTING COMPLETED' "$1.out" || { cat "$1.out" >&2; fail "$1: no plot completed"; }
}

# Every format: the page with the labels is not the page without them, and
# holds more; everything else on it (the title block) is alike.
for format in POSTSCRIPT PDF SVG HPGL-2 HPGL-7550 CGM-BINARY 235 435 TARNO-NEUTRAL; do
    plots PLAIN "$format" ON "DISPLAY CURRENT-SUPERELEMENT
$last"
    plots LABELLED "$format" ON "DISPLAY CURRENT-SUPERELEMENT
$label
$last"
    plain=$(ls PLAIN.* | grep -v '\.out$\|\.err$\|\.JNL$\|\.bak$')
    labelled=$(ls LABELLED.* | grep -v '\.out$\|\.err$\|\.JNL$\|\.bak$')
    [ -s "$plain" ] && [ -s "$labelled" ] || fail "$format: no plot files: $plain $labelled"
    if [ "$format" = PDF ]; then
        qpdf --qdf --object-streams=disable "$plain" plain.qdf && qpdf --qdf --object-streams=disable "$labelled" labelled.qdf ||
            fail "qpdf does not read the PDF plots"
        plain=plain.qdf labelled=labelled.qdf
    fi
    cmp -s "$plain" "$labelled" && fail "$format: the labels LABEL drew are not on the AS-LAST-DISPLAY page"
    [ "$(stat -c %s "$labelled")" -gt "$(stat -c %s "$plain")" ] || fail "$format: the labelled page holds no more"
    rm -f PLAIN.* LABELLED.* ./*.qdf
done

# The display keeps its labels after the plot: the next AS-LAST-DISPLAY
# draws the same page again (SVG: a file a plot).
plots KEPT SVG ON "DISPLAY CURRENT-SUPERELEMENT
$label
$last
$last"
cmp -s KEPT.SVG KEPT-2.SVG || fail "the second plot of the labelled display differs from the first"

# A DISPLAY begins the labels anew: its plot is the page without them.
plots AGAIN SVG ON "DISPLAY CURRENT-SUPERELEMENT
$label
DISPLAY CURRENT-SUPERELEMENT
$last"
plots PLAIN SVG ON "DISPLAY CURRENT-SUPERELEMENT
$last"
cmp -s AGAIN.SVG PLAIN.SVG || fail "a DISPLAY after LABEL kept the labels"

# Grey plots of the load display: the legend's classes ("No loads",
# "1 load") fill in greys of their own, in every format that names its
# greys: SVG's fill colours, PostScript's grey values, PDF's.
load="DISPLAY LOAD LOADED-SUPERELEMENT 1
$last"
plots GREY SVG OFF "$load"
greys=$({ grep -o 'fill="#[0-9a-f]*"' GREY.SVG || true; } | grep -v ffffff | sort -u | wc -l)
[ "$greys" -ge 2 ] || fail "SVG: the legend's classes fill alike: $(grep -o 'fill="#[0-9a-f]*"' GREY.SVG | sort -u)"
plots GREY POSTSCRIPT OFF "$load"
greys=$({ grep -o '[0-9.][0-9.]* Gv' GREY.PS || true; } | sort -u | wc -l)
[ "$greys" -ge 2 ] || fail "PostScript: one grey for the legend's classes"
plots GREY PDF OFF "$load"
qpdf --qdf --object-streams=disable GREY.PDF grey.qdf || fail "qpdf does not read GREY.PDF"
# PDF fills black unless told: one class's grey is set, between black and white.
greys=$({ grep -a '^0\.[0-9]* g$' grey.qdf || true; } | sort -u | wc -l)
[ "$greys" -ge 1 ] || fail "PDF: one grey for the legend's classes"
echo "plot labels: ok"
