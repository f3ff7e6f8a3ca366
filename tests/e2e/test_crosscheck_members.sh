#!/usr/bin/env bash
# The example system run by qfrun and by its Harbour build side by side with the same
# keys (crosscheck_lib.sh): the screens and the database agree at each step of Add,
# Update with every key of its menu, Find, the filter, List, the index rebuild, Pack,
# option S with VAVERE, Report and Labels to a file, Mail merge and Quit; the files
# written agree at the end. Skipped where there is no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"
source "$(dirname "$0")/crosscheck_lib.sh"

hb_find_or_skip

copy_example() { cp "$QF_EXAMPLES"/* "$1/"; }
xc_build MEMBERS "$E2E_DIR/app" copy_example
# The database of states that the STATE field's rule looks codes up in, made on each side.
hb_compile "$HB_FIXTURES/states.prg" "$HB_WORK/states.c" -n
hb_link "$HB_WORK/states" cgi states.c
(cd "$XC_HB" && "$HB_WORK/states" >/dev/null 2>&1) || e2e_fail "Harbour did not make STATES"
cp "$XC_HB/STATES.DBF" "$XC_QF/"
printf '%s\r\n' 'USE STATES' 'INDEX ON STATE TO STATES' 'QUIT' >"$XC_QF/STATES.PRG"

xc_start "$BIN_DIR/qfrun STATES"
xc_step "the main menu" 'membership list main menu'
xc_keys Down Down Space Up
xc_step "the light bar moved" 'membership list main menu'

# Add: the joining date out of range, then paid above the dues of the class refused;
# the notes offered once a member is stored are passed over.
xc_keys A
xc_step "the blank form" '^Press Ctrl End without entering data to exit'
xc_text 00012010149
xc_step "the joining date out of range" 'Range: 01/01/50 - 12/31/99'
xc_keys Home
xc_text 031588YSMITH
xc_keys Enter
xc_text JOHN
xc_keys Enter
xc_text "12 ELM ST"
xc_keys Enter Enter
xc_text CA925011234
xc_text 9515551234S50
xc_keys Enter
xc_step "paid above the dues" 'Field is invalid: MA_PAID > MA_DUES'
xc_text 20
xc_keys Enter
xc_step "the notes offered" '^Ctrl PgDn to write the notes, Enter to go on'
xc_keys Enter
xc_step "the first member added" '^Press any key to continue'
xc_keys k
xc_step "a blank form again" '^Press Ctrl End without entering data to exit'

# The second member: number 00000, state ZZ (not in STATES) and class X refused in turn.
xc_text 00000061290NADAMS
xc_keys Enter
xc_text MARY
xc_keys Enter
xc_text "4 OAK AVE"
xc_keys Enter
xc_text Corona
xc_keys C-y Enter
xc_text ZZ928791111
xc_text 9515550000X
xc_keys Enter
xc_step "the member number refused" 'Field is invalid: VAL\(MA_MEMNO\) = 0'
xc_text 00007
xc_step "the state refused" 'Not found on STATES Database'
xc_text NV
xc_step "the class refused" 'Must be: A S J'
xc_text J
xc_step "the notes offered" '^Ctrl PgDn to write the notes, Enter to go on'
xc_keys Enter
xc_step "the second member added" '^Press any key to continue'
xc_keys k
xc_step "a blank form again" '^Press Ctrl End without entering data to exit'
# A third, to be deleted and packed away later.
xc_text 00020010188YZIMMER
xc_keys Enter
xc_text ZOE
xc_keys Enter Enter Enter
xc_text CA925010000
xc_text 9515559999A60
xc_keys Enter
xc_step "the notes offered" '^Ctrl PgDn to write the notes, Enter to go on'
xc_keys Enter
xc_step "the third member added" '^Press any key to continue'
xc_keys k
xc_step "a blank form again" '^Press Ctrl End without entering data to exit'
xc_keys C-End
xc_step "the main menu after Add" 'membership list main menu'

# Update: the light bar, then each key of its menu.
xc_keys U
xc_step "the update screen" '^Next Prev Top  Bot  Quit Edit Set  List Find Help Del'
xc_keys Space Space Space
xc_step "Bot highlighted"
xc_keys Enter
xc_step "Bot run by Enter"
for key in T N N N P B; do
    xc_keys $key
    xc_step_same "$key on the update screen" ' [0-9]/3 *$'
done
# (H is left out: the example has no HLP procedure, and the two report DO HLP's error
# each in its own way. The definitions with every module have it.)

# Find: a name not in the index, then a whole name.
xc_keys F
xc_step "the find prompt" '^Enter data to find in open fields'
xc_text JONES
xc_keys C-y Enter C-y Enter
xc_step "the name not found" 'Record Not Found! Press any key to continue'
xc_keys k
xc_step "back on the member shown"
xc_keys F
xc_step "the find prompt" '^Enter data to find in open fields'
xc_text SMITH
xc_keys C-y Enter
xc_text JOHN
xc_keys C-y Enter
xc_step "SMITH found" 'Last Name\.\.: SMITH'

# Edit: a new street, and paid above the senior's dues refused, then 30.
xc_keys E
xc_step "the edit form"
xc_keys Enter Enter Enter Enter Enter
xc_text "77 PINE RD"
xc_keys C-y Enter
xc_step "the street typed"
xc_keys Enter Enter Enter Enter Enter Enter # the memo's GET is a stop
xc_text 50
xc_keys Enter
xc_step "paid above the dues" 'Field is invalid: MA_PAID > MA_DUES'
xc_text 30
xc_keys Enter
xc_step "the member edited" '77 PINE RD'

# The editing keys in the street: Ins with its note on row 0, Home, End, Left, Right,
# Backspace, Del, Ctrl+T; the READ left with Ctrl+W.
xc_keys E Enter Enter Enter Enter Enter
xc_step "in the street" 'Street\.+: 77 PINE RD'
xc_keys Home IC
xc_text "No "
xc_step "insert mode on" 'Ins'
xc_keys IC End BSpace Left Left DC Right
xc_keys Home Right Right Right C-t
xc_step "the street edited by keys"
xc_keys C-w
xc_step "the edit saved" ' [0-9]/3 *$'

# Delete ZIMMER: N keeps it, Y marks it.
xc_keys B
xc_step "the last member" 'ZIMMER'
xc_delete_kept_then_marked ''

# Set: a filter.
xc_filter 'CLASS <> "J"' ' [0-9]/3 *$' T N N B P
xc_keys S
xc_step "the filter prompt" 'FILTER:  CLASS <> "J"'
xc_keys C-y
xc_text 'CLASS = "X"'
xc_keys Enter
xc_step "a filter that nothing matches" 'Nothing matches filter! Press any key to continue'
xc_keys k
xc_step "after nothing matched"
xc_filter_off 'FILTER: ' ' [0-9]/3 *$'

# List prints the member shown.
xc_keys T L
xc_step_same "the member listed" ' [0-9]/3 *$'
xc_keys Q
xc_step "the main menu after Update" 'membership list main menu'

# The index rebuilt, then the deleted member packed away.
xc_keys I
xc_step_same "the index rebuilt" 'membership list main menu'
xc_pack 'membership list main menu'

# S: a sort name through VAVERE, selecting all but juniors, by city and then last name
# descending; a refusal on the way.
xc_keys S
xc_step "the sort/select list" 'Sort/Select Definitions'
xc_keys A
xc_step "a new sort name"
xc_keys NPage
xc_step "the question" 'S - Save'
xc_keys S
xc_step "no name refused" 'Enter a sort name'
xc_text BYCITY
xc_keys Enter Enter Enter
xc_text 'CLASS <> "J"'
xc_keys C-y Enter Enter Enter
xc_text CITY
xc_keys Enter
xc_text A
xc_keys Enter Enter
xc_text LNAME
xc_keys Enter
xc_text D
xc_step "the sort fields typed"
xc_count_and_save BYCITY
# Change shows it as saved (a name not there first); a second name added, then deleted
# (N keeps it, Y deletes it).
xc_keys C
xc_step "the name to change asked" 'Sort name to change'
xc_text NOTHERE
xc_keys Enter
xc_step "a name not there" 'Sort name NOTHERE not found'
xc_text BYCITY
xc_keys C-y Enter
xc_step "the saved definition" 'CITY      /A  2 LNAME     /D'
xc_keys NPage
xc_step "the question" 'S - Save'
xc_keys Escape
xc_step "back to the list" 'BYCITY'
xc_keys A
xc_step "a new sort name"
xc_text LATER
xc_keys Enter NPage
xc_step "the question" 'S - Save'
xc_keys S
xc_step "two sort names" 'BYCITY    LATER'
for answer in N Y; do
    xc_keys D
    xc_step "the name to delete asked" 'Sort name to delete'
    xc_text LATER
    xc_keys Enter
    xc_step "the delete question" 'Delete the sort name LATER\? \(Y/N\)'
    xc_keys $answer
    xc_step "after $answer" 'Sort names defined:'
done
xc_keys Q
xc_step "the main menu after S" 'membership list main menu'

# Mail merge, report and labels with the sort name, to files.
xc_outputs BYCITY 'CLASS <> "J"' 'membership list main menu'

XC_REPORTS=REPORT.TXT XC_KEEP=STATES.PRG xc_finish
echo PASS
