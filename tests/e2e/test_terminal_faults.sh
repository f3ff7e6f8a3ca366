# The five programs on a real terminal when something outside them goes wrong: SIGTERM
# and SIGHUP in the middle of an edit or a form end them with the terminal as it was
# before and the definition files untouched; a window made too small hides the screen
# and keeps keys from the program until it is large enough again, when the same screen
# comes back and editing goes on; without a terminal, or on one that cannot be driven
# full-screen, each program stops with its messages before it draws or writes anything.
source "$(dirname "$0")/lib.sh"

EXAMPLES=$(cd "$(dirname "$0")/../../examples" && pwd)
WORK="$E2E_DIR/work"
mkdir "$WORK"
cp "$EXAMPLES"/* "$WORK/"  # MEMBERS and a QF.PRM that names it
# Runs a command with its pid (which exec keeps) in the file $1.
printf 'echo $$ > "$1"; shift; exec "$@"\n' >"$E2E_DIR/with_pid.sh"

WORK_BEFORE=$(e2e_file_sums "$WORK")
assert_work_untouched() {
    [[ $(e2e_file_sums "$WORK") == "$WORK_BEFORE" ]] ||
        e2e_fail "$1: the work directory changed: $(diff <(echo "$WORK_BEFORE") <(e2e_file_sums "$WORK"))"
}

# Starts the program NAME in $WORK (e2e_run_recorded), its pid in $LOG.pid.
start_program() {
    local log=$1 name=$2
    rm -f "$log.pid"
    e2e_run_recorded "$log" "cd $WORK && sh $E2E_DIR/with_pid.sh $log.pid $BIN_DIR/$name"
    e2e_wait_for_file "$log.pid" 5
}

# The designer with MEMBERS loaded and the cursor at row 1, column 1.
designer_loaded() {
    start_program "$1" qform
    e2e_designer_load MEMBERS
    e2e_wait_for_row 2 '║                            RIVERSIDE TENNIS CLUB                             ║'
}

# The states the programs are interrupted in, each reached from a fresh start with the
# log file prefix as $1: each in the middle of an edit, with text typed and not saved.
canvas_edit() {  # text typed on the canvas, the cursor inside a field being placed
    designer_loaded "$1"
    e2e_keys Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Right
    e2e_text 'Half'
    e2e_keys F5 F5 F5 Left
    e2e_wait_for_row 17 ' Half■■■'
    e2e_wait_for_row 25 "$(printf 'R:17 C: 8 L:80%45sF:16 L: 3 F1 = HELP' '')"
}
field_form() {  # the field form with the name half typed over MEMNO
    designer_loaded "$1"
    e2e_keys Down Down Down Down Right Right Right Right Right Right Right Right Right Right Right Right Right Right Right
    e2e_wait_for_row 25 "$(printf 'R: 5 C:16 L:80%45sF: 1 L: 5 F1 = HELP' '')"
    e2e_keys F6
    e2e_wait_for "DEFINE FIELD'S DATA" 5
    e2e_keys Enter Enter
    e2e_text 'NUM'
    e2e_wait_for 'Field Name: NUMNO ' 5
}
system_form() {  # F10 P with the system name half typed over MEMBERS
    designer_loaded "$1"
    e2e_keys F10 p
    e2e_wait_for 'DEFINE SYSTEM INFORMATION' 5
    e2e_text 'CLU'
    e2e_wait_for 'System Name: CLUBERS ' 5
}
menu_parameters() {  # qfmenu's F5 with the screen path half typed
    start_program "$1" qfmenu
    e2e_wait_for '^║ +qForm Menu +║$' 5
    e2e_keys F5
    e2e_wait_for '^║ +Change System Parameters +║$' 5
    e2e_text 'SCR'
    e2e_wait_for '^║ {9}Path for Screens: SCR +║$' 5
}
compiler_front() {  # qfcomp's System typed over MEMBERS
    start_program "$1" qfcomp
    e2e_wait_for '^║ System: MEMBERS +║$' 5
    e2e_text 'CLU'
    e2e_wait_for '^║ System: CLUBERS +║$' 5
}
documenter_front() {
    start_program "$1" qfdoc
    e2e_wait_for '^║ System: MEMBERS +║$' 5
    e2e_text 'CLU'
    e2e_wait_for '^║ System: CLUBERS +║$' 5
}
converter_front() {
    start_program "$1" qfconv
    e2e_wait_for '^║ Screen: MEMBERS +║$' 5
    e2e_text 'CLU'
    e2e_wait_for '^║ Screen: CLUBERS +║$' 5
}

# A signal ends the program as killed by it (the status the shell sees), with the
# terminal's modes exactly as before, the main screen, a visible cursor, and the shell
# usable; no definition file was written.
for state in canvas_edit field_form system_form menu_parameters compiler_front documenter_front converter_front; do
    for signal in TERM HUP; do
        log="$E2E_DIR/$state-$signal"
        e2e_start
        "$state" "$log"
        kill -s "$signal" "$(cat "$log.pid")"
        e2e_assert_ended_restored "$log" $((128 + $(kill -l "$signal")))
        e2e_assert_shell_back "$state$signal"
        assert_work_untouched "$state $signal"
    done
done

# The whole screen as tmux shows it: text and colours, then the cursor.
full_screen() {
    e2e_tmux capture-pane -p -e -t "$E2E_TARGET"
    e2e_tmux display -p -t "$E2E_TARGET" 'cursor=#{cursor_x},#{cursor_y} visible=#{cursor_flag}'
}

# Too small a window in the middle of an edit: the notice, with the size as it changes;
# keys typed meanwhile are dropped, so the screen comes back exactly as it was, and the
# next key acts where the edit stood. The second small size is shown only once the keys
# before it have been read, so they were read while the window was too small.
check_resize() {
    local state=$1 keys=$2 next=$3 row=$4 expected=$5 leave=$6
    local log="$E2E_DIR/resize-$state" before
    e2e_start
    "$state" "$log"
    before=$(full_screen)
    e2e_tmux resize-window -t "$E2E_TARGET" -x 60 -y 20
    e2e_wait_for '^The window is too small:$' 5
    e2e_assert_screen '^60 x 20, needs 80 x 25\.$'
    e2e_assert_screen '^Please make it larger\.$'
    # shellcheck disable=SC2086  # key names, one word each
    e2e_keys $keys
    e2e_tmux resize-window -t "$E2E_TARGET" -x 61 -y 20
    e2e_wait_for '^61 x 20, needs 80 x 25\.$' 5
    e2e_tmux resize-window -t "$E2E_TARGET" -x 80 -y 25
    local deadline=$(($(e2e_now_ms) + 5000))
    while [[ $(full_screen) != "$before" ]]; do
        (($(e2e_now_ms) < deadline)) ||
            e2e_fail "$state: the screen after the resize differs: $(diff <(echo "$before") <(full_screen) | cat -v)"
        sleep 0.01
    done
    # shellcheck disable=SC2086
    e2e_keys $next
    e2e_wait_for_row "$row" "$expected"
    # shellcheck disable=SC2086
    e2e_keys $leave F10
    e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
    e2e_keys q
    e2e_wait_for 'Changes have been made' 5
    e2e_keys y
    e2e_assert_ended_restored "$log" 0
    e2e_assert_shell_back "resize$state"
}
check_resize canvas_edit 'x y z F5 Enter Down' 'Right Right Q' 17 ' Half■■■ Q' ''
check_resize field_form 'x y z Enter Escape' 'B' 8 '║  Field Number:  1           Same As:  1        Field Name: NUMBO             ║' Escape
check_resize system_form 'x y z Enter Escape' 'X' 6 '║ System Name: CLUXERS      Copyright Date: 1988                               ║' Escape
assert_work_untouched resize

# No terminal on one side, a terminal type that cannot place the cursor, a window too
# small from the start: each program stops at once with exit code 1 and one line on
# standard error that names it and says why, draws nothing and writes no file.
PROGRAMS=(qform qfcomp qfdoc qfconv qfmenu)
check_display_stop() {
    local way=$1 redirect=$2 reason=$3 program log
    for program in "${PROGRAMS[@]}"; do
        log="$E2E_DIR/display-$way-$program"
        e2e_tmux send-keys -R -t "$E2E_TARGET"  # a clear screen, also where TERM=dumb has no clear
        e2e_type "(cd $WORK && $BIN_DIR/$program $redirect 2> $log.err); echo exit=\$? > $log.code"
        e2e_wait_for_line "$log.code" '^exit=' 5
        [[ $(cat "$log.code") == "exit=1" ]] || e2e_fail "$way $program: $(cat "$log.code"), expected exit=1"
        [[ $(e2e_tmux display -p -t "$E2E_TARGET" '#{alternate_on}') == 0 ]] || e2e_fail "$way $program: full screen"
        [[ $(cat "$log.err") == "$program $reason" ]] || e2e_fail "$way $program said: $(cat "$log.err")"
        if [[ $redirect == '>'* ]]; then
            [[ ! -s ${redirect#> } ]] || e2e_fail "$way $program wrote: $(cat "${redirect#> }")"
        fi
        e2e_assert_shell_back "$way$program"
        assert_work_untouched "$way $program"
    done
}

e2e_start
check_display_stop noinput '< /dev/null' 'needs a terminal: standard input is not one.'
check_display_stop nooutput "> $E2E_DIR/display.out" 'needs a terminal: standard output is not one.'
check_display_stop neither "< /dev/null > $E2E_DIR/display.out" 'needs a terminal: standard input and output are not one.'
e2e_start dumb
check_display_stop dumb '' 'needs a terminal it can drive full-screen: TERM=dumb is not one.'
e2e_start
e2e_tmux resize-window -t "$E2E_TARGET" -x 60 -y 20
check_display_stop small '' 'needs a terminal of at least 80 x 25 (this one is 60 x 20).'
# The command-line forms need no terminal.
(cd "$WORK" && "$BIN_DIR/qfconv" NOSUCH </dev/null >/dev/null 2>"$E2E_DIR/conv.err"); code=$?
[[ $code == 1 && $(cat "$E2E_DIR/conv.err") == "qfconv: Screen NOSUCH.SCR not found" ]] ||
    e2e_fail "qfconv NOSUCH without a terminal: $code $(cat "$E2E_DIR/conv.err")"
echo "terminal faults: all passed"
