#!/usr/bin/env bash
# The sort/select program of option S in use: the example compiled in the DB3 dialect
# with its companion files, VAVERE.PRG built with Harbour as qfcomp wrote it, members
# appended by a small program, and the application driven in a real terminal. A sort
# name is defined through VAVERE (every check refusing first what it should), another
# added and deleted; then Mail merge (WordStar and Word), Report and Labels to disk files
# with that sort name, and the files read afterwards: the records the criterion selects,
# in the order of the sort fields (the first ignoring case), the mail-merge files as the
# word processors read them. NOSORT offers the system's own form, and a report on the
# console starts on a cleared screen. Skipped where there is no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"

hb_find_or_skip

APP_DIR="$E2E_DIR/app"
mkdir -p "$APP_DIR"
cp "$QF_EXAMPLES"/* "$APP_DIR/"
(cd "$APP_DIR" && "$BIN_DIR/qfcomp" MEMBERS --ver DB3 --replace --companions >qfcomp.log 2>&1) ||
    { cat "$APP_DIR/qfcomp.log" >&2; e2e_fail "qfcomp MEMBERS --ver DB3 --replace --companions failed"; }
for file in VAVERE.PRG MEMBERS.FRM MEMBERS.LBL; do
    grep -q "^  Written  $file " "$APP_DIR/qfcomp.log" || e2e_fail "$file was not written: $(cat "$APP_DIR/qfcomp.log")"
done
hb_compile "$APP_DIR/MEMBERS.PRG" "$HB_WORK/members.c" -n2
hb_compile "$APP_DIR/MEMBERS.PRC" "$HB_WORK/members_prc.c" -n
hb_compile "$APP_DIR/VAVERE.PRG" "$HB_WORK/vavere.c" -n2
hb_link "$HB_WORK/members" trm members.c members_prc.c vavere.c

# The members, in the order they are appended: number, joined, active, last and first
# name, street, city, state, zip, phone, class, paid. Their dues follow from the class.
MEMBERS_TABLE='00001|19870315|T|SMITH|JOHN|12 ELM ST|Riverside|CA|92501-1234|(951)555-1234|S|20
00002|19880102|F|ADAMS|MARY|4 OAK AVE|corona|CA|92879-1111|(951)555-0000|A|30
00003|19860620|T|BAKER|TOM|9 PINE RD|Riverside|CA|92503-0001|(951)555-2222|J|10
00004|19851111|T|YOUNG|ANN|1 MAIN ST|Corona|NV|89101-0002|(702)555-3333|S|40
00005|19890704|F|CLARK|BOB|77 BAY DR|Riverside|CA|92504-0003|(951)555-4444|A|15
00006|19840229|T|MILLER|SUE|5 LAKE LN|Lakeside|CA|92040-0004|(619)555-5555|J|25
00007|19870909|T|DAVIS|JIM|3 HILL CT|Lakeside|CA|92040-0005|(619)555-6666|A|50'
# The sort name typed below selects CLASS <> "J" and sorts on CITY ignoring case (C), then
# LNAME descending: neither the order appended nor the index's (last and first name); with
# case, the "corona" of 00002 would come last.
EXPECTED_ORDER="00004 00002 00007 00001 00005"
# The index order, which NOSORT keeps.
INDEX_ORDER="00002 00003 00005 00007 00006 00001 00004"

"$HB_PYTHON" - "$MEMBERS_TABLE" >"$HB_WORK/append.prg" <<'EOF'
import sys
print("PROCEDURE Main()\n   USE MEMBERS")
for line in sys.argv[1].splitlines():
    no, joined, active, last, first, street, city, state, zip_, phone, klass, paid = line.split("|")
    dues = {"S": 45, "J": 25}.get(klass, 60)
    print("   APPEND BLANK")
    print(f'   REPLACE MEMNO WITH "{no}", JOINED WITH SToD( "{joined}" ), ACTIVE WITH .{active}., '
          f'LNAME WITH "{last}", FNAME WITH "{first}", STREET WITH "{street}", CITY WITH "{city}"')
    print(f'   REPLACE STATE WITH "{state}", ZIP WITH "{zip_}", PHONE WITH "{phone}", CLASS WITH "{klass}", '
          f'PAID WITH {paid}, BALANCE WITH {dues - int(paid)}')
print("   CLOSE DATABASES\n   RETURN")
EOF
hb_compile "$HB_WORK/append.prg" "$HB_WORK/append.c" -n
hb_link "$HB_WORK/append" cgi append.c
hb_run_cgi "$APP_DIR" "$HB_WORK/append" || e2e_fail "the members were not appended: $(cat "$APP_DIR/out.log")"

e2e_start
e2e_type "cd $APP_DIR && $HB_WORK/members; echo \"exit \$?\""
e2e_wait_for 'membership list main menu' 10
row_reads 7 "            R - Run Reports from your membership list" || e2e_fail "the menu's R: $(row 7)"
row_reads 8 "            L - Print Labels from your membership list" || e2e_fail "the menu's L: $(row 8)"

LIST_KEYS="A - Add   C - Change   D - Delete   Q - Return to the menu"
QUESTION="S - Save   C - Count the records selected   E - Edit   Q - Leave unsaved"
in_list() {
    wait_until 5 "the list of sort names reading '$1'" row_reads 15 "$1"
    wait_until 5 "the keys of the list" row_reads 24 "$LIST_KEYS"
}
at_name() { wait_until 5 "the cursor in the sort name" cursor_at 23 3; }
# The entries ended, S on the question: the check refuses with MESSAGE on row 24 and
# the entries start again at the sort name.
refused() {
    e2e_keys NPage
    wait_until 5 "the question after the entries" row_reads 24 "$QUESTION"
    e2e_keys S
    wait_until 5 "the message '$1'" row_reads 24 "$1"
    at_name
}
# Enter over the GETs of the form: COUNT of them.
pass_over() { for ((n = 0; n < $1; n++)); do e2e_keys Enter; done; }

e2e_keys S
e2e_wait_for '^ {28}Sort/Select Definitions$' 10
in_list "  none yet"

# A new definition starts from the defaults, under the fields that can be sorted on
# (not the logical ACTIVE, the memo NOTES or the calculated DUES).
e2e_keys A
at_name
row_reads 4 "  Sorted Work File...: SORTWORK  the database the selected records go into" ||
    e2e_fail "the work file is not SORTWORK: $(row 4)"
row_matches 5 '^  Report/Label Form\.\.: MEMBERS  ' || e2e_fail "the form is not MEMBERS: $(row 5)"
row_reads 8 "  .T." || e2e_fail "the criterion is not .T.: $(row 8)"
row_reads 15 "  MEMNO      JOINED     LNAME      FNAME      STREET     CITY       STATE" ||
    e2e_fail "the fields: $(row 15)"
row_reads 16 "  ZIP        PHONE      CLASS      PAID       BALANCE" || e2e_fail "the fields: $(row 16)"

refused "Enter a sort name (it does not start with a blank)"
enter_field NOSORT 23 4 Enter
refused "NOSORT is not a sort name: it tells Report, Labels and Mail merge not to sort"
enter_field BYCITY 23 4 Enter
enter_field "" 23 5 C-y Enter
refused "Enter the name of the sorted work file"
pass_over 1
enter_field MEMBERS 23 5 Enter
refused "The work file would replace the database MEMBERS: choose another name"
pass_over 1
enter_field "MY WORK" 23 5 C-y Enter
refused "A work file name takes letters, digits and _ only"
pass_over 1
enter_field SORTWORK 23 5 # eight characters fill the entry, which moves on
enter_field "" 2 8 Enter
enter_field 'CLASS +' 3 11 C-y Enter
refused "The criterion is not a condition on the fields of the database"
pass_over 3
enter_field 'CLASS <> "J"' 3 11 C-y Enter
enter_field ACTIVE 14 11 Enter
refused "ACTIVE is a logical or memo field: it cannot be sorted on"
pass_over 4
enter_field NOFIELD 14 11 C-y Enter
refused "The database has no field NOFIELD"
# The sort fields in the second and fourth places; the order X refused.
pass_over 4
enter_field "" 14 11 C-y Enter
enter_field "" 19 11 Enter
enter_field CITY 30 11 Enter
enter_field X 35 11
refused "The order of CITY is A (ascending), D (descending) or C (ignoring case)"
pass_over 7
enter_field C 35 11
enter_field "" 46 11 Enter
enter_field "" 51 11 Enter
enter_field LNAME 62 11 Enter
enter_field D 67 11
e2e_keys NPage
wait_until 5 "the question after the entries" row_reads 24 "$QUESTION"
# C counts the records the criterion selects, the form shown again with the count.
e2e_keys C
wait_until 5 "the count" row_reads 24 "Records the criterion selects: 5 (press any key)"
row_reads 8 '  CLASS <> "J"' || e2e_fail "the criterion after the count: $(row 8)"
row_matches 11 '^ 1           /A  2 CITY      /C  3           /A  4 LNAME     /D' ||
    e2e_fail "the sort fields after the count: $(row 11)"
e2e_keys k
wait_until 5 "the question after the count" row_reads 24 "$QUESTION"
e2e_keys S
in_list "  BYCITY"

# A name that is there already is refused; Q leaves the definition unsaved.
e2e_keys A
at_name
enter_field BYCITY 23 4 Enter
refused "The sort name BYCITY is defined already"
e2e_keys NPage
wait_until 5 "the question after the entries" row_reads 24 "$QUESTION"
e2e_keys Q
in_list "  BYCITY"

# Change shows the definition as it was saved, the sort fields in use first.
e2e_keys C
wait_until 5 "the name to change asked" row_reads 24 "Sort name to change (left blank: back to the list)"
at_name
enter_field NOTHERE 23 3 Enter
wait_until 5 "a name not there" row_reads 24 "Sort name NOTHERE not found (left blank: back to the list)"
e2e_text BYCITY
e2e_keys C-y Enter
wait_until 5 "the saved sort fields" row_matches 11 '^ 1 CITY      /C  2 LNAME     /D  3           /A'
at_name
row_reads 4 "  Sorted Work File...: SORTWORK  the database the selected records go into" ||
    e2e_fail "the saved work file: $(row 4)"
e2e_keys NPage
wait_until 5 "the question after the entries" row_reads 24 "$QUESTION"
e2e_keys Escape
in_list "  BYCITY"

# A second sort name, added with the defaults and deleted again: N keeps it, Y deletes it.
e2e_keys A
at_name
enter_field LATER 23 4 Enter
e2e_keys NPage
wait_until 5 "the question after the entries" row_reads 24 "$QUESTION"
e2e_keys S
in_list "  BYCITY    LATER"
for answer in N Y; do
    e2e_keys D
    wait_until 5 "the name to delete asked" row_reads 24 "Sort name to delete (left blank: back to the list)"
    enter_field LATER 40 24 Enter
    row_reads 24 "Delete the sort name LATER? (Y/N)       N" || e2e_fail "the delete question: $(row 24)"
    e2e_keys $answer
    case $answer in
    N) in_list "  BYCITY    LATER" ;;
    Y) in_list "  BYCITY" ;;
    esac
done

e2e_keys Q
e2e_wait_for 'membership list main menu' 5

# Mail merge with the sort name: WordStar to MMWORK, then Word to MMWORD.
output_screen() { e2e_keys "$1"; wait_until 5 "the output screen" row_reads 2 "                          Output Definition Screen"; }
output_screen M
enter_field "" 15 9 Enter
enter_field BYCITY 19 11 Enter
enter_field "" 2 19 Enter
wait_until 5 "the criterion of the sort name" row_reads 19 '  CLASS <> "J"'
e2e_keys Enter
e2e_wait_for 'membership list main menu' 10
output_screen M
enter_field MMWORD 15 9 Enter
enter_field BYCITY 19 11 Enter
enter_field MSWORD 2 19 C-y Enter
e2e_keys Enter
e2e_wait_for 'membership list main menu' 10

# Report and labels to a disk file: printer no, console no, disk yes.
for module in "R REPORT.TXT" "L LABELS.TXT"; do
    set -- $module
    output_screen "$1"
    enter_field "" 22 6 Enter
    enter_field N 22 7
    enter_field Y 42 7
    enter_field "$2" 15 9 Enter
    enter_field BYCITY 13 16 Enter
    wait_until 5 "the form of the sort name" row_reads 16 "             MEMBERS"
    enter_field "" 2 19 Enter
    e2e_keys Enter
    e2e_wait_for 'membership list main menu' 10
done

# NOSORT: the form entry offers the system's form. The report on the console starts at
# the top of a cleared screen, nothing of the wait line beside it; a key ends it.
output_screen R
for field in "22 6" "22 7" "42 7" "15 9"; do enter_field "" $field Enter; done
enter_field NOSORT 13 16 Enter
wait_until 5 "the system's form under NOSORT" row_reads 16 "             MEMBERS"
enter_field "" 2 19 Enter
e2e_keys Enter
wait_until 5 "the report on the screen" row_matches 1 '^ +Page No\. +1$'
row_reads 0 "" || e2e_fail "the screen above the report: $(row 0)"
for ((r = 0; r < 25; r++)); do
    row_matches $r 'PLEASE WAIT|Output Definition' && e2e_fail "row $r beside the report: $(row $r)"
done
e2e_keys k
e2e_wait_for 'membership list main menu' 10
# Labels to a disk file with NOSORT and the form offered: every member, in index order.
output_screen L
enter_field "" 22 6 Enter
enter_field N 22 7
enter_field Y 42 7
enter_field ALL.TXT 15 9 Enter
enter_field NOSORT 13 16 Enter
wait_until 5 "the system's form under NOSORT" row_reads 16 "             MEMBERS"
enter_field "" 2 19 Enter
e2e_keys Enter
e2e_wait_for 'membership list main menu' 10

e2e_keys Q
e2e_wait_for '^exit 0( |$)' 5

[[ -e $APP_DIR/VVSTRU.DBF ]] && e2e_fail "the structure work file VVSTRU.DBF was left behind"
"$HB_PYTHON" - "$APP_DIR" "$MEMBERS_TABLE" "$EXPECTED_ORDER" "$INDEX_ORDER" <<'EOF' || e2e_fail "the files do not hold what was typed"
import csv, pathlib, sys
import dbfread

folder, table, order, index_order = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3].split(), sys.argv[4].split()
failures = []

def check(what, have, want):
    if have != want:
        failures.append(f"{what}:\n  have {have!r}\n  want {want!r}")

selection = dbfread.DBF(folder / "VAVERE.DBF", load=True)
check("VAVERE.DBF fields", [(f.name, f.type, f.length) for f in selection.fields],
      [("SORTNAME", "C", 8), ("SORTCRI", "C", 76), ("SORTNDX", "C", 8), ("SORTFRM", "C", 8)]
      + [(f"SORTF{k}", "C", 10) for k in range(1, 11)] + [(f"SORTO{k}", "C", 1) for k in range(1, 11)])
want = {"SORTNAME": "BYCITY", "SORTCRI": 'CLASS <> "J"', "SORTNDX": "SORTWORK", "SORTFRM": "MEMBERS"}
want.update({f"SORTF{k}": "" for k in range(1, 11)} | {f"SORTO{k}": "A" for k in range(1, 11)})
want.update({"SORTF1": "CITY", "SORTO1": "C", "SORTF2": "LNAME", "SORTO2": "D"})
check("VAVERE.DBF records", [dict(r) for r in selection.records], [want])
check("VAVERE.DBF deleted records", len(selection.deleted), 0)
if not (folder / "VAVERE.NTX").is_file():
    failures.append("no index VAVERE.NTX")

members = {}
for line in table.splitlines():
    no, joined, active, last, first, street, city, state, zip_, phone, klass, paid = line.split("|")
    dues = {"S": 45, "J": 25}.get(klass, 60)
    members[no] = [no, f"{joined[4:6]}/{joined[6:8]}/{joined[2:4]}", "TRUE" if active == "T" else "FALSE",
                   last, first, street, city, state, zip_, phone, klass,
                   f"{dues:7.2f}", f"{int(paid):7.2f}", f"{dues - int(paid):7.2f}"]
selected = [members[no] for no in order]

def text_lines(name):
    return (folder / name).read_bytes().decode("cp437").replace("\r", "").replace("\x1a", "").split("\n")

# A mail-merge file as a word processor reads it: lines (Harbour ends them with LF where
# dBASE writes CR LF), each ended, the file closed by ^Z; no empty line anywhere.
def merge_lines(name):
    text = (folder / name).read_bytes().decode("cp437").removesuffix("\x1a").replace("\r\n", "\n")
    if not text.endswith("\n"):
        failures.append(f"{name}: the last line has no line end: {text[-40:]!r}")
    lines = text.removesuffix("\n").split("\n")
    if "" in lines:
        failures.append(f"{name}: an empty line at {lines.index('')}: {text[:200]!r}")
    return lines

def values(lines):
    """Each record's values; a comma after the last would give an empty value more."""
    return list(csv.reader(lines))

names = "MEMNO,JOINED,ACTIVE,LNAME,FNAME,STREET,CITY,STATE,ZIP,PHONE,CLASS,DUES,PAID,BALANCE"
check("MMWORK.DOC", merge_lines("MMWORK.DOC"), [".OP", ".DF MMWORK.DAT", ".RV " + names])
check("MMWORK.DAT", values(merge_lines("MMWORK.DAT")), selected)
word = merge_lines("MMWORD.DOC")
check("MMWORD.DOC header", word[:1], [names])
check("MMWORD.DOC records", values(word[1:]), selected)

# The report's detail lines begin with the member number; each label's first line is it.
report = [line.split()[0] for line in text_lines("REPORT.TXT") if line.strip()[:3] == "000"]
check("REPORT.TXT member order", report, order)
labels = text_lines("LABELS.TXT")
check("LABELS.TXT member order", [line for line in labels if line[:3] == "000"], order)
for no in order:
    at = labels.index(no)
    check(f"label of {no}", labels[at + 1:at + 4], [members[no][3], members[no][4], members[no][5]])
check("the sorted work file", [r["MEMNO"] for r in dbfread.DBF(folder / "SORTWORK.DBF")], order)
check("ALL.TXT (NOSORT) member order", [line for line in text_lines("ALL.TXT") if line[:3] == "000"], index_order)
if failures:
    sys.exit("\n".join(failures))
EOF
echo "PASS: a sort name defined in VAVERE selects and sorts the mail merge, report and label output; NOSORT prints the system's form"
