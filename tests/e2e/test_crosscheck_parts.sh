#!/usr/bin/env bash
# PARTS (every field type, a calculated field, a key of key positions 0 and 2 with 1
# left empty, every module) run by qfrun and by its Harbour build side by side with the
# same keys (crosscheck_lib.sh): the screens and the database agree at each step of Add,
# Update with every key of its menu (the help among them), Find on the key's two open
# fields, the filter, List, the index rebuild, Pack, option S, Report and Labels to a
# file, Mail merge and Quit; the files written agree at the end. Skipped where there is
# no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"
source "$(dirname "$0")/crosscheck_lib.sh"

hb_find_or_skip

xc_build PARTS "$E2E_DIR/app" xc_write_definition all_types
MENU='parts list main menu'
BAR='^Next Prev Top  Bot  Quit Edit Set  List Find Help Del'
AT=' [0-9]/[0-9] *$'

xc_start
xc_step "the main menu" "$MENU"

# Add: a code, a price, a date filling its entry, a logical, a name in capitals (the
# memo is not on the form of a new part); the second's price outside its range first.
# Once the part is stored its notes are offered, and passed over.
add() {
    local code=$1 price=$2 added=$3 instock=$4 name=$5
    xc_text "$code"
    xc_keys Enter
    xc_text "$price"
    xc_keys Enter
    xc_text "$added$instock$name"
    xc_keys Enter
    notes_passed_over
}
notes_passed_over() {
    xc_step "the notes offered" '^Ctrl PgDn to write the notes, Enter to go on'
    xc_keys Enter
}
xc_keys A
xc_step "the blank form" '^Press Ctrl End without entering data to exit'
add B200 12.5 010288 Y bolt
xc_step "the first part added" '^Press any key to continue'
xc_keys k
xc_step "a blank form again" '^Press Ctrl End without entering data to exit'
xc_text A100
xc_keys Enter
xc_text 600
xc_keys Enter
xc_step "the price out of range" 'Range: 0 - 500'
xc_keys C-y
xc_text 7.25
xc_keys Enter
xc_text 123187Nnut
xc_keys Enter
notes_passed_over
xc_step "the second part added" '^Press any key to continue'
xc_keys k
add A100 3 010188 Y washer
xc_step "the third part added" '^Press any key to continue'
xc_keys k
xc_step "a blank form again" '^Press Ctrl End without entering data to exit'
xc_keys C-End
xc_step "the main menu after Add" "$MENU"

# Update, in the order of the key (code, then the date).
xc_keys U
xc_step "the update screen" "$BAR"
for key in T N N N P B P T; do
    xc_keys $key
    xc_step_same "$key on the update screen" "$AT"
done
xc_keys H
xc_step "the help"
xc_keys k
xc_step "after the help" "$BAR"

# Find: the code and the date of the key, the part not there and then found.
xc_keys F
xc_step "the find prompt" '^Enter data to find in open fields'
xc_text C300
xc_keys C-y Enter C-y Enter
xc_step "a part not there" 'Record Not Found! Press any key to continue'
xc_keys k
xc_step "back on the part shown" "$BAR"
xc_keys F
xc_step "the find prompt" '^Enter data to find in open fields'
xc_text A100
xc_keys C-y Enter
xc_text 010188
xc_step "the part found" "$AT"

# Edit: a new price (twice the price follows) and name, the memo passed over.
xc_keys E
xc_step "the edit form"
xc_keys Enter
xc_text 4.5
xc_keys Enter Enter Enter Enter
xc_text "flat washer"
xc_keys C-y Enter
xc_step "the part edited" 'FLAT WASHER'

# Delete: N keeps the part, Y marks it; D on a marked part asks to recall it.
xc_delete_kept_then_marked "$BAR"
xc_keys N D
xc_step "the next part, then the delete question" 'Delete this record\?'
xc_keys Y
xc_step "the next part marked" ' DEL '
xc_keys D
xc_step "the recall question" 'Recall this record\?'
xc_keys Y
xc_step "the part recalled" "$AT"

# Set: a filter on the logical, then taken away.
xc_filter INSTOCK "$AT" T N N B P
xc_filter_off 'FILTER:  INSTOCK' "$AT"

# List prints the part shown.
xc_keys T L
xc_step_same "the part listed" "$AT"
xc_keys Q
xc_step "the main menu after Update" "$MENU"

# The index rebuilt, then the deleted part packed away.
xc_keys I
xc_step_same "the index rebuilt" "$MENU"
xc_pack "$MENU"

# S: a sort name on the price, descending.
xc_sort_name BYPRICE PRICE D "$MENU"

# Mail merge, report and labels with the sort name, to files.
xc_outputs BYPRICE '\.T\.' "$MENU"

XC_REPORTS=REPORT.TXT xc_finish
echo "PASS"
