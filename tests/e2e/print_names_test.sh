#!/usr/bin/env bash
# Set names and zeros in PRINT and the set commands, on the model of
# model_driver: PRINT SET prints a set whose name begins with END (only the
# word END itself ends the prompt) and a set whose name abbreviates END or
# ALL-SETS, while such a word without a set of its name is that
# alternative; the sentences about set names hold the
# name without padding, and the reports print zero without a sign. The
# command log of the batch run replays to the same log and model.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
driver="$E2E_BUILD/tests/e2e/model_driver"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

e2e_driver_models PRN COPY

cat > job.JNL <<'JOB'
DEFINE SET ENDX UNION-WITH NODE SINGLE 1 1 1 END END
END
PRINT SET ENDX
A
E
DEFINE SET E UNION-WITH NODE SINGLE 1 1 1 END END
END
DEFINE SET AL UNION-WITH NODE SINGLE 1 1 1 END END
END
PRINT SET E
AL
END
TAG GROUP 1 1 1 10 9 END
BOUNDARY SUPER SUPER SUPER FREE FREE FREE GLOBAL TAGGED
TRANSFORMATION 2 0 1 0 0 0 1
END
PRINT TRANSFORMATION ALL
END
END
ASSEMBLY NEW 20
INCLUDE 10 NOPRINT-CHECK-INCLUDE
PERFORM-INCLUDE
END
PRINT ELEMENT
END
EXIT
JOB
e2e_run job /NAME=PRN /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat job.out >&2; fail "job: exit code $E2E_STATUS"; }
[ "$(grep -c "SET: ENDX" job.out)" -eq 2 ] || fail "PRINT SET ENDX and A (ALL-SETS) did not print ENDX twice"
# Without a set of that name, A and E abbreviate ALL-SETS and END; with sets
# named E and AL, those words print the sets, and END typed whole still ends.
grep -q "SET: E$" job.out || fail "PRINT SET E did not print the set E"
grep -q "SET: AL$" job.out || fail "PRINT SET AL did not print the set AL"
grep -q "ILLEGAL COMMAND" job.out && fail "a word after PRINT SET was read as a command"
grep -A1 "^------ ------ ------ ---" job.out | grep -qx "    10      1      2  NO    0.0    0.0    0.0      0.000      0.000      0.000" ||
    { cat job.out >&2; fail "PRINT ELEMENT of an unrotated include"; }
sed -n '/Transformation number: *2/,+3p' job.out | grep -q -- '-0\.000' && fail "PRINT TRANSFORMATION shows -0.000"
sed -n '/Transformation number: *2/,+3p' job.out | grep -q -- ' -1\.000' || fail "PRINT TRANSFORMATION lost a sign"

e2e_replay PRN COPY

# Refused set names, typed: each sentence holds the name as typed.
printf 'ASSEMBLY OLD 10\nDEFINE SET ENDS\nROW END\nTAG SET NOSUCH\nENDS END\nEXIT\n' > answers
e2e_run typed /NAME=PRN /INPUT=answers "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat typed.out >&2; fail "typed: exit code $E2E_STATUS"; }
for said in "The name ENDS is used. Please give a new name" "SET NOSUCH does not exist. Please give a new name"; do
    grep -q "$said" typed.out || { cat typed.out >&2; fail "typed: no \"$said\""; }
done
echo "print names: ok"
