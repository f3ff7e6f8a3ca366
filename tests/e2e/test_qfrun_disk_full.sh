#!/usr/bin/env bash
# qfrun under a file size limit (`ulimit -f 0`: no byte may be added to a file): APPEND
# BLANK and the REPLACE of a memo cannot write, and each is dBASE's "Disk is full" at its
# command, asked about with Cancel or Ignore. Ignore goes on to the next command; Cancel
# ends the run with exit status 1 and the terminal exactly as it was (stty -a the same),
# never the end by SIGXFSZ that leaves it raw.
source "$(dirname "$0")/lib.sh"

APP=$E2E_DIR/app
mkdir -p "$APP"
# T.DBF: NAME C(10), NOTES M(10), one record; T.DBT with no memo yet.
/usr/bin/python3 - "$APP" <<'PY'
import struct, sys
app = sys.argv[1]
fields = [(b"NAME", b"C", 10), (b"NOTES", b"M", 10)]
header = struct.pack("<BBBBIHH20x", 0x83, 88, 3, 7, 1, 32 + 32 * len(fields) + 1, 1 + 20)
for name, kind, length in fields:
    header += name.ljust(11, b"\0") + kind + bytes(4) + bytes([length, 0]) + bytes(14)
open(f"{app}/T.DBF", "wb").write(header + b"\r" + b" " + b"SMITH".ljust(10) + b" " * 10 + b"\x1a")
open(f"{app}/T.DBT", "wb").write(struct.pack("<I", 1) + bytes(508))
PY
printf 'USE T\r\n? "before"\r\nAPPEND BLANK\r\nREPLACE NOTES WITH "a memo"\r\n? "after"\r\nWAIT\r\n' > "$APP/P.PRG"

e2e_start
e2e_type "cd $APP"
e2e_run_recorded "$E2E_DIR/run" "(ulimit -f 0; exec $BIN_DIR/qfrun P)"

e2e_wait_for '^Cancel or Ignore\? \(C or I\)' 10
e2e_assert_screen '^Disk is full\.$'
e2e_assert_screen '^APPEND BLANK$'
e2e_assert_screen '^Called from - P\.PRG, line 3$'
e2e_keys I
e2e_wait_for '^REPLACE NOTES WITH "a memo"$' 5
e2e_assert_screen '^Disk is full\.$'
e2e_assert_screen '^Called from - P\.PRG, line 4$'
e2e_keys C
e2e_assert_ended_restored "$E2E_DIR/run" 1
e2e_wait_for '^qfrun: P cancelled$' 5
e2e_assert_screen '^qfrun: Disk is full\.$'
e2e_assert_screen '^qfrun: Called from - P, line 4$'
e2e_assert_shell_back disk
echo "PASS"
