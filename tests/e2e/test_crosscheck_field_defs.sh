#!/usr/bin/env bash
# Field definitions as a definition saved by an earlier designer holds them, compiled and
# run: a price of 8 positions with 2 decimals whose picture is the older default "########",
# a calculated N12.2 with "############", a date whose bounds were passed over (the mask
# "  /  /  "), a date with only a high bound and one with only a low bound.
#  - qfrun and the Harbour build side by side with the same keys (crosscheck_lib.sh):
#    1.25 typed is stored as 1.25 (dbfread), the calculated value shows 1.50, any date is
#    taken where no bound was given, and the one-bound range is refused with the message
#    of its own bound and the window's other edge.
#  - Harbour with SET EPOCH 1950, each GET line as written and as the compiler wrote it
#    before: the older default picture loses the decimals, the mask refuses every date, and
#    the open high bound 12/31/99 (1999 under the window) refuses 12/31/26 and 01/15/49,
#    which the range as written stores as 2026 and 2049.
# Skipped where there is no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"
source "$(dirname "$0")/crosscheck_lib.sh"

hb_find_or_skip

write_priced() {
    "$HB_PYTHON" -B - "$1" "$HB_FIXTURES" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from definitions import Definition, Field

Definition("PRICED", [
    Field("PARTNO", "0", "C", 6),
    Field("PRICE", "F", "N", 8, 2, picture="########"),
    Field("TOTAL", "C", "N", 12, 2, picture="############", calculation="MA_PRICE*1.2"),
    Field("RECV", "F", "D", 8, low="  /  /  ", high="  /  /  "),
    Field("UNTIL", "F", "D", 8, high="12/31/80"),
    Field("AFTER", "F", "D", 8, low="01/01/26"),
], file_noun="parts list", record_noun="part").write(sys.argv[1])
PY
}

APP="$E2E_DIR/app"
xc_build PRICED "$APP" write_priced
PRC="$APP/PRICED.PRC"
fmt_line() { tr -d '\r' <"$PRC" | sed -n '/^PROCEDURE FMT/,/^RETURN/p' | grep -m1 "MA_$1 "; }
for expected in '@2,11 GET MA_PRICE PICTURE "#####.##"' '@3,11 SAY MA_TOTAL PICTURE "#########.##"' \
    '@4,11 GET MA_RECV' '@5,11 GET MA_UNTIL RANGE CTOD("01/01/1950"), CTOD("12/31/80")' \
    '@6,11 GET MA_AFTER RANGE CTOD("01/01/26"), CTOD("12/31/2049")'; do
    name=$(sed -E 's/^@[0-9,]+ (GET|SAY) MA_([A-Z]+).*/\2/' <<<"$expected")
    [[ $(fmt_line "$name" | tr -s ' ' | sed 's/ $//') == "$expected" ]] ||
        e2e_fail "FMT writes '$(fmt_line "$name")', not '$expected'"
done

# Side by side: one part added. The years typed are 50-99, which every window reads
# alike; AFTER (a year of the window's next century) is left blank.
xc_start
xc_step "the main menu" 'parts list main menu'
xc_keys A
xc_step "the blank form" '^Press Ctrl End without entering data to exit'
xc_text A1
xc_keys Enter
xc_text 1.25  # the decimals typed fill the entry: it moves on by itself
xc_text 070476
xc_text 010140
xc_step "UNTIL refused below the window" 'Range: 01/01/50 - 12/31/80'
xc_keys C-y
xc_text 123180
xc_keys Enter
xc_step "the part added" '^Press any key to continue'
xc_step_same "the calculated value with its decimals" 'TOTAL +1\.50 *$'
xc_keys k
xc_step "a blank form again" '^Press Ctrl End without entering data to exit'
xc_keys C-End
xc_step "the main menu after Add" 'parts list main menu'
xc_finish

stored=$("$HB_PYTHON" -c '
import dbfread, sys
for r in dbfread.DBF(sys.argv[1]):
    print(r["PARTNO"], r["PRICE"], r["RECV"], r["UNTIL"], r["AFTER"])' "$XC_HB/PRICED.DBF")
[[ $stored == "A1 1.25 1976-07-04 1980-12-31 None" ]] || e2e_fail "Harbour stored '$stored'"

# Harbour with the two-digit-year window: each GET as written and as written before, read
# once with the keys typed and Esc (which leaves a refused GET blank).
gets_driver() {
    local name=$1 price=$2 recv=$3 after=$4
    cat >"$HB_WORK/$name.prg" <<EOF
PROCEDURE Main
MEMVAR MA_PRICE, MA_RECV, MA_AFTER
PUBLIC MA_PRICE, MA_RECV, MA_AFTER
Set( _SET_EPOCH, 1950 )
MA_PRICE := 0.00
MA_RECV := CTOD( "  /  /  " )
CLEAR
KEYBOARD "1.25" + Chr( 13 ) + Chr( 27 )
$price
READ
KEYBOARD "070476" + Chr( 27 )
$recv
READ
? "PRICE", Str( MA_PRICE, 8, 2 )
? "RECV", DToS( MA_RECV )
MA_AFTER := CTOD( "  /  /  " )
KEYBOARD "123126" + Chr( 27 )
$after
READ
? "AFTER", DToS( MA_AFTER )
MA_AFTER := CTOD( "  /  /  " )
KEYBOARD "011549" + Chr( 27 )
$after
READ
? "AFTER", DToS( MA_AFTER )
RETURN
EOF
    hb_build_and_run "$name" "$APP"
    tr -s ' ' <"$APP/out.log" | grep -E '^(PRICE|RECV|AFTER) ' | tr '\n' ';'
}
written=$(gets_driver gets_written "$(fmt_line PRICE)" "$(fmt_line RECV)" "$(fmt_line AFTER)")
[[ $written == "PRICE 1.25;RECV 19760704;AFTER 20261231;AFTER 20490115;" ]] ||
    e2e_fail "Harbour with the lines as written: '$written'"
old=$(gets_driver gets_old '@2,11 GET MA_PRICE PICTURE "########"' \
    '@4,11 GET MA_RECV RANGE CTOD("/  /"), CTOD("/  /")' \
    '@6,11 GET MA_AFTER RANGE CTOD("01/01/26"), CTOD("12/31/99")')
# (Harbour reads 1.25 typed into "########" as 2, dBASE III as 125: neither keeps 1.25.)
[[ $old == "PRICE "*";RECV ;AFTER ;AFTER ;" && $old != "PRICE 1.25;"* ]] ||
    e2e_fail "Harbour with the lines as written before: '$old'"
echo "PASS"
