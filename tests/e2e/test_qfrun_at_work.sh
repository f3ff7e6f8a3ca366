#!/usr/bin/env bash
# A program at work in a real terminal: the line it writes before a long loop is on the
# screen while the loop runs, and a later change too, before the program waits for a
# key. Each loop runs until the test has seen what it waits for (a file the test writes
# ends it), so the screen must show the text while the program is still working.
source "$(dirname "$0")/lib.sh"

APP=$E2E_DIR/app
mkdir -p "$APP"
printf '%s\r\n' 'CLEAR' '@ 10,20 SAY "SORTING DATA! PLEASE WAIT"' 'n = 0' \
    'DO WHILE .NOT. FILE("SEEN1.TXT")' '   n = n + 1' 'ENDDO' \
    '@ 11,20 SAY "STILL WORKING"' \
    'DO WHILE .NOT. FILE("SEEN2.TXT")' '   n = n + 1' 'ENDDO' \
    'CLEAR' 'WAIT "FINISHED"' >"$APP/WORK.PRG"
e2e_start
e2e_type "cd $APP && $BIN_DIR/qfrun WORK; echo \"exit \$?\""
wait_until 5 "the line written before the loop shown" row_reads 10 "                    SORTING DATA! PLEASE WAIT"
[[ ! -e $APP/SEEN1.TXT ]] || e2e_fail "the loop ended before its line was seen"
: >"$APP/SEEN1.TXT"
wait_until 5 "the line written between the loops shown" row_reads 11 "                    STILL WORKING"
row_reads 10 "                    SORTING DATA! PLEASE WAIT" || e2e_fail "row 10 changed: $(row 10)"
: >"$APP/SEEN2.TXT"
e2e_wait_for '^FINISHED' 5
e2e_keys Enter
e2e_wait_for '^exit 0' 5
