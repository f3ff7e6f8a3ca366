#!/usr/bin/env bash
# Definitions that once gave an application that did not compile, did not run or hung
# (tests/fixtures/harbour/generated_rows.py, one row each). For each row, written from
# the byte layouts: qfcomp compiles it in the DB3 and the CLIPPER dialect, Harbour
# compiles both files of both (the CLIPPER procedures lack the screen procedures, so they
# are compiled only), the row's lines are as written now, no line passes 254 characters,
# and the old text, put back into a copy, is refused by Harbour or fails when a small
# program runs it. Skipped where there is no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"

hb_find_or_skip

ROWS=("$HB_PYTHON" -B "$HB_FIXTURES/generated_rows.py")
DEFS="$E2E_DIR/defs"

# Whether the text of FILE (its CR dropped) matches the Python regular expression, each
# line's start and end being ^ and $.
log_matches() {
    "$HB_PYTHON" -c 'import re, sys; sys.exit(not re.search(sys.argv[1], open(sys.argv[2], errors="replace").read().replace("\r", ""), re.M))' "$2" "$1"
}

# COPY must be refused on each of LINES, its first error on one of them with MESSAGE.
refused() {
    local what=$1 copy=$2 mode=$3 lines=$4 message=$5 log errors line
    hb_try_compile "$copy" "$HB_WORK/old.c" "$mode" && e2e_fail "$what: Harbour compiled the old text"
    log="$HB_WORK/old.c.log"
    errors=$(sed -nE 's/.*\(([0-9]+)\) Error .*/\1/p' "$log")
    for line in $lines; do
        grep -qx "$line" <<<"$errors" || e2e_fail "$what: no error on the old line $line: $(cat "$log")"
    done
    grep -m1 ') Error ' "$log" | grep -qE "\\(($(tr ' ' '|' <<<"$lines"))\\) Error .*$message" ||
        e2e_fail "$what: the first error is not '$message' on an old line: $(cat "$log")"
}

# A program run in a directory of its own (the row's empty database in it), for up to
# SECONDS: its exit code (124 when it was still running), its screen in DIR/out.log.
run_cgi_within() {
    local seconds=$1 dir=$2
    shift 2
    (cd "$dir" && timeout "$seconds" "$@" </dev/null >out.log 2>&1)
}

# DRIVER linked with the procedures as written shows WRITTEN and ends well; with COPY it
# shows OLD (a run-time error, or the wrong result) and ends, or, when ENDS is "hangs",
# it is still running when SECONDS have passed.
runs() {
    local what=$1 name=$2 copy=$3 driver=$4 seconds=$5 written=$6 old=$7 ends=$8 tag=$9 version dir status
    hb_compile "$driver" "$HB_WORK/${tag}_driver.c" -n2
    hb_compile "$copy" "$HB_WORK/${tag}_old.c" -n
    hb_link "$HB_WORK/${tag}_written" cgi "${tag}_driver.c" "${name}_prc.c"
    hb_link "$HB_WORK/${tag}_old" cgi "${tag}_driver.c" "${tag}_old.c"
    for version in written old; do
        dir="$E2E_DIR/run/${tag}_$version"
        mkdir -p "$dir"
        cp "$DEFS/$name/DB3/$name.DBF" "$dir/"
        run_cgi_within "$seconds" "$dir" "$HB_WORK/${tag}_$version"
        status=$?
        case $version/$ends in
        written/*)
            ((status == 0)) && log_matches "$dir/out.log" "$written" ||
                e2e_fail "$what: as written it ended with $status, not showing /$written/: $(head -c 3000 "$dir/out.log")" ;;
        old/hangs)
            ((status == 124)) && log_matches "$dir/out.log" "$old" ||
                e2e_fail "$what: the old text ended with $status, or did not show /$old/: $(head -c 3000 "$dir/out.log")" ;;
        old/ends)
            ((status != 124)) && log_matches "$dir/out.log" "$old" ||
                e2e_fail "$what: the old text ended with $status, not showing /$old/: $(head -c 3000 "$dir/out.log")" ;;
        esac
    done
}

names=$("${ROWS[@]}" names) && [[ -n $names ]] || e2e_fail "no rows: $names"
for name in $names; do
    for dialect in DB3 CLIPPER; do
        dir="$DEFS/$name/$dialect"
        mkdir -p "$dir"
        "${ROWS[@]}" write "$dir" "$name" || e2e_fail "$name: the definition was not written"
        (cd "$dir" && "$BIN_DIR/qfcomp" "$name" --ver "$dialect" --replace >qfcomp.log 2>&1) ||
            { cat "$dir/qfcomp.log" >&2; e2e_fail "qfcomp $name --ver $dialect failed"; }
        object="${name}"
        [[ $dialect == CLIPPER ]] && object="${name}_clipper"
        hb_compile "$dir/$name.PRG" "$HB_WORK/${object}.c" -n2
        hb_compile "$dir/$name.PRC" "$HB_WORK/${object}_prc.c" -n
        faults=$("${ROWS[@]}" check "$dir" "$name" "$dialect" 2>&1) || e2e_fail "$name ($dialect): $faults"
    done
    mkdir -p "$E2E_DIR/old/$name"
    plan=$("${ROWS[@]}" old "$DEFS/$name/DB3" "$name" "$E2E_DIR/old/$name") ||
        e2e_fail "$name: the old text was not put back: $plan"
    k=0
    while IFS=$'\t' read -r kind copy a b c d e; do
        k=$((k + 1))
        case $kind in
        refused) refused "$name (old text $k)" "$copy" "$a" "$b" "$c" ;;
        runs) runs "$name (old text $k)" "$name" "$copy" "$a" "$b" "$c" "$d" "$e" "${name}_$k" ;;
        esac
    done <<<"$plan"
done
echo "PASS"
