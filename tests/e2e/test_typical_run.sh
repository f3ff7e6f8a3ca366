#!/usr/bin/env bash
# A user's typical run, every program started from the launcher in an empty directory
# without QF.PRM: qform paints a boxed order screen with labels, places a field of each
# type, defines them (a two-field key, an edit rule, a calculated and a display field),
# fills the system and file forms and saves; qfcomp compiles the definition for DB3+,
# DB3 and CLIPPER; qfdoc prints the manual into a file; qfconv turns a captured image
# into a definition; F10 leaves the terminal as it was. Then every file written is
# checked for its size and what it must hold, and qfrun runs the DB3 application to its
# main menu.
# With QF_SCREEN_PICTURES naming a directory, the screens of the run are saved there as
# text, NAME.txt each (scripts/screen_pictures.sh puts them into the README).
source "$(dirname "$0")/lib.sh"

PICTURES=${QF_SCREEN_PICTURES:-}
[[ -z $PICTURES || -d $PICTURES ]] || e2e_fail "QF_SCREEN_PICTURES is not a directory: $PICTURES"
# Saves the screen as it is now under NAME, its lines without their trailing blanks.
picture() {
    [[ -n $PICTURES ]] || return 0
    e2e_screen | sed 's/ *$//' >"$PICTURES/$1.txt"
}

PY=/usr/bin/python3  # the one with dbfread
WORK="$E2E_DIR/work"
mkdir "$WORK"
# The manual template a user finds in the example directory.
cp "$BIN_DIR/REZEZU.DAT" "$WORK/"

# A captured data-entry screen of another program: labels in 07h, a frame line in 1Fh,
# and four fields in 71h (a date, a memo, a character field showing a value, a blank one).
"$PY" - "$WORK/LEGACY.CAP" <<'PY'
import sys
cells = [[ord(' '), 0x07] for _ in range(24 * 80)]
def paint(row, column, text, attribute):
    for k, ch in enumerate(text):
        cells[(row - 1) * 80 + column - 1 + k] = [ord(ch), attribute]
paint(1, 1, "=" * 80, 0x1F)
paint(3, 5, "Since:", 0x07)
paint(3, 15, "  /  /  ", 0x71)
paint(4, 5, "Remarks:", 0x07)
paint(4, 15, "MEMO", 0x71)
paint(5, 5, "Company:", 0x07)
paint(5, 15, "ACME CORP   ", 0x71)
paint(5, 40, "Code:", 0x07)
paint(5, 46, "      ", 0x71)
open(sys.argv[1], "wb").write(bytes(b for cell in cells for b in cell))
PY
cp "$WORK/LEGACY.CAP" "$E2E_DIR/LEGACY.orig"

# Draws a special character at the cursor: F1, F1, the arrows from where the chooser
# was left to the character, Enter.
special() {
    e2e_keys F1
    e2e_wait_for 'PROGRAMMER HELP' 5
    e2e_keys F1
    e2e_wait_for 'qForm Special Character Set' 5
    (($#)) && e2e_keys "$@"
    e2e_keys Enter
    e2e_wait_gone 'qForm Special Character Set' 5
}

# The field under the cursor through its form: F6, the keys, a check of the form, Esc.
define() {
    local check=$1
    shift
    e2e_keys F6
    e2e_wait_for "DEFINE FIELD'S DATA" 5
    e2e_keys Enter Enter  # Field Number and Same As stay
    e2e_items "$@"
    e2e_wait_for "$check" 5
    [[ -n $form_picture ]] && picture "$form_picture"
    form_picture=
    e2e_keys Escape
    e2e_wait_gone "DEFINE FIELD'S DATA" 5
}
form_picture=  # the picture name of the next form define() fills

e2e_start
e2e_run_then_stty "$E2E_DIR/stty" "cd $WORK && $BIN_DIR/qfmenu"
e2e_wait_for '^║ +qForm Menu +║$' 5
picture menu

# ---- qform: paint, place, define, describe, save, quit.
e2e_keys F1
e2e_wait_for 'qFORM version 1\.21' 5
picture designer_title
e2e_keys Enter
e2e_wait_for "$(status_at 1 1)" 5

# The box: top and bottom lines of double line drawing, sides repeated downwards.
# The chooser starts on ╔; ═ is right of it, ╗ two further right.
at 1 1
special
special Right
repeat C-Right 47
special Right Right
e2e_wait_for_row 1 "╔$(printf '═%.0s' {1..48})╗"
# ║ is below ╗.
at 2 1
special Down
at 2 1
repeat C-PgDn 5
at 2 50
repeat C-PgDn 5
# ╝ is two further down, ╚ three to its left, ═ right of ╚.
at 7 50
special Down Down
at 7 1
special Left Left Left
special Right
repeat C-Right 47
e2e_wait_for_row 7 "╚$(printf '═%.0s' {1..48})╝"

label 2 20 'ORDER ENTRY'
label 3 3 'Customer:'
label 3 21 'Name:'
label 4 3 'Ordered.:'
label 4 24 'Paid:'
label 5 3 'Amount..:'
label 5 24 'Tax:'
label 6 3 'Notes...:'
label 6 24 'Total:'

# The fields, in reading order: at row, column, so many cells.
field 3 13 5   # 1 CUSTNO  C, first key field
field 3 27 12  # 2 LNAME   C, second key field
field 4 13 8   # 3 ORDERED D
field 4 30 1   # 4 PAID    L
field 5 13 8   # 5 AMOUNT  N with an edit rule
field 5 29 8   # 6 TAX     N calculated
field 6 13 4   # 7 NOTES   M
field 6 31 9   # 8 TOTAL   N display
# A row inside the box: the text, blanks to column 49 (■ counted as one column).
box_row() {
    local plain=${1//■/#}
    printf '║%s%*s║' "$1" $((48 - ${#plain})) ''
}
e2e_wait_for_row 2 "$(box_row "                  ORDER ENTRY")"
e2e_wait_for_row 3 "$(box_row " Customer: $(cells 5)   Name: $(cells 12)")"
e2e_wait_for_row 4 "$(box_row " Ordered.: $(cells 8)   Paid: $(cells 1)")"
e2e_wait_for_row 5 "$(box_row " Amount..: $(cells 8)   Tax: $(cells 8)")"
e2e_wait_for_row 6 "$(box_row " Notes...: $(cells 4)       Total: $(cells 9)")"
at 6 31
e2e_wait_for "$(status_at 6 31).* F: 8 L: 9 F1 = HELP" 5
picture designer_canvas

# Each form: name (7 positions fill the item), origin, type, then the items that apply.
at 3 13
define 'File/Display/Calc:  0' 'custno ' 0 C '<Enter>' "$(pad 'Customer number' 76)" "$(pad 99999 75)"
at 3 27
define 'File/Display/Calc:  1' 'lname  ' 1 C '<Enter>' "$(pad 'Name of the customer' 76)" "$(pad '@!' 75)"
at 4 13
define 'High Value: 12/31/99' 'ordered' F D '<Enter>' '<Enter>' 010190 123199 "$(pad 'Date of the order' 76)"
at 4 30
define 'Type: L' 'paid   ' F L '<Enter>' '<Enter>' "$(pad 'Is the order paid (Y/N)?' 76)"
at 5 13
form_picture=field_form
define 'Edit: MA_AMOUNT < 0' 'amount ' F N '<Enter>' 2 '<Enter>' "$(pad 'MA_AMOUNT < 0' 40)" \
    0 '<Enter>' 99999 '<Enter>' "$(pad 'Amount of the order' 76)" "$(pad 99999.99 75)"
at 5 29
define 'MA_AMOUNT\*0\.08' 'tax    ' C N 2 '<Enter>' '<Enter>' '<Enter>' "$(pad 'Sales tax on the amount' 76)" \
    "$(pad 99999.99 75)" "$(pad '' 75)" "$(pad 'MA_AMOUNT*0.08' 75)"
at 6 13
define 'Type: M' 'notes  ' F M '<Enter>' "$(pad 'Notes on the order' 76)"
at 6 31
define 'MA_AMOUNT\+MA_TAX' 'total  ' D N '<Enter>' 2 '<Enter>' '<Enter>' '<Enter>' "$(pad 'Amount with tax' 76)" \
    "$(pad 999999.99 75)" "$(pad '' 75)" "$(pad 'MA_AMOUNT+MA_TAX' 75)"

# F10 P: system name, date, programmer (the holder takes it), description, modules
# (HLP and LAB off); F10 on to the file form: database, index, the two nouns.
e2e_keys F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys p
e2e_wait_for 'DEFINE SYSTEM INFORMATION' 5
e2e_text 'orders  '
e2e_text '1990'
e2e_text 'Pat Jones'
e2e_keys Enter Enter
e2e_text 'Orders and payments of the corner shop'
e2e_keys Enter
e2e_text 'YYYYYYNYN'
e2e_wait_for '^║  PRG Y   ADD Y   CAL Y   DIS Y   FMT Y   FND Y   HLP N   INT Y   LAB N       ║$' 5
e2e_assert_screen 'System Name: ORDERS +Copyright Date: 1990'
e2e_assert_screen 'Copyright Holder: Pat Jones'
picture system_form
e2e_keys F10
e2e_wait_for "DEFINE FILE'S INFORMATION" 5
e2e_text 'ordfile '
e2e_text 'ordkey  '
e2e_text 'order file'
e2e_keys Enter
e2e_text 'order'
e2e_wait_for 'Database Name: ORDFILE +Index Name: ORDKEY' 5
picture file_form
e2e_keys Escape
e2e_wait_gone "DEFINE FILE'S INFORMATION" 5
e2e_wait_for_row 3 "$(box_row " Customer: $(cells 5)   Name: $(cells 12)")"

# F10 S under the system name, F10 Q without a question: back in the menu.
e2e_keys F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys s
e2e_wait_for 'Enter screen name: +ORDERS' 5
e2e_keys Enter
e2e_wait_for_file "$WORK/ORDERS.SPM" 5
e2e_keys F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys q
e2e_wait_for '^║ +qForm Menu +║$' 5

# ---- qfcomp, once per dialect; System offers the screen saved last.
compile() {
    local ver=$1 replace=$2
    e2e_keys F2
    e2e_wait_for '^║ +qFORM COMPILER +║$' 5
    e2e_wait_for '^║ System: ORDERS +║$' 5
    if [[ $ver != DB3+ ]]; then
        e2e_keys Up  # round to Ver
        e2e_text "$ver"
        [[ $ver == DB3 ]] && e2e_keys DC
    fi
    if [[ $replace == Y ]]; then
        e2e_keys Up Up
        e2e_text Y
    fi
    e2e_wait_for "^║ Replace Database: $replace \\(If one exists\\)" 5
    e2e_wait_for "^║ Ver:  $(sed 's/+/\\+/' <<<"$ver") " 5
    [[ $ver == DB3+ ]] && picture compiler
    e2e_keys F1
    e2e_wait_for '^Press any key to continue\.\.\.\.\.$' 15
    [[ $ver == DB3+ ]] && picture compiler_listing
    # The listing pages, no line scrolls away; a database is built each time (missing,
    # then Replace).
    e2e_screen >"$E2E_DIR/$ver.listing"
    [[ $(e2e_row 1) == "Creating database ORDFILE" ]] || e2e_fail "$ver: row 1 is $(e2e_row 1)"
    e2e_assert_screen '^Building memo file ORDFILE\.DBT$'
    # Its last page: the companion files, written the first time and kept after.
    e2e_keys Enter
    e2e_wait_gone '^Creating database ORDFILE$' 5
    [[ $ver == DB3+ ]] && picture compiler_companions
    e2e_wait_for '^Press any key to continue\.\.\.\.\.$' 5
    e2e_screen >>"$E2E_DIR/$ver.listing"
    grep -Eq '^  (Written  |Kept     )VAVERE\.PRG ' "$E2E_DIR/$ver.listing" || e2e_fail "$ver: VAVERE.PRG not listed"
    cp "$WORK/ORDERS.PRG" "$E2E_DIR/$ver.PRG" && cp "$WORK/ORDERS.PRC" "$E2E_DIR/$ver.PRC" &&
        cp "$WORK/ORDFILE.DBF" "$E2E_DIR/$ver.DBF" || e2e_fail "$ver: the application was not written"
    e2e_keys Enter
    e2e_wait_for '^║ +qForm Menu +║$' 5
}
compile DB3+ N
compile DB3 Y
compile CLIPPER Y

# ---- qfdoc: the manual into a file typed over LPT1.
e2e_keys F3
e2e_wait_for '^║ +qFORM DOCUMENTER +║$' 5
e2e_wait_for '^║ System: ORDERS +║$' 5
e2e_assert_screen '^║ Input Doc File: C:REZEZU\.DAT +║$'
e2e_keys Up
e2e_text 'manual.txt'
e2e_wait_for '^║ Output Device:  MANUAL\.TXT +║$' 5
picture documenter
e2e_keys F1
e2e_wait_for '^║ +qForm Menu +║$' 10
e2e_wait_for_file "$WORK/MANUAL.TXT" 5

# ---- qfconv: the captured image, named with its extension.
e2e_keys F4
e2e_wait_for '^║ +qFORM CONVERT +║$' 5
e2e_wait_for '^║ Screen: ORDERS +║$' 5
e2e_text 'legacy.cap'
e2e_wait_for '^║ Screen: LEGACY\.CAP +║$' 5
picture converter
e2e_keys F1
e2e_wait_for '^ {15}4 fields converted into LEGACY\. Press any key\.$' 10
e2e_keys Enter
e2e_wait_for '^║ +qForm Menu +║$' 10

# ---- F10: the terminal as it was.
e2e_keys F10
e2e_assert_restored "$E2E_DIR/stty"
e2e_assert_shell_back typical

# ---- The files: the definition, the three applications, the manual, the conversion.
[[ $(cd "$WORK" && ls | tr '\n' ' ') == "LEGACY.CAP LEGACY.FLD LEGACY.SCR LEGACY.SPM MANUAL.TXT ORDERS.BIN ORDERS.FLD ORDERS.FRM ORDERS.PRC ORDERS.PRG ORDERS.SCP ORDERS.SCR ORDERS.SPM ORDERS.Spr ORDFILE.DBF ORDFILE.DBT QF.PRM QFMM.BIN RAZEZAVU.BIN REZEZU.DAT ROZAV.BIN VAVERE.BIN VAVERE.PRG " ]] ||
    e2e_fail "the run left other files: $(ls "$WORK")"
cmp -s "$BIN_DIR/REZEZU.DAT" "$WORK/REZEZU.DAT" || e2e_fail "the manual template was changed"

faults=$("$PY" - "$WORK" "$E2E_DIR" 2>&1 <<'PY'
import os, re, struct, sys
import dbfread

work, runs = sys.argv[1], sys.argv[2]
faults = []
def check(ok, message):
    if not ok:
        faults.append(message)
def read(name, where=work):
    with open(os.path.join(where, name), "rb") as f:
        return f.read()
def counted(b, offset, capacity):
    return b[offset + 1:offset + 1 + min(b[offset], capacity)].decode("cp437")

# The screen: 80 x 24 cells, character then attribute; the box as painted, fields as ■.
def row_text(image, row):
    return bytes(image[(row - 1) * 160:row * 160:2]).decode("cp437")
def box_row(text):
    return "║" + text.ljust(48) + "║" + " " * 30
painted = ["╔" + "═" * 48 + "╗" + " " * 30,
           box_row("                  ORDER ENTRY"),
           box_row(" Customer: " + "■" * 5 + "   Name: " + "■" * 12),
           box_row(" Ordered.: " + "■" * 8 + "   Paid: ■"),
           box_row(" Amount..: " + "■" * 8 + "   Tax: " + "■" * 8),
           box_row(" Notes...: " + "■" * 4 + "       Total: " + "■" * 9),
           "╚" + "═" * 48 + "╝" + " " * 30] + [" " * 80] * 17
scr = read("ORDERS.SCR")
check(len(scr) == 3840, f"ORDERS.SCR is {len(scr)} bytes")
for row in range(1, 25):
    check(row_text(scr, row) == painted[row - 1], f"ORDERS.SCR row {row}: {row_text(scr, row)!r}")

# The screen module ends with the image, its field cells blank.
module = read("ORDERS.BIN")
check(len(module) > 3840 and module[-3840:] == scr.replace(b"\xfe", b" "), "ORDERS.BIN does not end with the screen")

# The screen as text: 24 lines of 80 characters, fields "_", line drawing ".".
spr = read("ORDERS.Spr")
lines = spr.split(b"\r\n")
check(len(spr) == 24 * 82 and lines[-1] == b"" and all(len(l) == 80 for l in lines[:-1]), "ORDERS.Spr is not 24 lines of 80")
for row, text in enumerate(painted, 1):
    want = re.sub("[^ -~]", ".", text.replace("■", "_"))
    check(lines[row - 1].decode("ascii", "replace") == want, f"ORDERS.Spr line {row}: {lines[row - 1]!r}")

# The fields: one 409-byte record each, as the forms were filled in.
def field_line(r):
    items = [counted(r, 0, 7), counted(r, 8, 8), counted(r, 17, 1), counted(r, 19, 1),
             str(struct.unpack("<h", r[21:23])[0]), counted(r, 23, 16), counted(r, 40, 16), counted(r, 57, 40),
             counted(r, 98, 76), counted(r, 175, 76), counted(r, 252, 76), counted(r, 329, 76)]
    return "|".join(i.rstrip() for i in items) + f"|{r[406]},{r[407]},{r[408]}"
def fields_of(name):
    data = read(name)
    check(len(data) % 409 == 0, f"{name} is {len(data)} bytes, not whole records")
    return [field_line(data[k:k + 409]) for k in range(0, len(data), 409)]
want_fields = [
    "CUSTNO|ORDFILE|0|C|0||||Customer number|99999|||3,13,5",
    "LNAME|ORDFILE|1|C|0||||Name of the customer|@!|||3,27,12",
    "ORDERED|ORDFILE|F|D|0|01/01/90|12/31/99||Date of the order||DATE()||4,13,8",
    "PAID|ORDFILE|F|L|0||||Is the order paid (Y/N)?||||4,30,1",
    "AMOUNT|ORDFILE|F|N|2|0|99999|MA_AMOUNT < 0|Amount of the order|99999.99|||5,13,8",
    "TAX||C|N|2||||Sales tax on the amount|99999.99||MA_AMOUNT*0.08|5,29,8",
    "NOTES|ORDFILE|F|M|0||||Notes on the order||||6,13,4",
    "TOTAL|ORDFILE|D|N|2||||Amount with tax|999999.99||MA_AMOUNT+MA_TAX|6,31,9",
]
got = fields_of("ORDERS.FLD")
check(got == want_fields, "ORDERS.FLD holds:\n  " + "\n  ".join(got))

# The system and file information.
spm = read("ORDERS.SPM")
check(len(spm) == 753, f"ORDERS.SPM is {len(spm)} bytes")
system = [counted(spm, 0, 8), counted(spm, 9, 4), counted(spm, 14, 50), counted(spm, 65, 50), counted(spm, 116, 76),
          "".join(counted(spm, 193 + 2 * k, 1) for k in range(17)),
          counted(spm, 233, 8), counted(spm, 242, 8), counted(spm, 251, 25), counted(spm, 277, 20)]
want_system = ["ORDERS", "1990", "Pat Jones", "Pat Jones", "Orders and payments of the corner shop",
               "YYYYYNYNYYYYYYYYY", "ORDFILE", "ORDKEY", "order file", "order"]
check([t.rstrip() for t in system] == want_system, f"ORDERS.SPM holds {system}")

# QF.PRM: the screen saved last; the designer's paths, blank (the current directory).
prm = read("QF.PRM")
check(len(prm) == 108, f"QF.PRM is {len(prm)} bytes")
check(counted(prm, 0, 8) == "ORDERS", f"QF.PRM names {counted(prm, 0, 8)!r}")
check(all(counted(prm, 9 + 33 * k, 32).strip() == "" for k in range(3)), f"QF.PRM paths: {prm[9:]!r}")

# The database of each compilation: the file fields in order, no records, the end marks.
for ver in ("DB3+", "DB3", "CLIPPER"):
    dbf = read(ver + ".DBF", runs)
    records, header, record = struct.unpack("<IHH", dbf[4:12])
    check(dbf[0] == 0x83 and records == 0 and record == 1 + 5 + 12 + 8 + 1 + 8 + 10 + 9 and
          dbf[header - 1] == 0x0D and len(dbf) == header + 1 and dbf[-1] == 0x1A,
          f"{ver}: ORDFILE.DBF is not an empty dBASE III file with memos: {dbf[:12].hex()}")
    table = dbfread.DBF(os.path.join(runs, ver + ".DBF"), ignore_missing_memofile=True)
    columns = [(f.name, f.type, f.length, f.decimal_count) for f in table.fields]
    check(columns == [("CUSTNO", "C", 5, 0), ("LNAME", "C", 12, 0), ("ORDERED", "D", 8, 0), ("PAID", "L", 1, 0),
                      ("AMOUNT", "N", 8, 2), ("NOTES", "M", 10, 0), ("TOTAL", "N", 9, 2)], f"{ver}: columns {columns}")
    check(len(list(table)) == 0, f"{ver}: ORDFILE.DBF has records")
dbt = read("ORDFILE.DBT")
check(len(dbt) == 512 and struct.unpack("<I", dbt[:4])[0] == 1, "ORDFILE.DBT is not an empty memo file")

# The programs: CR LF lines of at most 254 characters, the procedures of each dialect,
# the listing agreeing with them.
common = ["ST2", "IND", "FMT", "PUB", "CAL", "INT", "STO", "REP", "REL", "ADD", "UPD", "DIS", "FND", "RPT", "MM", "VAL"]
procedures = {"DB3+": common, "DB3": common + ["DB3", "QFO", "QFMM"], "CLIPPER": common}
def text_lines(data, name):
    check(data.endswith(b"\r\n") and data.count(b"\n") == data.count(b"\r\n") == data.count(b"\r"),
          f"{name}: not CR LF lines")
    lines = data.decode("cp437").split("\r\n")[:-1]
    longest = max(len(l) for l in lines)
    check(longest <= 254, f"{name}: a line of {longest} characters")
    return lines
for ver, want in procedures.items():
    prg = text_lines(read(ver + ".PRG", runs), ver + " PRG")
    prc = text_lines(read(ver + ".PRC", runs), ver + " PRC")
    check(not [l for l in prg if l.startswith("PROCEDURE")], f"{ver}: the main program holds procedures")
    check("SET PROCEDURE TO ORDERS.PRC" in [l.strip() for l in prg], f"{ver}: the main program does not open ORDERS.PRC")
    got = [l[len("PROCEDURE "):].rstrip() for l in prc if l.startswith("PROCEDURE ")]
    check(got == want, f"{ver}: procedures {got}")
    prc_text, prg_text = "\n".join(prc), "\n".join(prg)
    for line in ("INDEX ON CUSTNO+LNAME TO ORDKEY", "IF MA_AMOUNT < 0", "STORE MA_AMOUNT*0.08 TO MA_TAX",
                 "STORE MA_AMOUNT+MA_TAX TO MA_TOTAL"):
        check(re.search(r"^ *" + re.escape(line) + " *$", prc_text, re.M), f"{ver}: ORDERS.PRC lacks {line!r}")
    check(re.search(r"^USE ORDFILE +INDEX ORDKEY *$", prg_text, re.M), f"{ver}: ORDERS.PRG does not open ORDFILE")
    check('"A - Add new orders"' in prg_text, f"{ver}: the menu has no Add option")
    check('"L - ' not in prg_text, f"{ver}: the menu offers labels, which are off")
    if ver == "DB3+":
        check(re.search(r"^LOAD ORDERS *$", prg_text, re.M) and re.search(r"^ *CALL ORDERS *$", prc_text, re.M),
              f"{ver}: the screen module is not loaded and called")
    else:
        check("CALL " not in prg_text + prc_text and re.search(r"^ *DO DB3 *$", prc_text, re.M),
              f"{ver}: the screen is not shown with DO DB3")
    if ver == "DB3":
        for row in (2, 3):
            say = f'@ {row - 1},0 SAY "{painted[row - 1].replace("■", " ")}"'
            check(say in prc, f"{ver}: PROCEDURE DB3 lacks {say!r}")
    listing = read(ver + ".listing", runs).decode()
    listed = re.findall(r"^Creating ORDERS\.(\S+) +(\d+) lines\.$", listing, re.M)
    check([name for name, _ in listed] == ["PRG"] + want, f"{ver}: the listing names {listed}")
    check(listed and int(listed[0][1]) == len(prg), f"{ver}: the listing counts {listed[:1]} for {len(prg)} lines")
    total = re.search(r"^ {20}([ \d]{4}) lines total$", listing, re.M)
    check(total and int(total.group(1)) == len(prg) + len(prc) - len(want),
          f"{ver}: the total {total and total.group(1)} is not the lines written")

# The manual: pages that begin with a form feed, at most 66 lines, the names filled in
# and the field report.
manual = read("MANUAL.TXT")
check(manual.startswith(b"\r\n\f"), "MANUAL.TXT does not begin with a page")
lines = text_lines(manual, "MANUAL.TXT")
pages = [page.count(b"\r\n") for page in manual.split(b"\f")]
check(len(pages) > 2 and max(pages) <= 66, f"MANUAL.TXT pages of {pages} lines")
stripped = [l.strip() for l in lines]
for line in ("ORDERS", "Orders and payments of the corner shop", "Written by Pat Jones",
             "Copyright (c) 1990 by Pat Jones", "There are 8 fields on this file.",
             "Field Origin: Database index field 1 on file ORDFILE", "Field Origin: Database index field 2 on file ORDFILE",
             "Field Origin: Work calculation field.", "Field Origin: Display only database on file ORDFILE",
             "Field Type:   Numeric field 8 positions long with 2 decimals", "Edit Function: MA_AMOUNT < 0",
             "Calculation: MA_AMOUNT*0.08", "Calculation: MA_AMOUNT+MA_TAX", "SUMMARY OF FIELDS", "AMOUNT   N   8",
             "This file is indexed in order by CUSTNO, LNAME"):
    check(line in stripped, f"MANUAL.TXT lacks the line {line!r}")
check([l.split()[-1] for l in stripped if l.startswith("Field NAME:")] ==
      ["CUSTNO", "LNAME", "ORDERED", "PAID", "AMOUNT", "TAX", "NOTES", "TOTAL"], "MANUAL.TXT: the field report")
check(sum("ORDERS User Manual" in l for l in lines) == len(pages) - 2, "MANUAL.TXT: a page without its header")

# The conversion: a character field for each 71h run (dates, memos and initial values
# recognised), the image saved again with those cells in 0Fh and nothing else changed,
# over the capture and as the definition's LEGACY.SCR.
got = fields_of("LEGACY.FLD")
want = ["F_1|LEGACY|F|D|0||||||||3,15,8", "F_2|LEGACY|F|M|0||||||||4,15,4",
        "F_3|LEGACY|F|C|0||||||\"ACME CORP   \"||5,15,12", "F_4|LEGACY|F|C|0||||||||5,46,6"]
check(got == want, "LEGACY.FLD holds:\n  " + "\n  ".join(got))
legacy = read("LEGACY.SPM")
check(len(legacy) == 753 and counted(legacy, 0, 8) == "LEGACY" and counted(legacy, 233, 8) == "LEGACY",
      "LEGACY.SPM does not name LEGACY")
captured, saved = read("LEGACY.orig", runs), read("LEGACY.CAP")
check(len(saved) == 3840, f"LEGACY.CAP is {len(saved)} bytes")
expected = bytes(b if k % 2 == 0 or b != 0x71 else 0x0F for k, b in enumerate(captured))
check(saved == expected and 0x71 in captured[1::2], "LEGACY.CAP is not the capture with its field cells in 0Fh")
check(read("LEGACY.SCR") == expected, "LEGACY.SCR is not the converted image")

print("\n".join(faults))
PY
) || e2e_fail "the file checks did not run: $faults"
[[ -z $faults ]] || e2e_fail "$faults"

# ---- qfrun: the DB3 application written again from the shell and run; its main menu,
# Q back to the shell.
(cd "$WORK" && "$BIN_DIR/qfcomp" ORDERS --ver DB3 --replace >"$E2E_DIR/db3again.log" 2>&1) ||
    { cat "$E2E_DIR/db3again.log" >&2; e2e_fail "qfcomp ORDERS --ver DB3 failed"; }
e2e_type "clear; cd $WORK && $BIN_DIR/qfrun ORDERS; echo \"qfrun \$?\""
e2e_wait_for '^ +Q - Quit to DOS$' 10
e2e_assert_screen '^ {13}Highlight option with up/down arrow and press return'
picture runner_menu
e2e_keys A
e2e_wait_for '^Press Ctrl End without entering data to exit' 5
e2e_text 00042
e2e_text JONES
e2e_keys Enter
e2e_text 031590T125.50
# Stored: its notes are offered on the memo's GET, and passed over.
e2e_wait_for '^Ctrl PgDn to write the notes, Enter to go on' 5
e2e_keys Enter
e2e_wait_for '^Press any key to continue' 5
e2e_assert_screen 'Amount\.\.: +125\.50 +Tax: +10\.04'
e2e_assert_screen 'Total: +135\.54'
picture runner_add
e2e_text k
e2e_wait_for '^Press Ctrl End without entering data to exit' 5
e2e_keys C-End
e2e_wait_for '^ +Q - Quit to DOS$' 5
e2e_keys Q
e2e_wait_for '^qfrun 0' 5
e2e_assert_shell_back qfrun
"$PY" - "$WORK/ORDFILE.DBF" <<'PY' || e2e_fail "ORDFILE.DBF does not hold the order typed"
import datetime, sys
import dbfread

records = [dict(r) for r in dbfread.DBF(sys.argv[1], load=True).records]
want = {"CUSTNO": "00042", "LNAME": "JONES", "ORDERED": datetime.date(1990, 3, 15), "PAID": True, "AMOUNT": 125.5}
if len(records) != 1 or any(records[0].get(k) != v for k, v in want.items()):
    sys.exit(f"records {records}")
PY

echo "typical run: all passed"
