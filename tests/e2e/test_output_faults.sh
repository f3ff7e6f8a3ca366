# The programs writing into an output directory that is missing, read-only or full, or
# under a file size limit (`ulimit -f`): the designer's Save, the compiler's compile
# (the output path of QF.PRM), the documenter's manual file and the converter's
# definition. Each says what went wrong (on its screen, or as the run-time error report
# on the restored terminal with the error number as exit code), and every file that was
# there before is byte for byte as it was, with no temporary file beside it.
source "$(dirname "$0")/lib.sh"

EXAMPLES=$(cd "$(dirname "$0")/../../examples" && pwd)

# QF.PRM naming the screen MEMBERS, with the current directory as screen path and OUT\
# as output path: a counted string for the screen name and each of the three paths.
write_params() {
    python3 - "$1" <<'EOF'
import sys
def counted(text, size): return bytes([len(text)]) + text.encode() + bytes(size - len(text))
open(sys.argv[1], "wb").write(counted("MEMBERS", 8) + counted("", 32) + counted("OUT\\", 32) + counted("", 32))
EOF
}

# A captured screen of nine fields (attribute 71h): its definition is 9 x 409 bytes.
write_captured_screen() {
    python3 - "$1" <<'EOF'
import sys
cells = [[(0x20, 0x07)] * 80 for _ in range(24)]
for n in range(9):
    for i, c in enumerate(f"Item {n + 1}:"):
        cells[2 + n][4 + i] = (ord(c), 0x07)
    for column in range(14, 30):
        cells[2 + n][column] = (0x20, 0x71)
open(sys.argv[1], "wb").write(bytes(b for row in cells for cell in row for b in cell))
EOF
}

# What each program left in OUT the last time it wrote there without trouble.
STAGE="$E2E_DIR/stage"
mkdir -p "$STAGE/OUT" "$STAGE/conv"
cp "$EXAMPLES"/* "$STAGE/"
write_params "$STAGE/QF.PRM"
cp "$EXAMPLES/MEMBERS.BIN" "$STAGE/OUT/"
write_captured_screen "$STAGE/conv/LEGACY.SCR"
cp "$STAGE/conv/LEGACY.SCR" "$STAGE/OUT/"
(cd "$STAGE" && "$BIN_DIR/qfcomp" MEMBERS >/dev/null && "$BIN_DIR/qfdoc" MEMBERS --output 'OUT\MANUAL.TXT' >/dev/null &&
    cd conv && "$BIN_DIR/qfconv" LEGACY >/dev/null && cp LEGACY.FLD LEGACY.SPM ../OUT/) ||
    e2e_fail "the programs did not write their files in the first place"

# Makes $WORK a fresh copy of the stage with OUT in the way given; returns 1 when that
# needs a mount and none can be made here.
prepare() {
    local way=$1
    WORK="$E2E_DIR/work-$RUN"
    mkdir -p "$WORK"
    cp "$STAGE"/*.* "$WORK/"
    case $way in
        missing) ;;
        limit) cp -r "$STAGE/OUT" "$WORK/" ;;
        readonly | full)
            e2e_mount_tmpfs "$WORK/OUT" 256k || return 1
            cp "$STAGE"/OUT/* "$WORK/OUT/"
            if [[ $way == readonly ]]; then
                mount -o remount,ro "$WORK/OUT" || e2e_fail "cannot make OUT read-only"
            else
                dd if=/dev/zero of="$WORK/OUT/fill" bs=4k >/dev/null 2>&1  # until the disk is full
            fi
            ;;
    esac
    return 0
}

# Each program from its start to the write, in $WORK (the converter in $WORK/OUT).
# 7 blocks of 512 bytes hold QF.PRM and the .DBF but no file the programs are asked to write.
qform_save() {
    e2e_run_recorded "$LOG" "cd $WORK && $LIMIT $BIN_DIR/qform"
    e2e_designer_load MEMBERS
    e2e_wait_for_row 2 '║                            RIVERSIDE TENNIS CLUB                             ║'
    e2e_keys F10 s
    e2e_wait_for 'Enter screen name: +MEMBERS' 5
    e2e_keys Enter
    e2e_wait_for "^R: 1 C: 1 L:80 $MESSAGE" 10
    e2e_keys Home  # ends the wait of a path error, or takes the message that stays away
    e2e_wait_gone "$MESSAGE" 5
    e2e_keys F10  # Quit asks nothing: the design was not changed
    e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
    e2e_keys q
}
qfcomp_compile() {
    e2e_run_recorded "$LOG" "cd $WORK && $LIMIT $BIN_DIR/qfcomp"
    e2e_wait_for '^║ System: MEMBERS +║$' 5
    e2e_keys F1
    # The files are written once the listing's first page has been seen.
    e2e_wait_for '^Press any key to continue\.\.\.\.\.$' 10
    e2e_keys Enter
    e2e_wait_for "^$MESSAGE\$" 10
}
qfdoc_print() {
    e2e_run_recorded "$LOG" "cd $WORK && $LIMIT $BIN_DIR/qfdoc"
    e2e_wait_for '^║ System: MEMBERS +║$' 5
    e2e_keys Down Down
    e2e_text 'OUT\MANUAL.TXT'
    e2e_wait_for '^║ Output Device: +OUT\\MANUAL\.TXT +║$' 5
    e2e_keys F1
    e2e_wait_for "$MESSAGE" 10
    e2e_keys Enter  # "Cannot open output device" waits for a key
}
qfconv_convert() {
    e2e_run_recorded "$LOG" "cd $WORK/OUT && $LIMIT $BIN_DIR/qfconv"
    e2e_wait_for '^║ Screen: +║$' 5
    e2e_text 'LEGACY'
    e2e_keys F1
    e2e_wait_for "^$MESSAGE\$" 10
}

# program | OUT | what is shown | exit status. The designer's Save goes on after a
# module it cannot write; a file over the limit is its screen, which stops the Save.
CASES=(
    "qform_save|missing|Invalid Path OUT\\\\ |0"
    "qform_save|readonly|Invalid Path specified |0"
    "qform_save|full|Error writing OUT\\\\MEMBERS\\.BIN |0"
    "qform_save|limit|Error saving Screen MEMBERS\\.SCR |0"
    "qfcomp_compile|missing|Runtime error 3 at write OUT\\\\MEMBERS\\.DBF\\.|3"
    "qfcomp_compile|readonly|Runtime error 5 at write OUT\\\\MEMBERS\\.PRG\\.|5"
    "qfcomp_compile|full|Runtime error 101 at write OUT\\\\MEMBERS\\.PRG\\.|101"
    "qfcomp_compile|limit|Runtime error 101 at write OUT\\\\MEMBERS\\.PRG\\.|101"
    "qfdoc_print|missing|Cannot open output device|0"
    "qfdoc_print|readonly|Cannot open output device|0"
    "qfdoc_print|full|^Runtime error 101 at write OUT\\\\MANUAL\\.TXT\\.$|101"
    "qfdoc_print|limit|^Runtime error 101 at write OUT\\\\MANUAL\\.TXT\\.$|101"
    # The converter writes where it runs: there is no missing directory to try.
    "qfconv_convert|readonly|Runtime error 5 at write LEGACY\\.FLD\\.|5"
    "qfconv_convert|full|Runtime error 101 at write LEGACY\\.FLD\\.|101"
    "qfconv_convert|limit|Runtime error 101 at write LEGACY\\.FLD\\.|101"
)

RUN=0
skipped=()
for case in "${CASES[@]}"; do
    IFS='|' read -r program way MESSAGE code <<<"$case"
    RUN=$((RUN + 1))
    if ! prepare "$way"; then
        skipped+=("$program $way")
        continue
    fi
    LIMIT=""
    [[ $way == limit ]] && LIMIT="ulimit -f 7 &&"  # sh counts blocks of 512 bytes
    LOG="$E2E_DIR/$program-$way"
    before=$(e2e_file_sums "$WORK")
    e2e_start
    "$program"
    e2e_assert_ended_restored "$LOG" "$code"
    e2e_assert_shell_back "$RUN"
    [[ $(e2e_file_sums "$WORK") == "$before" ]] ||
        e2e_fail "$program $way: files changed: $(diff <(echo "$before") <(e2e_file_sums "$WORK"))"
done
((${#skipped[@]} == 0)) || echo "no tmpfs could be mounted, not tried: ${skipped[*]}"
echo "output faults: all passed"
