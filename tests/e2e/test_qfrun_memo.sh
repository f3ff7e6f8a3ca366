#!/usr/bin/env bash
# The example's notes typed in qfrun's memo editor, in a real terminal: Update's Edit
# stops on the memo's GET ("memo"), Ctrl+PgDn opens the editor over the whole screen,
# typing wraps at the last blank of the line, Enter starts a paragraph, Ctrl+Y takes a
# line away and Ctrl+End keeps the memo: the form is back as it was, the GET showing
# "MEMO". Ctrl+Home opens it again with the memo, and Esc drops what was typed. The memo
# file is read back by dbfread and by Perl's XBase (when installed).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/members_app.sh"

PYTHON=/usr/bin/python3
"$PYTHON" -c 'import dbfread' 2>/dev/null || { echo "SKIP: no python3-dbfread"; exit "$E2E_SKIPPED"; }

APP=$E2E_DIR/db3
make_app "$APP" DB3
e2e_start
e2e_type "cd $APP && $BIN_DIR/qfrun STATES && $BIN_DIR/qfrun MEMBERS; echo \"exit \$?\""
e2e_wait_for 'membership list main menu' 10
members_add_first
e2e_keys C-End
e2e_wait_for 'membership list main menu' 5

BAR='^Next Prev Top  Bot  Quit Edit Set  List Find Help Del'
# The member's form in Edit, the cursor on to the memo's GET past the eleven before it.
edit_to_memo() {
    e2e_keys E
    wait_until 5 "the cursor in Member No" cursor_at 15 4
    local field
    for field in 1 2 3 4 5 6 7 8 9 10 11; do e2e_keys Enter; done
    wait_until 5 "the cursor on the memo's GET" cursor_at 15 11
}
e2e_keys U
e2e_wait_for "$BAR" 5
edit_to_memo
row_matches 11 '^║ Notes\.+: memo ' || e2e_fail "the empty memo's GET does not show memo: $(row 11)"
FORM=$(e2e_screen)

LONG='Plays on Tuesdays and Thursdays at the riverside courts, prefers the early slot before work and a partner of his own level.'
e2e_keys C-NPage
wait_until 5 "the memo editor" row_matches 0 '^Edit: NOTES'
e2e_text "$LONG"
e2e_keys Enter
e2e_text 'Dues paid by cheque.'
e2e_keys Enter
e2e_text 'a line to take away'
e2e_keys C-y
wait_until 5 "the line taken away" row_reads 4 ""
row_reads 1 'Plays on Tuesdays and Thursdays at the riverside courts, prefers' ||
    e2e_fail "the first line does not wrap at its last blank: $(row 1)"
row_reads 2 'the early slot before work and a partner of his own level.' || e2e_fail "the wrapped line: $(row 2)"
row_reads 3 'Dues paid by cheque.' || e2e_fail "the second paragraph: $(row 3)"
e2e_keys C-End
wait_until 5 "the form back with MEMO" row_matches 11 '^║ Notes\.+: MEMO '
[[ $(e2e_screen | sed '12s/MEMO/memo/') == "$FORM" ]] || e2e_fail "the form is not put back as it was"
cursor_at 15 11 || e2e_fail "the cursor is not back on the memo's GET"

# Opened again with Ctrl+Home: the memo as kept; what is typed then is dropped by Esc.
e2e_keys C-Home
wait_until 5 "the memo editor again" row_reads 2 'the early slot before work and a partner of his own level.'
row_reads 3 'Dues paid by cheque.' || e2e_fail "the second paragraph: $(row 3)"
e2e_text 'dropped'
wait_until 5 "the typing shown" row_matches 1 '^dropped'
e2e_keys Escape
wait_until 5 "the form back" row_matches 11 '^║ Notes\.+: MEMO '
e2e_keys C-w
e2e_wait_for "$BAR" 5
e2e_assert_screen '^║ Notes\.+: MEMO '
e2e_keys Q
e2e_wait_for 'membership list main menu' 5
e2e_keys Q
e2e_wait_for '^exit 0( |$)' 5

MEMO="$LONG"$'\r\n''Dues paid by cheque.'
"$PYTHON" - "$APP/MEMBERS.DBF" "$MEMO" <<'PY' || e2e_fail "dbfread does not read the memo typed"
import sys
import dbfread

table = dbfread.DBF(sys.argv[1], load=True)
notes = [record["NOTES"] for record in table.records]
if notes != [sys.argv[2]]:
    sys.exit(f"notes {notes!r}")
dbt = open(sys.argv[1][:-4] + ".DBT", "rb").read()
if len(dbt) % 512 or dbt.count(b"\x1a\x1a") != 1 or dbt.find(sys.argv[2].encode() + b"\x1a\x1a") % 512:
    sys.exit("the memo is not one memo of its own blocks ended by 1Ah 1Ah")
PY
if perl -MXBase -e 1 2>/dev/null; then
    perl -MXBase -e '
        my $table = XBase->new($ARGV[0]) or die XBase->errstr;
        my $notes = $table->get_record_as_hash(0)->{NOTES};
        $notes eq $ARGV[1] or die "Perl XBase reads the memo as \"$notes\"\n";
    ' "$APP/MEMBERS.DBF" "$MEMO" || e2e_fail "Perl's XBase does not read the memo typed"
else
    echo "NOTE: no Perl XBase (libdbd-xbase-perl); the memo read by dbfread only"
fi
echo "PASS"
