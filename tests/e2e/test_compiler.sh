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
e2e_assert_screen '^║ Ver:  DB3\+     \(Must be DB3\+, DB3, or CLIPPER +║$'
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
# The listing scrolls: its first line, "Creating database CUSTOMER", has gone by now.
e2e_assert_screen '^Building new database CUSTOMER\.DBF$'
e2e_assert_screen '^Building memo file CUSTOMER\.DBT$'
e2e_assert_screen '^Creating SALES\.PRG +[0-9]+ lines\.$'
e2e_assert_screen '^Creating SALES\.FMT +[0-9]+ lines\.$'
e2e_assert_screen '^Creating SALES\.HLP +[0-9]+ lines\.$'
e2e_assert_screen '^Creating SALES\.VAL +[0-9]+ lines\.$'
e2e_assert_screen '^ {20}[ 0-9]{4} lines total$'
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
echo "PASS"
