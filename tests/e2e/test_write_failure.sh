# A definition that cannot be written ends a full-screen program with the run-time error
# report on the restored terminal and the error number as exit code, and the file that
# was there before stays as it was: a missing directory, a read-only file, a read-only
# file system and a full disk.
source "$(dirname "$0")/lib.sh"

OLD_CONTENTS="the definition saved before"

# Runs qf_writefail PREFIX in its own session from $E2E_DIR/$2 and checks the report
# line (none when REPORT is empty), the exit code and the terminal afterwards.
check_write() {
    local name=$1 where=$2 prefix=$3 report=$4 code=$5
    local log="$E2E_DIR/$name"
    e2e_start tmux-256color
    e2e_type "cd $where"
    e2e_run_then_stty "$log.stty" "$BIN_DIR/qf_writefail $prefix; echo exit=\$? > $log.code"
    e2e_wait_for "^WRITING $prefix\\.SPM" 5
    local flags
    flags=$(e2e_tmux display -p -t "$E2E_TARGET" '#{alternate_on}')
    [[ $flags == 1 ]] || e2e_fail "$name: the program did not take the screen over"
    e2e_keys Enter
    e2e_wait_for_line "$log.code" '^exit=' 5
    [[ $(cat "$log.code") == "exit=$code" ]] || e2e_fail "$name: $(cat "$log.code"), expected exit=$code"
    if [[ -n $report ]]; then
        e2e_wait_for "^$report\$" 5
    elif e2e_screen | grep -q 'Runtime error'; then
        e2e_fail "$name: a run-time error was reported"
    fi
    e2e_assert_restored "$log.stty"
    e2e_assert_shell_back "$name"
}

# The old file is intact and no temporary file was left beside it.
check_intact() {
    local dir=$1 name=$2
    [[ $(cat "$dir/$name") == "$OLD_CONTENTS" ]] || e2e_fail "$dir/$name was changed"
    [[ $(ls -A "$dir" | grep -v '^fill$') == "$name" ]] || e2e_fail "$dir holds more than $name: $(ls -A "$dir")"
}

# The missing directory, relative to the current directory.
mkdir -p "$E2E_DIR/work"
check_write missing work NODIR/SALES 'Runtime error 3 at write NODIR\\SALES\.SPM\.' 3
[[ -e $E2E_DIR/work/NODIR ]] && e2e_fail "the missing directory was created"

# A read-only definition is kept, found in any letter case.
mkdir -p "$E2E_DIR/locked"
printf '%s' "$OLD_CONTENTS" >"$E2E_DIR/locked/Sales.Spm"
chmod 444 "$E2E_DIR/locked/Sales.Spm"
check_write readonly locked SALES 'Runtime error 5 at write SALES\.SPM\.' 5
check_intact "$E2E_DIR/locked" Sales.Spm

# A file system of our own for the read-only and the full case, where mounting works.
if e2e_mount_tmpfs "$E2E_DIR/small" 64k; then
    printf '%s' "$OLD_CONTENTS" >"$E2E_DIR/small/SALES.SPM"
    mount -o remount,ro "$E2E_DIR/small" || e2e_fail "cannot make the small file system read-only"
    check_write readonly-fs small SALES 'Runtime error 5 at write SALES\.SPM\.' 5
    check_intact "$E2E_DIR/small" SALES.SPM

    mount -o remount,rw "$E2E_DIR/small" || e2e_fail "cannot make the small file system writable"
    dd if=/dev/zero of="$E2E_DIR/small/fill" bs=4k >/dev/null 2>&1  # until the disk is full
    check_write full small SALES 'Runtime error 101 at write SALES\.SPM\.' 101
    check_intact "$E2E_DIR/small" SALES.SPM
else
    echo "no tmpfs could be mounted: read-only file system and full disk not tried"
fi

# And where nothing is in the way the definition is written and the program ends with 0.
check_write written work SALES '' 0
[[ $(stat -c %s "$E2E_DIR/work/SALES.SPM") == 753 ]] || e2e_fail "SALES.SPM is not one 753-byte record"
echo "write failures: all passed"
