#!/usr/bin/env bash
# A real job from an empty directory, as a new user does it: a parts inventory painted
# and defined in qform (a two-field key, a %LIST rule, a range, decimals, a date without
# range, a logical, a memo and a calculated value), saved, compiled from qfcomp's front
# screen in the DB3 dialect and in DB3+, the DB3 application run by qfrun and by its
# Harbour build side by side with the same keys (crosscheck_lib.sh), the DB3+ one by
# qfrun. Dates typed with two-digit years, a price with decimals, notes typed on Add,
# Find by the start of the key, Esc out of a refused Add and a refused Edit, and the
# options S, R, L and M with the files qfcomp writes beside the application by default
# (its listing, paged, says which it wrote and which it kept). The
# databases are read back by dbfread, and the notes by a small program run by qfrun and
# by Harbour. Each step names what the user did and what was expected of it. Skipped
# where there is no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"
source "$(dirname "$0")/crosscheck_lib.sh"

hb_find_or_skip

# ---- Steps: a failure names the step and the user's action, then what was expected
# (the helpers' own message) and the screen seen.
STEP="starting"
ACTION=""
step() {
    STEP=$1 ACTION=$2
    echo "step: $STEP" >&2
}
eval "lib_$(declare -f e2e_fail)"
e2e_fail() { lib_e2e_fail "step \"$STEP\" ($ACTION): $*"; }

PY=$HB_PYTHON
WORK=$E2E_DIR/work
mkdir "$WORK"

# Runs Python on the standard input with dbfread at hand; the step fails with what it
# printed when it ends other than 0.
check_py() {
    local what=$1 out
    shift
    out=$("$PY" - "$@" 2>&1) || e2e_fail "$what: $out"
}

# ---- qform ----------------------------------------------------------------------------
# F6 on the field at ROW, COLUMN; Enter over Field Number and Same As, then the items
# (text typed, <Key> a key); the form must show CHECK; Esc closes it.
define() {
    local row=$1 column=$2 check=$3
    shift 3
    at "$row" "$column"
    e2e_keys F6
    e2e_wait_for "DEFINE FIELD'S DATA" 5
    e2e_keys Enter Enter
    e2e_items "$@"
    e2e_wait_for "$check" 5
    e2e_keys Escape
    e2e_wait_gone "DEFINE FIELD'S DATA" 5
}

e2e_start
step "start" "qfmenu started in an empty directory"
e2e_type "cd $WORK && $BIN_DIR/qfmenu; echo \"qfmenu \$?\""
e2e_wait_for '^║ +qForm Menu +║$' 5

step "paint" "F1 for qform, Enter, labels typed and fields made with F5"
e2e_keys F1
e2e_wait_for 'qFORM version 1\.21' 5
e2e_keys Enter
e2e_wait_for "$(status_at 1 1)" 5
label 2 20 'PARTS INVENTORY'
label 4 3 'Part no.:'
label 4 24 'Descr.:'
label 5 3 'Category:'
label 5 24 'Qty...:'
label 6 3 'Price...:'
label 6 24 'Rcvd..:'
label 7 3 'Active..:'
label 7 24 'Notes.:'
label 8 3 'Value...:'
field 4 13 8   # 1 PARTNO C, first key field
field 4 32 20  # 2 DESCR  C, second key field
field 5 13 1   # 3 CATEG  C, %LIST(ABC)
field 5 32 5   # 4 QTY    N, range 1 - 9999
field 6 13 8   # 5 PRICE  N 8.2, the default picture
field 6 32 8   # 6 RECVD  D, no range
field 7 13 1   # 7 ACTIVE L
field 7 32 4   # 8 NOTES  M
field 8 13 12  # 9 VALUE  N 12.2, calculated
e2e_wait_for_row 4 "  Part no.: $(cells 8)   Descr.: $(cells 20)"
e2e_wait_for_row 8 "  Value...: $(cells 12)"
at 8 13
e2e_wait_for "$(status_at 8 13).* F: 9 L:12 F1 = HELP" 5

step "define PARTNO" "F6 on the first field: key field 0, character, picture @!"
define 4 13 'File/Display/Calc:  0' 'partno ' 0 C '<Enter>' "$(pad 'Part number' 76)" "$(pad '@!' 75)"
step "define DESCR" "F6 on the second field: key field 1, character"
define 4 32 'File/Display/Calc:  1' 'descr  ' 1 C '<Enter>' "$(pad 'Description' 76)"
step "define CATEG" "F6 on the third field: file field, character, edit rule %LIST(ABC), picture !"
define 5 13 'Edit: %LIST\(ABC\)' 'categ  ' F C '<Enter>' "$(pad '%LIST(ABC)' 40)" "$(pad 'Category' 76)" \
    "$(pad '!' 75)"
step "define QTY" "F6 on the fourth field: numeric, no decimals, range 1 to 9999"
define 5 32 'High Value: 9999' 'qty    ' F N '<Enter>' '<Enter>' '<Enter>' 1 '<Enter>' 9999 '<Enter>' \
    "$(pad 'Quantity' 76)"
step "define PRICE" "F6 on the fifth field: numeric, 2 decimals, the picture left as the form makes it"
define 6 13 '^║ #####\.## +║$' 'price  ' F N '<Enter>' 2 '<Enter>' '<Enter>' '<Enter>' '<Enter>' \
    "$(pad 'Unit price' 76)"
step "define RECVD" "F6 on the sixth field: date, Low and High Value passed over with Enter"
define 6 32 'Type: D' 'recvd  ' F D '<Enter>' '<Enter>' '<Enter>' '<Enter>' "$(pad 'Received' 76)"
step "define ACTIVE" "F6 on the seventh field: logical"
define 7 13 'Type: L' 'active ' F L '<Enter>' '<Enter>' "$(pad 'Active (Y/N)' 76)"
step "define NOTES" "F6 on the eighth field: memo"
define 7 32 'Type: M' 'notes  ' F M '<Enter>' "$(pad 'Notes' 76)"
step "define VALUE" "F6 on the ninth field: calculated, numeric, 2 decimals, picture left, MA_QTY*MA_PRICE"
define 8 13 '^║ #########\.## +║$' 'value  ' C N 2 '<Enter>' '<Enter>' '<Enter>' "$(pad 'Stock value' 76)" \
    '<Enter>' '<Enter>' "$(pad 'MA_QTY*MA_PRICE' 75)"

step "system and file forms" "F10 P, the system form filled in, F10, the file form filled in, Esc"
e2e_keys F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys p
e2e_wait_for 'DEFINE SYSTEM INFORMATION' 5
e2e_text 'parts   '
e2e_text '2026'
e2e_text 'Pat Jones'
e2e_keys Enter Enter
e2e_text 'Parts kept in the workshop'
e2e_keys Enter
e2e_wait_for '^║  PRG Y   ADD Y   CAL Y   DIS Y   FMT Y   FND Y   HLP Y   INT Y   LAB Y       ║$' 5
e2e_assert_screen 'System Name: PARTS +Copyright Date: 2026'
e2e_keys F10
e2e_wait_for "DEFINE FILE'S INFORMATION" 5
e2e_text 'parts   '
e2e_text 'partkey '
e2e_text 'parts inventory'
e2e_keys Enter
e2e_text 'part'
e2e_wait_for 'Database Name: PARTS +Index Name: PARTKEY' 5
e2e_keys Escape
e2e_wait_gone "DEFINE FILE'S INFORMATION" 5

step "save" "F10 S and Enter under the system name, F10 Q"
e2e_keys F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys s
e2e_wait_for 'Enter screen name: +PARTS' 5
e2e_keys Enter
e2e_wait_for_file "$WORK/PARTS.SPM" 5
e2e_keys F10
e2e_wait_for 'Clear Dir dOs Load Parms Save Quit' 5
e2e_keys q
e2e_wait_for '^║ +qForm Menu +║$' 5
check_py "PARTS.FLD does not hold the fields as defined" "$WORK/PARTS.FLD" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
def counted(r, offset, capacity):
    return r[offset + 1:offset + 1 + min(r[offset], capacity)].decode("cp437").rstrip()
got = [(counted(r, 0, 7), counted(r, 17, 1), counted(r, 19, 1), r[21], counted(r, 57, 40), counted(r, 175, 76),
        counted(r, 329, 76)) for r in (data[k:k + 409] for k in range(0, len(data), 409))]
want = [("PARTNO", "0", "C", 0, "", "@!", ""), ("DESCR", "1", "C", 0, "", "", ""),
        ("CATEG", "F", "C", 0, "%LIST(ABC)", "!", ""), ("QTY", "F", "N", 0, "", "#####", ""),
        ("PRICE", "F", "N", 2, "", "#####.##", ""), ("RECVD", "F", "D", 0, "", "", ""),
        ("ACTIVE", "F", "L", 0, "", "", ""), ("NOTES", "F", "M", 0, "", "", ""),
        ("VALUE", "C", "N", 2, "", "#########.##", "MA_QTY*MA_PRICE")]
if got != want:
    sys.exit(f"{got}")
PY

# ---- qfcomp from its front screen ------------------------------------------------------
# F2, Ver typed (Up goes round to it), F1, the listing page by page (a key for each), the
# menu again; FILE then holds a line matching PATTERN, and LISTING the pages read.
LISTING=""
listing_page_or_menu() {
    local screen
    screen=$(e2e_screen)
    [[ $screen != "$1" ]] || return 1
    grep -Eq '^║ +qForm Menu +║$|^Press any key to continue\.\.\.\.\.$' <<<"$screen"
}
compile() {
    local ver=$1 pattern=$2 file=$3 page
    step "compile $ver" "F2 for qfcomp, Ver $ver on its front screen, F1, a key for each page of the listing"
    e2e_keys F2
    e2e_wait_for '^║ +qFORM COMPILER +║$' 5
    e2e_wait_for '^║ System: PARTS +║$' 5
    e2e_keys Up
    e2e_text "$ver"
    [[ $ver == DB3 ]] && e2e_keys DC
    e2e_wait_for "^║ Ver:  ${ver/+/\\+} " 5
    e2e_keys F1
    e2e_wait_for '^Press any key to continue\.\.\.\.\.$' 15
    LISTING=""
    until e2e_screen | grep -Eq '^║ +qForm Menu +║$'; do
        # A page full of lines but the last: the prompt waits on row 25, none scrolled off.
        [[ -z $LISTING || $(sed -n 25p <<<"$page") == 'Press any key to continue.....' ]] ||
            e2e_fail "a page of the listing before the last does not end on row 25: $page"
        page=$(e2e_screen)
        LISTING+=$page$'\n'
        e2e_keys Enter
        wait_until 5 "the next page of the listing, or the menu" listing_page_or_menu "$page"
    done
    grep -q "$pattern" "$WORK/$file" || e2e_fail "$file is not the $ver application (no line /$pattern/)"
}
# Each companion FILE... is listed as WRITTEN (Written or Kept) and is beside the application.
companions() {
    local written=$1 file
    shift
    for file in "$@"; do
        grep -Eq "^  $(pad "$written" 8) ${file//./\\.} " <<<"$LISTING" ||
            e2e_fail "the listing does not say $written $file:"$'\n'"$LISTING"
        [[ -f $WORK/$file ]] || e2e_fail "$file was not written beside the application (files: $(ls "$WORK" | tr '\n' ' '))"
    done
}

compile DB3 "^PROCEDURE DB3" PARTS.PRC
step "companions of DB3" "compiled from the front screen, no option to give"
grep -Eq '^Creating database PARTS$' <<<"$LISTING" || e2e_fail "the listing does not say the database was made:"$'\n'"$LISTING"
companions Written VAVERE.PRG PARTS.FRM PARTS.LBL
# The DB3 application, as it is now, for the side-by-side run.
DB3_DIR=$E2E_DIR/db3
mkdir "$DB3_DIR"
cp "$WORK"/*.* "$DB3_DIR/"

compile DB3+ "^LOAD PARTS" PARTS.PRG
step "companions of DB3+" "compiled from the front screen, no option to give"
# The screen's module PARTS.BIN is the designer's, written by its Save.
companions Written QFMM.BIN ROZAV.BIN VAVERE.BIN RAZEZAVU.BIN
companions Kept PARTS.BIN VAVERE.PRG PARTS.FRM PARTS.LBL
e2e_keys F10
e2e_wait_for '^qfmenu 0$' 5

# ---- The DB3 application by qfrun and by Harbour, side by side -------------------------
step "Harbour build" "the DB3 application built with Harbour"
xc_build_compiled PARTS "$DB3_DIR"

# A step whose screens are compared but not yet the records: the memo's GET hands qfrun
# the notes when its READ ends, Harbour's memo editor stores them when it is left.
screens_only() {
    local records
    records=$(declare -f xc_records_agree)
    xc_records_agree() { :; }
    "$@"
    eval "$records"
}
# Waits until both sessions show PATTERN, each on its own (a screen the two draw
# differently, as the memo editor).
both_show() {
    local session
    for session in qf hb; do
        E2E_TARGET=$session e2e_wait_for "$1" "${2:-10}"
    done
}
records() {
    check_py "$1" "$XC_QF/PARTS.DBF" "$XC_HB/PARTS.DBF"
}

MENU='parts inventory main menu'
BLANK='^Press Ctrl End without entering data to exit'
BAR='^Next Prev Top  Bot  Quit Edit Set  List Find Help Del'

xc_start
step "main menu" "qfrun PARTS and the Harbour build started"
xc_step "the main menu" "$MENU"

# The form's GETs (column, row): after each entry the cursor must stand on the next one.
AT_DESCR="31 3" AT_CATEG="12 4" AT_QTY="31 4" AT_PRICE="12 5" AT_RECVD="31 5" AT_ACTIVE="12 6" AT_NOTES="31 6"
# Types TEXT (then KEYS) into both; the cursor of each must then be at X Y: WHAT.
xc_field() {
    local text=$1 x=$2 y=$3 what=$4 session
    shift 4
    [[ -n $text ]] && xc_text "$text"
    (($# > 0)) && xc_keys "$@"
    for session in qf hb; do
        E2E_TARGET=$session wait_until 5 "$what on $session, the cursor at $x,$y" cursor_at "$x" "$y"
    done
}

# Add: the fields in order, each taking the cursor to the next (the price fills its
# decimals, the date its six digits, the category and the flag their one cell); the
# flag ends the form of the new record, which has no memo. Once the record is stored
# its notes are offered on the memo's GET: NOTES, if given, typed into the memo editor
# (Ctrl+PgDn, the text, Ctrl+W), the GET then saying MEMO; Enter goes on.
NOTES_OFFERED='^Ctrl PgDn to write the notes, Enter to go on'
add_part() {
    local partno=$1 descr=$2 categ=$3 qty=$4 price=$5 received=$6 active=$7 notes=${8:-}
    xc_field "$partno" $AT_DESCR "the part number and Enter" Enter
    xc_field "$descr" $AT_CATEG "the description and Enter" Enter
    xc_field "$categ" $AT_QTY "the category"
    xc_field "$qty" $AT_PRICE "the quantity and Enter" Enter
    xc_field "$price" $AT_RECVD "the price $price (filling its decimals)"
    xc_field "$received" $AT_ACTIVE "the date $received"
    xc_field "$active" $AT_NOTES "the active flag, the last field of the new record's form"
    xc_step_same "the notes offered" "$NOTES_OFFERED"
    e2e_assert_screen 'Notes\.: memo$'
    if [[ -n $notes ]]; then
        xc_keys C-PgDn
        E2E_TARGET=qf e2e_wait_for '^Edit: NOTES' 5
        E2E_TARGET=hb e2e_wait_for '^Edit NOTES: Ctrl\+W or Ctrl\+End saves, Esc abandons' 5
        xc_text "$notes"
        both_show "$notes"
        xc_keys C-w
        screens_only xc_step "the notes written" "$NOTES_OFFERED"
        e2e_assert_screen 'Notes\.: MEMO$'
        e2e_assert_screen "Part no\\.: $partno .*Descr\\.: $descr"
    fi
    xc_keys Enter
}

step "add the first part" "A, AB-100 Hex bolt, category A, 10 at 1.25, received 12/31/26, active, notes on Ctrl+PgDn"
xc_keys A
xc_step "the blank form" "$BLANK"
add_part AB-100 'Hex bolt' A 10 1.25 123126 Y 'Keep dry, order in May'
xc_step "the first part stored" '^Press any key to continue'
e2e_assert_screen 'Price\.\.\.: +1\.25 '
e2e_assert_screen 'Value\.\.\.: +12\.50'
e2e_assert_screen 'Rcvd\.\.: 12/31/26'
xc_keys k
step "add the second part" "ZZ-999 Zinc plate, category B, 4 at 2.50, received 01/15/49, not active, no notes"
xc_step "a blank form again" "$BLANK"
add_part ZZ-999 'Zinc plate' B 4 2.50 011549 N
xc_step "the second part stored" '^Press any key to continue'
e2e_assert_screen 'Rcvd\.\.: 01/15/49'
e2e_assert_screen 'Value\.\.\.: +10\.00'
xc_keys k
xc_step "a blank form again" "$BLANK"

STORED='
import sys, datetime, dbfread
for path in sys.argv[1:3]:
    got = [(r["PARTNO"], r["DESCR"], r["CATEG"], r["QTY"], r["PRICE"], r["RECVD"], r["ACTIVE"], r["NOTES"] or "")
           for r in dbfread.DBF(path, load=True).records]
    want = [("AB-100", "Hex bolt", "A", 10, 1.25, datetime.date(2026, 12, 31), True, "Keep dry, order in May"),
            ("ZZ-999", "Zinc plate", "B", 4, 2.5, datetime.date(2049, 1, 15), False, "")]
    if got != want:
        sys.exit(f"{path}:\n  {got}\nwanted\n  {want}")
'
step "the parts stored" "the two parts added; PARTS.DBF read by dbfread"
records "the records are not those typed (dates of 2026 and 2049, 1.25, the notes on the new record)" <<<"$STORED"

step "a refused Add left with Esc" "a third part of category X (refused), then Esc"
xc_field AC-300 $AT_DESCR "the part number and Enter" Enter
xc_field Axle $AT_CATEG "the description and Enter" Enter
xc_field X $AT_QTY "the category"
xc_field 3 $AT_PRICE "the quantity and Enter" Enter
xc_field 4.00 $AT_RECVD "the price"
xc_field 060126 $AT_ACTIVE "the date"
e2e_assert_screen 'Notes\.:$'
xc_field N $AT_CATEG "the active flag, the form's last field: the category refused, asked again"
xc_step_same "the category refused" '^Must be: A B C'
xc_keys Escape
xc_step "the new part abandoned, said so" '^Record not added! Press any key to continue$'
records "Esc on the refused part stored something" <<<"$STORED"
xc_keys k
xc_step "a blank form after the message" "$BLANK"
e2e_assert_screen '^  Part no\.: +Descr\.: *$'
records "the key after the message stored something" <<<"$STORED"
xc_keys C-End
xc_step_same "the main menu after Add" "$MENU"

# F, the start of a key typed over the blank key fields and Enter over both: the part
# whose key starts so is shown.
find_by_start() {
    local start=$1
    xc_keys F
    xc_step "the find screen" '^Enter data to find in open fields'
    e2e_assert_screen '^  Part no\.: +Descr\.: *$'
    xc_text "$start"
    xc_keys Enter Enter
    xc_step "the part found" "Part no\\.: $start-"
}

step "find by the start of the key" "U on the last part, ZZ-999; F, AB and Enter over the key's two fields"
xc_keys U
xc_step "the update screen" "$BAR"
e2e_assert_screen 'Part no\.: ZZ-999'
e2e_assert_screen 'Notes\.: memo$'
find_by_start AB
e2e_assert_screen 'Descr\.: Hex bolt'
e2e_assert_screen 'Notes\.: MEMO$'

step "a refused Edit left with Esc" "E on AB-100, the quantity changed to 7, category X (refused), then Esc"
xc_keys E
xc_step_same "the edit form"
xc_field "" $AT_DESCR "Enter on the part number" Enter
xc_field "" $AT_CATEG "Enter on the description" Enter
xc_field X $AT_QTY "the category"
xc_keys C-y
xc_field 7 $AT_PRICE "the quantity and Enter" Enter
xc_field "" $AT_RECVD "Enter on the price" Enter
xc_field "" $AT_ACTIVE "Enter on the date" Enter
xc_field "" $AT_NOTES "Enter on the flag" Enter
xc_field "" $AT_CATEG "Enter on the notes, the form's last field: the category refused, asked again" Enter
xc_step_same "the category refused" '^Must be: A B C'
xc_keys Escape
xc_step "the edit abandoned, said so" '^Edit abandoned! Press any key to continue$'
records "Esc on the refused edit changed the part" <<<"$STORED"
xc_keys k
xc_step "the part as it was" "$BAR"
e2e_assert_screen 'Part no\.: AB-100'
e2e_assert_screen 'Qty\.\.\.: +10$'
e2e_assert_screen 'Category: A '
e2e_assert_screen 'Notes\.: MEMO$'
records "the key after the message changed the part" <<<"$STORED"

step "find again" "F, ZZ and Enter over the key's two fields, from AB-100"
# The find screen shows the memo of the part shown with SAY in its four cells, "MEMO"
# for AB-100's notes, and nothing of their text past them.
find_by_start ZZ
e2e_assert_screen 'Descr\.: Zinc plate'
xc_keys Q
xc_step "the main menu after Update" "$MENU"

step "S: a sort name" "S, A, BYPRICE on PRICE descending, PgDn, S"
xc_sort_name BYPRICE PRICE D "$MENU"

step "M, R and L" "mail merge, report and labels with BYPRICE, to files"
xc_outputs BYPRICE '\.T\.' "$MENU"
step "Q" "Q on the main menu; the files of both compared"
XC_REPORTS=REPORT.TXT xc_finish
check_py "REPORT.TXT or LABELS.TXT does not hold the parts in price order" "$XC_QF" <<'PY'
import pathlib, sys
folder = pathlib.Path(sys.argv[1])
report, labels = ((folder / name).read_text("cp437") for name in ("REPORT.TXT", "LABELS.TXT"))
for text, name in ((report, "REPORT.TXT"), (labels, "LABELS.TXT")):
    if not 0 <= text.find("ZZ-999") < text.find("AB-100"):
        sys.exit(f"{name}:\n{text}")
if "1.25" not in report or "2.50" not in report:
    sys.exit(f"REPORT.TXT shows the prices otherwise:\n{report}")
PY

# ---- The notes read back by qfrun and by Harbour, each in the other's files too ----------
step "notes read back" "a program that prints the notes of AB-100, run by qfrun and by Harbour"
printf '%s\r\n' 'SET TALK OFF' 'SET ALTERNATE TO READBACK.TXT' 'SET ALTERNATE ON' 'USE PARTS' \
    'LOCATE FOR PARTNO = "AB-100"' '? "NOTES=[" + TRIM(NOTES) + "]"' 'CLOSE ALTERNATE' 'USE' 'QUIT' \
    >"$E2E_DIR/READBACK.PRG"
hb_compile "$E2E_DIR/READBACK.PRG" "$HB_WORK/readback.c" -n2
hb_link "$HB_WORK/readback" cgi readback.c
for dir in "$XC_QF" "$XC_HB"; do
    cp "$E2E_DIR/READBACK.PRG" "$dir/"
    for reader in Harbour qfrun; do
        rm -f "$dir/READBACK.TXT"
        if [[ $reader == Harbour ]]; then
            hb_run_cgi "$dir" "$HB_WORK/readback" || e2e_fail "Harbour's READBACK did not end well in $dir: $(cat "$dir/out.log")"
        else
            e2e_type "clear; cd $dir && $BIN_DIR/qfrun READBACK; echo \"qfrun \$? in \$(basename \$PWD)\""
            e2e_wait_for "^qfrun 0 in $(basename "$dir")\$" 10
        fi
        grep -q 'NOTES=\[Keep dry, order in May\]' "$dir/READBACK.TXT" ||
            e2e_fail "$reader read other notes in $dir: $(cat "$dir/READBACK.TXT")"
    done
done

# ---- The DB3+ application, run by qfrun -------------------------------------------------
step "DB3+ add" "qfrun PARTS of the DB3+ compilation, A, a part received 01/15/49 at 1.25 with notes"
e2e_type "clear; cd $WORK && $BIN_DIR/qfrun PARTS; echo \"qfrun \$?\""
e2e_wait_for "$MENU" 10
e2e_keys A
e2e_wait_for "$BLANK" 5
enter_field CD-400 $AT_DESCR Enter
enter_field 'Cotter pin' $AT_CATEG Enter
enter_field C $AT_QTY
enter_field 12 $AT_PRICE Enter
enter_field 1.25 $AT_RECVD
enter_field 011549 $AT_ACTIVE
enter_field Y $AT_NOTES
e2e_wait_for "$NOTES_OFFERED" 5
e2e_assert_screen 'Notes\.: memo$'
e2e_keys C-PgDn
e2e_wait_for '^Edit: NOTES' 5
e2e_text 'Bin 4'
e2e_wait_for 'Bin 4' 5
e2e_keys C-w
e2e_wait_for "$NOTES_OFFERED" 5
e2e_assert_screen 'Notes\.: MEMO$'
e2e_keys Enter
e2e_wait_for '^Press any key to continue' 5
e2e_assert_screen 'Value\.\.\.: +15\.00'
e2e_text k
e2e_wait_for "$BLANK" 5
e2e_keys C-End
e2e_wait_for "$MENU" 5
check_py "the DB3+ part is not stored as typed" "$WORK/PARTS.DBF" <<'PY'
import sys, datetime, dbfread
got = [(r["PARTNO"], r["PRICE"], r["RECVD"], r["NOTES"]) for r in dbfread.DBF(sys.argv[1], load=True).records]
if got != [("CD-400", 1.25, datetime.date(2049, 1, 15), "Bin 4")]:
    sys.exit(f"{got}")
PY

step "DB3+ S" "S on the DB3+ main menu, Q"
e2e_keys S
e2e_wait_for 'Sort/Select Definitions' 10
e2e_keys Q
e2e_wait_for "$MENU" 5
for option in R L; do
    step "DB3+ $option" "$option, to the file $option.TXT, NOSORT"
    e2e_keys "$option"
    e2e_wait_for 'Output Definition Screen' 5
    e2e_keys Enter
    e2e_text NY
    e2e_text "$option.TXT"
    e2e_keys Enter
    e2e_text NOSORT
    e2e_keys Enter
    e2e_wait_for '^ {13}PARTS' 5
    e2e_keys Enter Enter
    e2e_wait_for "$MENU" 5
    e2e_wait_for_file "$WORK/$option.TXT" 5
    grep -q CD-400 "$WORK/$option.TXT" || e2e_fail "$option.TXT does not list the part: $(cat "$WORK/$option.TXT")"
done
step "DB3+ M" "M, NOSORT"
e2e_keys M
e2e_wait_for 'Output Definition Screen' 5
e2e_keys Enter
e2e_text NOSORT
e2e_keys Enter Enter
e2e_wait_for '\.T\.' 5
e2e_keys Enter
e2e_wait_for "$MENU" 5
e2e_keys Q
e2e_wait_for '^qfrun 0$' 5
echo "PASS"
