#!/usr/bin/env bash
# Notes typed on Add belong to the new record. INVENT (its last field a memo) built with
# Harbour: the form of a new part has no memo's GET (the record is not there yet); once
# the part is stored its notes are offered, Ctrl+PgDn opens them, Ctrl+W saves them. A
# part added without notes and then one with notes: dbfread reads the notes from the
# second and none from the first (the record shown before the APPEND BLANK), and qfrun
# runs the application on what Harbour wrote. Skipped where there is no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"
source "$(dirname "$0")/crosscheck_lib.sh"

hb_find_or_skip

xc_build INVENT "$E2E_DIR/app" xc_write_definition inventory_with_notes
NOTES_PROMPT='^Ctrl PgDn to write the notes, Enter to go on'

e2e_start tmux-256color
e2e_type "cd $XC_HB && $HB_WORK/invent; echo \"exit \$?\""
e2e_wait_for 'parts inventory main menu' 10

# The GETs at column 11 of rows 1-5 (dBASE's rows): part number, description, category,
# quantity and the memo.
add_part() {
    local partno=$1 description=$2 category_and_quantity=$3 notes=$4
    wait_until 5 "a blank form" row_matches 24 '^Press Ctrl End without entering data to exit'
    row_reads 5 " NOTES" || e2e_fail "the form of a new part shows a memo: $(row 5)"
    e2e_text "$partno$description"
    e2e_keys Enter
    e2e_text "$category_and_quantity"
    e2e_keys Enter
    wait_until 5 "the notes of $partno offered" row_matches 24 "$NOTES_PROMPT"
    wait_until 5 "the cursor on the memo" cursor_at 11 5
    row_reads 5 " NOTES     memo" || e2e_fail "the new part's memo is not shown empty: $(row 5)"
    if [[ -n $notes ]]; then
        e2e_keys C-NPage
        wait_until 5 "the memo editor" row_matches 0 '^Edit NOTES: Ctrl\+W or Ctrl\+End saves, Esc abandons'
        e2e_text "$notes"
        e2e_keys C-w
        wait_until 5 "the notes of $partno saved" row_reads 5 " NOTES     MEMO"
    fi
    e2e_keys Enter
    wait_until 5 "$partno added" row_matches 24 '^Press any key to continue'
    e2e_keys k
}

e2e_keys A
add_part AB-100 Bolt B7 ""
add_part ZZ-999 "Zinc plate" A5 "Boxed, keep dry"
wait_until 5 "a blank form" row_matches 24 '^Press Ctrl End without entering data to exit'
e2e_keys C-End
e2e_wait_for 'parts inventory main menu' 5
e2e_keys Q
e2e_wait_for '^exit 0( |$)' 5

"$HB_PYTHON" - "$XC_HB/INVENT.DBF" <<'PY' || e2e_fail "the notes are not in the record they were typed for"
import sys
import dbfread

records = [(r["PARTNO"], r["NOTES"] or "") for r in dbfread.DBF(sys.argv[1], load=True)]
if records != [("AB-100", ""), ("ZZ-999", "Boxed, keep dry")]:
    sys.exit(f"records {records}")
PY

# qfrun on the files Harbour wrote (its own index built anew): Update shows AB-100 first.
rm -f "$XC_HB"/INVENT.NTX "$XC_HB"/INVENT.ntx
e2e_type "$BIN_DIR/qfrun INVENT; echo \"exit \$?\""
e2e_wait_for 'parts inventory main menu' 10
e2e_keys U
wait_until 5 "AB-100 on the update screen" row_reads 1 " PARTNO    AB-100"
row_reads 5 " NOTES     memo" || e2e_fail "qfrun shows AB-100's memo as $(row 5)"
e2e_keys N
wait_until 5 "ZZ-999 on the update screen" row_reads 1 " PARTNO    ZZ-999"
e2e_keys Q
e2e_wait_for 'parts inventory main menu' 5
e2e_keys Q
e2e_wait_for '^exit 0( |$)' 5
echo "PASS"
