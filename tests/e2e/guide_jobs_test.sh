#!/usr/bin/env bash
# Every command-file example of the guide (docs/*.md) and of README.md runs
# as the text says. An example is a fenced block right after a marker line
#
#   <!-- job NAME [model=new|beams] [exit=N] -->
#
# run as the command file of a line-mode run in a fresh folder holding the
# interface file T1.FEM of examples/three-beams: model=new (the default) in
# a new model, model=beams on the model that examples/three-beams/beams.JNL
# built (assembly 10 of three beams current). The run must end with exit
# code N (0 unless given). A fenced block after
#
#   <!-- output of NAME -->
#
# shows what that run prints: each of its lines must be a line of the run's
# output (blanks at either end aside). A fenced block after
#
#   <!-- interface-file FILE [builds OTHER] -->
#
# is a file, kept with its leading blanks, that every later job of the same
# page finds in its folder; with "builds OTHER" the block is a description
# that qubrix-ifbuild must turn into the file OTHER shown earlier on the
# page (trailing blanks aside). The sub-modelling program is the stand-in
# of examples/submodelling.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
export TARNO_PELKAN="$E2E_TOP/examples/submodelling/pelkan-standin.sh"
export XDG_CONFIG_HOME="$E2E_WORK/config"
line=(/INTERFACE=LINE /FORCED-EXIT /HEADER=NONE)

# Splits a Markdown file into its marked blocks: for each, a file
# <n>.block and a line "<n> <kind> <name> <options...>" on standard output.
extract() {
    awk -v prefix="$2" '
        /^ *```/ {
            if (inside) { inside = 0; close(file); next }
            if (skip) { skip = 0; next }
            if (marker != "") { n++; file = prefix n ".block"; printf "" > file; print prefix n, marker; marker = ""; inside = 1; next }
            skip = 1; next
        }
        inside { if (!keep) sub(/^ +/, ""); print > file; next }
        skip { next }
        /^<!-- (job|output of|interface-file) .* -->$/ {
            marker = $0; sub(/^<!-- /, "", marker); sub(/ -->$/, "", marker)
            keep = marker ~ /^interface-file /
            next
        }
        /[^ ]/ { marker = "" }
    ' "$1"
}

beams_model() {
    mkdir -p "$E2E_WORK/beams"
    (
        cd "$E2E_WORK/beams"
        cp "$E2E_TOP/examples/three-beams/"{T1.FEM,beams.JNL} .
        "$QUBRIX" /STATUS=NEW /NAME=GUIDE /COMMAND-FILE=beams "${line[@]}" < /dev/null > beams.out 2>&1
    ) || fail "the three-beams model could not be built"
}
beams_model

declare -A ran
checked=0
for page in "$E2E_TOP"/README.md "$E2E_TOP"/docs/*.md; do
    [ -f "$page" ] || continue
    where=${page#"$E2E_TOP"/}
    files="$E2E_WORK/files-$(basename "$page" .md)"
    mkdir -p "$files"
    while read -r id kind rest; do
        if [ "$kind" = interface-file ]; then
            read -r name builds other <<< "$rest"
            cp "$id.block" "$files/$name"
            if [ "$builds" = builds ]; then
                [ -f "$files/$other" ] || fail "$where: $name builds $other, which is not a file before it"
                "$E2E_BUILD/tools/ifbuild/qubrix-ifbuild" "$files/$name" "$files/$name.built" ||
                    fail "$where: qubrix-ifbuild refused $name"
                cmp -s <(sed 's/ *$//' "$files/$name.built") <(sed 's/ *$//' "$files/$other") ||
                    { diff <(sed 's/ *$//' "$files/$name.built") "$files/$other" >&2;
                      fail "$where: qubrix-ifbuild does not make $other from $name"; }
                rm "$files/$name.built"
            fi
            checked=$((checked + 1))
        elif [ "$kind" = job ]; then
            read -r name options <<< "$rest"
            model=new
            want=0
            for option in $options; do
                case $option in
                model=*) model=${option#model=} ;;
                exit=*) want=${option#exit=} ;;
                *) fail "$where: job $name: unknown option $option" ;;
                esac
            done
            folder="$E2E_WORK/run-$id"
            mkdir -p "$folder"
            cp "$E2E_TOP/examples/three-beams/T1.FEM" "$folder/"
            cp -r "$files/." "$folder/"
            cp "$id.block" "$folder/job.JNL"
            case $model in
            new) status=NEW ;;
            beams) cp "$E2E_WORK"/beams/GUIDE.{MOD,JNL} "$folder/"; status=OLD ;;
            *) fail "$where: job $name: unknown model $model" ;;
            esac
            code=0
            (cd "$folder" && "$QUBRIX" /STATUS=$status /NAME=GUIDE /COMMAND-FILE=job "${line[@]}" \
                < /dev/null > run.out 2>&1) || code=$?
            [ "$code" -eq "$want" ] || { tail -n 20 "$folder/run.out" >&2; fail "$where: job $name ended with exit code $code, not $want"; }
            ran[$where:$name]=$folder/run.out
            checked=$((checked + 1))
        elif [ "$kind" = output ]; then
            name=${rest#of }
            output=${ran[$where:$name]:-}
            [ -n "$output" ] || fail "$where: output of $name, which is not a job before it"
            while IFS= read -r want_line; do
                want_line=$(sed 's/^ *//; s/ *$//' <<< "$want_line")
                [ -n "$want_line" ] || continue
                sed 's/^ *//; s/ *$//' "$output" | grep -qxF -- "$want_line" ||
                    { cat "$output" >&2; fail "$where: the output of $name has no line \"$want_line\""; }
            done < "$id.block"
        fi
    done < <(extract "$page" "$(basename "$page" .md)-")
done
[ "$checked" -gt 0 ] || fail "no marked job found in the guide"
echo "guide jobs: $checked ran as written"
