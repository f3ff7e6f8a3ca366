#!/usr/bin/env bash
# LOGBOOK (no key field, so no index; every module) run by qfrun and by its Harbour build
# side by side with the same keys (crosscheck_lib.sh): the screens and the database agree
# at each step of Add, Update with every key of its menu (Find says the database is not
# indexed), the filter, List, Pack, option S, Report and Labels to a file, Mail merge
# and Quit; the files written agree at the end. Skipped where there is no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"
source "$(dirname "$0")/crosscheck_lib.sh"

hb_find_or_skip

xc_build LOGBOOK "$E2E_DIR/app" xc_write_definition no_index
MENU='log book main menu'
BAR='^Next Prev Top  Bot  Quit Edit Set  List Find Help Del'
AT=' [0-9]/[0-9] *$'

xc_start
xc_step "the main menu" "$MENU"

# Update and Report on the empty database.
xc_keys U
xc_step "the update screen of no entry" "$BAR"
for key in N P T B; do
    xc_keys $key
    xc_step_same "$key on no entry" "$BAR"
done
xc_keys Q
xc_step "the main menu after Update" "$MENU"
xc_keys R
xc_step "the output screen of R" 'Output Definition Screen'
xc_keys Enter
xc_text NY
xc_text EMPTY.TXT
xc_keys Enter Enter
xc_step "no sort name refused" "You must enter a sort name or 'NOSORT'"
xc_keys Enter Enter Enter Enter
xc_text NOSORT
xc_keys Enter
xc_step "the form asked, the system's own offered" '^ {13}LOGBOOK'
xc_keys Enter Enter
xc_step "the main menu after an empty report" "$MENU"

# Add: a date filling its entry, hours (a decimal typed fills the entry too), a note, a
# logical ending the form.
add() {
    local when=$1 hours=$2 note=$3 done=$4
    xc_text "$when$hours"
    [[ $hours == *.* ]] || xc_keys Enter
    xc_text "$note"
    xc_keys Enter
    xc_text "$done"
}
xc_keys A
xc_step "the blank form" '^Press Ctrl End without entering data to exit'
add 030188 7.5 "painted the fence" Y
xc_step "the first entry added" '^Press any key to continue'
xc_keys k
add 022988 2 "fixed the gate" N
xc_step "the second entry added" '^Press any key to continue'
xc_keys k
add 030288 3 "cut the grass" Y
xc_step "the third entry added" '^Press any key to continue'
xc_keys k
xc_step "a blank form again" '^Press Ctrl End without entering data to exit'
xc_keys C-End
xc_step "the main menu after Add" "$MENU"

# Update, in the order the entries were added.
xc_keys U
xc_step "the update screen" "$BAR"
for key in T N N N P B P; do
    xc_keys $key
    xc_step_same "$key on the update screen" "$AT"
done
xc_keys F
xc_step "find without an index" 'Database is not indexed\. Set a filter\. Press any key\.'
xc_keys k
xc_step "after find" "$BAR"
xc_keys H
xc_step "the help" 'Press any key to continue'
xc_keys k
xc_step "after the help" "$BAR"

# Edit: more hours and the entry finished.
xc_keys E
xc_step "the edit form"
xc_keys Enter
xc_text 4.5
xc_keys Enter Enter
xc_text Y
xc_step "the entry edited" "$AT"

# Delete the first entry: N keeps it, Y marks it.
xc_keys T
xc_step_same "the first entry" "$AT"
xc_delete_kept_then_marked "$BAR"

# Set: the entries not finished, then the filter taken away.
xc_filter '.NOT. DONE' "$AT" T N B P
xc_filter_off 'FILTER:  \.NOT\. DONE' "$AT"

# List prints the entry shown.
xc_keys B L
xc_step_same "the entry listed" "$AT"
xc_keys Q
xc_step "the main menu after Update" "$MENU"

# The deleted entry packed away.
xc_pack "$MENU"

# S: a sort name on the hours, descending, for the entries not finished.
xc_keys S
xc_step "the sort/select list" 'Sort/Select Definitions'
xc_keys A
xc_step "a new sort name"
xc_text BYHOURS
xc_keys Enter Enter Enter
xc_text 'HOURS > 1'
xc_keys C-y Enter
xc_text HOURS
xc_keys Enter
xc_text D
xc_count_and_save BYHOURS
xc_keys Q
xc_step "the main menu after S" "$MENU"

# Mail merge, report and labels with the sort name, to files.
xc_outputs BYHOURS 'HOURS > 1' "$MENU"

XC_REPORTS="REPORT.TXT EMPTY.TXT" xc_finish
echo "PASS"
