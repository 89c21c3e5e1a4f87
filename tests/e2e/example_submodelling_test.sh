#!/usr/bin/env bash
# examples/submodelling run as its README says: the deck assembled, then the
# sub-modelling task writes PELKAN.INP for one panel in the scope and runs
# the stand-in program, whose failure is reported without ending the run.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
e2e_example_input submodelling
"$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" "$E2E_TOP/examples/submodelling/T1.FEM.ifb" T1.FEM || fail "cannot build T1.FEM"
export TARNO_PELKAN="$E2E_WORK/pelkan-standin.sh"
export XDG_CONFIG_HOME="$E2E_WORK/config"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)
e2e_run submodel /STATUS=NEW /NAME=DECK /COMMAND-FILE=submodel "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { tail submodel.out >&2; fail "exit code $E2E_STATUS"; }
# The records of PELKAN.INP, identifier and values.
records=$(grep -v '^ %' PELKAN.INP | awk '{ $1 = $1; print }' | tr '\n' '|')
[ "$records" = "SMCOOTOL 1 1.000000E-02|SMMATELN 1 2|SMMIXDOF 1 1|SMGLOPRF 1|SMGLONAM 1 R10|SMSUBPRF 1|SMSUBNAM 1 T7|SMSSCOPE 2 1 1|1 4|SMENDFIL 1|" ] ||
    fail "PELKAN.INP holds $records"
grep -q '^pelkan stand-in: global results file R10, sub-model T7$' submodel.out &&
    grep -q '^pelkan stand-in: superelement 1 index 4 in the scope$' submodel.out || fail "the stand-in did not read the settings"
grep -A2 'are included in scope' submodel.out | grep -q '^ *1 *4$' || fail "LIST did not show the scope"
# A program that fails is reported; the run goes on to its end.
rm DECK.*
PELKAN_EXIT=3 e2e_run failing /STATUS=NEW /NAME=DECK /COMMAND-FILE=submodel "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "a failing sub-modelling program: exit code $E2E_STATUS"
grep -q 'PELKAN ended with exit code 3' failing.out || fail "the failing program was not reported"
grep -q 'Task is switched to ASSEMBLY' failing.out || fail "the run did not go on after the failing program"
[ -f PELKAN.INP.bak ] || fail "the older PELKAN.INP was not kept"
echo "example submodelling: ok"
