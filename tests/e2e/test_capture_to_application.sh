#!/usr/bin/env bash
# A capture with an extension, the whole way: another program's form shown in the
# terminal is captured from tmux into SUPPL.CAP with scripts/capture_pane.py, qfconv
# converts it, the designer loads SUPPL with F10 L and shows its fields, qfcomp compiles
# it, and qfrun runs the application: its main menu, a record added, read back with
# dbfread.
source "$(dirname "$0")/lib.sh"

PY=/usr/bin/python3
"$PY" -c 'import dbfread' 2>/dev/null || { echo "SKIP: no python3-dbfread"; exit "$E2E_SKIPPED"; }
CAPTURE="$(cd "$(dirname "$0")/../../scripts" && pwd)/capture_pane.py"
WORK="$E2E_DIR/work"
mkdir -p "$WORK"

e2e_start

# ---- The other program's form: labels in grey on black, entry fields blue on light grey.
cat > "$E2E_DIR/form.sh" <<'SH'
field() { printf '\033[34;47m%s\033[0m' "$1"; }
printf '\033[2J\033[H\n'
printf '              SUPPLIERS\n\n'
printf ' Supplier no: '; field '      '; printf '\n'
printf ' Name.......: '; field '                    '; printf '\n'
printf ' Since......: '; field '  /  /  '; printf '\n'
read -r _
SH
e2e_type "bash $E2E_DIR/form.sh; clear"
e2e_wait_for '^ Since\.\.\.\.\.\.: +/  / *$' 5
e2e_tmux capture-pane -e -p -N -t "$E2E_TARGET" | "$PY" "$CAPTURE" - "$WORK/SUPPL.CAP" ||
    e2e_fail "capture_pane.py failed"
e2e_keys Enter
e2e_wait_for '^\$ *$' 5
[[ $(stat -c %s "$WORK/SUPPL.CAP") == 3840 ]] || e2e_fail "SUPPL.CAP is not a screen image"

# ---- qfconv SUPPL.CAP: the definition SUPPL, its image SUPPL.SCR beside the capture.
e2e_type "clear; cd $WORK && $BIN_DIR/qfconv SUPPL.CAP; echo \"qfconv \$?\""
e2e_wait_for '^qfconv 0$' 10
e2e_assert_screen '^Converting SUPPL\.CAP$'
e2e_assert_screen '^3 fields written to SUPPL\.FLD, SUPPL\.SPM and SUPPL\.SCR$'
[[ $(cd "$WORK" && ls | tr '\n' ' ') == "SUPPL.CAP SUPPL.FLD SUPPL.SCR SUPPL.SPM " ]] ||
    e2e_fail "qfconv left other files: $(ls "$WORK")"

# ---- qform: F10 L SUPPL shows the screen with its three fields.
e2e_type "clear; $BIN_DIR/qform; echo \"qform \$?\""
e2e_wait_for 'qFORM version 1\.21' 5
e2e_keys Enter
e2e_wait_for 'F1 = HELP' 5
e2e_keys F10 l
e2e_wait_for 'Enter screen name:' 5
e2e_type suppl
e2e_wait_for '^ Supplier no: ■■■■■■$' 5
e2e_assert_screen '^              SUPPLIERS$'
e2e_assert_screen '^ Name\.\.\.\.\.\.\.: ■{20}$'
e2e_assert_screen '^ Since\.\.\.\.\.\.: ■{8}$'
# The cursor on the date field: the status line names field 3 and its length.
e2e_keys Down Down Down Down Down Right Right Right Right Right Right Right Right Right Right Right Right Right Right
e2e_wait_for '^R: 6 C:15 L:80 +F: 3 L: 8 F1 = HELP$' 5
e2e_keys F10 q
e2e_wait_for '^qform 0$' 5

# ---- qfcomp SUPPL: the database SUPPL.DBF; the DB3 dialect takes the screen SUPPL.SCR.
e2e_type "clear; $BIN_DIR/qfcomp SUPPL --ver DB3 --companions > comp.log 2>&1; echo \"qfcomp \$?\""
e2e_wait_for '^qfcomp 0$' 20
grep -q $'^USE SUPPL\r$' "$WORK/SUPPL.PRG" || e2e_fail "SUPPL.PRG does not USE SUPPL"
[[ -f $WORK/SUPPL.DBF ]] || e2e_fail "qfcomp did not write SUPPL.DBF: $(cat "$WORK/comp.log")"

# ---- qfrun SUPPL: the main menu, a supplier added, Q.
e2e_type "clear; $BIN_DIR/qfrun SUPPL; echo \"qfrun \$?\""
e2e_wait_for '^ +Q - Quit to DOS$' 10
e2e_keys A
e2e_wait_for '^Press Ctrl End without entering data to exit' 5
e2e_text S00042
e2e_text 'ACME PARTS'
e2e_keys Enter
e2e_text 031590
e2e_wait_for '^Press any key to continue' 5
e2e_text k
e2e_wait_for '^Press Ctrl End without entering data to exit' 5
e2e_keys C-End
e2e_wait_for '^ +Q - Quit to DOS$' 5
e2e_keys Q
e2e_wait_for '^qfrun 0$' 5
e2e_assert_shell_back capture

"$PY" - "$WORK/SUPPL.DBF" <<'PY' || e2e_fail "SUPPL.DBF does not hold the supplier typed"
import datetime, sys
import dbfread

records = [dict(r) for r in dbfread.DBF(sys.argv[1], load=True).records]
want = {"F_1": "S00042", "F_2": "ACME PARTS", "F_3": datetime.date(1990, 3, 15)}
if len(records) != 1 or records[0] != want:
    sys.exit(f"records {records}")
PY
echo "capture to application: all passed"
