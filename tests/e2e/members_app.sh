# Driving the example application MEMBERS (examples/) in the tmux session, whatever runs
# it (qfrun, or a build of Harbour); sourced after lib.sh.
#
#   make_app DIR VER            the example compiled in DIR in dialect VER, with
#                               STATES.PRG to make the STATES table qfrun runs first
#   lit_options; menu_lit LETTERS; menu_keys LETTER KEYS...   the main menu's light bar
#   members_menu_shown          the main menu, its hints and options, and the light bar
#                               moved with Down, Space and Up, wrapping round
#   members_add_first           option A: the first member, each refusal shown on the way
#                               (a joining date out of range, paid above the dues)
#   members_first_stored DBF    the database holds that member alone (dbfread)

EXAMPLES=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../examples" && pwd)

# The example compiled in DIR in dialect VER, with STATES.PRG that makes STATES.DBF and
# its index, which the STATE field's rule looks codes up in: a small program qfrun runs.
make_app() {
    local dir=$1 ver=$2
    mkdir -p "$dir"
    cp "$EXAMPLES"/* "$dir/"
    (cd "$dir" && "$BIN_DIR/qfcomp" MEMBERS --ver "$ver" --replace --companions >qfcomp.log 2>&1) ||
        { cat "$dir/qfcomp.log" >&2; e2e_fail "qfcomp MEMBERS --ver $ver failed"; }
    printf '%s\r\n' 'USE MEMBERS' 'COPY STRUCTURE EXTENDED TO STRU' 'USE STRU' \
        'DELETE FOR FIELD_NAME <> "STATE"' 'PACK' 'USE' 'CREATE STATES FROM STRU' \
        'APPEND BLANK' 'REPLACE STATE WITH "CA"' 'APPEND BLANK' 'REPLACE STATE WITH "NV"' \
        'INDEX ON STATE TO STATES' 'CLOSE DATABASES' 'QUIT' >"$dir/STATES.PRG"
}

# The option letters highlighted on the main menu (rows 5-14): the light bar is a GET,
# so its text is the only one that follows a change of attributes.
lit_options() {
    e2e_tmux capture-pane -e -p -t "$E2E_TARGET" | sed -n '6,15p' |
        grep -aoE $'\e\\[[0-9;]*m[A-Z] - ' | sed -E 's/.*m([A-Z]) - $/\1/' | tr -d '\n'
}
menu_lit() { [[ $(lit_options) == "$1" ]]; }
# Keys in the main menu, then the option whose line must be highlighted.
menu_keys() {
    local lit=$1
    shift
    e2e_keys "$@"
    wait_until 5 "highlighted option $lit after $*" menu_lit "$lit"
}

members_menu_shown() {
    e2e_wait_for 'membership list main menu' 10
    e2e_assert_screen '^ {13}Highlight option with up/down arrow and press return'
    e2e_assert_screen '^ {22}Or press appropriate menu letter'
    local option
    for option in "A - Add new members" "U - Update, Edit, Scan, Find members" \
        "I - Rebuild the index to your membership list" "P - Remove Deleted records from your membership list" \
        "Q - Quit to DOS" "D - Exit to Dbase"; do
        e2e_assert_screen "^ {12}$option\$"
    done
    wait_until 5 "the first option highlighted" menu_lit A
    menu_keys U Down
    menu_keys R Space
    menu_keys U Up
    menu_keys A Up
    menu_keys D Up
    menu_keys A Down
}

# Once a member is stored its notes are offered on the memo's GET (the cursor there):
# passed over with Enter, to "Press any key".
members_notes_passed_over() {
    wait_until 5 "the notes offered" row_matches 24 "^Ctrl PgDn to write the notes, Enter to go on"
    enter_field "" 30 24 Enter
}

# From the main menu; ends on the blank form of the next member.
members_add_first() {
    e2e_keys A
    e2e_wait_for '^Press Ctrl End without entering data to exit' 5
    e2e_assert_screen 'RIVERSIDE TENNIS CLUB'
    wait_until 5 "the cursor in Member No" cursor_at 15 4
    enter_field 00012 41 4
    e2e_text 010149 # 1949 is outside the joining dates' range 1950-1999
    e2e_wait_for 'Range: 01/01/50 - 12/31/99' 5
    e2e_keys Home
    enter_field 031588 72 4
    enter_field Y 15 5
    enter_field SMITH 54 5 Enter
    enter_field JOHN 15 6 Enter
    enter_field "12 ELM ST" 15 7 Enter
    enter_field "" 44 7 Enter # City keeps its initial value Riverside
    enter_field CA 54 7
    enter_field 925011234 16 8
    enter_field 9515551234 15 10
    enter_field S 38 12 # the memo is not on the form of a new member
    # Paid is checked against the dues of the class just typed: 50 is more than a senior's 45.
    enter_field 50 38 12 Enter
    wait_until 5 "Paid above the dues refused" row_reads 24 "Field is invalid: MA_PAID > MA_DUES"
    e2e_text 20
    enter_field "" 15 11 Enter
    members_notes_passed_over
    wait_until 5 "the first member added" row_matches 24 "^Press any key to continue"
    row_matches 12 'Annual Dues: +45\.00 +Paid: +20\.00 +Balance: +25\.00' || e2e_fail "dues of a senior not shown"
    enter_field k 15 4
    wait_until 5 "a blank form" row_matches 5 '^║ Last Name\.\.: {28}First Name: {26}║$'
}

members_first_stored() {
    /usr/bin/python3 - "$1" <<'PY' || e2e_fail "$1 does not hold the member added"
import datetime, sys
import dbfread

table = dbfread.DBF(sys.argv[1], load=True)
expected = [{
    "MEMNO": "00012", "JOINED": datetime.date(1988, 3, 15), "ACTIVE": True,
    "LNAME": "SMITH", "FNAME": "JOHN", "STREET": "12 ELM ST", "CITY": "Riverside",
    "STATE": "CA", "ZIP": "92501-1234", "PHONE": "(951)555-1234", "CLASS": "S",
    "NOTES": None, "PAID": 20.0, "BALANCE": 25.0,
}]
records = [dict(record) for record in table.records]
if records != expected or table.deleted:
    sys.exit(f"records {records}, deleted {list(table.deleted)}; expected {expected}")
PY
}
