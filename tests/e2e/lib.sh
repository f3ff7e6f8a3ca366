# Shared helpers of the real-terminal tests. Each test runs its programs inside a tmux
# server of its own (-L, a unique name), in an 80 x 25 window, and polls the screen with
# capture-pane instead of sleeping.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_start [TERM [VAR=value...]]  # server, session, prompt "$ ", work dir $E2E_DIR
#   e2e_add_session NAME DIR [VAR=value...]  # one more session on that server (E2E_TARGET=NAME
#                                   # acts on it)
#   e2e_type 'text'; e2e_keys Enter F1 C-Right
#   e2e_wait_for 'pattern' [seconds]; e2e_wait_for_line FILE 'pattern' [seconds]
#   e2e_wait_gone 'pattern' [seconds]
#   e2e_assert_screen 'pattern'; e2e_fail 'message'
#   e2e_mount_tmpfs DIR SIZE (a small file system of its own, where mounting is allowed)
#   e2e_run_recorded LOG 'command line'; e2e_assert_ended_restored LOG CODE
#   e2e_designer_load NAME; e2e_file_sums DIR
#   status_at ROW COLUMN; at ROW COLUMN; repeat KEY TIMES; pad TEXT WIDTH; cells COUNT
# Everything (server, work dir) is removed when the script exits, however it exits.

set -u

# The exit status of a test that cannot run here (CTest reports it as skipped).
E2E_SKIPPED=77

BIN_DIR=${1:?usage: test_NAME.sh BIN_DIR}
BIN_DIR=$(cd "$BIN_DIR" && pwd)
E2E_SERVER_BASE="qf_e2e_$$_${RANDOM}"
E2E_SERVER=""
E2E_SERVERS=()
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/qf_e2e.XXXXXX")
E2E_TARGET="qf"
E2E_FAILED=0
E2E_MOUNTS=()

e2e_cleanup() {
    local server mount
    for server in "${E2E_SERVERS[@]}"; do
        tmux -L "$server" kill-server >/dev/null 2>&1
    done
    for mount in "${E2E_MOUNTS[@]}"; do
        umount "$mount" >/dev/null 2>&1
    done
    rm -rf "$E2E_DIR"
}

# Mounts a tmpfs of SIZE (e.g. 64k) on the new directory DIR, unmounted when the script
# ends; fails (returns 1) where mounting is not allowed.
e2e_mount_tmpfs() {
    local dir=$1 size=$2
    mkdir -p "$dir"
    mount -t tmpfs -o "size=$size" qf_e2e "$dir" >/dev/null 2>&1 || return 1
    E2E_MOUNTS+=("$dir")
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM HUP

e2e_tmux() { env -u TMUX TERM="${TERM:-xterm-256color}" tmux -L "$E2E_SERVER" "$@"; }

# Starts a fresh session running an interactive shell with the prompt "$ " in $E2E_DIR,
# with TERM set to $1 (tmux-256color unless given) and the further VAR=value settings
# given, on a server of its own; the server of the session before is ended. Crashes
# leave no core files.
e2e_start() {
    local term=${1:-tmux-256color}
    shift
    [[ -n $E2E_SERVER ]] && e2e_tmux kill-server >/dev/null 2>&1
    E2E_SERVER="${E2E_SERVER_BASE}_${#E2E_SERVERS[@]}"
    E2E_SERVERS+=("$E2E_SERVER")
    e2e_tmux -f /dev/null new-session -d -s "$E2E_TARGET" -x 80 -y 25 -c "$E2E_DIR" "$(e2e_shell "$term" "$@")" ||
        e2e_fail "tmux did not start"
    e2e_tmux set -s escape-time 10
    e2e_tmux set -g window-size manual
    e2e_wait_for '^\$$' 5
}

# The command line of a session's shell: TERM and the settings given, no core files.
e2e_shell() {
    local term=$1
    shift
    echo "ulimit -c 0; exec env TERM=$term $* PS1='\$ ' HISTFILE=/dev/null bash --norc --noprofile -i"
}

# A further session NAME on the server of e2e_start, its shell in DIR with the VAR=value
# settings given; E2E_TARGET names the session the other helpers act on.
e2e_add_session() {
    local name=$1 dir=$2
    shift 2
    # tmux 3.3a's server dies when a session is made while window-size is manual.
    e2e_tmux set -g window-size latest
    e2e_tmux new-session -d -s "$name" -x 80 -y 25 -c "$dir" "$(e2e_shell tmux-256color "$@")" ||
        e2e_fail "tmux did not start the session $name"
    e2e_tmux set -g window-size manual
    E2E_TARGET=$name e2e_wait_for '^\$$' 5
}

# Sends tmux key names (F1, C-Right, BTab, M-x, Enter...).
e2e_keys() { e2e_tmux send-keys -t "$E2E_TARGET" "$@"; }

# Types text literally.
e2e_text() { e2e_tmux send-keys -t "$E2E_TARGET" -l "$1"; }

# Types text literally and then Enter.
e2e_type() {
    e2e_text "$1"
    e2e_keys Enter
}

e2e_screen() { e2e_tmux capture-pane -p -t "$E2E_TARGET"; }

e2e_now_ms() { date +%s%3N; }

e2e_fail() {
    echo "FAIL: $*" >&2
    echo "--- screen:" >&2
    e2e_screen >&2 2>/dev/null
    exit 1
}

# Waits until the screen shows a line matching the extended regular expression.
e2e_wait_for() {
    local pattern=$1 seconds=${2:-5}
    local deadline=$(($(e2e_now_ms) + seconds * 1000))
    while ! e2e_screen | grep -Eq -- "$pattern"; do
        (($(e2e_now_ms) < deadline)) || e2e_fail "screen never showed /$pattern/ within ${seconds}s"
        sleep 0.01
    done
}

# Waits until FILE holds a line matching the pattern (at least COUNT such lines).
e2e_wait_for_line() {
    local file=$1 pattern=$2 seconds=${3:-5} count=${4:-1}
    local deadline=$(($(e2e_now_ms) + seconds * 1000))
    local found
    while found=$(grep -Ec -- "$pattern" "$file" 2>/dev/null); ((${found:-0} < count)); do
        (($(e2e_now_ms) < deadline)) || { echo "--- $file:" >&2; cat "$file" >&2 2>/dev/null; e2e_fail "$file never held /$pattern/ within ${seconds}s"; }
        sleep 0.005
    done
}

e2e_assert_screen() {
    e2e_screen | grep -Eq -- "$1" || e2e_fail "screen does not show /$1/"
}

# Runs a command line under a plain sh, which leaves the terminal as the program left
# it, and records `stty -a` afterwards in FILE for e2e_assert_restored.
e2e_run_then_stty() {
    local file=$1
    shift
    e2e_type "sh -c '$*; stty -a > $file'"
}

# The terminal as the program found it: cooked modes (from the e2e_run_then_stty
# file), main screen, visible cursor, normal cursor keys.
e2e_assert_restored() {
    local file=$1 flags
    e2e_wait_for_line "$file" 'icanon' 5
    grep -Eq '(^| )-icanon( |$)' "$file" && e2e_fail "icanon is off after the program"
    grep -Eq '(^| )-echo( |$)' "$file" && e2e_fail "echo is off after the program"
    flags=$(e2e_tmux display -p -t "$E2E_TARGET" 'alternate=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_cursor_flag}')
    [[ $flags == "alternate=0 cursor=1 keypad=0" ]] || e2e_fail "terminal left in full-screen mode: $flags"
}

# The same as e2e_run_then_stty, recording as well `stty -a` before the command line
# (LOG.before; LOG.after is the one after it) and its exit status (LOG.code).
e2e_run_recorded() {
    local log=$1
    shift
    rm -f "$log.before" "$log.after" "$log.code"
    e2e_run_then_stty "$log.after" "stty -a > $log.before && $*; echo \$? > $log.code"
}

# After e2e_run_recorded: the exit status was CODE and the terminal is as it was before,
# every stty setting the same, and as e2e_assert_restored wants it.
e2e_assert_ended_restored() {
    local log=$1 code=$2 name
    name=$(basename "$log")
    e2e_assert_restored "$log.after"
    cmp -s "$log.before" "$log.after" || e2e_fail "$name: stty changed: $(diff "$log.before" "$log.after")"
    e2e_wait_for_line "$log.code" '^[0-9]+$' 5
    [[ $(cat "$log.code") == "$code" ]] || e2e_fail "$name: exit status $(cat "$log.code"), expected $code"
}

# The shell is back and usable: it runs a command and the terminal is in cooked mode.
e2e_assert_shell_back() {
    local tag=$1
    e2e_keys C-u  # a line of its own, whatever was left on the prompt
    e2e_type "echo ALIVE\$((1+1))$tag; stty -a | tr ' ;' '\\n\\n' | grep -Ex -- '-?(echo|icanon)' | tr -d '\\n'; echo ."
    e2e_wait_for "^ALIVE2$tag\$" 5
    e2e_wait_for '^icanonecho\.$' 5
}

# Waits until the regular file FILE exists.
e2e_wait_for_file() {
    local file=$1 seconds=${2:-5}
    local deadline=$(($(e2e_now_ms) + seconds * 1000))
    until [[ -f $file ]]; do
        (($(e2e_now_ms) < deadline)) || e2e_fail "$file was not written within ${seconds}s"
        sleep 0.01
    done
}

# Screen row N as text.
e2e_row() { e2e_screen | sed -n "${1}p"; }

# Waits until screen row N reads exactly TEXT (trailing blanks dropped).
e2e_wait_for_row() {
    local n=$1 text=$2 seconds=${3:-5}
    local deadline=$(($(e2e_now_ms) + seconds * 1000))
    while [[ $(e2e_row "$n" | sed 's/ *$//') != "$text" ]]; do
        (($(e2e_now_ms) < deadline)) || e2e_fail "row $n never read '$text'"
        sleep 0.01
    done
}

# Waits until no line of the screen matches the extended regular expression.
e2e_wait_gone() {
    local pattern=$1 seconds=${2:-5}
    local deadline=$(($(e2e_now_ms) + seconds * 1000))
    while e2e_screen | grep -Eq -- "$pattern"; do
        (($(e2e_now_ms) < deadline)) || e2e_fail "screen still showed /$pattern/ after ${seconds}s"
        sleep 0.01
    done
}

# In the designer just started: leaves the title screen and loads NAME, the screen
# QF.PRM offers (F10 L, Enter).
e2e_designer_load() {
    e2e_wait_for 'qFORM version 1\.21' 5
    e2e_keys Enter
    e2e_wait_for 'F1 = HELP' 5
    e2e_keys F10 l
    e2e_wait_for "Enter screen name: +$1" 5
    e2e_keys Enter
}

# Driving the designer: its status line at ROW, COLUMN; the cursor moved there the way a
# user would (Home, then arrows); KEY sent TIMES times; TEXT padded to WIDTH; COUNT field
# cells (■) as the canvas shows them.
status_at() { printf '^R:%2d C:%2d ' "$1" "$2"; }
at() {
    local row=$1 column=$2 keys=(Home) k
    for ((k = 1; k < row; ++k)); do keys+=(Down); done
    for ((k = 1; k < column; ++k)); do keys+=(Right); done
    e2e_keys "${keys[@]}"
    e2e_wait_for "$(status_at "$row" "$column")" 5
}
repeat() {
    local key=$1 times=$2 keys=() k
    for ((k = 0; k < times; ++k)); do keys+=("$key"); done
    e2e_keys "${keys[@]}"
}
pad() { printf "%-$2s" "$1"; }
cells() { printf '■%.0s' $(seq "$1"); }
# A label typed at ROW COLUMN; a field of COUNT cells made there with F5.
label() { at "$1" "$2"; e2e_text "$3"; }
field() { at "$1" "$2"; repeat F5 "$3"; }
# ITEMs typed in turn: <Key> is a key by tmux's name, anything else text.
e2e_items() {
    local item
    for item in "$@"; do
        case $item in
            '<'*'>') e2e_keys "${item:1:${#item}-2}" ;;
            *) e2e_text "$item" ;;
        esac
    done
}

# Every file under DIR, hidden ones too, with a checksum of its bytes: two lists are the
# same when no file was added, removed or changed.
e2e_file_sums() { (cd "$1" && find . -type f | LC_ALL=C sort | xargs -r -d '\n' sha256sum); }

# Driving a full-screen application in the tmux session (rows and columns counted from
# 0, as the application's @ commands count them):
#   wait_until SECONDS WHAT CONDITION...; row N; row_reads N TEXT; row_matches N ERE
#   cursor_at X Y; enter_field TEXT X Y [KEYS...] (typed into the GET at the cursor,
#   then the cursor must be at X,Y: the next GET, or the one a rule sends it back to)
# Polls CONDITION... for up to SECONDS; WHAT names it in the failure.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$(($(e2e_now_ms) + seconds * 1000))
    until "$@"; do
        (($(e2e_now_ms) < deadline)) ||
            e2e_fail "never $what within ${seconds}s (cursor at $(e2e_tmux display -p -t "$E2E_TARGET" '#{cursor_x},#{cursor_y}'))"
        sleep 0.01
    done
}
row() { e2e_row $(($1 + 1)); }
row_reads() { [[ $(row "$1" | sed 's/ *$//') == "$2" ]]; }
row_matches() { row "$1" | grep -Eq -- "$2"; }
cursor_at() { [[ $(e2e_tmux display -p -t "$E2E_TARGET" '#{cursor_x},#{cursor_y}') == "$1,$2" ]]; }
enter_field() {
    local text=$1 x=$2 y=$3
    shift 3
    [[ -n $text ]] && e2e_text "$text"
    (($# > 0)) && e2e_keys "$@"
    wait_until 5 "the cursor at $x,$y after '$text' $*" cursor_at "$x" "$y"
}
