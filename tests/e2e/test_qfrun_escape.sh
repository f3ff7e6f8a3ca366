#!/usr/bin/env bash
# A program that runs on for ever without reading a key, stopped from the keyboard in a
# real terminal: Esc shows "*** INTERRUPTED ***" with the choice of an error, Ignore lets
# it go on, a second Esc and C end it with exit status 1 and the terminal as it was.
source "$(dirname "$0")/lib.sh"

APP=$E2E_DIR/spin
mkdir -p "$APP"
printf '%s\r\n' '? "spinning"' 'x = 0' 'DO WHILE .T.' '   x = x + 1' 'ENDDO' >"$APP/SPIN.PRG"
e2e_start
e2e_type "cd $APP && clear"
e2e_run_recorded "$E2E_DIR/spin" "$BIN_DIR/qfrun SPIN"
e2e_wait_for '^spinning' 5
e2e_keys Escape
e2e_wait_for '^Cancel or Ignore\? \(C or I\)' 5
e2e_assert_screen '^\*\*\* INTERRUPTED \*\*\*'
e2e_assert_screen '^Called from - SPIN\.PRG, line [345]'
e2e_keys I
e2e_wait_gone '^Cancel or Ignore' 5
e2e_keys Escape
e2e_wait_for '^Cancel or Ignore\? \(C or I\)' 5
e2e_keys C
e2e_assert_ended_restored "$E2E_DIR/spin" 1
e2e_assert_screen '^qfrun: \*\*\* INTERRUPTED \*\*\*$'
e2e_assert_screen '^qfrun: SPIN cancelled$'
e2e_assert_shell_back interrupted
