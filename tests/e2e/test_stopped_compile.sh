# A compile that is stopped, by a reader of its listing that goes away or by a signal at
# any point of its writing, leaves either the whole application it replaces or the
# whole new one, byte for byte: never a new main program with the old procedures.
source "$(dirname "$0")/lib.sh"

EXAMPLES=$(cd "$(dirname "$0")/../../examples" && pwd)
# strace sends the signals, at the system call chosen.
if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
    echo "SKIP: strace cannot trace here"
    exit "$E2E_SKIPPED"
fi
# A sanitizer build's leak check cannot run under ptrace.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

NEW_COMPILE=(MEMBERS --ver DB3+ --menu NEWMENU)
OLD="$E2E_DIR/old"
NEW="$E2E_DIR/new"
mkdir -p "$OLD"
cp "$EXAMPLES"/* "$OLD/"
(cd "$OLD" && "$BIN_DIR/qfcomp" MEMBERS --ver DB3 --menu OLDMENU >/dev/null) || e2e_fail "the old compile failed"
cp -r "$OLD" "$NEW"
(cd "$NEW" && "$BIN_DIR/qfcomp" "${NEW_COMPILE[@]}" >/dev/null) || e2e_fail "the new compile failed"
for file in MEMBERS.PRG MEMBERS.PRC; do
    cmp -s "$OLD/$file" "$NEW/$file" && e2e_fail "$file is the same in both applications"
done
[[ -f $NEW/NEWMENU.BIN && ! -f $OLD/NEWMENU.BIN ]] || e2e_fail "NEWMENU.BIN tells the two apart"
OLD_SUMS=$(e2e_file_sums "$OLD")
NEW_SUMS=$(e2e_file_sums "$NEW")
# The same without the temporaries a SIGKILL leaves (hidden files beside the targets).
visible_sums() { (cd "$1" && find . -type f ! -name '.*' | LC_ALL=C sort | xargs -r -d '\n' sha256sum); }

RUN=0
fresh_work() {
    RUN=$((RUN + 1))
    WORK="$E2E_DIR/work-$RUN"
    cp -r "$OLD" "$WORK"
}
expect_set() {
    local what=$1 which=$2 sums
    if [[ $which == old-visible ]]; then
        sums=$(visible_sums "$WORK")
        [[ $sums == "$OLD_SUMS" ]] && return
    else
        sums=$(e2e_file_sums "$WORK")
        [[ $which == new && $sums == "$NEW_SUMS" ]] && return
    fi
    e2e_fail "$what: not the whole $which application:
$(diff <(echo "$([[ $which == new ]] && echo "$NEW_SUMS" || echo "$OLD_SUMS")") <(echo "$sums"))"
}

# The listing read by a reader that stops after its first line.
fresh_work
first=$(cd "$WORK" && "$BIN_DIR/qfcomp" "${NEW_COMPILE[@]}" | head -1)
[[ $first == "Creating database MEMBERS " ]] || e2e_fail "head -1 read \"$first\""
expect_set "qfcomp | head -1" new

# A standard output whose reader is gone before the first line: the compile goes on.
fresh_work
code=$(cd "$WORK" && python3 - "$BIN_DIR/qfcomp" "${NEW_COMPILE[@]}" <<'PY'
import os, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
print(subprocess.run(sys.argv[1:], stdout=write_end).returncode)
PY
)
[[ $code == 0 ]] || e2e_fail "with the listing's reader gone qfcomp ended with $code"
expect_set "no reader" new

# CALL:N:SIGNAL | the application left | exit status. The files are written in full
# (fsync 1-3: MEMBERS.PRG, MEMBERS.PRC, NEWMENU.BIN), then put in place (rename 1-3). A
# signal that can be caught waits for the end and then ends the program; SIGKILL before
# the first rename leaves the old application (and the temporaries of what was written).
CASES=(
    "fsync:1:SIGTERM|new|143"
    "fsync:3:SIGTERM|new|143"
    "rename:1:SIGTERM|new|143"
    "rename:3:SIGTERM|new|143"
    "fsync:2:SIGINT|new|130"
    "rename:2:SIGHUP|new|129"
    "rename:2:SIGPIPE|new|0"  # the command line takes no SIGPIPE at all
    "fsync:1:SIGKILL|old-visible|137"
    "fsync:3:SIGKILL|old-visible|137"
    "rename:1:SIGKILL|old-visible|137"
)
for case in "${CASES[@]}"; do
    IFS='|' read -r point which expected <<<"$case"
    IFS=':' read -r call count signal <<<"$point"
    fresh_work
    (cd "$WORK" && exec strace -o /dev/null -e trace="$call" -e inject="$call:signal=$signal:when=$count" \
        "$BIN_DIR/qfcomp" "${NEW_COMPILE[@]}" >/dev/null 2>&1)
    code=$?
    [[ $code == "$expected" ]] || e2e_fail "$point: exit status $code, not $expected"
    expect_set "signal at $point" "$which"
done
echo "PASS"
