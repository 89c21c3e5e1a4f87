#!/usr/bin/env bash
# A model and its command log move together. (a) A STATUS NEW run stopped
# between putting its new log in place and putting its new model in place
# leaves the older model beside the new log, its older log kept as .bak:
# the next opening puts that log back, keeps the new one as .new, removes
# the new model left beside its name, says so naming both files, and the
# log read back gives the model; so does the same state with that mending
# killed halfway. (b) A STATUS NEW start that fails (a link or a folder at
# the log's .bak) leaves the model, the log and every .bak and .tmp name
# as they were.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

printf 'ASSEMBLY NEW 10\nASSEMBLY NEW 20\nEXIT\n' > job.JNL
printf 'EXIT\n' > nothing.JNL

# (a) The older model and log, then what a new start leaves at the moment
# between its two renames: the new model whole beside its name, the older
# model also at its .bak (kept before the renames), the new log (its opening
# lines) at the name and the older one at its .bak.
# Then the same moment with the mending of it killed after the new log was
# copied aside: the next opening finds the same pair to mend.
mkdir new && (cd new && "$QUBRIX" /STATUS=NEW /NAME=M /COMMAND-FILE=../nothing "${line[@]}" < /dev/null > run.out 2>&1) ||
    fail "the new model"
for killed in "" "in the mending"; do
rm -rf M.* COPY.*
e2e_run old /STATUS=NEW /NAME=M /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the older model: exit code $E2E_STATUS"
ln M.MOD M.MOD.bak
mv M.JNL M.JNL.bak
cp new/M.MOD M.MOD.tmp
# The new log as its start left it: its closing note not yet written.
head -n -3 new/M.JNL > M.JNL
cp M.JNL new.copy
cp M.JNL.bak older.copy
if [ -n "$killed" ]; then
    rm M.MOD.tmp
    cp M.JNL M.JNL.new
fi
e2e_run reopen /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat reopen.out >&2; fail "(a) the reopening exits $E2E_STATUS"; }
grep -q "THE COMMAND LOG M.JNL WAS NOT MADE WITH THE MODEL FILE M.MOD" reopen.out &&
    grep -q "BACK FROM M.JNL.bak; THE NEW LOG IS KEPT AS M.JNL.new" reopen.out ||
    { cat reopen.out >&2; fail "(a) the log put back is not said"; }
[ ! -e M.MOD.tmp ] || fail "(a) the new model is left beside its name"
cmp -s new.copy <(head -c "$(stat -c %s new.copy)" M.JNL.new) ||
    fail "(a) the new log is not kept as M.JNL.new"
cmp -s older.copy <(head -c "$(stat -c %s older.copy)" M.JNL) || fail "(a) the older log is not back at M.JNL"
e2e_replay M COPY /STATUS=NEW || fail "(a) the log put back does not give the model"
e2e_run again /STATUS=OLD /NAME=M /COMMAND-FILE=nothing "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] && ! grep -q "NOT MADE WITH" again.out || fail "(a) the opening after it still finds the pair apart"
done

# (b) Older files at every name, a link at the log's .bak: the new start
# fails and every name keeps its file.
rm -rf M.* COPY.* b && mkdir b && cd b
e2e_run first /STATUS=NEW /NAME=M /COMMAND-FILE=../job "${line[@]}"
e2e_run second /STATUS=NEW /NAME=M /COMMAND-FILE=../nothing "${line[@]}"
[ -f M.MOD.bak ] && [ -f M.JNL.bak ] || fail "(b) no older .bak files to keep"
names() { for f in M.MOD M.MOD.bak M.JNL M.JNL.bak M.MOD.tmp M.JNL.tmp; do
    if [ -L "$f" ]; then echo "$f -> $(readlink "$f")"; elif [ -d "$f" ]; then echo "$f folder"; elif [ -e "$f" ]; then echo "$f $(stat -c '%i %h' "$f") $(md5sum < "$f")"; else echo "$f none"; fi
done; }
for obstacle in link folder; do
    rm -rf M.JNL.bak
    if [ $obstacle = link ]; then ln -s elsewhere M.JNL.bak; else mkdir M.JNL.bak; fi
    names > before
    e2e_run failed /STATUS=NEW /NAME=M /COMMAND-FILE=../job "${line[@]}"
    [ "$E2E_STATUS" -eq 1 ] || { cat failed.out >&2; fail "(b) a $obstacle at M.JNL.bak: exit code $E2E_STATUS"; }
    names > after
    diff before after || fail "(b) a $obstacle at M.JNL.bak: the failed start changed the model's or the log's names"
done
echo "ok"
