#!/usr/bin/env bash
# Faces far smaller than a point on the page still hide and fill: a plate
# of 100 x 100 unit four-node shells over two diagonal beams 2 units below
# it, with a beam 1000 units long beside it that sets the scale, seen from
# straight above on A4 (each face about half a point a side). The
# hidden-line page and the filled page of this model must be those of the
# same model without the diagonal beams, byte for byte (the clock fixed
# through clock_shim): the plate hides them whole. The filled page fills
# every face; the hidden-line page fills none. The same holds with the
# hidden-line collection's memory budget so small that the pages are drawn
# in pieces.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# plate <diagonal beams 0 or 1>: the interface file T1.FEM.
plate() {
    awk -v diagonals="$1" 'BEGIN {
        n = 100; m = n + 1; k = 0
        print "IDENT 1 1 3 0"
        for (j = 0; j <= n; j++)
            for (i = 0; i <= n; i++) {
                k++; b = k == 1 ? 4 : 0
                print "GNODE", k, k, 6, 123456; print "GCOORD", k, i ".0", j ".0", "0.0"
                print "BNBCD", k, 6, b, b, b, b, b, b
            }
        split("0 0 -2|100 100 -2|0 100 -2|100 0 -2|0 -20 0|1000 -20 0", ends, "|")
        for (p = 1; p <= 6; p++) {
            split(ends[p], c, " ")
            print "GNODE", k + p, k + p, 6, 123456; print "GCOORD", k + p, c[1] ".0", c[2] ".0", c[3] ".0"
            print "BNBCD", k + p, 6, 0, 0, 0, 0, 0, 0
        }
        e = 0
        for (j = 0; j < n; j++)
            for (i = 0; i < n; i++) {
                e++; a = j * m + i + 1; print "GELMNT1", e, e, 24, 0, a, a + 1, a + 1 + m, a + m
            }
        for (p = diagonals ? 1 : 5; p <= 5; p += 2) { e++; print "GELMNT1", e, e, 15, 0, k + p, k + p + 1 }
        print "IEND 0 0 0 0" }' > T1.FEM.ifb
    e2e_build_descriptions
}

cat > job.JNL << 'JOB'
READ 1
END
ASSEMBLY NEW 10
INCLUDE 1
CHECK-INCLUDE
PERFORM-INCLUDE
END
SET PLOT FORMAT POSTSCRIPT COLOUR OFF PAGE-SIZE A4 END END
SET GRAPHICS EYE-DIRECTION 0 0 1
END
END
SET GRAPHICS HIDDEN ON
END
END
DISPLAY CURRENT-SUPERELEMENT
PLOT YES NO NO NONE NONE 'Hidden' ' ' ' ' ' ' A4
SET GRAPHICS PRESENTATION FILLED-ELEMENTS ON
END
END
DISPLAY CURRENT-SUPERELEMENT
PLOT YES NO NO NONE NONE 'Filled' ' ' ' ' ' ' A4
JOB

# pages <name> [VAR=value...]: runs the job on a new model, the plot file
# kept as <name>.PS.
pages() {
    local name=$1
    shift
    e2e_plot_clocked "$name" 2 "$@"
}
# The filled polygons of each page of a plot file, "page count" a line.
fills() { awk '/^%%Page:/ { page++ } { n[page] += gsub(/KrP/, "") } END { print n[1] + 0, n[2] + 0 }' "$1"; }

plate 1
pages beams
pages beams-pieces QUBRIX_TEST_HIDDEN_MEMORY=2000000
plate 0
pages plate
pages plate-pieces QUBRIX_TEST_HIDDEN_MEMORY=2000000
grep -q 'PICTURE TOO COMPLEX' beams-pieces.out && fail "in pieces: a piece was drawn without hidden lines"
cmp -s beams.PS plate.PS || fail "the beams below the plate are drawn"
cmp -s beams-pieces.PS plate-pieces.PS || fail "in pieces: the beams below the plate are drawn"
cmp -s beams.PS beams-pieces.PS && fail "in pieces: the plot file is the whole picture's; no piece was drawn"
read -r hidden filled < <(fills beams.PS)
[ "$hidden" -eq 0 ] || fail "the hidden-line page fills $hidden polygons"
[ "$filled" -ge 20000 ] || fail "the filled page fills $filled polygons, not every face"
read -r hidden filled < <(fills beams-pieces.PS)
[ "$filled" -ge 20000 ] || fail "in pieces: the filled page fills $filled polygons, not every face"
e2e_render beams.PS page-%d.pgm
echo "hidden small faces: ok"
