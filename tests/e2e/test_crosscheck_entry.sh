#!/usr/bin/env bash
# INVENT (a key of a part number and a description, a %LIST rule, a condition rule) run by qfrun and by its Harbour build side by side with the same keys
# (crosscheck_lib.sh): Edit on the empty database says there is no record; the update
# help lists every key of the bar; Esc on a value the rules refuse abandons a new record
# (nothing appended) and an edit (the record unchanged); Find starts with blank key
# fields, so the start of a key finds its part; a filter that is no condition is
# refused and leaves no FILT behind. Skipped where there is no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"
source "$(dirname "$0")/crosscheck_lib.sh"

hb_find_or_skip

xc_build INVENT "$E2E_DIR/app" xc_write_definition inventory
MENU='parts inventory main menu'
BAR='^Next Prev Top  Bot  Quit Edit Set  List Find Help Del'

# The records of qfrun's database as part number, description and quantity.
records_are() {
    local expected=$1 actual
    actual=$("$HB_PYTHON" - "$XC_QF/INVENT.DBF" <<'PY'
import sys
import dbfread

print(";".join(f"{r['PARTNO']}/{r['DESCR']}/{r['QTY']}" for r in dbfread.DBF(sys.argv[1])))
PY
)
    [[ $actual == "$expected" ]] || e2e_fail "the records are '$actual', expected '$expected'"
}

xc_start
xc_step "the main menu" "$MENU"

# Update on the empty database: Edit has nothing to edit; the help lists D and H.
xc_keys U
xc_step "the update screen" "$BAR"
xc_keys E
xc_step "edit with no record" '^No record to edit! Press any key to continue'
xc_keys k
xc_step "back on the update screen" "$BAR"
xc_keys H
xc_step "the help" ' H - Show this help'
grep -q '^  D - Delete a part, or recall a deleted one' <<<"$XC_SCREEN_HB" || e2e_fail "the help does not list D"
xc_keys k
xc_step "after the help" "$BAR"
xc_keys Q
xc_step "the main menu after Update" "$MENU"

# Add: a quantity the rule refuses, then Esc: nothing is appended.
xc_keys A
xc_step "the blank form" '^Press Ctrl End without entering data to exit'
xc_text "ZZ-999Zinc plate"
xc_keys Enter
xc_text A
xc_text "-5"
xc_keys Enter
xc_step "the quantity refused" '^Field is invalid: MA_QTY < 0'
xc_keys Escape
xc_step "the new part abandoned" '^Record not added! Press any key to continue'
records_are ""
xc_keys k
xc_step "a blank form again" '^Press Ctrl End without entering data to exit'

# Two parts added: the category, then the quantity.
add() {
    xc_text "$1$2"
    xc_keys Enter
    xc_step "$1 added" '^Press any key to continue'
    xc_keys k
    xc_step "a blank form after $1" '^Press Ctrl End without entering data to exit'
}
xc_text "ZZ-999Zinc plate"
xc_keys Enter
add A 5
xc_text "AB-100Bolt"
xc_keys Enter
add B 7
xc_keys C-End
xc_step "the main menu after Add" "$MENU"
records_are "ZZ-999/Zinc plate/5;AB-100/Bolt/7"

# Find from the last part by the start of the other one's part number.
xc_keys U
xc_step "the update screen" "$BAR"
xc_keys B
xc_step "the last part" 'ZZ-999'
xc_keys F
xc_step "the find screen" '^Enter data to find in open fields'
grep -q 'ZZ-999' <<<"$XC_SCREEN_HB" && e2e_fail "the find screen starts with the part number shown"
xc_text AB-1
xc_keys Enter Enter
xc_step "the part found by the start of its key" 'AB-100'

# Edit: a refused quantity, then Esc: the part stays as it was.
xc_keys E
xc_step "the edit form"
xc_keys Down Down Down
xc_text "-1"
xc_keys Enter
xc_step "the quantity refused" '^Field is invalid: MA_QTY < 0'
xc_keys Escape
xc_step "the edit abandoned" '^Edit abandoned! Press any key to continue'
xc_keys k
xc_step "the part as it was" "$BAR"
records_are "ZZ-999/Zinc plate/5;AB-100/Bolt/7"

# A filter that is no condition is refused and sets nothing; a condition is set.
xc_keys S
xc_step "the filter prompt" 'FILTER:'
xc_text "QTY >"
xc_keys Enter
xc_step "the filter refused" '^The filter is not a condition on the fields! Press any key'
xc_keys k
xc_step "no filter" "$BAR"
grep -q 'FILT' <<<"$XC_SCREEN_HB" && e2e_fail "FILT is shown after a refused filter"
xc_filter "QTY > 6" ' FILT .*2/2' T B
xc_filter_off 'FILTER:  QTY > 6' "$BAR"
xc_keys Q
xc_step "the main menu after Update" "$MENU"

xc_finish
echo "PASS"
