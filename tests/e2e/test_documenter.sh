#!/usr/bin/env bash
# qfdoc in a real terminal: the front screen, F10 writing nothing, and F1 printing the
# fixture definition's manual from a small template into a file typed into the device
# entry, with its lines left on the restored terminal.
source "$(dirname "$0")/lib.sh"

FIXTURES=$(cd "$(dirname "$0")/../fixtures" && pwd)
cp "$FIXTURES/SALES.SPM" "$FIXTURES/SALES.FLD" "$E2E_DIR/"
printf 'MANUAL OF <%%%%SNAME>\r\n\r\nFIRST LINE\r\nLAST LINE' > "$E2E_DIR/REZEZU.DAT"

e2e_start

# The front screen as it stands before any key.
e2e_type "$BIN_DIR/qfdoc"
e2e_wait_for '^║ +qFORM DOCUMENTER +║$'
e2e_assert_screen '^║ +Print System Documentation +║$'
e2e_assert_screen '^╔═+╗$'
[ "$(e2e_row 4)" = "╠$(printf '═%.0s' {1..78})╣" ] || e2e_fail "row 4 is not the line under the title"
e2e_assert_screen '^║ System: +║$'
e2e_assert_screen '^║ Input Doc File: C:REZEZU.DAT +║$'
e2e_assert_screen '^║ Output Device:  LPT1 +║$'
e2e_assert_screen '^║ +PRESS F1 TO PRINT, F10 TO QUIT +║$'
e2e_assert_screen '^╚═+╝$'

# F10 from another entry quits without writing anything.
e2e_keys -l SALES
e2e_keys Down F10
e2e_assert_shell_back quit
[ "$(ls "$E2E_DIR" | tr '\n' ' ')" = "REZEZU.DAT SALES.FLD SALES.SPM " ] || e2e_fail "F10 wrote files: $(ls "$E2E_DIR")"

# F1 prints into the file typed over LPT1; the lines of the run stay on the terminal.
e2e_keys C-l
e2e_type "$BIN_DIR/qfdoc; echo \"exit \$?\""
e2e_wait_for 'qFORM DOCUMENTER'
e2e_keys -l SALES
e2e_keys Up
e2e_keys -l manual.txt
e2e_keys F1
e2e_wait_for '^exit 0$' 10
e2e_assert_screen '^Printing manual to MANUAL\.TXT$'
e2e_assert_screen '^Printing finished$'
e2e_assert_shell_back printed
manual="$E2E_DIR/MANUAL.TXT"
[ -f "$manual" ] || e2e_fail "MANUAL.TXT was not written"
for line in 'MANUAL OF <SALES>' 'FIRST LINE' 'LAST LINE'; do
    grep -q "^$line"$'\r$' "$manual" || e2e_fail "MANUAL.TXT lacks the line '$line'"
done
head -c 3 "$manual" | cmp -s - <(printf '\r\n\f') || e2e_fail "MANUAL.TXT does not begin with its first page"

# The command line prints the same manual.
(cd "$E2E_DIR" && "$BIN_DIR/qfdoc" SALES --output BATCH.TXT >/dev/null) || e2e_fail "qfdoc SALES failed"
cmp -s "$manual" "$E2E_DIR/BATCH.TXT" || e2e_fail "the command line printed another manual"
echo "PASS"
