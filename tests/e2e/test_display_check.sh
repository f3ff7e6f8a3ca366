# The display check of a real program: no terminal, a terminal that cannot be driven
# full-screen, and a window smaller than 80 x 25 stop it with its messages and exit code
# 0 before anything is drawn or written.
source "$(dirname "$0")/lib.sh"

# Runs qf_writefail in the session with the given redirection; checks the exit code 0,
# that nothing was written and that the shell is back.
check_stop() {
    local name=$1 redirect=$2
    local code="$E2E_DIR/$name.code"
    e2e_type "$BIN_DIR/qf_writefail $name $redirect; echo exit=\$? > $code"
    e2e_wait_for_line "$code" '^exit=' 5
    [[ $(cat "$code") == "exit=0" ]] || e2e_fail "$name: $(cat "$code"), expected exit=0"
    [[ -e $E2E_DIR/$name.SPM ]] && e2e_fail "$name: the program went on and wrote its file"
    e2e_assert_shell_back "$name"
}

e2e_start tmux-256color
check_stop noinput '< /dev/null'
e2e_assert_screen '^Unknown monitor mode$'
check_stop nooutput "> $E2E_DIR/nooutput.out"
[[ $(cat "$E2E_DIR/nooutput.out") == "Unknown monitor mode" ]] || e2e_fail "nooutput: $(cat "$E2E_DIR/nooutput.out")"

e2e_start dumb
check_stop dumb ''
e2e_assert_screen '^Unknown monitor mode$'

e2e_start tmux-256color
e2e_tmux resize-window -t "$E2E_TARGET" -x 60 -y 20
check_stop small ''
e2e_assert_screen '^Must be in 80 column mode$'
e2e_assert_screen '^Type "MODE C080" at prompt$'
e2e_assert_screen '^The terminal is 60 x 20; qFORM needs at least 80 x 25\.$'
echo "display check: all passed"
