# The terminal backend for real: keys as tmux sends them become the right key triples,
# CP437 glyphs show as their Unicode characters, Esc acts at once, a child program gets
# the terminal and gives it back, and the terminal is restored on every way out.
source "$(dirname "$0")/lib.sh"

# tmux key (or "-l TEXT" for literal text) -> the line qf_keyecho logs for it.
KEY_CASES=(
    "F1|key ext=1 ch=C9 code=1 F1"
    "F5|key ext=1 ch=CD code=5 F5"
    "F10|key ext=1 ch=D2 code=10 F10"
    "Home|key ext=1 ch=D3 code=11 Home"
    "PPage|key ext=1 ch=D4 code=12 PgUp"
    "NPage|key ext=1 ch=D5 code=13 PgDn"
    "End|key ext=1 ch=D6 code=14 End"
    "Right|key ext=1 ch=D7 code=15 R.A."
    "Left|key ext=1 ch=D8 code=16 L.A."
    "Up|key ext=1 ch=D9 code=17 U.A."
    "Down|key ext=1 ch=DA code=18 D.A."
    "IC|key ext=1 ch=DB code=19 Ins"
    "DC|key ext=1 ch=DC code=20 Del"
    "C-PPage|key ext=1 ch=DD code=21 ^Pup"
    "C-NPage|key ext=1 ch=DE code=22 ^Pdn"
    "C-Right|key ext=1 ch=DF code=23 ^RA"
    "C-Left|key ext=1 ch=E0 code=24 ^LA"
    "BTab|key ext=1 ch=E1 code=25 Btab"
    "M-x|key ext=1 ch=2D code=0 Ext(2Dh)"
    "F11|key ext=1 ch=85 code=0 Ext(85h)"
    "C-Home|key ext=1 ch=77 code=0 Ext(77h)"
    "S-Right|key ext=1 ch=D7 code=15 R.A."
    "BSpace|key ext=0 ch=08 code=0 08h"
    "C-h|key ext=0 ch=08 code=0 08h"
    "C-c|key ext=0 ch=03 code=0 03h"
    "C-r|key ext=0 ch=12 code=0 12h"
    "Enter|key ext=0 ch=0D code=0 0Dh"
    "Tab|key ext=0 ch=09 code=0 09h"
    "a|key ext=0 ch=61 code=0 'a'"
    "-l é|key ext=0 ch=82 code=0 82h"
    "-l €|key ext=1 ch=00 code=0 Ext(00h)"
)

key_lines() { grep -c '^key' "$1" 2>/dev/null || true; }

# Sends one key and waits until the program has logged it; prints the line logged.
send_and_read() {
    local log=$1 key=$2 before
    before=$(key_lines "$log")
    # shellcheck disable=SC2086  # "-l TEXT" is two words on purpose
    e2e_keys $key
    e2e_wait_for_line "$log" '^key' 3 $((before + 1))
    grep '^key' "$log" | tail -n 1
}

# Starts qf_keyecho LOG ARGS under sh; `stty -a` is recorded in LOG.stty once it ends.
start_keyecho() {
    local log=$1
    shift
    e2e_run_then_stty "$log.stty" "$BIN_DIR/qf_keyecho $log $*"
    e2e_wait_for '^READY' 5
    e2e_wait_for_line "$log" '^pid ' 3
}

check_session() {
    local term=$1 log="$E2E_DIR/keys-$1.log"
    shift
    e2e_start "$term" "$@"
    printf 'echo IN-CHILD; read answer; exit 3\n' >"$E2E_DIR/child.sh"
    start_keyecho "$log" sh "$E2E_DIR/child.sh"

    # Box-drawing and block characters as Unicode; the last cell of row 25 written
    # without scrolling the screen.
    e2e_assert_screen '^╔═╗║╚╝░▒▓█▄▀■$'
    [[ $(e2e_screen | sed -n 25p) =~ \#$ ]] || e2e_fail "$term: row 25 does not end in #"
    [[ $(e2e_screen | sed -n 1p) == READY ]] || e2e_fail "$term: the screen scrolled"

    local case key expected got
    for case in "${KEY_CASES[@]}"; do
        key=${case%%|*}
        expected=${case#*|}
        got=$(send_and_read "$log" "$key")
        [[ $got == "$expected" ]] || e2e_fail "$term: $key gave '$got', expected '$expected'"
    done

    # Esc on its own acts at once, not after an escape-sequence timeout: the fastest of
    # three tries, so that a machine busy with other tests does not count.
    local start elapsed fastest=100000 try
    for try in 1 2 3; do
        start=$(e2e_now_ms)
        got=$(send_and_read "$log" Escape)
        elapsed=$(($(e2e_now_ms) - start))
        [[ $got == "key ext=0 ch=1B code=0 1Bh" ]] || e2e_fail "$term: Escape gave '$got'"
        ((elapsed < fastest)) && fastest=$elapsed
    done
    ((fastest < 300)) || e2e_fail "$term: Escape took ${fastest} ms"

    # A child gets a cooked terminal; afterwards the screen is repainted.
    e2e_keys '!'
    e2e_wait_for '^IN-CHILD$' 5
    e2e_type 'fine'
    e2e_wait_for_line "$log" '^child status=3$' 5
    e2e_wait_for '^READY' 5
    e2e_assert_screen '^╔═╗║╚╝░▒▓█▄▀■$'

    # Too small a window shows a notice and keeps keys from the program; a larger one
    # shows the whole screen again at the top left.
    e2e_tmux resize-window -t "$E2E_TARGET" -x 60 -y 20
    e2e_wait_for '^The window is too small:$' 5
    e2e_assert_screen '^60 x 20, needs 80 x 25\.$'
    e2e_keys b
    e2e_tmux resize-window -t "$E2E_TARGET" -x 100 -y 30
    e2e_wait_for '^READY$' 5
    e2e_assert_screen '^╔═╗║╚╝░▒▓█▄▀■$'
    got=$(send_and_read "$log" c)
    [[ $got == "key ext=0 ch=63 code=0 'c'" ]] || e2e_fail "$term: after the resize the key was '$got'"

    e2e_keys q
    e2e_assert_restored "$log.stty"
    e2e_assert_shell_back "$term"
}

check_signal() {
    local signal=$1 log="$E2E_DIR/signal-$1.log" pid
    e2e_start tmux-256color
    start_keyecho "$log" /nonexistent/program
    e2e_keys '!'
    e2e_wait_for_line "$log" '^child status=-1$' 5  # a program that cannot start
    e2e_wait_for '^READY' 5
    pid=$(sed -n 's/^pid //p' "$log")
    kill "-$signal" "$pid"
    e2e_assert_restored "$log.stty"
    e2e_assert_shell_back "$signal"
}

check_session tmux-256color
check_session xterm-256color LANG=C LC_ALL=  # glyphs still shown in a plain C locale
for signal in TERM HUP INT QUIT SEGV ABRT; do check_signal $signal; done
echo "terminal keys: all passed"
