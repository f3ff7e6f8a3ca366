#!/usr/bin/env bash
# qfconv in a real terminal: the front screen, F10 writing nothing, a name typed and F1
# turning the captured screen's field runs into ORDERS.FLD and ORDERS.SPM with the image
# saved back in the normal attribute and the count shown; qfcomp compiles the definition,
# and the command line then finds no fields left.
source "$(dirname "$0")/lib.sh"

# A captured form: blanks in 07h, two labels, a date run at row 5, columns 20-27, and a
# run showing ACME at row 6 (both in 71h).
python3 - "$E2E_DIR/ORDERS.SCR" <<'PY'
import sys
cells = [[ord(' '), 0x07] for _ in range(24 * 80)]
def paint(row, column, text, attribute):
    for k, ch in enumerate(text):
        cells[(row - 1) * 80 + column - 1 + k] = [ord(ch), attribute]
paint(5, 3, "Ordered:", 0x07)
paint(5, 20, "  /  /  ", 0x71)
paint(6, 3, "Customer:", 0x07)
paint(6, 20, "ACME", 0x71)
open(sys.argv[1], "wb").write(bytes(b for cell in cells for b in cell))
PY
cell_attribute() { od -An -tx1 -j $(( ($2 - 1) * 160 + ($3 - 1) * 2 + 1 )) -N1 "$1" | tr -d ' '; }
[ "$(cell_attribute "$E2E_DIR/ORDERS.SCR" 5 20)" = 71 ] || e2e_fail "the captured image was not made"

e2e_start

# The front screen as it stands before any key.
e2e_type "$BIN_DIR/qfconv"
e2e_wait_for '^║ +qFORM CONVERT +║$'
e2e_assert_screen '^║ +Convert Existing Screen +║$'
e2e_assert_screen '^╔═+╗$'
[ "$(e2e_row 4)" = "╠$(printf '═%.0s' {1..78})╣" ] || e2e_fail "row 4 is not the line under the title"
[ "$(e2e_row 6)" = "║ Screen:$(printf ' %.0s' {1..70})║" ] || e2e_fail "row 6 is not the Screen entry"
[ "$(e2e_row 18)" = "║$(printf ' %.0s' {1..22})PRESS F1 TO CONVERT, F10 TO QUIT$(printf ' %.0s' {1..24})║" ] ||
    e2e_fail "row 18 is not the hint"
e2e_assert_screen '^╚═+╝$'

# F1 on the blank entry is not taken; F10 quits without writing anything.
e2e_keys F1
e2e_assert_screen 'qFORM CONVERT'
e2e_keys -l orders
e2e_keys F10
e2e_assert_shell_back quit
[ "$(ls "$E2E_DIR" | tr '\n' ' ')" = "ORDERS.SCR " ] || e2e_fail "F10 wrote files: $(ls "$E2E_DIR")"

# A name typed and F1: the definition is written, the image saved back and shown with
# its fields marked and the count; a key clears the screen.
e2e_keys C-l
e2e_type "$BIN_DIR/qfconv; echo \"exit \$?\""
e2e_wait_for 'qFORM CONVERT'
e2e_keys -l orders
e2e_wait_for '^║ Screen: ORDERS +║$'
e2e_keys F1
e2e_wait_for '^ {15}2 fields converted into ORDERS\. Press any key\.$' 10
e2e_assert_screen '^  Ordered:         ■■■■■■■■$'
e2e_keys Enter
e2e_wait_for '^exit 0$' 10
e2e_assert_shell_back converted
[ "$(ls "$E2E_DIR" | tr '\n' ' ')" = "ORDERS.FLD ORDERS.SCR ORDERS.SPM " ] ||
    e2e_fail "F1 wrote other files: $(ls "$E2E_DIR")"
[ "$(stat -c %s "$E2E_DIR/ORDERS.FLD")" = $((2 * 409)) ] || e2e_fail "ORDERS.FLD does not hold two fields"
[ "$(stat -c %s "$E2E_DIR/ORDERS.SPM")" = 753 ] || e2e_fail "ORDERS.SPM is not one system record"
[ "$(stat -c %s "$E2E_DIR/ORDERS.SCR")" = 3840 ] || e2e_fail "ORDERS.SCR is not a screen image"
for column in 20 27; do
    [ "$(cell_attribute "$E2E_DIR/ORDERS.SCR" 5 $column)" = 0f ] || e2e_fail "row 5, column $column is still a field cell"
done
[ "$(cell_attribute "$E2E_DIR/ORDERS.SCR" 5 3)" = 07 ] || e2e_fail "a label changed its attribute"
# Field 1: F_1 and four blanks, type D at row 5, column 20, 8 long; field 2 shows ACME.
first_name=$(head -c 8 "$E2E_DIR/ORDERS.FLD" | od -An -tx1 | tr -d ' ')
[ "$first_name" = 07465f3120202020 ] || e2e_fail "the first field is not named F_1: $first_name"
grep -q 'ACME' "$E2E_DIR/ORDERS.FLD" || e2e_fail "the second field's initial value is not ACME"

# qfcomp compiles the definition.
(cd "$E2E_DIR" && "$BIN_DIR/qfcomp" ORDERS >/dev/null) || e2e_fail "qfcomp ORDERS failed"
for file in ORDERS.PRG ORDERS.PRC ORDERS.DBF; do
    [ -f "$E2E_DIR/$file" ] || e2e_fail "qfcomp did not write $file"
done

# The command line: the fields are gone from the image.
out=$(cd "$E2E_DIR" && "$BIN_DIR/qfconv" ORDERS) || e2e_fail "qfconv ORDERS failed"
[ "$out" = $'Converting ORDERS.SCR\n0 fields written to ORDERS.FLD and ORDERS.SPM' ] || e2e_fail "qfconv ORDERS said: $out"
[ "$(stat -c %s "$E2E_DIR/ORDERS.FLD")" = 0 ] || e2e_fail "the second run found fields"
err=$(cd "$E2E_DIR" && "$BIN_DIR/qfconv" NOSUCH 2>&1 >/dev/null)
code=$?
[ "$code $err" = "1 qfconv: Screen NOSUCH.SCR not found" ] || e2e_fail "a missing image gave $code: $err"
echo "PASS"
