#!/usr/bin/env bash
# The sub-modelling task in whole runs, with a stand-in for PELKAN that
# checks PELKAN.INP column by column and reports what it read: the scope and
# settings reach the file, the file is exact, an older one is kept as
# ".bak", PELKANEL.MOD is removed, and a missing, failing or skipped PELKAN
# is said. The command log of a task replays to the same file.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
body() { grep -v '^%%' "$1"; }
export TARNO_PELKAN="$E2E_BUILD/tests/e2e/pelkan_standin"
export PELKAN_STANDIN_REPORT="$E2E_WORK/report"
# No INI file of the machine names a home directory with a pelkan in it.
export XDG_CONFIG_HOME="$E2E_WORK/config"
work=$(pwd -P)

# Runs the task's lines in a new model <name>: "TASK SUB-MODELLING", the
# lines, "TASK ASSEMBLY".
task() {
    local name=$1
    printf 'TASK SUB-MODELLING\n%s\nTASK ASSEMBLY\n' "$2" > "cmd_$name.JNL"
    rm -f report
    e2e_run "$name" /STATUS=NEW /NAME="M_$name" /COMMAND-FILE="cmd_$name" "${line[@]}"
    [ "$E2E_STATUS" -eq 0 ] || { cat "$name.out" >&2; fail "$name: exit code $E2E_STATUS"; }
}

default='tolerance=1.000000E-03
match=1
mixdof=1
results_prefix=
results_name=R1
submodel_prefix=
submodel_name=T1
scope=0
nsel=0'

# The stand-in's report: the defaults with the given key=value lines in
# place of theirs; entry lines follow nsel.
expect_report() {
    local name=$1 want=$default kv
    shift
    for kv in "$@"; do
        if grep -q "^${kv%%=*}=" <<< "$want"; then
            want=$(awk -v kv="$kv" -F= 'BEGIN { split(kv, p, "=") } $1 == p[1] { print kv; next } { print }' <<< "$want")
        else
            want+=$'\n'"$kv"
        fi
    done
    [ -f report ] || { cat "$name.out" >&2; fail "$name: PELKAN did not run"; }
    grep -qx 'argc=1' report || fail "$name: PELKAN was given arguments"
    grep -qx "cwd=$work" report || fail "$name: PELKAN ran in another folder"
    diff <(echo "$want") <(grep -v '^argc=\|^cwd=' report) || fail "$name: the file PELKAN read"
    [ -e PELKANEL.MOD ] && fail "$name: PELKANEL.MOD was left behind"
    return 0
}

# Scope and settings cases.
task defaults 'RUN SUB-MODELLING'
expect_report defaults
task all_but_one $'DEFINE SCOPE SUPER-ELEMENT INCLUDE ALL END EXCLUDE 5 1 END END\nRUN SUB-MODELLING'
expect_report all_but_one scope=2 nsel=1 'entry1=5 1'
task only_listed $'DEFINE SCOPE SUPER-ELEMENT EXCLUDE ALL END INCLUDE 5 1 7 2 END END\nRUN SUB-MODELLING'
expect_report only_listed scope=1 nsel=2 'entry1=5 1' 'entry2=7 2'
task taken_back $'DEFINE SCOPE SUPER-ELEMENT EXCLUDE 5 1 6 2 3 3 END INCLUDE 5 1 END END\nRUN SUB-MODELLING'
expect_report taken_back scope=2 nsel=2 'entry1=6 2' 'entry2=3 3'
task settings "SET COORDINATE-TOLERANCE 0.25
SET MATCH NODE
SET MIX-3-6-DOF ON
SET GLOBAL-RESULTS-FILE RUN/ GLOBAL
SET SUB-MODEL-INTERFACE-FILE SUB/ T7
RUN SUB-MODELLING"
expect_report settings tolerance=2.500000E-01 match=2 mixdof=2 results_prefix=RUN/ results_name=GLOBAL \
    submodel_prefix=SUB/ submodel_name=T7
cp PELKAN.INP settings.INP
task zero_tolerance $'SET COORDINATE-TOLERANCE 0\nSET MIX-3-6-DOF OFF\nRUN SUB-MODELLING'
expect_report zero_tolerance tolerance=0.000000E+00

# The file itself, byte for byte: every line begins with a blank, texts
# fill 260 columns.
task exact $'DEFINE SCOPE SUPER-ELEMENT EXCLUDE 12 3 END END\nSET GLOBAL-RESULTS-FILE \'\' RES\nRUN SUB-MODELLING'
{
    echo ' % SMCOOTOL <nrec> <cotol> * Coordinate tolerance'
    echo ' SMCOOTOL         1    1.000000E-03'
    echo ' % SMMATELN <nrec> <match> * Match node/node or node/element'
    echo ' SMMATELN         1         1'
    echo ' % SMMIXDOF <nrec> <mixdof> * Mixed 3 to 6 DOF on or off'
    echo ' SMMIXDOF         1         1'
    echo ' % SMGLOPRF <nrec> <gprfix> * Global results file prefix'
    printf ' SMGLOPRF         1 %-260s\n' ''
    echo ' % SMGLONAM <nrec> <gname>  * Global results file name'
    printf ' SMGLONAM         1 %-260s\n' RES
    echo ' % SMSUBPRF <nrec> <sprfix> * File prefix for the sub-model'
    printf ' SMSUBPRF         1 %-260s\n' ''
    echo ' % SMSUBNAM <nrec> <sname>  * File name for the sub-model'
    printf ' SMSUBNAM         1 %-260s\n' T1
    echo ' % SMSSCOPE <nrec> <scopfl> <nsel> * Super element scope'
    echo ' SMSSCOPE         2         2         1'
    echo ' %          <supel>  <index> * Super element no and index'
    echo '                 12         3'
    echo ' % SMENDFIL <nrec>          * End of file detected'
    echo ' SMENDFIL         1'
} > want.INP
cmp want.INP PELKAN.INP || { diff want.INP PELKAN.INP >&2; fail "PELKAN.INP is not as laid out"; }

# A second RUN keeps the first file as PELKAN.INP.bak.
rm -f PELKAN.INP PELKAN.INP.bak
task second_run $'RUN SUB-MODELLING\nSET MATCH NODE\nRUN SUB-MODELLING'
expect_report second_run match=2
grep -qx ' SMMATELN         1         1' PELKAN.INP.bak || fail "the first PELKAN.INP was not kept as .bak"
grep -qx ' SMMATELN         1         2' PELKAN.INP || fail "the second RUN did not write PELKAN.INP"

# The command log of a task replays into a fresh model to the same log and
# the same file.
body M_settings.JNL > replay.JNL
e2e_run replay /STATUS=NEW /NAME=M_replay /COMMAND-FILE=replay "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat replay.out >&2; fail "replay: exit code $E2E_STATUS"; }
diff <(body M_settings.JNL) <(body M_replay.JNL) || fail "the replayed command log differs"
cmp settings.INP PELKAN.INP || fail "the replayed task wrote another PELKAN.INP"

# A PELKAN that fails is said; the run goes on.
PELKAN_STANDIN_EXIT=7 task failing 'RUN SUB-MODELLING'
grep -q 'PELKAN ended with exit code 7' failing.out || fail "a failing PELKAN was not reported"
[ -e PELKANEL.MOD ] && fail "failing: PELKANEL.MOD was left behind"

# No PELKAN: said, and PELKANEL.MOD goes all the same.
touch PELKANEL.MOD
TARNO_PELKAN="$E2E_WORK/missing" task missing 'RUN SUB-MODELLING'
grep -q 'Cannot find PELKAN executable file.' missing.out || fail "a missing PELKAN was not reported"
grep -q 'environment variable named TARNO_PELKAN.' missing.out || fail "the missing PELKAN's message is cut"
[ -f report ] && fail "missing: something ran"
[ -e PELKANEL.MOD ] && fail "missing: PELKANEL.MOD was left behind"

# An empty scope (left by ending the dialogue) writes nothing and runs nothing.
rm -f PELKAN.INP PELKAN.INP.bak
task empty $'DEFINE SCOPE SUPER-ELEMENT EXCLUDE ALL END ..\nRUN SUB-MODELLING'
grep -q 'No super-elements are included in scope.' empty.out || fail "an empty scope was not refused"
[ -e PELKAN.INP ] && fail "empty: PELKAN.INP was written"
[ -f report ] && fail "empty: PELKAN ran"

# EXIT in the task ends the program: nothing after it runs.
printf 'TASK SUB-MODELLING\nEXIT\nASSEMBLY NEW 4\n' > cmd_exit.JNL
e2e_run exit /STATUS=NEW /NAME=M_exit /COMMAND-FILE=cmd_exit "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "exit: exit code $E2E_STATUS"
grep -q '^ ASSEMBLY' M_exit.JNL && fail "a command after the task's EXIT ran"
grep -qx ' TASK SUB-MODELLING' M_exit.JNL || fail "TASK is missing from the command log"
echo "sub-modelling: ok"
