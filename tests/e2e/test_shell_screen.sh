# The designer's F10 O on a real terminal: the shell starts on a cleared screen headed by
# "To return to qFORM type exit", with nothing the terminal showed before the designer
# above it, and exit brings the canvas back.
source "$(dirname "$0")/lib.sh"

e2e_start tmux-256color SHELL=/bin/sh
e2e_type 'echo EARLIER-OUTPUT-1; echo EARLIER-OUTPUT-2'
e2e_wait_for '^EARLIER-OUTPUT-2$' 5
e2e_type "$BIN_DIR/qform"
e2e_wait_for 'qFORM version 1\.21' 5
e2e_keys Enter
e2e_wait_for 'F1 = HELP' 5
e2e_text 'CANVAS'

e2e_keys F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys o
e2e_wait_for '^To return to qFORM type exit$' 5
e2e_wait_for '^\$ *$' 5
e2e_wait_gone 'EARLIER-OUTPUT' 2
[[ $(e2e_row 1) == 'To return to qFORM type exit' ]] || e2e_fail "the notice is not the first line"
others=$(e2e_screen | sed '1d' | grep -Ev '^(\$ *)?$')
[[ -z $others ]] || e2e_fail "the shell's screen shows more than the notice and the prompt: $others"

e2e_type 'exit'
e2e_wait_for '^CANVAS' 5
