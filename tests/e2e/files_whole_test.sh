#!/usr/bin/env bash
# Files on disk stay whole. A link planted at the name of any file a run
# writes (the model, its journal and backup, the print file, the interface
# file and its temporary and backup names, the command log, the run log and
# its backup, PELKAN.INP) is reported and left as it is, and nothing is
# written through it, whether it points at a file or at nothing; a hard
# link's other name is never written either. A new model whose start fails
# leaves the older model and log. A model
# file cut short is refused at its opening; a new model killed as its run
# begins reopens.
source "$(dirname "$0")/lib.sh"
job=$(cd "$(dirname "$0")/cases/assembly_job" && pwd)
e2e_begin "$1"
export TARNO_PELKAN="$E2E_BUILD/tests/e2e/pelkan_standin"
export PELKAN_STANDIN_REPORT="$E2E_WORK/report"
export XDG_CONFIG_HOME="$E2E_WORK/config"
cp "$job"/input/* .
for description in *.ifb; do
    "$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" "$description" "${description%.ifb}" || fail "cannot build $description"
done
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

e2e_run job /STATUS=NEW /NAME=JACKET /COMMAND-FILE=job "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || fail "the job: exit code $E2E_STATUS"
mkdir saved outside
cp JACKET.MOD JACKET.JNL T10.FEM saved/
printf '%s\n' "ASSEMBLY OLD 10" "TAG GROUP 1 1 1 7 3 END" "PRINT ALL" "END" "WRITE 10" "EXIT" > again.JNL
printf '%s\n' "TASK SUB-MODELLING" "RUN SUB-MODELLING" "TASK ASSEMBLY" "EXIT" > task.JNL
printf '%s\n' "SET PRINT FILE LINEPRINTER" END END "ASSEMBLY OLD 10" "PRINT ALL" END "EXIT" > lineprinter.JNL
printf '%s\n' "ASSEMBLY NEW 30" "EXIT" > fresh.JNL

# One planted link: the run over the saved model, then the link must still
# point where it did and the file it points at be as it was.
planted() {
    local name=$1 kind=$2 status=$3 commands=$4
    local target="$E2E_WORK/outside/victim"
    rm -f JACKET.MOD* JACKET.JNL JACKET.LIS* PRINT T10.FEM* QUBRIX.MLG* PELKAN.INP* "$target"
    cp saved/* .
    [ "$kind" = file ] && echo "victim" > "$target"
    echo "older log" > QUBRIX.MLG
    echo "older file" > PELKAN.INP
    rm -f "$name"
    ln -s "$target" "$name"
    local status_now=0
    "$QUBRIX" /STATUS="$status" /NAME=JACKET /COMMAND-FILE="$commands" "${line[@]}" < /dev/null \
        > planted.out 2> planted.err || status_now=$?
    [ "$status_now" -le 4 ] || fail "$name ($kind): the program ended with $status_now"
    [ -L "$name" ] && [ "$(readlink "$name")" = "$target" ] || fail "$name ($kind): the link was changed"
    if [ "$kind" = file ]; then
        [ "$(cat "$target")" = victim ] || fail "$name: written through the link"
    else
        [ ! -e "$target" ] || fail "$name: a file was made through the dangling link"
    fi
    grep -q "a link stands at this name" planted.err || fail "$name ($kind): the link was not reported"
    "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" JACKET.MOD > check.out || { cat check.out planted.out >&2; fail "$name ($kind): the model is damaged"; }
}

for kind in dangling file; do
    planted JACKET.MOD.journal "$kind" OLD again
    planted JACKET.LIS "$kind" OLD again
    planted PRINT "$kind" OLD lineprinter
    planted T10.FEM "$kind" OLD again
    planted T10.FEM.tmp "$kind" OLD again
    planted T10.FEM.bak "$kind" OLD again
    planted JACKET.JNL "$kind" OLD again
    planted JACKET.JNL "$kind" NEW again
    planted JACKET.MOD.bak "$kind" NEW again
    planted QUBRIX.MLG "$kind" OLD again
    planted QUBRIX.MLG.bak "$kind" OLD again
    planted PELKAN.INP "$kind" OLD task
    planted PELKAN.INP.bak "$kind" OLD task
done
# Where the interface file was refused, the older one stayed.
cmp -s T10.FEM saved/T10.FEM || fail "a refused WRITE changed T10.FEM"

# A hard link planted at an output's name: the file under its other name is
# never written. A file written in place at its name (the command log of an
# older model, appended; the line printer's file) is refused with a message
# and the exit code a symbolic link there gives (1 for the log, 4 for a print
# file not written); a file replaced or made anew takes the name from the
# link and the run goes on.
hard_planted() {
    local name=$1 status=$2 commands=$3 expected=$4
    local target="$E2E_WORK/outside/victim"
    rm -f JACKET.MOD* JACKET.JNL JACKET.LIS* T10.FEM* QUBRIX.MLG* PRINT "$target"
    cp saved/* .
    echo "victim" > "$target"
    rm -f "$name"
    ln "$target" "$name"
    e2e_run hard /STATUS="$status" /NAME=JACKET /COMMAND-FILE="$commands" "${line[@]}"
    [ "$E2E_STATUS" -eq "$expected" ] || { cat hard.out hard.err >&2; fail "hard link at $name: exit code $E2E_STATUS, expected $expected"; }
    [ "$(cat "$target")" = victim ] || fail "hard link at $name: written through"
    if [ "$expected" -ne 0 ]; then
        grep -q "^$name: a hard link stands at this name (its file has 2 names); nothing is written through it" hard.err ||
            { cat hard.err >&2; fail "hard link at $name: not reported"; }
        [ "$(stat -c %i "$name")" = "$(stat -c %i "$target")" ] || fail "hard link at $name: the name was taken from the link"
    else
        [ ! -e "$name" ] || [ "$(stat -c %i "$name")" != "$(stat -c %i "$target")" ] ||
            fail "hard link at $name: the name still holds the other file"
        "$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" JACKET.MOD > check.out || fail "hard link at $name: the model is damaged"
    fi
}
hard_planted JACKET.JNL OLD again 1
hard_planted PRINT OLD lineprinter 4
hard_planted JACKET.LIS OLD again 0
hard_planted T10.FEM OLD again 0
hard_planted T10.FEM.tmp OLD again 0
hard_planted JACKET.MOD.bak NEW fresh 0
hard_planted QUBRIX.MLG OLD again 0

# The model file is written in place at its name: a symbolic link there or
# a second name of its file is named and refused, exit code 1, and nothing
# is written, beside the link either. Its own .bak as a second name (a run
# killed between keeping the older model and renaming the new one in) is
# dropped, said on standard error, and the model opens.
model_linked() {
    local what=$1 message=$2
    e2e_run linked /STATUS=OLD /NAME=JACKET /COMMAND-FILE=again "${line[@]}"
    [ "$E2E_STATUS" -eq 1 ] || { cat linked.out linked.err >&2; fail "$what: exit code $E2E_STATUS, expected 1"; }
    grep -q "^JACKET.MOD: $message" linked.err || { cat linked.err >&2; fail "$what: not named"; }
    grep -q "ERROR WHEN OPENING MODEL" linked.out || fail "$what: no message 5"
    ls JACKET.MOD.journal outside/*.journal 2> /dev/null && fail "$what: a journal was made"
    [ ! -e T10.FEM.bak ] || fail "$what: the run went on and wrote T10.FEM"
    [ "$(grep -c 'OPENED DATE' JACKET.JNL)" -eq "$(grep -c 'OPENED DATE' saved/JACKET.JNL)" ] ||
        fail "$what: the command log was appended to"
}
rm -f JACKET.MOD* JACKET.JNL T10.FEM*
cp saved/* .
mv JACKET.MOD outside/real.MOD
ln -s outside/real.MOD JACKET.MOD
model_linked "a symbolic link at the model's name" "a link stands at this name"
cmp -s outside/real.MOD saved/JACKET.MOD && [ -L JACKET.MOD ] || fail "the linked model or the link changed"
rm JACKET.MOD outside/real.MOD
cp saved/JACKET.MOD .
ln JACKET.MOD outside/keep.MOD
model_linked "a second name of the model's file" "a hard link stands at this name (its file has 2 names)"
cmp -s outside/keep.MOD saved/JACKET.MOD && [ "$(stat -c %h JACKET.MOD)" -eq 2 ] || fail "the hard-linked model changed"
rm outside/keep.MOD
ln JACKET.MOD JACKET.MOD.bak
e2e_run twin /STATUS=OLD /NAME=JACKET /COMMAND-FILE=fresh "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat twin.out twin.err >&2; fail "the model's own .bak twin: exit code $E2E_STATUS"; }
grep -q "^JACKET.MOD.bak: a second name of JACKET.MOD, left by a replacement that did not finish; removed" twin.err ||
    { cat twin.err >&2; fail "the dropped .bak twin was not said"; }
[ ! -e JACKET.MOD.bak ] && [ "$(stat -c %h JACKET.MOD)" -eq 1 ] || fail "the .bak twin stayed"
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" JACKET.MOD > check.out || fail "after the .bak twin: the model is damaged"

# A new model whose start fails (a link at the new log's name) leaves the
# older model and log at their names, and no file beside them.
rm -f JACKET.MOD* JACKET.JNL*
cp saved/* .
mv JACKET.JNL outside/old.JNL
ln -s outside/old.JNL JACKET.JNL
e2e_run refused_new /STATUS=NEW /NAME=JACKET /COMMAND-FILE=fresh "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "a refused new start: exit code $E2E_STATUS, expected 1"
grep -q "ERROR WHEN OPENING LOG  *FILE" refused_new.out || fail "a refused new start: no message 5"
cmp -s JACKET.MOD saved/JACKET.MOD && cmp -s outside/old.JNL saved/JACKET.JNL && [ -L JACKET.JNL ] ||
    fail "a refused new start changed the model or the log"
ls JACKET.MOD.* JACKET.JNL.* 2> /dev/null && fail "a refused new start left files beside the model or the log"
rm JACKET.JNL

# The line printer's file may be a pipe or a device: written in place.
rm -f JACKET.MOD* JACKET.JNL PRINT
cp saved/* .
mkfifo PRINT
cat PRINT > piped.LIS &
reader=$!
e2e_run piped /STATUS=OLD /NAME=JACKET /COMMAND-FILE=lineprinter "${line[@]}"
wait "$reader"
[ "$E2E_STATUS" -eq 0 ] || { cat piped.out piped.err >&2; fail "a pipe as the line printer's file: exit code $E2E_STATUS"; }
[ -p PRINT ] || fail "the pipe at the line printer's name was replaced"
grep -q "NODE" piped.LIS || fail "nothing came through the pipe at the line printer's name"
rm -f PRINT

# A superelement's directory damaged (its check word spoilt): a WRITE that
# meets it says once that the writing was aborted, then that the older file
# is left, and a run that met it and did not delete it ends with exit
# code 1, as one whose record could not be read.
rm -f JACKET.MOD* JACKET.JNL
cp saved/* .
directory=$("$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" --dump JACKET.MOD |
    awk '/^directory / && $2 != "1:" {sub(":", "", $2); print $2}' | tail -1)
printf '\0\0\0\0' | dd of=JACKET.MOD bs=1 seek=$(((directory - 1) * 65536 + 24)) conv=notrunc status=none
cp JACKET.MOD damaged.MOD
printf '%s\n' "ASSEMBLY OLD 10" "WRITE 10" "EXIT" > damaged_write.JNL
e2e_run damaged_write /STATUS=OLD /NAME=JACKET /COMMAND-FILE=damaged_write "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "WRITE over a damaged directory: exit code $E2E_STATUS, expected 1"
diff <(sed -n '/#WRITE 10/,$p' damaged_write.out) - <<'END' || fail "WRITE over a damaged directory: its messages"
 #WRITE 10
 
      WRITING: SUPER ELEMENT TYPE=      10
               LEVEL             =       2
   ** ERROR IN DIRECTORY-IDENTIFICATOR.
   ** WRITING OF SUPER ELEMENTS ABORTED
      THE FILE T10.FEM IS LEFT AS IT WAS
 #EXIT
END
cmp -s T10.FEM saved/T10.FEM || fail "WRITE over a damaged directory changed T10.FEM"
cp saved/JACKET.JNL .
cp damaged.MOD JACKET.MOD
printf '%s\n' "SET PRINT PAGESIZE SCREEN 10000" END END "ASSEMBLY OLD 10" "PRINT ALL" END "EXIT" > damaged_print.JNL
e2e_run damaged_print /STATUS=OLD /NAME=JACKET /COMMAND-FILE=damaged_print "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "PRINT over a damaged directory: exit code $E2E_STATUS, expected 1"
grep -q "ERROR IN DIRECTORY-IDENTIFICATOR" damaged_print.out || fail "PRINT over a damaged directory: not said"

# A model file cut short (its record 1 counts records the file lacks) is
# refused at its opening, with a message and exit code 1.
rm -f JACKET.MOD.journal JACKET.JNL JACKET.MOD
cp saved/* .
records=$(($(stat -c %s JACKET.MOD) / 65536))
truncate -s $(((records / 2) * 65536 + 1000)) JACKET.MOD
e2e_run short /STATUS=OLD /NAME=JACKET /COMMAND-FILE=again "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "a model cut short: exit code $E2E_STATUS, expected 1"
grep -q "THE MODEL FILE IS DAMAGED: IT HOLDS" short.out || fail "a model cut short was not said to be damaged"
grep -q "FAILURE TO READ MODEL-FILE" short.out && fail "a model cut short was opened and read"
cmp -s T10.FEM saved/T10.FEM || fail "a model cut short replaced T10.FEM"

# A model file longer than its record 1 counts (the count, word 9, one
# short): the next record made would overwrite the last one, in use. It is
# refused at its opening too, and left as it is.
rm -f JACKET.MOD.journal JACKET.JNL JACKET.MOD
cp saved/* .
printf "$(printf '\\x%02x' $((records - 1)))"'\x00\x00\x00' | dd of=JACKET.MOD bs=1 seek=32 conv=notrunc status=none
cp JACKET.MOD damaged.MOD
e2e_run long /STATUS=OLD /NAME=JACKET /COMMAND-FILE=again "${line[@]}"
[ "$E2E_STATUS" -eq 1 ] || fail "a model longer than its count: exit code $E2E_STATUS, expected 1"
grep -q "THE MODEL FILE IS DAMAGED: IT HOLDS *$records RECORDS, NOT *$((records - 1))" long.out ||
    { cat long.out >&2; fail "a model longer than its count was not said to be damaged"; }
cmp -s JACKET.MOD damaged.MOD || fail "a model longer than its count was changed"

# A print file that meets a full disk, where a small file system can be
# mounted (as root): the run says so, and the name keeps the older file.
mkdir small
if mount -t tmpfs -o size=16k tmpfs small 2> /dev/null; then
    trap 'umount "$E2E_WORK/small"; rm -rf "$E2E_WORK"' EXIT
    rm -f JACKET.MOD.journal JACKET.JNL JACKET.MOD
    cp saved/* .
    echo "older" > small/FULL.LIS
    printf '%s\n' "SET PRINT FILE NAME small/FULL" END END "ASSEMBLY OLD 10" "PRINT ALL" END EXIT > full.JNL
    e2e_run full /STATUS=OLD /NAME=JACKET /COMMAND-FILE=full "${line[@]}"
    grep -A3 "ERROR WHEN WRITING PRINT FILE" full.out | grep -q "NO SPACE LEFT ON DEVICE" ||
        { cat full.out >&2; fail "a print file lost on a full disk was not said to be"; }
    [ "$E2E_STATUS" -eq 4 ] && grep -q "A PRINT FILE COULD NOT BE WRITTEN: EXIT CODE 4" full.out ||
        fail "a print file lost on a full disk: exit code $E2E_STATUS, not 4"
    [ "$(ls small)" = FULL.LIS ] && [ "$(cat small/FULL.LIS)" = older ] || fail "a full disk left a half print file"
fi

# The journal of a run killed while it changed the model, given a second
# name (as a backup made by hard links gives it): the next opening still
# finds and uses it, and the second name keeps the journal's bytes.
waited_for() {
    local text=$1 file=$2
    for _ in $(seq 1 3000); do
        grep -q -- "$text" "$file" 2> /dev/null && return 0
        sleep 0.01
    done
    fail "no \"$text\" in $file"
}
rm -f JACKET.MOD* JACKET.JNL
cp saved/* .
mkfifo commands
"$QUBRIX" /STATUS=OLD /NAME=JACKET /INTERFACE=LINE /HEADER=NONE < commands > live.out 2> live.err &
pid=$!
exec 7> commands
printf '%s\n' "ASSEMBLY OLD 10" "TAG GROUP 1 1 1 7 3 END" >&7
waited_for "NUMBER OF NODES SELECTED" live.out
kill -KILL "$pid"
wait "$pid" 2> /dev/null || true
exec 7>&-
rm commands
[ -s JACKET.MOD.journal ] || fail "the killed run left no journal"
ln JACKET.MOD.journal outside/snapshot
cp JACKET.MOD.journal journal.bytes
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" JACKET.MOD | grep -q "^JACKET.MOD.journal: journal" ||
    fail "the checker did not find the killed run's journal"
e2e_run rolled_back /STATUS=OLD /NAME=JACKET /COMMAND-FILE=fresh "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat rolled_back.out rolled_back.err >&2; fail "a journal with two names: exit code $E2E_STATUS"; }
[ ! -e JACKET.MOD.journal ] || fail "a journal with two names stayed at its name"
cmp -s outside/snapshot journal.bytes || fail "the journal's second name was written"
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" JACKET.MOD > check.out || fail "a journal with two names: the model is damaged"

# A new model killed as soon as its run has begun (its command log is
# open, its first commands are read): it reopens, and the model it
# replaced is its .bak.
rm -f JACKET.MOD.journal JACKET.MOD.bak
cp saved/* .
rm -f JACKET.JNL
"$QUBRIX" /STATUS=NEW /NAME=JACKET /COMMAND-FILE=job "${line[@]}" < /dev/null > killed.out 2>&1 &
pid=$!
for _ in $(seq 1 3000); do
    [ -e JACKET.JNL ] && break
    sleep 0.01
done
kill -KILL "$pid" 2> /dev/null || true
wait "$pid" 2> /dev/null || true
cmp -s JACKET.MOD.bak saved/JACKET.MOD || fail "the model replaced by a new one is not its .bak"
e2e_run reopened /STATUS=OLD /NAME=JACKET /COMMAND-FILE=fresh "${line[@]}"
[ "$E2E_STATUS" -eq 0 ] || { cat reopened.out >&2; fail "the new model killed early does not reopen: exit code $E2E_STATUS"; }
"$E2E_BUILD/tools/modelcheck/qubrix-modelcheck" JACKET.MOD > /dev/null || fail "the reopened new model is damaged"
# A folder at the model's journal name is named as the obstruction, at the
# opening of the model (STATUS OLD) and at a new start over it (STATUS NEW,
# which rolls a journal back before it keeps the older model): exit code 1,
# and nothing of the model, its log or the folder changes.
for status in OLD NEW; do
    rm -rf JACKET.MOD* JACKET.JNL*
    cp saved/* .
    mkdir JACKET.MOD.journal
    e2e_run obstructed /STATUS=$status /NAME=JACKET /COMMAND-FILE=fresh "${line[@]}"
    [ "$E2E_STATUS" -eq 1 ] || { cat obstructed.out >&2; fail "a folder at the journal ($status): exit code $E2E_STATUS"; }
    grep -q "^JACKET.MOD.journal: a folder stands at this name" obstructed.err ||
        { cat obstructed.out obstructed.err >&2; fail "a folder at the journal ($status): the folder is not named"; }
    cmp -s JACKET.MOD saved/JACKET.MOD && cmp -s JACKET.JNL saved/JACKET.JNL && [ -d JACKET.MOD.journal ] ||
        fail "a folder at the journal ($status): the refused run changed the model, its log or the folder"
    rmdir JACKET.MOD.journal
done

# A new model over a private one (its model file and log readable by their
# owner alone): the new files take the modes of those they replace, whatever
# the umask lets a new file have; the older ones stay as .bak, modes kept.
rm -rf JACKET.MOD* JACKET.JNL*
cp saved/JACKET.MOD saved/JACKET.JNL .
chmod 600 JACKET.MOD
chmod 640 JACKET.JNL
(umask 022 && e2e_run private /STATUS=NEW /NAME=JACKET /COMMAND-FILE=fresh "${line[@]}" && exit "$E2E_STATUS") ||
    fail "a new model over a private one: exit code $?"
[ "$(stat -c %a JACKET.MOD JACKET.JNL JACKET.MOD.bak JACKET.JNL.bak | tr '\n' ' ')" = "600 640 600 640 " ] ||
    fail "a new model over a private one: modes $(stat -c '%n %a' JACKET.MOD JACKET.JNL JACKET.MOD.bak JACKET.JNL.bak)"
# Where nothing is replaced, the umask rules.
rm -f JACKET.MOD* JACKET.JNL*
(umask 022 && e2e_run first /STATUS=NEW /NAME=JACKET /COMMAND-FILE=fresh "${line[@]}" && exit "$E2E_STATUS") ||
    fail "a first new model: exit code $?"
[ "$(stat -c %a JACKET.MOD JACKET.JNL | tr '\n' ' ')" = "644 644 " ] ||
    fail "a first new model: modes $(stat -c '%n %a' JACKET.MOD JACKET.JNL)"

# What is written beside a private model stays private as well: its journal
# (the model's records before the command changed them) while a run changes
# it, and its log written anew when the next opening makes the lines of a
# killed run comments.
rm -rf JACKET.MOD* JACKET.JNL*
cp saved/JACKET.MOD saved/JACKET.JNL .
chmod 600 JACKET.MOD
chmod 640 JACKET.JNL
printf '%s\n' "ASSEMBLY NEW 30" "! stat -c %a JACKET.MOD.journal > journal.mode" "! kill -9 \$PPID" > killed.JNL
(umask 022 && e2e_run killed /STATUS=OLD /NAME=JACKET /COMMAND-FILE=killed "${line[@]}") || true
[ "$(cat journal.mode 2> /dev/null)" = 600 ] || fail "the journal of a private model: modes $(cat journal.mode)"
(umask 022 && e2e_run marked /STATUS=OLD /NAME=JACKET /COMMAND-FILE=fresh "${line[@]}" && exit "$E2E_STATUS") ||
    fail "the opening after the killed run: exit code $?"
grep -q "MADE COMMENTS" marked.out || { cat marked.out >&2; fail "the opening after the killed run made no comments"; }
[ "$(stat -c %a JACKET.MOD JACKET.JNL | tr '\n' ' ')" = "600 640 " ] ||
    fail "a private model after the killed run: modes $(stat -c '%n %a' JACKET.MOD JACKET.JNL)"

echo "files whole: ok"
