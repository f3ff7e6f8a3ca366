# The designer on a real terminal: title screen, an empty canvas with its status line,
# typing and a field where the cursor was, the help and special character screens with
# their control-range glyphs, a blinking error, a shell and back, and F10 Q leaving a
# restored terminal.
source "$(dirname "$0")/lib.sh"

status_line() {
    printf 'R:%2d C:%2d L:80%45sPAINT OFF F1 = HELP' "$1" "$2" ''
}

e2e_start tmux-256color SHELL=/bin/sh  # F10 O starts a plain shell
e2e_run_then_stty "$E2E_DIR/stty" "$BIN_DIR/qform"

e2e_wait_for 'qFORM version 1\.21' 5
e2e_assert_screen 'Dbase III System Builder'
e2e_assert_screen '^ {27}Press ◄─┘ to start program'
e2e_keys Enter

e2e_wait_for_row 25 "$(status_line 1 1)"
for n in $(seq 1 24); do
    [[ -z $(e2e_row "$n" | tr -d ' ') ]] || e2e_fail "canvas row $n is not blank"
done

# Text from the cursor on; a field of three cells after a Tab on row 3.
e2e_text 'Hello'
e2e_wait_for_row 1 'Hello'
e2e_wait_for_row 25 "$(status_line 1 6)"
e2e_keys Enter Enter Tab F5 F5 F5
e2e_wait_for_row 3 "$(printf '%10s■■■' '')"
e2e_wait_for_row 25 "$(status_line 3 14)"
e2e_keys Left
e2e_wait_for_row 25 "$(printf 'R: 3 C:13 L:80%45sF: 1 L: 3 F1 = HELP' '')"

# F1 shows help; F1 again the special characters; Right and Enter draw the second one.
e2e_keys Down Home Down Down Down F1
e2e_wait_for_row 2 '║                    ►►►►►►► qForm PROGRAMMER HELP ◄◄◄◄◄◄◄                     ║'
e2e_assert_screen '^║ +│   →    =  Repeat Right   │   ←    =  Repeat Left +║$'
e2e_keys F1
e2e_wait_for_row 19 ' ♫  ☼  ►  ◄  ↕  ‼  ¶  ²  √  ↨'
e2e_assert_screen '^║ +Use arrow keys ↑↓→← and press ◄─┘ or press ESC to exit this screen +║$'
e2e_wait_for_row 25 "$(status_line 4 2)"
e2e_keys Right Enter
e2e_wait_for_row 4 '═'
e2e_wait_for_row 25 "$(status_line 4 2)"

# An unknown key blinks "Invalid key" until the next key.
e2e_keys M-x
e2e_wait_for 'Invalid key' 5
e2e_tmux capture-pane -p -e -t "$E2E_TARGET" | sed -n 25p | grep -q $'\e\[5m[^ ]*Invalid key' ||
    e2e_fail "Invalid key does not blink"
e2e_keys Left
e2e_wait_for_row 25 "$(status_line 4 1)"

# F10 O starts a shell on the terminal's own screen below the way back, named as the
# shell takes it; exit returns to the canvas as it was.
e2e_keys F10 o
e2e_wait_for '^To return to qFORM type exit$' 5
e2e_type 'echo IN$((6*7))SHELL'
e2e_wait_for '^IN42SHELL$' 5
e2e_type 'exit'
e2e_wait_for_row 1 'Hello'
e2e_wait_for_row 25 "$(status_line 4 1)"

# F10 shows the command line; Q asks about the changes; Y leaves.
e2e_keys F10
e2e_wait_for '^R:25 C:56 L:80 Clear Dir dOs Load Parms Save Quit {10}PAINT OFF F1 = HELP' 5
e2e_keys q
e2e_wait_for 'Changes have been made, continue\? \(Y/N\)' 5
e2e_keys y
e2e_assert_restored "$E2E_DIR/stty"
e2e_assert_shell_back designer
echo "designer edit: all passed"
