#!/usr/bin/env bash
# qfcomp in a real terminal: the front screen, F10 writing nothing, F1 compiling the
# fixture definition with its listing (long enough to scroll) and total, and DB3 without its screen file
# leaving its message on the restored terminal.
source "$(dirname "$0")/lib.sh"

FIXTURES=$(cd "$(dirname "$0")/../fixtures" && pwd)
cp "$FIXTURES/SALES.SPM" "$FIXTURES/SALES.FLD" "$E2E_DIR/"

e2e_start

# The front screen as it stands before any key.
e2e_type "$BIN_DIR/qfcomp"
e2e_wait_for '^║ +qFORM COMPILER +║$'
e2e_assert_screen '^║ +Create Systems Programs +║$'
e2e_assert_screen '^╔═+╗$'
[ "$(e2e_row 4)" = "╠$(printf '═%.0s' {1..78})╣" ] || e2e_fail "row 4 is not the line under the title"
e2e_assert_screen '^║ System: +║$'
e2e_assert_screen '^║ Replace Database: N \(If one exists\) +║$'
e2e_assert_screen '^║ Menu: QFMM +║$'
e2e_assert_screen '^║ Ver:  DB3\+     \(Must be DB3\+, DB3, or CLIPPER\) +║$'
e2e_assert_screen '^║ +PRESS F1 TO COMPILE, F10 TO QUIT +║$'
e2e_assert_screen '^╚═+╝$'

# F10 from another entry quits without writing anything.
e2e_keys -l SALES
e2e_keys Down Down F10
e2e_assert_shell_back quit
[ "$(ls "$E2E_DIR" | tr '\n' ' ')" = "SALES.FLD SALES.SPM " ] || e2e_fail "F10 wrote files: $(ls "$E2E_DIR")"

# F1 compiles: the listing, the total, and a key to end.
e2e_keys C-l
e2e_type "$BIN_DIR/qfcomp"
e2e_wait_for 'qFORM COMPILER'
e2e_keys -l SALES
e2e_keys F1
e2e_wait_for '^Press any key to continue\.\.\.\.\.$' 10
# The listing pages: its first line stays on row 1, the key is asked for on row 25.
[ "$(e2e_row 1)" = "Creating database CUSTOMER" ] || e2e_fail "row 1: $(e2e_row 1)"
[ "$(e2e_row 25)" = "Press any key to continue....." ] || e2e_fail "row 25: $(e2e_row 25)"
e2e_assert_screen '^Building new database CUSTOMER\.DBF$'
e2e_assert_screen '^Building memo file CUSTOMER\.DBT$'
e2e_assert_screen '^Creating SALES\.PRG +[0-9]+ lines\.$'
e2e_assert_screen '^Creating SALES\.FMT +[0-9]+ lines\.$'
e2e_assert_screen '^Creating SALES\.HLP +[0-9]+ lines\.$'
e2e_assert_screen '^Creating SALES\.VAL +[0-9]+ lines\.$'
e2e_assert_screen '^ {20}[ 0-9]{4} lines total$'
# Nothing is in place before the whole listing has been shown.
[ -f "$E2E_DIR/SALES.PRG" ] && e2e_fail "SALES.PRG written before the listing ended"
e2e_keys Enter
e2e_wait_for '^  Written  VAVERE\.PRG    the sort/select program of option S$' 5
e2e_assert_screen '^  Written  ROZAV\.BIN     the screen module of options R, L and M$'
e2e_assert_screen '^  Missing  SALES\.BIN     File SALES\.SCR missing: cannot be built$'
e2e_assert_screen '^Press any key to continue\.\.\.\.\.$'
e2e_keys Enter
e2e_assert_shell_back done
for file in SALES.PRG SALES.PRC CUSTOMER.DBF CUSTOMER.DBT; do
    [ -f "$E2E_DIR/$file" ] || e2e_fail "$file was not written"
done

# DB3 needs SALES.SCR: without it the listing stops and the reason stays on the terminal.
e2e_keys C-l
e2e_type "$BIN_DIR/qfcomp; echo \"exit \$?\""
e2e_wait_for 'qFORM COMPILER'
e2e_keys -l SALES
e2e_keys Up
e2e_keys -l DB3
e2e_keys DC F1
e2e_wait_for '^exit 0$' 10
e2e_assert_screen '^File SALES\.SCR missing$'
e2e_assert_shell_back db3

# A definition without the designer's screen module (as the converter makes one),
# compiled from the front screen: its companions come with it, NAME.BIN built from
# NAME.SCR, so the DB3+ application starts in qfrun and its S and R find what they need.
APP=$E2E_DIR/fresh
mkdir -p "$APP"
cp "$(dirname "$0")"/../../examples/* "$APP/"
rm "$APP/MEMBERS.BIN"
e2e_keys C-l
e2e_type "cd $APP && $BIN_DIR/qfcomp; echo \"exit \$?\""
e2e_wait_for '^║ System: MEMBERS +║$' 5
e2e_keys F1
e2e_wait_for '^Press any key to continue\.\.\.\.\.$' 10
# The first companion ends the first page, the others follow on the second.
e2e_assert_screen '^  Written  MEMBERS\.BIN   the screen module of the entry screen$'
e2e_keys Enter
e2e_wait_for '^  Written  VAVERE\.PRG    the sort/select program of option S$' 5
e2e_assert_screen '^  Written  MEMBERS\.FRM   the report form of option R$'
e2e_keys Enter
e2e_wait_for '^exit 0$' 10
for file in MEMBERS.BIN QFMM.BIN ROZAV.BIN VAVERE.BIN RAZEZAVU.BIN VAVERE.PRG MEMBERS.FRM MEMBERS.LBL; do
    [ -f "$APP/$file" ] || e2e_fail "$file was not written"
done
cmp -s "$APP/MEMBERS.BIN" "$(dirname "$0")/../../examples/MEMBERS.BIN" ||
    e2e_fail "MEMBERS.BIN is not the module the designer's Save writes"
e2e_keys C-l
e2e_type "$BIN_DIR/qfrun MEMBERS; echo \"qfrun \$?\""
e2e_wait_for 'membership list main menu' 10
e2e_keys S
e2e_wait_for 'Sort/Select Definitions' 10
e2e_keys Q
e2e_wait_for 'membership list main menu' 10
e2e_keys R
e2e_wait_for 'Output Definition Screen' 10

# The old index: deleted and said so, said to stay where its directory takes no
# changes, and not spoken of when there is none.
INDEXED=$E2E_DIR/indexed
if e2e_mount_tmpfs "$INDEXED" 1m; then
    cp "$(dirname "$0")"/../../examples/* "$INDEXED/"
    mkdir -p "$E2E_DIR/out"
    # QF.PRM: the screen MEMBERS, the output path out\ beside the read-only directory.
    python3 - "$INDEXED/QF.PRM" "$(tr / '\\' <<<"$E2E_DIR/out/")" <<'PY'
import sys
def counted(text, size): return bytes([len(text)]) + text.encode() + bytes(size - len(text))
open(sys.argv[1], "wb").write(counted("MEMBERS", 8) + counted("", 32) + counted(sys.argv[2], 32) + counted("", 32))
PY
    echo "old index" >"$INDEXED/MEMNAME.NDX"
    mount -o remount,ro "$INDEXED" || e2e_fail "cannot make $INDEXED read-only"
    listing=$(cd "$INDEXED" && "$BIN_DIR/qfcomp" MEMBERS --replace --no-companions) || e2e_fail "read-only: qfcomp failed"
    [[ $(sed -n 3p <<<"$listing") == "Cannot delete old index" ]] || e2e_fail "read-only: $(head -4 <<<"$listing")"
    [[ $(cat "$INDEXED/MEMNAME.NDX") == "old index" ]] || e2e_fail "the read-only index changed"
    mount -o remount,rw "$INDEXED"
    listing=$(cd "$INDEXED" && "$BIN_DIR/qfcomp" MEMBERS --replace --no-companions)
    [[ $(sed -n 3p <<<"$listing") == "Old index deleted" ]] || e2e_fail "writable: $(head -4 <<<"$listing")"
    [[ -e $INDEXED/MEMNAME.NDX ]] && e2e_fail "the old index was not deleted"
    listing=$(cd "$INDEXED" && "$BIN_DIR/qfcomp" MEMBERS --replace --no-companions)
    [[ $(sed -n 3p <<<"$listing") == "Building memo file MEMBERS.DBT" ]] || e2e_fail "no index: $(head -4 <<<"$listing")"
fi
echo "PASS"
