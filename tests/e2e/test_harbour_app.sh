#!/usr/bin/env bash
# The example system compiled in the DB3 dialect, built with Harbour and used in a real
# terminal as its user would: the main menu's light bar, two members added (each first
# refused by an edit rule, then corrected, and a joining date outside its range; the
# dues and the balance calculated before they are checked and stored), the
# update screen's light bar and its moves, find, edit and delete, the index rebuilt,
# the deleted member packed away, and the database read with dbfread afterwards.
# Skipped where there is no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"
source "$(dirname "$0")/members_app.sh"

hb_find_or_skip

APP_DIR="$E2E_DIR/app"
hb_generate "$APP_DIR"
# The generated files are built as they are; only the test's scaffolding is added.
hb_compile "$APP_DIR/MEMBERS.PRG" "$HB_WORK/members.c" -n2
hb_compile "$APP_DIR/MEMBERS.PRC" "$HB_WORK/members_prc.c" -n
hb_compile "$HB_FIXTURES/vavere.prg" "$HB_WORK/vavere.c" -n
hb_link "$HB_WORK/members" trm members.c members_prc.c vavere.c
hb_compile "$HB_FIXTURES/states.prg" "$HB_WORK/states.c" -n
hb_link "$HB_WORK/states" cgi states.c
(cd "$APP_DIR" && "$HB_WORK/states" >/dev/null 2>&1) && [[ -f $APP_DIR/STATES.DBF ]] ||
    e2e_fail "the STATES database was not built"


# The highlighted words of the update screen's row 24: the light bar draws the chosen
# entry as a GET, so its text is the only one that follows a change of attributes.
lit_words() {
    e2e_tmux capture-pane -e -p -t "$E2E_TARGET" | sed -n '25p' |
        grep -aoE $'\e\\[[0-9;]*m[A-Z][a-z]+' | sed -E 's/.*m//' | tr -d '\n'
}
bar_lit() { [[ $(lit_words) == "$1" ]]; }

BAR="Next Prev Top  Bot  Quit Edit Set  List Find Help Del"
# The update screen showing the member LAST at record position POS ("n/m" at row 24,
# column 65), and DEL when it is marked deleted.
shows_member() {
    local last=$1 pos=$2 deleted=${3:-}
    local flag="   "
    [[ -n $deleted ]] && flag="DEL"
    row_matches 5 "^║ Last Name\.\.: $last " &&
        [[ $(row 24) == "$BAR"*" $flag  $pos"* && $(row 24 | cut -c66- | sed 's/ *$//') == "$pos" ]]
}
update_keys() {
    local last=$1 pos=$2 deleted=${3:-}
    shift 3
    e2e_keys "$@"
    wait_until 5 "member $last at $pos after $*" shows_member "$last" "$pos" "$deleted"
}

e2e_start
e2e_type "cd $APP_DIR && $HB_WORK/members; echo \"exit \$?\""
members_menu_shown

# Add: the first member's joining date is refused by its range and its paid amount by
# the dues of its class; the second's number 00000, state ZZ (not in STATES) and class
# X (not one of A S J) are refused. Each time only the refused GET is asked again.
members_add_first
enter_field 00000 41 4
enter_field 061290 72 4
enter_field N 15 5
enter_field ADAMS 54 5 Enter
enter_field MARY 15 6 Enter
enter_field "4 OAK AVE" 15 7 Enter
enter_field Corona 44 7 C-y Enter # Ctrl+Y clears the rest of Riverside
enter_field ZZ 54 7
enter_field 928791111 16 8
enter_field 9515550000 15 10
enter_field X 38 12
enter_field "" 15 4 Enter
wait_until 5 "the member number refused" row_reads 24 "Field is invalid: VAL(MA_MEMNO) = 0"
enter_field 00007 44 7
wait_until 5 "the state refused" row_reads 24 "Not found on STATES Database"
enter_field NV 15 10
wait_until 5 "the class refused" row_reads 24 "Must be: A S J"
enter_field J 15 11
members_notes_passed_over
wait_until 5 "the second member added" row_matches 24 "^Press any key to continue"
enter_field k 15 4
e2e_keys C-End
e2e_wait_for 'membership list main menu' 5
wait_until 5 "the first option highlighted" menu_lit A

# Update, chosen with the light bar and Enter. It starts on the member added last;
# ADAMS comes before SMITH in the index on last and first name.
menu_keys U Down
e2e_keys Enter
wait_until 5 "the update screen" shows_member ADAMS 2/2
row_matches 7 'City\.+: Corona +State: NV +Zip: 92879-1111' || e2e_fail "the second member's city and state"
wait_until 5 "Next highlighted" bar_lit Next
e2e_keys Space
wait_until 5 "Prev highlighted after a space" bar_lit Prev
e2e_keys Space Space
wait_until 5 "Bot highlighted after two more spaces" bar_lit Bot
update_keys SMITH 1/2 "" Enter # Enter runs the highlighted Bot
wait_until 5 "Next highlighted again" bar_lit Next
# Next on the last member stays there; Prev after it reaches the first one.
update_keys ADAMS 2/2 "" N P
update_keys SMITH 1/2 "" N
update_keys ADAMS 2/2 "" T
update_keys SMITH 1/2 "" B

# Find: a name not in the index leaves the member shown; a full name finds its member.
e2e_keys F
wait_until 5 "the find prompt" row_reads 24 "Enter data to find in open fields"
enter_field JONES 54 5 C-y Enter
enter_field "" 45 24 C-y Enter
wait_until 5 "the name not found" row_reads 24 "Record Not Found! Press any key to continue"
update_keys SMITH 1/2 "" k
update_keys ADAMS 2/2 "" T
e2e_keys F
wait_until 5 "the find prompt" row_reads 24 "Enter data to find in open fields"
enter_field SMITH 54 5 C-y Enter
e2e_text JOHN
e2e_keys C-y Enter
wait_until 5 "SMITH found" shows_member SMITH 1/2

# Edit: a new street, notes typed on the memo's GET (Ctrl+PgDn opens the memo, Ctrl+W
# saves it), and Paid above the senior's dues of 45 refused, then 30.
e2e_keys E
enter_field "" 15 4
enter_field "" 15 6 Enter Enter Enter Enter Enter
enter_field "77 PINE RD" 15 7 C-y Enter
enter_field "" 15 11 Enter Enter Enter Enter Enter
e2e_keys C-NPage
wait_until 5 "the memo editor" row_matches 0 "^Edit NOTES: Ctrl\+W or Ctrl\+End saves, Esc abandons"
e2e_text "Plays on Tuesdays"
e2e_keys C-w
wait_until 5 "the notes saved" row_matches 11 "Notes\.+: MEMO "
enter_field "" 38 12 Enter
enter_field 50 38 12 Enter
wait_until 5 "Paid above the dues refused" row_reads 24 "Field is invalid: MA_PAID > MA_DUES"
e2e_text 30
update_keys SMITH 1/2 "" Enter
row_matches 6 '^║ Street\.+: 77 PINE RD +║$' || e2e_fail "the edited street is not shown"
row_matches 12 'Annual Dues: +45\.00 +Paid: +30\.00 +Balance: +15\.00' || e2e_fail "the edited amounts are not shown"

# Delete ADAMS: N leaves the member as it was, Y marks it.
update_keys ADAMS 2/2 "" T
e2e_keys D
wait_until 5 "the delete question" row_reads 24 "Delete this record?   N"
update_keys ADAMS 2/2 "" N
e2e_keys D
wait_until 5 "the delete question" row_reads 24 "Delete this record?   N"
update_keys ADAMS 2/2 DEL Y
update_keys SMITH 1/2 "" N
e2e_keys Q
e2e_wait_for 'membership list main menu' 5
wait_until 5 "the first option highlighted" menu_lit A

# I rebuilds the index in place (the file is written again), P packs the deleted member away.
index_time() { stat -c %.9Y "$APP_DIR/MEMNAME.NTX"; }
before=$(index_time)
menu_keys U Down
menu_keys A I
[[ $(index_time) != "$before" ]] || e2e_fail "option I did not rebuild MEMNAME.NTX"
e2e_keys P
wait_until 5 "the pack question" row_reads 24 "Delete all marked records     N"
e2e_keys Y
wait_until 5 "the pack done" row_reads 24 ""
e2e_keys U
wait_until 5 "one member left" shows_member SMITH 1/1
e2e_keys Q
e2e_wait_for 'membership list main menu' 5
wait_until 5 "the first option highlighted" menu_lit A

e2e_keys Q
e2e_wait_for '^exit 0( |$)' 5 # QUIT leaves the screen as it was
e2e_assert_shell_back quit

# The database after the application quit (Harbour writes it when it is closed).
"$HB_PYTHON" - "$APP_DIR/MEMBERS.DBF" <<'EOF' || e2e_fail "MEMBERS.DBF does not hold what was typed"
import datetime, sys
import dbfread

table = dbfread.DBF(sys.argv[1], load=True)
expected = [{
    "MEMNO": "00012", "JOINED": datetime.date(1988, 3, 15), "ACTIVE": True,
    "LNAME": "SMITH", "FNAME": "JOHN", "STREET": "77 PINE RD", "CITY": "Riverside",
    "STATE": "CA", "ZIP": "92501-1234", "PHONE": "(951)555-1234", "CLASS": "S",
    "NOTES": "Plays on Tuesdays", "PAID": 30.0, "BALANCE": 15.0,
}]
records = [dict(record) for record in table.records]
if records != expected or table.deleted:
    sys.exit(f"records {records}, deleted {list(table.deleted)}; expected {expected}")
if table.header.dbversion != 0x83:
    sys.exit(f"first byte {table.header.dbversion:02X}h, expected 83h with a memo file")
EOF
echo "PASS"
