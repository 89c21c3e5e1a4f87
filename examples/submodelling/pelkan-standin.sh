#!/bin/sh
# A stand-in for the family's sub-modelling program, for trying the task
# without it: it says what PELKAN.INP asks for and ends with the exit code
# PELKAN_EXIT names (0 unless set). The program runs in the folder of the
# run, without arguments.
[ -f PELKAN.INP ] || { echo "pelkan stand-in: no PELKAN.INP" >&2; exit 2; }
field() { awk -v id="$1" '$1 == id { print $3 }' PELKAN.INP; }
echo "pelkan stand-in: global results file $(field SMGLONAM), sub-model $(field SMSUBNAM)"
echo "pelkan stand-in: match $(field SMMATELN) (1 node to element, 2 node to node), tolerance $(field SMCOOTOL)"
awk '$1 == "SMSSCOPE" { n = $4; next } n > 0 && $1 !~ /^%/ { print "pelkan stand-in: superelement " $1 " index " $2 " in the scope"; n-- }' PELKAN.INP
exit "${PELKAN_EXIT:-0}"
