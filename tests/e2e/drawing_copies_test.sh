#!/usr/bin/env bash
# DISPLAY, PLOT and LOAD COMBINATION on copies of copies: assembly 30 holds
# two copies of 20, which holds copies of 10 (one of them deleted and
# included again) beside a plate, and 10 holds plates, one deleted and
# included again, so that the occurrences stand out of their creation
# order. What the run prints, the PostScript file of a plot of the whole
# assembly and of its loads (time fixed through clock_shim) and the model
# file's words (as qubrix-modelcheck dumps them, with the placements the
# drawing walk stores) are pinned in drawing_copies/.
# QUBRIX_E2E_UPDATE=1 writes them anew.
source "$(dirname "$0")/lib.sh"
cases="$(cd "$(dirname "$0")" && pwd)/cases"
expected="$(cd "$(dirname "$0")" && pwd)/drawing_copies"
e2e_begin "$1"
e2e_case_input "$cases/plot_to_postscript"
rm -f job.JNL

# include <type> [placement...]: one inclusion, checked without a report.
include() { printf '%s\n' "$*" NOPRINT-CHECK-INCLUDE PERFORM-INCLUDE; }
# terms <type> <index>...: one combination term of load case 1, factor
# 1.0 plus a tenth of the index, per index.
terms() {
    local type=$1 index
    shift
    for index in "$@"; do printf '%s\n' "$type $index 1 1.$index" END; done
}
super="BOUNDARY SUPER SUPER SUPER SUPER SUPER SUPER GLOBAL SELECT ALL"
{
    printf '%s\n' "READ 1" 2 END "ASSEMBLY NEW 10" INCLUDE
    include 1
    include 1 TRANSLATE 10 0 0
    include 2 TRANSLATE 20 0 0
    include 1 TRANSLATE 30 0 0
    echo END
    printf "%s\n" "DELETE INCLUDED 1 2 END" END
    echo INCLUDE
    include 1 TRANSLATE 10 0 0
    echo END
    echo "LOAD COMBINATION 1"
    terms 1 1 3 4
    terms 2 1
    printf '%s\n' END END END "$super"
    printf '%s\n' "ASSEMBLY NEW 20" INCLUDE
    include 10
    include 10 TRANSLATE 0 20 0
    include 1 TRANSLATE 50 0 0
    include 10 TRANSLATE 0 40 0
    echo END
    printf "%s\n" "DELETE INCLUDED 10 2 END" END
    echo INCLUDE
    include 10 TRANSLATE 0 60 0
    echo END
    echo "LOAD COMBINATION 1"
    terms 10 1 3 4
    terms 1 8
    printf '%s\n' END END END "$super"
    printf '%s\n' "ASSEMBLY NEW 30" INCLUDE
    include 20
    include 20 TRANSLATE 100 0 0
    echo END
    echo "LOAD COMBINATION 1"
    terms 20 1 2
    printf '%s\n' END END END
    echo "SET PLOT FORMAT POSTSCRIPT COLOUR OFF PAGE-SIZE A4 END END"
    echo "DISPLAY CURRENT-SUPERELEMENT"
    echo "PLOT YES YES YES ALL-NODES INTERNAL-NODE-NUMBER 'Copies' 'of copies' ' ' ' ' A4"
    echo "DISPLAY LOAD LOADED-SUPERELEMENT 1"
    echo "PLOT AS-LAST-DISPLAY 'Loads' ' ' ' ' ' ' A4"
    echo EXIT
} > job.JNL
LD_PRELOAD="$E2E_BUILD/tests/e2e/libclock_shim.so" QUBRIX_FIXED_TIME=1781000000 TZ=UTC \
    e2e_run job /STATUS=NEW /NAME=COPIES /COMMAND-FILE=job /INTERFACE=LINE /FORCED-EXIT /HEADER=NONE
[ "$E2E_STATUS" -eq 0 ] || { cat job.out >&2; fail "job: exit code $E2E_STATUS"; }
[ "$(grep -c 'PLOTTING COMPLETED' job.out)" -eq 2 ] || fail "not two PLOTTING COMPLETED"
sha256sum < COPIES.PS | cut -d' ' -f1 > plot.sha256
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump COPIES.MOD > dump || fail "COPIES.MOD is not sound"
sha256sum < dump | cut -d' ' -f1 > dump.sha256
for f in job.out plot.sha256 dump.sha256; do
    e2e_expect "$f" "$expected/$f"
done
echo "drawing copies: ok"
