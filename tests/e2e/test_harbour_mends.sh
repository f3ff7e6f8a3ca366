#!/usr/bin/env bash
# Lines of the generated application that the compiler once wrote wrongly, each shown
# to be needed: put back as it was, the line is refused by Harbour or the application
# misbehaves; as the compiler writes it now, it does not. The generated files are never
# changed: the old line goes into a copy. Skipped where there is no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"

hb_find_or_skip

# A lean variant of the example: no reports, labels, mail merge or sort/select (its menu
# is A U I P Q D), the help module selected, and two ranges with one bound left blank
# (JOINED with no low value, PAID with no high value).
lean_definition() {
    "$HB_PYTHON" - "$1" <<'EOF'
import pathlib, sys

folder = pathlib.Path(sys.argv[1])
spm = folder / "MEMBERS.SPM"
system = bytearray(spm.read_bytes())
# The module flags: 20 counted strings of one letter from byte 193 (length, letter).
for flag, value in {6: "Y", 8: "N", 9: "N", 12: "N", 13: "N"}.items():
    system[193 + 2 * (flag - 1) + 1] = ord(value)
spm.write_bytes(system)

fld = folder / "MEMBERS.FLD"
fields = bytearray(fld.read_bytes())
LOW, HIGH = 23, 40  # the counted strings of the low and high values in a 409-byte record

def blank(name, offset):
    for start in range(0, len(fields), 409):
        if fields[start + 1:start + 1 + fields[start]].decode().strip() == name:
            at = start + offset
            fields[at + 1:at + 1 + fields[at]] = b" " * fields[at]
            return
    sys.exit(f"no field {name}")

blank("JOINED", LOW)
blank("PAID", HIGH)
fld.write_bytes(fields)
EOF
}

REAL="$E2E_DIR/real"
LEAN="$E2E_DIR/lean"
hb_generate "$REAL"
hb_generate "$LEAN" lean_definition
# Both compile as written.
hb_compile "$REAL/MEMBERS.PRC" "$HB_WORK/real_prc.c" -n
hb_compile "$LEAN/MEMBERS.PRC" "$HB_WORK/lean_prc.c" -n
hb_compile "$LEAN/MEMBERS.PRG" "$HB_WORK/lean.c" -n2

# Writes FILE as COPY with each text WRITTEN (\n for a line end) put back to OLD; fails
# when FILE does not hold WRITTEN. Prints the numbers of the lines that differ in COPY.
revert() {
    "$HB_PYTHON" - "$@" <<'EOF'
import difflib, sys

source, copy, *pairs = sys.argv[1:]
written = open(source, "rb").read().decode("cp437")
text = written
for now, before in zip(pairs[0::2], pairs[1::2]):
    now, before = (s.replace("\\n", "\r\n") for s in (now, before))
    if now not in text:
        sys.exit(f"{source} does not hold {now!r}")
    text = text.replace(now, before)
open(copy, "wb").write(text.encode("cp437"))
matcher = difflib.SequenceMatcher(None, written.split("\r\n"), text.split("\r\n"), autojunk=False)
print(*(n + 1 for tag, _, _, j1, j2 in matcher.get_opcodes() if tag != "equal" for n in range(j1, j2)))
EOF
}

# Compile errors: the old text is refused on exactly the lines it stands on (the text as
# written compiled above).
refused() {
    local what=$1 file=$2
    shift 2
    local copy="$HB_WORK/old_$(basename "$file")" lines errors
    lines=$(revert "$file" "$copy" "$@") || e2e_fail "$what: $lines"
    hb_try_compile "$copy" "$HB_WORK/old.c" -n && e2e_fail "$what: Harbour compiled the old text"
    errors=$(sed -nE 's/.*\(([0-9]+)\) Error .*/\1/p' "$HB_WORK/old.c.log" | tr '\n' ' ' | sed 's/ $//')
    [[ -n $lines && $errors == "$lines" ]] ||
        e2e_fail "$what: errors on lines '$errors', the old text on lines '$lines': $(cat "$HB_WORK/old.c.log")"
}
refused "RPT/LAB disk output: SET ALTERNATE TO takes no FOR" "$REAL/MEMBERS.PRC" \
    'SET ALTERNATE TO &MH_Dfname\n' 'SET ALTERNATE TO &MH_Dfname FOR &MH_Cri\n'
refused "RANGE without its high value (PAID)" "$LEAN/MEMBERS.PRC" \
    'RANGE 0,9999.99\n' 'RANGE 0,\n'
refused "RANGE without its low value (JOINED)" "$LEAN/MEMBERS.PRC" \
    'RANGE CTOD("01/01/1950"), CTOD("12/31/99")\n' 'RANGE ,CTOD("12/31/99")\n'

# A program of the behaviour cases: NAME.prg read from standard input (its top-level
# code is the start) linked with the procedure file objects given.
driver() {
    local name=$1
    shift
    cat >"$HB_WORK/$name.prg"
    hb_compile "$HB_WORK/$name.prg" "$HB_WORK/$name.c" -n2
    hb_link "$HB_WORK/$name" cgi "$name.c" "$@"
}
# A directory of its own with the empty database, for one run.
fresh_dir() {
    mkdir -p "$E2E_DIR/$1"
    cp "$REAL/MEMBERS.DBF" "$REAL/MEMBERS.DBT" "$E2E_DIR/$1/"
    echo "$E2E_DIR/$1"
}
# The procedure file FILE as COPY with the old text put back (see revert), compiled as NAME.c.
old_object() {
    local name=$1
    shift
    revert "$@" >/dev/null || e2e_fail "$name: the text to put back is not there"
    hb_compile "$2" "$HB_WORK/$name.c" -n
}

# The main menu's letters are the menu's own. The old fixed "AURLMIPSQD" sent P to line
# 7 of a menu of six, which has no MH_Menu7, and the application stopped.
cat >"$HB_WORK/menu_keys.prg" <<'EOF'
INIT PROCEDURE MenuKeys
   KEYBOARD "PNQ"   // Pack, No to its question, Quit
   RETURN
EOF
hb_compile "$HB_WORK/menu_keys.prg" "$HB_WORK/menu_keys.c" -n
revert "$LEAN/MEMBERS.PRG" "$HB_WORK/OLDMENU.PRG" \
    'At(UPPER(CHR(MH_Sel)),"AUIPQD") TO MH_MLine' 'At(UPPER(CHR(MH_Sel)),"AURLMIPSQD") TO MH_MLine' >/dev/null ||
    e2e_fail "the lean menu's letters are not AUIPQD"
hb_compile "$HB_WORK/OLDMENU.PRG" "$HB_WORK/oldmenu.c" -n2
hb_link "$HB_WORK/lean" cgi lean.c lean_prc.c menu_keys.c
hb_link "$HB_WORK/oldmenu" cgi oldmenu.c lean_prc.c menu_keys.c
hb_run_cgi "$LEAN" "$HB_WORK/lean" || e2e_fail "menu: the lean application did not end well: $(cat "$LEAN/out.log")"
grep -q 'Delete all marked records' "$LEAN/out.log" || e2e_fail "menu: P did not ask to pack"
hb_run_cgi "$LEAN" "$HB_WORK/oldmenu" && e2e_fail "menu: the old letters did not stop the application"
grep -q 'Variable does not exist: MH_MENU7' "$LEAN/out.log" ||
    e2e_fail "menu: the old letters stopped for another reason: $(cat "$LEAN/out.log")"

# The mail merge header names the data file it writes: MMWORK.DAT, not the name with the
# blanks of its entry.
old_object old_mm "$REAL/MEMBERS.PRC" "$HB_WORK/OLDMM.PRC" \
    '?".DF "+TRIM(MH_DFNAME)+".DAT"' '?".DF "+MH_DFNAME+".DAT"'
for version in real_prc old_mm; do
    driver "mm_$version" "$version.c" <<'EOF'
SELECT A
USE MEMBERS
APPEND BLANK
REPLACE LNAME WITH "SMITH"
DO PUB
DO INT
// The output screen: the disk file name MMWORK as offered, sort name NOSORT, the word
// processor WORDSTAR as offered; then the selection .T. as offered.
KEYBOARD Chr( 13 ) + "NOSORT" + Chr( 13 ) + Chr( 13 ) + Chr( 13 )
DO MM
CLOSE DATABASES
EOF
    dir=$(fresh_dir "mm_$version")
    hb_run_cgi "$dir" "$HB_WORK/mm_$version" || e2e_fail "mail merge ($version): $(cat "$dir/out.log")"
    [[ -f $dir/MMWORK.DAT ]] || e2e_fail "mail merge ($version): no MMWORK.DAT"
    header=$(tr -d '\r' <"$dir/MMWORK.DOC" | grep '^\.DF ')
    case $version in
    real_prc) [[ $header == ".DF MMWORK.DAT" ]] || e2e_fail "mail merge: the header reads '$header'" ;;
    old_mm) [[ $header == ".DF MMWORK    .DAT" ]] || e2e_fail "mail merge: the old header reads '$header'" ;;
    esac
done

# The help waits for a key. The old READ, with no GET to read, returned at once: the key
# typed ahead is still there after it.
old_object old_hlp "$LEAN/MEMBERS.PRC" "$HB_WORK/OLDHLP.PRC" 'WAIT ""\n' 'READ\n'
for version in lean_prc old_hlp; do
    driver "help_$version" "$version.c" <<'EOF'
KEYBOARD "x"
DO HLP WITH 2
? "NEXT KEY", Inkey()
EOF
    dir=$(fresh_dir "help_$version")
    hb_run_cgi "$dir" "$HB_WORK/help_$version" || e2e_fail "help ($version): $(cat "$dir/out.log")"
    grep -q 'From the update screen, you can:' "$dir/out.log" || e2e_fail "help ($version): no help shown"
    next=$(sed -nE 's/.*NEXT KEY +([0-9]+).*/\1/p' "$dir/out.log")
    case $version in
    lean_prc) [[ -n $next && $next != 120 ]] || e2e_fail "help: the key typed ahead was not taken ($next)" ;;
    old_hlp) [[ $next == 120 ]] || e2e_fail "help: the old READ took the key typed ahead ($next)" ;;
    esac
done

# A report or label form that does not exist is reported, and the module returns to the
# menu. The old text ran the missing form anyway, and the application stopped.
tail_of_message='\n   STORE " " TO MH_Ans\n   @24,40 GET MH_Ans\n   READ\n'
old_object old_forms "$REAL/MEMBERS.PRC" "$HB_WORK/OLDFORMS.PRC" \
    "\"REPORT FORM \"+TRIM(MH_Frm)+\" not found\"$tail_of_message   RETURN\n" \
    "\"REPORT FORM\"+TRIM(MH_Frm)+\" not found\"$tail_of_message" \
    "\"LABEL FORM \"+TRIM(MH_Frm)+\" not found\"$tail_of_message   RETURN\n" \
    "\"LABEL FORM\"+TRIM(MH_Frm)+\" not found\"$tail_of_message"
for version in real_prc old_forms; do
    driver "forms_$version" "$version.c" <<'EOF'
PARAMETERS cModule
SELECT A
USE MEMBERS
// The output screen: console, sort name NOSORT; then the form X (Ctrl+Y clears the rest
// of the entry), the selection as offered, and a key for the message.
KEYBOARD Replicate( Chr( 13 ), 4 ) + "NOSORT" + Chr( 13 ) + "X" + Chr( 25 ) + Chr( 13 ) + Chr( 13 ) + "k"
IF cModule == "LAB"
   DO LAB
ELSE
   DO RPT
ENDIF
? "BACK IN THE MENU"
EOF
    for module in "RPT REPORT" "LAB LABEL"; do
        set -- $module
        dir=$(fresh_dir "forms_${version}_$1")
        if [[ $version == real_prc ]]; then
            hb_run_cgi "$dir" "$HB_WORK/forms_$version" "$1" || e2e_fail "$1: $(cat "$dir/out.log")"
            grep -q "$2 FORM X not found" "$dir/out.log" || e2e_fail "$1: no '$2 FORM X not found'"
            grep -q 'BACK IN THE MENU' "$dir/out.log" || e2e_fail "$1 did not return"
        else
            hb_run_cgi "$dir" "$HB_WORK/forms_$version" "$1" && e2e_fail "$1: the old text did not stop the application"
            grep -q 'BACK IN THE MENU' "$dir/out.log" && e2e_fail "$1: the old text returned"
        fi
    done
done

# Option I rebuilds the index. The old DO IND builds it only when IND's File() test finds
# no index file, and after the first run there is one: a member added while the index
# was closed stayed out of it. (Harbour's index is MEMNAME.NTX, which the FILE() of
# qform.ch finds by the name MEMNAME.NDX that IND tests, as dBASE finds its own.)
option_i=$(tr -d '\r' <"$REAL/MEMBERS.PRG" | sed -n '/CASE UPPER(MH_Function)="I"/{n;p}')
for version in written old; do
    line=$option_i
    [[ $version == old ]] && line="DO IND"
    driver "index_$version" real_prc.c <<EOF
SELECT A
USE MEMBERS
INDEX ON LNAME+FNAME TO MEMNAME
USE MEMBERS
APPEND BLANK
REPLACE LNAME WITH "ZED"
USE MEMBERS INDEX MEMNAME
$line
SEEK "ZED"
? "IN THE INDEX", Found()
EOF
    dir=$(fresh_dir "index_$version")
    hb_run_cgi "$dir" "$HB_WORK/index_$version" || e2e_fail "index ($version): $(cat "$dir/out.log")"
    found=$(sed -nE 's/.*IN THE INDEX +(\.[TF]\.).*/\1/p' "$dir/out.log")
    case $version in
    written) [[ $found == .T. ]] || e2e_fail "option I ('$option_i') left the new member out of the index" ;;
    old) [[ $found == .F. ]] || e2e_fail "the old DO IND rebuilt the index ($found)" ;;
    esac
done

# ADD calculates before it stores: a calculated display field (BALANCE) is stored with the
# value the screen shows. The old order stored it first and calculated after, so a new
# senior member with nothing paid was stored with a balance of 0.
hb_compile "$HB_FIXTURES/states.prg" "$HB_WORK/states.c" -n
hb_link "$HB_WORK/states" cgi states.c
old_object old_add "$REAL/MEMBERS.PRC" "$HB_WORK/OLDADD.PRC" \
    '      DO CAL\n      STORE .T. TO MH_Valid\n' '      STORE .T. TO MH_Valid\n' \
    '      @24,0 SAY SPACE(79)\n      APPEND BLANK\n      DO CAL\n      DO REP\n' \
    '      @24,0 SAY SPACE(79)\n      APPEND BLANK\n      DO REP\n      DO CAL\n'
for version in real_prc old_add; do
    driver "add_$version" "$version.c" <<'EOF'
SELECT A
USE MEMBERS
DO PUB
// One member typed field by field (full entries move on by themselves), Enter past
// the notes, a key for "Press any key", and Ctrl+W on the next, empty screen to end.
KEYBOARD "00012" + "031588" + "Y" + "SMITH" + Chr( 13 ) + "JOHN" + Chr( 13 ) + "12 ELM ST" + Chr( 13 ) + ;
   Chr( 13 ) + "CA" + "925011234" + "9515551234" + "S" + Chr( 13 ) + Chr( 13 ) + "k" + Chr( 23 )
DO ADD
CLOSE DATABASES
EOF
    dir=$(fresh_dir "add_$version")
    (cd "$dir" && "$HB_WORK/states" >/dev/null 2>&1) || e2e_fail "add ($version): no STATES database"
    hb_run_cgi "$dir" "$HB_WORK/add_$version" || e2e_fail "add ($version): $(cat "$dir/out.log")"
    balance=$("$HB_PYTHON" -c 'import dbfread, sys; print(*(r["BALANCE"] for r in dbfread.DBF(sys.argv[1])))' \
        "$dir/MEMBERS.DBF") || e2e_fail "add ($version): MEMBERS.DBF not readable"
    case $version in
    real_prc) [[ $balance == 45.0 ]] || e2e_fail "add: the new member's balance is '$balance', not 45.0" ;;
    old_add) [[ $balance == 0.0 ]] || e2e_fail "add: the old order stored the balance '$balance'" ;;
    esac
done

# The help names the keys of the update screen's light bar: B for the last member and L
# for printing (not L and R, which the bar does not have).
help=$(tr -d '\r' <"$LEAN/MEMBERS.PRC" | sed -n '/^PROCEDURE HLP/,/^RETURN/p')
grep -qx '@6,1 SAY " B - Go to the last member"' <<<"$help" || e2e_fail "help row 6: $help"
grep -qx '@10,1 SAY " L - Print a member"' <<<"$help" || e2e_fail "help row 10: $help"
bar_keys=$(tr -d '\r' <"$LEAN/MEMBERS.PRC" | sed -nE 's/^ *STORE AT\(UPPER\(CHR\(MH_Sel\)\),"([A-Z]+)"\) TO MH_Lcho1$/\1/p')
[[ -n $bar_keys ]] || e2e_fail "no light bar letters in UPD"
for key in $(sed -nE 's/^@[0-9]+,1 SAY " ([A-Z]) - .*/\1/p' <<<"$help"); do
    [[ $bar_keys == *"$key"* ]] || e2e_fail "the help names $key, which the light bar ($bar_keys) does not have"
done

# The sorted output: Mail merge and Report with a sort name of the selection database,
# whose records come out selected and in the order of its sort fields, CITY ascending
# and LNAME descending. Three things of the Harbour support make it work, each shown
# needed by the support files without it:
#  - FILE() of an .NDX name finds Harbour's .ntx index: without it the selection
#    database is "not found";
#  - SORT splits the sort list MH_SRT into its fields: without it the one text is taken
#    as a field and the order is wrong;
#  - file names are trimmed: without it REPORT FORM &MH_Frm opens "MEMBERS .frm".
SORTED="$E2E_DIR/sorted"
mkdir -p "$SORTED"
cp "$QF_EXAMPLES"/* "$SORTED/"
(cd "$SORTED" && "$BIN_DIR/qfcomp" MEMBERS --ver DB3 --replace --companions >qfcomp.log 2>&1) ||
    { cat "$SORTED/qfcomp.log" >&2; e2e_fail "qfcomp MEMBERS --companions failed"; }
cat >"$HB_WORK/sorted.prg" <<'EOF'
PARAMETERS cModule
SELECT A
USE MEMBERS
APPEND BLANK
REPLACE MEMNO WITH "00001", LNAME WITH "SMITH", CITY WITH "Riverside"
APPEND BLANK
REPLACE MEMNO WITH "00002", LNAME WITH "ADAMS", CITY WITH "Corona"
APPEND BLANK
REPLACE MEMNO WITH "00003", LNAME WITH "YOUNG", CITY WITH "Corona"
SELECT I
MakeSelection()
SELECT A
DO PUB
DO INT
IF cModule == "MM"
   // The disk file MMWORK and WORDSTAR as offered, the sort name, its criterion.
   KEYBOARD Chr( 13 ) + "BYCITY" + Chr( 13 ) + Chr( 13 ) + Chr( 13 )
   DO MM
ELSE
   // Not the printer, not the console, the disk file REPORT.TXT; the sort name, its
   // form and criterion.
   KEYBOARD Chr( 13 ) + "NY" + "REPORT.TXT" + Chr( 13 ) + "BYCITY" + Chr( 13 ) + Chr( 13 ) + Chr( 13 )
   DO RPT
ENDIF
CLOSE DATABASES

// VAVERE.DBF and its index with the sort name BYCITY.
FUNCTION MakeSelection()
   LOCAL aFields := { { "SORTNAME", "C", 8, 0 }, { "SORTCRI", "C", 76, 0 }, { "SORTNDX", "C", 8, 0 }, ;
      { "SORTFRM", "C", 8, 0 } }, k
   FOR k := 1 TO 10
      AAdd( aFields, { "SORTF" + hb_ntos( k ), "C", 10, 0 } )
   NEXT
   FOR k := 1 TO 10
      AAdd( aFields, { "SORTO" + hb_ntos( k ), "C", 1, 0 } )
   NEXT
   dbCreate( "VAVERE", aFields )
   USE VAVERE
   INDEX ON SORTNAME TO VAVERE
   APPEND BLANK
   REPLACE SORTNAME WITH "BYCITY", SORTCRI WITH ".T.", SORTNDX WITH "SW", SORTFRM WITH "MEMBERS", ;
      SORTF1 WITH "CITY", SORTO1 WITH "A", SORTF2 WITH "LNAME", SORTO2 WITH "D"
   USE
   RETURN NIL
EOF
# The support files with one mend taken out by the sed script: their folder.
support_without() {
    local name=$1 file=$2 script=$3 dir="$HB_WORK/without_$1"
    mkdir -p "$dir"
    cp "$HB_SUPPORT"/* "$dir/"
    sed -i "$script" "$dir/$file"
    cmp -s "$dir/$file" "$HB_SUPPORT/$file" && e2e_fail "$name: $file holds no such mend"
    echo "$dir"
}
# The member numbers that start lines of FILE (in quotes in the mail merge data).
numbers_in() { sed -nE 's/^ *"?(000[0-9][0-9]).*/\1/p' "$1" | tr '\n' ' ' | sed 's/ $//'; }
SORTED_ORDER="00003 00002 00001"
for support in real file sort trim; do
    case $support in
    real) dir=$HB_SUPPORT ;;
    file) dir=$(support_without file qform.ch '/^#xtranslate FILE(/d') ;;
    sort) dir=$(support_without sort qform.ch '/^#command SORT/,/<cp> )$/d') ;;
    trim) dir=$(support_without trim filecase.prg '/_SET_TRIMFILENAME/d') ;;
    esac
    [[ -d $dir ]] || e2e_fail "no support files without the $support mend"
    HB_SUPPORT=$dir hb_compile "$SORTED/MEMBERS.PRC" "$HB_WORK/sorted_${support}_prc.c" -n
    HB_SUPPORT=$dir hb_compile "$HB_WORK/sorted.prg" "$HB_WORK/sorted_$support.c" -n2
    HB_SUPPORT=$dir hb_compile "$dir/filecase.prg" "$HB_WORK/filecase_$support.c" -n
    HB_FILECASE_OBJECT="filecase_$support.c" hb_link "$HB_WORK/sorted_$support" cgi \
        "sorted_$support.c" "sorted_${support}_prc.c"
    for module in MM RPT; do
        run="$E2E_DIR/sorted_${support}_$module"
        mkdir -p "$run"
        cp "$SORTED/MEMBERS.DBF" "$SORTED/MEMBERS.DBT" "$SORTED/MEMBERS.FRM" "$run/"
        hb_run_cgi "$run" "$HB_WORK/sorted_$support" "$module"
        what="$module with the support files"
        [[ $support != real ]] && what="$what without the $support mend"
        output="$run/REPORT.TXT"
        [[ $module == MM ]] && output="$run/MMWORK.DAT"
        order=""
        [[ -f $output ]] && order=$(numbers_in "$output")
        case $support-$module in
        real-* | trim-MM) [[ $order == "$SORTED_ORDER" ]] || e2e_fail "$what: the order '$order': $(cat "$run/out.log")" ;;
        file-*)
            grep -q 'VAVERE files not found' "$run/out.log" || e2e_fail "$what: $(cat "$run/out.log")"
            [[ -z $order ]] || e2e_fail "$what: output written ($order)" ;;
        sort-*) [[ -n $order && $order != "$SORTED_ORDER" ]] || e2e_fail "$what: the order '$order'" ;;
        trim-RPT)
            grep -q 'Open error: MEMBERS .frm' "$run/out.log" || e2e_fail "$what: $(cat "$run/out.log")"
            [[ -z $order ]] || e2e_fail "$what: the report was written ($order)" ;;
        esac
    done
done

# @ SAY of a memo field shows the four cells of its GET, "MEMO" for a memo holding text
# and "memo" for an empty one, and nothing past them; Harbour's own SAY prints the
# memo's text across the row. Every other SAY is Harbour's: the same with the support
# as without its SAY rules. Each row is first filled with dashes, so that what a SAY
# leaves of them shows; the rows are read back from the screen (-gtstd keeps it).
cat >"$HB_WORK/say.prg" <<'EOF'
LOCAL nRow, cCells, cRows := "", k
PRIVATE cVar := "a variable"
dbCreate( "NOTED", { { "NAME", "C", 10, 0 }, { "NOTES", "M", 10, 0 } } )
USE NOTED
APPEND BLANK
REPLACE NAME WITH "Smith", NOTES WITH "Keep dry, order in May"
APPEND BLANK
CLEAR
FOR nRow := 1 TO 14
   DevPos( nRow, 0 )
   DevOut( Replicate( "-", 30 ) )
NEXT
GO 1
@ 1,0 SAY NOTES
@ 2,0 SAY NOTES PICTURE "@!"
@ 3,0 SAY NOTED->NOTES
@ 4,0 SAY FIELD->NOTES
@ 5,0 SAY NAME
@ 6,0 SAY NAME PICTURE "@!"
@ 7,0 SAY SUBSTR(NOTES,1,8)
@ 8,0 SAY TRIM(NAME)+"!"
@ 9,0 SAY M->cVar
GO 2
@ 10,0 SAY NOTES
GO 1
SELECT 2
@ 11,0 SAY NOTED->NOTES
@ 12,0 SAY NOTED->NAME
@ 13,0 SAY cVar
@ 14,0 SAY "NOTES"
FOR nRow := 1 TO 14
   cCells := SaveScreen( nRow, 0, nRow, 29 )
   cRows += hb_ntos( nRow ) + "|"
   FOR k := 1 TO Len( cCells ) STEP 2
      cRows += SubStr( cCells, k, 1 )
   NEXT
   cRows += hb_eol()
NEXT
hb_MemoWrit( "SAY.TXT", cRows )
CLOSE DATABASES
EOF
# The row, the SAY, what it leaves at the row's start with the support and with
# Harbour's own SAY ("=" the same); dashes to 30 cells follow.
say_cases='1|NOTES holding text|MEMO|Keep dry, order in May
2|NOTES PICTURE "@!"|MEMO|KEEP DRY, ORDER IN MAY
3|NOTED->NOTES|MEMO|Keep dry, order in May
4|FIELD->NOTES|MEMO|Keep dry, order in May
5|NAME, a character field|Smith     |=
6|NAME PICTURE "@!"|SMITH     |=
7|SUBSTR(NOTES,1,8), an expression|Keep dry|=
8|TRIM(NAME)+"!"|Smith!|=
9|M->cVar, a variable|a variable|=
10|NOTES empty|memo|
11|NOTED->NOTES from another work area|MEMO|Keep dry, order in May
12|NOTED->NAME from another work area|Smith     |=
13|cVar in a work area with no database|a variable|=
14|"NOTES", a string|NOTES|='
dashes=------------------------------
for support in real say; do
    case $support in
    real) dir=$HB_SUPPORT ;;
    say) dir=$(support_without say qform.ch '/^#command @ <row>, <col> SAY/,/QF_Say(/d') ;;
    esac
    [[ -d $dir ]] || e2e_fail "no support files without the $support mend"
    HB_SUPPORT=$dir hb_compile "$HB_WORK/say.prg" "$HB_WORK/say_$support.c" -n2
    hb_link "$HB_WORK/say_$support" std "say_$support.c"
    run="$E2E_DIR/say_$support"
    mkdir -p "$run"
    hb_run_cgi "$run" "$HB_WORK/say_$support" || e2e_fail "SAY ($support): $(cat "$run/out.log")"
    while IFS='|' read -r row say with without; do
        expected=$with
        if [[ $support == say ]]; then
            expected=$without
            [[ $without == = ]] && expected=$with
        fi
        expected=$expected${dashes:${#expected}}
        shown=$(sed -n "s/^$row|//p" "$run/SAY.TXT" | tr -d '\r')
        [[ $shown == "$expected" ]] ||
            e2e_fail "SAY $say ($support support): '$shown', not '$expected'"
    done <<<"$say_cases"
done
echo "PASS"
