# The designer on a real terminal: paint a screen, define a field with F6, fill the
# system form with F10 P, save with F10 S and quit; a second run loads the same canvas
# under the name QF.PRM remembers.
source "$(dirname "$0")/lib.sh"

e2e_start
e2e_type "$BIN_DIR/qform"
e2e_wait_for 'qFORM version 1\.21' 5
e2e_keys Enter
e2e_wait_for 'F1 = HELP' 5

# "Customer:" and a six-cell field after it on row 2.
e2e_keys Down
e2e_text 'Customer: '
e2e_keys F5 F5 F5 F5 F5 F5
e2e_wait_for_row 2 'Customer: ■■■■■■'

# F6 on the field: name CUSTNO, then Esc.
e2e_keys Left F6
e2e_wait_for "DEFINE FIELD'S DATA" 5
e2e_wait_for '^ {10}↑↑↑↑↑↑' 5
e2e_keys Enter Enter
e2e_text 'custno '
e2e_wait_for 'Field Name: CUSTNO' 5
e2e_keys Escape
e2e_wait_for_row 2 'Customer: ■■■■■■'

# F10 P: the system name SHOP (also the screen name), then Esc.
e2e_keys F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys p
e2e_wait_for 'DEFINE SYSTEM INFORMATION' 5
e2e_text 'shop    '
e2e_wait_for 'System Name: SHOP' 5
e2e_keys Escape
e2e_wait_for_row 2 'Customer: ■■■■■■'

# F10 S with the name offered: SHOP.
e2e_keys F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys s
e2e_wait_for 'Enter screen name: +SHOP' 5
e2e_keys Enter
e2e_wait_for_file "$E2E_DIR/SHOP.SPM" 5
for file in SHOP.SCR SHOP.BIN SHOP.Spr SHOP.FLD QF.PRM; do
    [[ -f $E2E_DIR/$file ]] || e2e_fail "$file was not written"
done
[[ $(stat -c %s "$E2E_DIR/SHOP.FLD") == 409 ]] || e2e_fail "SHOP.FLD is not one record"

canvas_before=$(e2e_screen | sed -n '1,24p')

# Saved: Quit asks nothing.
e2e_keys F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys q
e2e_wait_for '^\$ *$' 5

# A second run offers SHOP and loads it.
e2e_keys C-l
e2e_type "$BIN_DIR/qform"
e2e_wait_for 'qFORM version 1\.21' 5
e2e_keys Enter
e2e_wait_for 'F1 = HELP' 5
e2e_keys F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys l
e2e_wait_for 'Enter screen name: +SHOP' 5
e2e_keys Enter
e2e_wait_for_row 2 'Customer: ■■■■■■'
[[ $(e2e_screen | sed -n '1,24p') == "$canvas_before" ]] || e2e_fail "the loaded canvas differs from the saved one"
e2e_keys Down Right Right Right Right Right Right Right Right Right Right Right
e2e_wait_for '^R: 2 C:12 L:80 .* F: 1 L: 6 F1 = HELP' 5
e2e_keys F6
e2e_wait_for 'Field Name: CUSTNO' 5
e2e_keys Escape F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys q  # the form counts as a change
e2e_wait_for 'Changes have been made, continue\? \(Y/N\)' 5
e2e_keys y
e2e_wait_for '^\$ *$' 5
echo "designer save: all passed"
