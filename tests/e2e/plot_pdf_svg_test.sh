#!/usr/bin/env bash
# PDF and SVG plots of the jacket of plot_views (the model with its labels, a
# turned view, the load display, hidden lines with filled elements): the PDF
# holds a page a PLOT and reads back whole (qpdf --check, pdfinfo); each SVG
# is a standalone document (xmllint) of its own, NAME.SVG then NAME-k.SVG;
# every page, rendered by pdftoppm and rsvg-convert (at 288 dpi, each 72-dpi
# pixel inked where any of its 16 is, as Ghostscript inks every pixel a line
# touches), has at least 99% of its ink within a pixel of the same PLOT's
# ink in PostScript rendered by Ghostscript at 72 dpi, and the other way round, upright on A4 and turned on A3. The
# formats are chosen by SET PLOT FORMAT and by /PLOT-FORMAT, where P still
# means POSTSCRIPT. A second run keeps the older files as ".bak", also the
# numbered SVG files it does not write again; links at a plot file's name
# are refused with exit code 4. In the graphics window /PLOT-FORMAT=SVG is
# taken and the plots are the line-mode files byte for byte.
source "$(dirname "$0")/lib.sh"
here="$(cd "$(dirname "$0")" && pwd)"
e2e_begin "$1"
e2e_needs qpdf pdfinfo pdftoppm xmllint rsvg-convert convert gs xvfb-run
e2e_plot_views_model
agree="$E2E_BUILD/tests/e2e/ink_agreement"

# The four kinds of page, as commands after the plot file is chosen.
pages=$(cat "$here/plot_views/pages")

# plots <file name> <format> <orientation> <page size> [qualifiers...]
plots() {
    local name=$1 format=$2 orientation=$3 size=$4
    shift 4
    cp model/JACKET.MOD model/JACKET.JNL .
    { [ "$format" = - ] || echo "SET PLOT FORMAT $format END END"
      printf '%s\n' "SET PLOT COLOUR ON ORIENTATION $orientation PAGE-SIZE $size END END" \
          "SET PLOT FILE ' ' $name" END END "$pages" EXIT; } > "$name.JNL"
    # The clock fixed: the title block's date and time alike in every format.
    e2e_run_clocked "$name" /STATUS=OLD /NAME=JACKET "/COMMAND-FILE=$name" /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE "$@"
    [ "$E2E_STATUS" -eq 0 ] || { cat "$name.out" >&2; fail "$name: exit code $E2E_STATUS"; }
    [ "$(grep -c 'PLOTTING COMPLETED' "$name.out")" -eq 4 ] || { cat "$name.out" >&2; fail "$name: not four plots"; }
}

# render_ps <file> <stem>: stem-1.pgm .. at 72 dpi, the sheet turned upright
# when the picture lies on it turned. The sheet's last row, part of a point
# past its top (1190.55 points are 1191 pixels), turns into the first column:
# it is cut off, so that the page starts where the PDF's and SVG's start.
render_ps() {
    gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pgmraw -r72 -sOutputFile="$2-%d.pgm" "$1" 2> gs.err ||
        { cat gs.err >&2; fail "Ghostscript cannot render $1"; }
    if grep -q '^%%Orientation: Landscape' "$1"; then
        for page in "$2"-*.pgm; do convert "$page" -rotate -90 -chop 1x0 "$page"; done
    fi
}

# check_pdf <file> <pages> <width> <height>
check_pdf() {
    qpdf --check "$1" > qpdf.out 2>&1 || { cat qpdf.out >&2; fail "qpdf does not read $1 whole"; }
    pdfinfo "$1" > pdfinfo.out 2>&1 || { cat pdfinfo.out >&2; fail "pdfinfo does not read $1"; }
    grep -q "^Pages: *$2\$" pdfinfo.out || fail "$1: not $2 pages: $(grep Pages pdfinfo.out)"
    grep -q "^Page size: *$3 x $4 pts" pdfinfo.out || fail "$1: page size $(grep 'Page size' pdfinfo.out)"
}

# PDF against PostScript, A4 upright and A3 turned.
for page in "PORTRAIT A4 595.28 841.89" "LANDSCAPE A3 1190.55 841.89"; do
    read -r orientation size width height <<< "$page"
    plots "P$size" POSTSCRIPT "$orientation" "$size"
    plots "D$size" PDF "$orientation" "$size"
    check_pdf "D$size.PDF" 4 "$width" "$height"
    render_ps "P$size.PS" "ps$size"
    pdftoppm -r 288 -gray "D$size.PDF" "pdf$size"
    for k in 1 2 3 4; do
        "$agree" "ps$size-$k.pgm" "pdf$size-$k.pgm" 4 > agree.out ||
            { cat agree.out >&2; fail "$size page $k: the PDF does not draw what PostScript draws"; }
    done
done

# SVG: a file a PLOT, each a document of its own, rendered like the PDF.
plots S SVG PORTRAIT A4
for k in 1 2 3 4; do
    file=S-$k.SVG
    [ "$k" -eq 1 ] && file=S.SVG
    [ -s "$file" ] || fail "no $file"
    xmllint --noout "$file" || fail "$file is no well-formed XML"
    grep -q 'width="210mm" height="297mm" viewBox="0 0 595.28 841.89"' "$file" || fail "$file: not an A4 page in mm"
    rsvg-convert -d 288 -p 288 -b white "$file" -o svg-$k.png || fail "rsvg-convert cannot render $file"
    convert svg-$k.png -flatten -colorspace gray -depth 8 svg-$k.pgm
    "$agree" "psA4-$k.pgm" "svg-$k.pgm" 4 > agree.out ||
        { cat agree.out >&2; fail "SVG page $k does not draw what PostScript draws"; }
done
ls S-5.SVG 2> /dev/null && fail "a fifth SVG file from four plots"

# A second run into the same names: each older file kept as ".bak", and the
# numbered SVG files of the earlier run that this one does not write again
# are kept as ".bak" too once its first file is in place.
cp S-4.SVG s4.before
cp model/JACKET.MOD model/JACKET.JNL .
printf '%s\n' "SET PLOT FORMAT SVG END END" "SET PLOT FILE ' ' S" END END "DISPLAY CURRENT-SUPERELEMENT" \
    "PLOT YES NO NO NONE NONE 'Again' ' ' ' ' ' ' A4" "PLOT YES NO NO NONE NONE 'Again' ' ' ' ' ' ' A4" EXIT > again.JNL
e2e_run again /STATUS=OLD /NAME=JACKET /COMMAND-FILE=again /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { cat again.out >&2; fail "again: exit code $E2E_STATUS"; }
[ -s S.SVG ] && [ -s S.SVG.bak ] && [ -s S-2.SVG ] && [ -s S-2.SVG.bak ] || fail "the second run did not keep the older files"
[ ! -e S-3.SVG ] && [ ! -e S-4.SVG ] && [ -s S-3.SVG.bak ] && cmp -s S-4.SVG.bak s4.before ||
    fail "the earlier run's numbered files were not kept as .bak: $(ls S*)"
grep -q Again S.SVG || grep -q '<path' S.SVG || fail "the new S.SVG is not the second run's"

# In the graphics window, on a virtual display: /PLOT-FORMAT=SVG is taken
# from the windowed program's list of hardcopy devices (the printer is in
# it too), and the window's SVG, PDF and PostScript plots, every kind of
# page, hidden lines with filled elements too, are the line-mode files byte
# for byte: a plot does not depend on the screen it was made from.
mkdir windowed line
for folder in windowed line; do
    cp model/JACKET.MOD model/JACKET.JNL "$folder/"
    printf '%s\n' "SET PLOT FILE ' ' W" END END "$pages" "SET PLOT FORMAT PDF END END" \
        "SET PLOT FILE ' ' W" END END "$pages" "SET PLOT FORMAT POSTSCRIPT END END" \
        "SET PLOT FILE ' ' W" END END "$pages" EXIT > "$folder/both.JNL"
done
cat > windowed/inside.sh << INSIDE
#!/usr/bin/env bash
LD_PRELOAD="$E2E_BUILD/tests/e2e/libclock_shim.so" QUBRIX_FIXED_TIME=1781000000 TZ=UTC \\
    "$QUBRIX" /STATUS=OLD /NAME=JACKET /COMMAND-FILE=both /PLOT-FORMAT=SVG /HEADER=NONE < /dev/null > run.out 2> run.err
echo "exit \$?" > outcome
INSIDE
chmod +x windowed/inside.sh
(cd windowed && timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" ./inside.sh > xvfb.out 2>&1) || true
[ "$(cat windowed/outcome 2> /dev/null)" = "exit 0" ] || { cat windowed/run.out windowed/xvfb.out >&2; fail "the windowed plots did not run to their end"; }
(cd line && LD_PRELOAD="$E2E_BUILD/tests/e2e/libclock_shim.so" QUBRIX_FIXED_TIME=1781000000 TZ=UTC \
    "$QUBRIX" /STATUS=OLD /NAME=JACKET /COMMAND-FILE=both /PLOT-FORMAT=SVG /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE \
    < /dev/null > run.out 2>&1) || fail "the line-mode plots: exit code $?"
for file in W.SVG W-2.SVG W-3.SVG W-4.SVG W.PDF W.PS; do
    [ -s "line/$file" ] || fail "line mode wrote no $file"
    cmp -s "line/$file" "windowed/$file" || fail "the windowed $file differs from line mode's"
    [ "${file%.SVG}" = "$file" ] || xmllint --noout "line/$file" || fail "$file is no well-formed XML"
done
check_pdf line/W.PDF 4 595.28 841.89
[ "$(grep -c '^%%Page:' line/W.PS)" -eq 4 ] || fail "line/W.PS: not four pages"

# /PLOT-FORMAT names PDF and SVG in full; P is still POSTSCRIPT.
plots Q - PORTRAIT A4 /PLOT-FORMAT=PDF
check_pdf Q.PDF 4 595.28 841.89
plots R - PORTRAIT A4 /PLOT-FORMAT=P
[ -s R.PS ] || fail "/PLOT-FORMAT=P did not plot PostScript"

# Links at the name or at the name written under are refused: exit code 4,
# the link left alone.
ln -s ../victim LINKED.PDF
ln -s ../victim LINKED.SVG.tmp
for format in PDF SVG; do
    cp model/JACKET.MOD model/JACKET.JNL .
    printf '%s\n' "SET PLOT FORMAT $format END END" "SET PLOT FILE ' ' LINKED" END END "DISPLAY CURRENT-SUPERELEMENT" \
        "PLOT YES NO NO NONE NONE 'Link' ' ' ' ' ' ' A4" EXIT > linked.JNL
    e2e_run linked /STATUS=OLD /NAME=JACKET /COMMAND-FILE=linked /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
    [ "$E2E_STATUS" -eq 4 ] || { cat linked.out >&2; fail "$format: a link at the name gave exit code $E2E_STATUS"; }
    grep -q 'SYMBOLIC LINK' linked.out || fail "$format: the link is not said"
done
[ -L LINKED.PDF ] && [ -L LINKED.SVG.tmp ] && [ ! -e ../victim ] || fail "a planted link was touched or followed"
# A full disk, where a small file system can be mounted (as root): the plot
# is lost with its reason and exit code 4, the older file kept, nothing left
# beside it. The job ends with the plot that meets the full disk: a later
# plot small enough to fit would rightly make a new file of the name.
mkdir small
full_pages=$(printf '%s\n' "$pages" | sed -n '1,/^PLOT AS-LAST-DISPLAY/p')
if mount -t tmpfs -o size=8k tmpfs small 2> /dev/null; then
    trap 'umount "$E2E_WORK/small"; rm -rf "$E2E_WORK"' EXIT
    for format in PDF SVG; do
        rm -f small/*
        echo "older" > "small/FULL.$format"
        cp model/JACKET.MOD model/JACKET.JNL .
        printf '%s\n' "SET PLOT FORMAT $format END END" "SET PLOT FILE 'small/' FULL" END END "$full_pages" EXIT > full.JNL
        e2e_run full /STATUS=OLD /NAME=JACKET /COMMAND-FILE=full /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
        [ "$E2E_STATUS" -eq 4 ] || { cat full.out >&2; fail "$format: a full disk gave exit code $E2E_STATUS"; }
        grep -q 'ERROR WHEN WRITING PLOT FILE' full.out && grep -q 'NO SPACE LEFT ON DEVICE' full.out ||
            { cat full.out >&2; fail "$format: the full disk is not said"; }
        grep -q 'AN OLDER FILE OF THAT NAME IS KEPT' full.out || fail "$format: the older file kept is not said"
        [ "$(ls small)" = "FULL.$format" ] && [ "$(cat "small/FULL.$format")" = older ] ||
            fail "$format: the older file was not kept alone: $(ls small)"
    done
fi
echo "plot pdf svg: ok"
