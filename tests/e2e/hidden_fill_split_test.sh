#!/usr/bin/env bash
# A filled hidden-line page drawn in pieces is the page drawn whole: a plate
# of 40 x 40 four-node shells seen along a diagonal, filled, in colour, on
# A4, once whole and twice with the hidden-line collection's memory budget
# so small that the page is drawn in pieces (a level and two levels deep).
# Each piece fills up to its border, and the lines that cross the border
# were drawn in the piece before: the fill of the piece after them must not
# cover the half of their width that lies across it. Rendered at 300 dpi,
# the pages in pieces may differ from the whole page only where a line
# split at a border rounds to other pixels: as many line pixels turn into
# fill as fill pixels into line, give or take. A covered half of a line
# turns only line into fill (about 360 and 980 pixels more, without the
# line drawn again).
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
command -v gs > /dev/null || fail "Ghostscript (gs) is not installed: make deps"

awk 'BEGIN {
    n = 40; m = n + 1; k = 0
    print "IDENT 1 1 3 0"
    for (j = 0; j <= n; j++)
        for (i = 0; i <= n; i++) {
            k++; b = k == 1 ? 4 : 0
            print "GNODE", k, k, 6, 123456; print "GCOORD", k, i ".0", j ".0", "0.0"
            print "BNBCD", k, 6, b, b, b, b, b, b
        }
    e = 0
    for (j = 0; j < n; j++)
        for (i = 0; i < n; i++) {
            e++; a = j * m + i + 1; print "GELMNT1", e, e, 24, 0, a, a + 1, a + 1 + m, a + m
        }
    print "IEND 0 0 0 0" }' > T1.FEM.ifb
e2e_build_descriptions

cat > job.JNL << 'JOB'
READ 1
END
ASSEMBLY NEW 10
INCLUDE 1
CHECK-INCLUDE
PERFORM-INCLUDE
END
SET PLOT FORMAT POSTSCRIPT COLOUR ON PAGE-SIZE A4 END END
SET GRAPHICS EYE-DIRECTION 1 -1.2 0.8
END
END
SET GRAPHICS HIDDEN ON
END
END
SET GRAPHICS PRESENTATION FILLED-ELEMENTS ON
END
END
DISPLAY CURRENT-SUPERELEMENT
PLOT YES NO NO NONE NONE 'Filled' ' ' ' ' ' ' A4
JOB

# page <name> [VAR=value...]: runs the job on a new model with the clock
# fixed, its page rendered into <name>.pgm.
page() {
    local name=$1
    shift
    e2e_plot_clocked "$name" 1 "$@"
    gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pgmraw -r300 -sOutputFile="$name.pgm" "$name.PS" 2> gs.err ||
        { cat gs.err >&2; fail "Ghostscript cannot render $name.PS"; }
}

page whole
for budget in 300000 100000; do
    page "pieces-$budget" QUBRIX_TEST_HIDDEN_MEMORY=$budget
    cmp -s whole.PS "pieces-$budget.PS" && fail "budget $budget: no piece was drawn"
    [ "$(stat -c %s whole.pgm)" -eq "$(stat -c %s "pieces-$budget.pgm")" ] || fail "budget $budget: another page size"
    # The pixels that differ (cmp -l: offset and both bytes in octal): a
    # line's are dark grey, the fill's light grey, the page's white.
    read -r covered uncovered < <(cmp -l whole.pgm "pieces-$budget.pgm" |
        awk 'function octal(s,  v, i) { for (i = 1; i <= length(s); i++) v = 8 * v + substr(s, i, 1); return v }
             { a = octal($2); b = octal($3)
               if (a < 160 && b >= 160) lost++; else if (b < 160 && a >= 160) gained++ }
             END { print lost + 0, gained + 0 }')
    [ "$covered" -le $((2 * uncovered + 20)) ] ||
        fail "budget $budget: $covered line pixels covered in pieces, $uncovered the other way"
done
echo "hidden fill pieces: ok"
