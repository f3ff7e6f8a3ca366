#!/usr/bin/env bash
# The example system compiled by qfcomp and run by qfrun in a real terminal: the main
# menu with its light bar, option A adding the member that the Harbour build's test adds
# first with the same keys (its joining date refused by its range, its paid amount above
# the dues of its class), back to the menu and Q; the database read with dbfread
# afterwards. Then the DB3+ dialect, whose screens are the screen modules it LOADs and
# CALLs, to its menu and through an Add, and the CLIPPER dialect through the same Add. A
# signal in the middle of a READ leaves the terminal restored and the data stored before.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/members_app.sh"

PYTHON=/usr/bin/python3
"$PYTHON" -c 'import dbfread' 2>/dev/null || { echo "SKIP: no python3-dbfread"; exit "$E2E_SKIPPED"; }
APP=$E2E_DIR/db3
make_app "$APP" DB3
e2e_start
# The program may be named with its extension.
e2e_type "cd $APP && $BIN_DIR/qfrun STATES.PRG; echo \"states \$?\""
e2e_wait_for '^states 0' 5
[[ -f $APP/STATES.DBF && -f $APP/STATES.NDX ]] || e2e_fail "STATES.PRG made no STATES.DBF and STATES.NDX"

# Without a program, or one that is not there, nothing starts; the display check of the
# other programs stops it before the application runs (its index is made at its start).
"$BIN_DIR/qfrun" </dev/null >/dev/null 2>"$E2E_DIR/err"; code=$?
((code == 2)) && grep -q '^qfrun: name the program to run' "$E2E_DIR/err" || e2e_fail "qfrun alone: $code $(cat "$E2E_DIR/err")"
(cd "$APP" && "$BIN_DIR/qfrun" NOPE </dev/null >/dev/null 2>"$E2E_DIR/err"); code=$?
((code == 1)) && grep -q '^qfrun: no NOPE.PRG in the current directory' "$E2E_DIR/err" ||
    e2e_fail "qfrun NOPE: $code $(cat "$E2E_DIR/err")"
# A QF.PRM too short to read is the fatal read error of the other programs.
mkdir -p "$E2E_DIR/badprm" && printf 'MEMBERS' >"$E2E_DIR/badprm/QF.PRM"
(cd "$E2E_DIR/badprm" && "$BIN_DIR/qfrun" MEMBERS </dev/null >/dev/null 2>"$E2E_DIR/err"); code=$?
((code == 100)) && grep -q '^Runtime error 100 at read QF\.PRM\.$' "$E2E_DIR/err" ||
    e2e_fail "qfrun with a short QF.PRM: $code $(cat "$E2E_DIR/err")"
stopped() {
    local what=$1 message=$2
    e2e_wait_for '^stopped 1' 5
    e2e_assert_screen "$message"
    [[ ! -e $APP/MEMNAME.NDX ]] || e2e_fail "$what: the application ran"
    e2e_type "clear"
}
# The commands stay short: a line the shell wraps is redrawn over the program's message.
e2e_type "q=$BIN_DIR/qfrun; clear"
e2e_type '$q MEMBERS </dev/null; echo "stopped $?"'
stopped "no terminal" '^qfrun needs a terminal: standard input is not one\.$'
e2e_type 'TERM=dumb $q MEMBERS; echo "stopped $?"'
stopped "TERM=dumb" '^qfrun needs a terminal it can drive full-screen: TERM=dumb is not one\.$'
e2e_tmux resize-window -t "$E2E_TARGET" -x 60 -y 20
e2e_type '$q MEMBERS 2>e; echo "stopped $?"'
stopped "60 x 20" '^stopped 1'
[[ $(cat "$APP/e") == "qfrun needs a terminal of at least 80 x 25 (this one is 60 x 20)." ]] ||
    e2e_fail "qfrun in 60 x 20 said: $(cat "$APP/e")"
rm -f "$APP/e"

e2e_start
e2e_type "cd $APP && $BIN_DIR/qfrun MEMBERS; echo \"exit \$?\""
members_menu_shown
members_add_first
e2e_keys C-End
e2e_wait_for 'membership list main menu' 5
wait_until 5 "the first option highlighted" menu_lit A
e2e_keys Q
e2e_wait_for '^exit 0( |$)' 5

members_first_stored "$APP/MEMBERS.DBF"

# An error cancelled: the terminal is restored, the error is written again below the
# prompt, and what the program had stored before it is in the database.
printf '%s\r\n' 'USE MEMBERS INDEX MEMNAME' 'APPEND BLANK' 'REPLACE LNAME WITH "ZED"' 'x = nothere' >"$APP/ERR.PRG"
e2e_type "clear; $BIN_DIR/qfrun ERR; echo \"exit \$?\""
e2e_wait_for '^Cancel or Ignore\? \(C or I\)' 5
e2e_assert_screen '^Variable not found: NOTHERE\.$'
e2e_assert_screen '^Called from - ERR\.PRG, line 4$'
e2e_keys C
e2e_wait_for '^exit 1' 5
e2e_assert_screen '^qfrun: Variable not found: NOTHERE\.$'
e2e_assert_screen '^qfrun: ERR cancelled$'
e2e_assert_shell_back cancelled
"$PYTHON" - "$APP/MEMBERS.DBF" <<'PY' || e2e_fail "MEMBERS.DBF after the cancelled program"
import sys
import dbfread

names = [r["LNAME"] for r in dbfread.DBF(sys.argv[1], load=True).records]
if names != ["SMITH", "ZED"]:
    sys.exit(f"names {names}")
PY

# DB3+: the menu and the form are screen modules, CALLed over the screen.
APP=$E2E_DIR/db3plus
make_app "$APP" DB3+
e2e_type "clear; cd $APP && $BIN_DIR/qfrun STATES && $BIN_DIR/qfrun MEMBERS; echo \"exit \$?\""
e2e_wait_for 'membership list main menu' 10
e2e_assert_screen '^ {13}Highlight option with up/down arrow and press return'
e2e_assert_screen '^ {22}Or press appropriate menu letter'
wait_until 5 "the first option highlighted" menu_lit A
e2e_keys A
e2e_wait_for '^Press Ctrl End without entering data to exit' 5
e2e_assert_screen 'RIVERSIDE TENNIS CLUB'
wait_until 5 "the cursor in Member No" cursor_at 15 4
enter_field 00007 41 4
enter_field 061290 72 4
enter_field N 15 5
enter_field ADAMS 54 5 Enter
enter_field MARY 15 6 Enter
enter_field "4 OAK AVE" 15 7 Enter
enter_field "" 44 7 Enter
enter_field NV 54 7
enter_field 928791111 16 8
enter_field 9515550000 15 10
enter_field J 38 12
enter_field "" 15 11 Enter
members_notes_passed_over
wait_until 5 "the member added" row_matches 24 "^Press any key to continue"
enter_field k 15 4
e2e_keys C-End
e2e_wait_for 'membership list main menu' 5
e2e_keys Q
e2e_wait_for '^exit 0( |$)' 5
"$PYTHON" - "$APP/MEMBERS.DBF" <<'PY' || e2e_fail "the DB3+ MEMBERS.DBF does not hold the member typed"
import sys
import dbfread

records = [(r["MEMNO"], r["LNAME"], r["STATE"], r["CLASS"]) for r in dbfread.DBF(sys.argv[1], load=True).records]
if records != [("00007", "ADAMS", "NV", "J")]:
    sys.exit(f"records {records}")
PY
# SIGTERM or SIGHUP in the middle of a READ: qfrun ends as killed by it, the terminal as
# it was before, and the member added before it is in the database.
printf 'echo $$ > "$1"; shift; exec "$@"\n' >"$E2E_DIR/with_pid.sh"
for signal in TERM HUP; do
    APP=$E2E_DIR/signal-$signal
    log=$E2E_DIR/signal-$signal.log
    make_app "$APP" DB3
    e2e_start
    e2e_run_recorded "$log" "cd $APP && $BIN_DIR/qfrun STATES && sh $E2E_DIR/with_pid.sh $log.pid $BIN_DIR/qfrun MEMBERS"
    e2e_wait_for_file "$log.pid" 5
    e2e_wait_for 'membership list main menu' 10
    members_add_first
    e2e_text 000
    wait_until 5 "the next member's number half typed" cursor_at 18 4
    kill -s "$signal" "$(cat "$log.pid")"
    e2e_assert_ended_restored "$log" $((128 + $(kill -l "$signal")))
    e2e_assert_shell_back "signal$signal"
    members_first_stored "$APP/MEMBERS.DBF"
done

# CLIPPER: the screen procedures come from MEMBERS.SCP, searched after the procedure file.
APP=$E2E_DIR/clipper
make_app "$APP" CLIPPER
e2e_type "clear; cd $APP && $BIN_DIR/qfrun STATES && $BIN_DIR/qfrun MEMBERS; echo \"exit \$?\""
members_menu_shown
members_add_first
e2e_keys C-End
e2e_wait_for 'membership list main menu' 5
e2e_keys Q
e2e_wait_for '^exit 0( |$)' 5
members_first_stored "$APP/MEMBERS.DBF"
echo "PASS"
