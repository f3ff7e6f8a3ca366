#!/usr/bin/env bash
# qfmenu in a real terminal, run from a directory of its own without QF.PRM: its menu;
# F1 and F2 start qform and qfcomp from beside it (the launcher's own directory) and the
# menu comes back when they end; F5 saves a new screen path in QF.PRM, and refuses a
# program path of 32 characters, which leaves no room for its final \ (QF.PRM stays as
# it was until it is shortened); F10 gives the terminal back as it was.
source "$(dirname "$0")/lib.sh"

WORK="$E2E_DIR/work"
mkdir "$WORK"

e2e_start
e2e_run_then_stty "$E2E_DIR/stty" "cd $WORK && $BIN_DIR/qfmenu"

# The menu.
e2e_wait_for '^║ +qForm Menu +║$'
e2e_assert_screen '^║ +System Control +║$'
e2e_assert_screen '^╔═+╗$'
[ "$(e2e_row 4)" = "╠$(printf '═%.0s' {1..78})╣" ] || e2e_fail "row 4 is not the line under the title"
e2e_assert_screen '^║ {17}F1\.   qForm +║$'
e2e_assert_screen '^║ {23}System compiler\. Generate a system from your screen\. +║$'
e2e_assert_screen '^║ {17}F5\.   Set system parameters +║$'
e2e_assert_screen '^║ {17}F10\.  Exit to DOS +║$'
e2e_assert_screen '^╚═+╝$'

# F1: qform from beside the launcher; F10 Q in it returns to the menu.
e2e_keys F1
e2e_wait_for 'qFORM version 1\.21' 5
e2e_keys Enter
e2e_wait_for 'F1 = HELP' 5
e2e_keys F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys q
e2e_wait_for '^║ +qForm Menu +║$' 5
e2e_screen | grep -q 'Clear Dir dOs' && e2e_fail "the menu was not drawn again over qform's screen"

# F2: qfcomp; F10 there (once System is not blank) returns to the menu.
e2e_keys F2
e2e_wait_for '^║ +qFORM COMPILER +║$' 5
e2e_keys -l SALES
e2e_keys F10
e2e_wait_for '^║ +qForm Menu +║$' 5
[ -z "$(ls "$WORK")" ] || e2e_fail "the programs wrote files: $(ls "$WORK")"

# F5: the three paths, "\" each without QF.PRM; a new screen path saved with F1.
e2e_keys F5
e2e_wait_for '^║ +Change System Parameters +║$' 5
e2e_assert_screen '^║ {9}Path for Screens: \\ +║$'
e2e_assert_screen '^║ {4}Path for output files: \\ +║$'
e2e_assert_screen '^║ Path for qForm EXE Files: \\ +║$'
e2e_assert_screen '^║ {11}Press F1 to save changes, F10 to exit without saving\. +║$'
e2e_text 'screens'
e2e_wait_for '^║ {9}Path for Screens: SCREENS +║$' 5
e2e_keys F1
e2e_wait_for '^║ +qForm Menu +║$' 5
e2e_wait_for_file "$WORK/QF.PRM" 5
# The record: no screen name, then each path as a length byte and its characters.
prm=$(od -An -v -tx1 "$WORK/QF.PRM" | tr -d ' \n')
[ ${#prm} -eq 216 ] || e2e_fail "QF.PRM is not one 108-byte record"
[ "${prm:0:2}" = 00 ] || e2e_fail "QF.PRM names a screen: $prm"
[ "${prm:18:18}" = "08$(printf 'SCREENS\\' | od -An -tx1 | tr -d ' \n')" ] || e2e_fail "the screen path is not SCREENS\\: $prm"
[ "${prm:84:4}" = 015c ] || e2e_fail "the output path is not \\: $prm"
[ "${prm:150:4}" = 015c ] || e2e_fail "the program path is not \\: $prm"

# A program path of 32 characters: F1 refuses it, the cursor back at its start.
cp "$WORK/QF.PRM" "$E2E_DIR/QF.PRM.before"
e2e_keys F5
e2e_wait_for '^║ +Change System Parameters +║$' 5
e2e_keys Up
e2e_text 'x/tmp/abcdefghijklmnopqrstuv/bin'
e2e_keys F1
e2e_wait_for_row 25 'Path too long: 31 characters at most, so that its final \ fits' 5
[[ $(e2e_tmux display -p -t "$E2E_TARGET" '#{cursor_x},#{cursor_y}') == 28,12 ]] ||
    e2e_fail "the cursor is not back at the program path's start"
cmp -s "$WORK/QF.PRM" "$E2E_DIR/QF.PRM.before" || e2e_fail "the refused path changed QF.PRM"
# Its first character deleted, it is saved with the \ added; the message is gone.
e2e_keys DC F1
e2e_wait_for '^║ +qForm Menu +║$' 5
e2e_screen | grep -q 'Path too long' && e2e_fail "the message stayed on the menu"
prm=$(od -An -v -tx1 "$WORK/QF.PRM" | tr -d ' \n')
[ "${prm:150:66}" = "20$(printf '/TMP/ABCDEFGHIJKLMNOPQRSTUV/BIN\\' | od -An -tx1 | tr -d ' \n')" ] ||
    e2e_fail "the shortened program path was not saved with its \\: $prm"

# F10: the screen is cleared, the terminal restored and the shell back.
e2e_keys F10
e2e_assert_restored "$E2E_DIR/stty"
e2e_assert_shell_back launcher
echo "PASS"
