# The display check of a real program: no terminal, a terminal that cannot be driven
# full-screen, and a window smaller than 80 x 25 stop it before anything is drawn or
# written, with exit code 1 and one line on standard error that names the program and
# says why; qfcomp's command line needs no terminal.
source "$(dirname "$0")/lib.sh"

# Runs qf_writefail in the session with the given redirection (and the command before
# it, such as env -u TERM); checks the exit code 1,
# the line on standard error, that nothing was written and that the shell is back.
check_stop() {
    local name=$1 redirect=$2 reason=$3 before=${4:-}
    local code="$E2E_DIR/$name.code" err="$E2E_DIR/$name.err"
    e2e_type "$before $BIN_DIR/qf_writefail $name $redirect 2> $err; echo exit=\$? > $code"
    e2e_wait_for_line "$code" '^exit=' 5
    [[ $(cat "$code") == "exit=1" ]] || e2e_fail "$name: $(cat "$code"), expected exit=1"
    [[ $(cat "$err") == "qf_writefail $reason" ]] || e2e_fail "$name said: $(cat "$err")"
    [[ -e $E2E_DIR/$name.SPM ]] && e2e_fail "$name: the program went on and wrote its file"
    e2e_assert_shell_back "$name"
}

e2e_start tmux-256color
check_stop noinput '< /dev/null' 'needs a terminal: standard input is not one.'
check_stop nooutput "> $E2E_DIR/nooutput.out" 'needs a terminal: standard output is not one.'
[[ ! -s $E2E_DIR/nooutput.out ]] || e2e_fail "nooutput wrote: $(cat "$E2E_DIR/nooutput.out")"

e2e_start dumb
check_stop dumb '' 'needs a terminal it can drive full-screen: TERM=dumb is not one.'
e2e_start tmux-256color
check_stop unset '' 'needs a terminal it can drive full-screen: TERM is not set.' 'env -u TERM'

e2e_start tmux-256color
e2e_tmux resize-window -t "$E2E_TARGET" -x 60 -y 20
check_stop small '' 'needs a terminal of at least 80 x 25 (this one is 60 x 20).'

# qfcomp NAME compiles with neither standard input nor standard output a terminal.
EXAMPLES=$(cd "$(dirname "$0")/../../examples" && pwd)
mkdir -p "$E2E_DIR/comp" && cp "$EXAMPLES"/MEMBERS.* "$E2E_DIR/comp/"
(cd "$E2E_DIR/comp" && "$BIN_DIR/qfcomp" MEMBERS </dev/null >"$E2E_DIR/comp.out" 2>&1) ||
    e2e_fail "qfcomp MEMBERS without a terminal: $(cat "$E2E_DIR/comp.out")"
[[ -s $E2E_DIR/comp/MEMBERS.PRG ]] || e2e_fail "qfcomp MEMBERS wrote no MEMBERS.PRG"
echo "display check: all passed"
