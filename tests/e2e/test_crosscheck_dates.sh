#!/usr/bin/env bash
# DIARY (a date without a range as its key, one with the range 01/01/00 - 12/31/49) run by
# qfrun and by its Harbour build side by side with the same keys (crosscheck_lib.sh):
# two-digit years fall in the hundred years from 1950 in both, so 12/31/26 and 01/15/49
# are stored as 2026 and 2049 and 07/04/76 as 1976, the range takes 2026 and refuses 1976,
# the index gives the entries in date order (1976, 2026, 2049) and Find by a date finds
# its entry; the stored dates, read back by dbfread, are the same. Skipped where there is
# no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"
source "$(dirname "$0")/crosscheck_lib.sh"

hb_find_or_skip

xc_build DIARY "$E2E_DIR/app" xc_write_definition dates
MENU='diary main menu'

xc_start
xc_step "the main menu" "$MENU"

# Add: each date fills its entry, the note ends the form.
xc_keys A
xc_step "the blank form" '^Press Ctrl End without entering data to exit'
xc_text 123126011549one
xc_keys Enter
xc_step "the first entry added" '^Press any key to continue'
xc_keys k
xc_step "a blank form again" '^Press Ctrl End without entering data to exit'
xc_text 011549070476
xc_step "1976 out of the range" 'Range: 01/01/00 - 12/31/49'
xc_text 123126two
xc_keys Enter
xc_step "the second entry added" '^Press any key to continue'
xc_keys k
xc_step "a blank form again" '^Press Ctrl End without entering data to exit'
xc_text 070476010100three
xc_keys Enter
xc_step "the third entry added" '^Press any key to continue'
xc_keys k
xc_step "a blank form again" '^Press Ctrl End without entering data to exit'
xc_keys C-End
xc_step "the main menu after Add" "$MENU"

# The update screen in key order: Top is 1976 (the third entry), then 2026 and 2049;
# Next stays on the last.
BAR='^Next Prev Top  Bot  Quit Edit Set  List Find Help Del'
xc_keys U
xc_step "the update screen" "$BAR"
for step in "T 07/04/76 three 3" "N 12/31/26 one 1" "N 01/15/49 two 2" "N 01/15/49 two 2" \
    "B 01/15/49 two 2" "P 12/31/26 one 1"; do
    set -- $step
    xc_keys "$1"
    xc_step_same "$1 on the update screen: $2" "^ WHEN +$2\$"
    xc_step_same "$2 shows $3, entry $4 of 3" "^ NOTE +$3\$"
    xc_step_same "entry $4 of 3" " $4/3 *\$"
done

# Find by a date: the dates of 2049 and 1976 find their entries, one not there does not.
for step in "011549 two 2" "070476 three 3"; do
    set -- $step
    xc_keys F
    xc_step "the find prompt" '^Enter data to find in open fields'
    xc_text "$1"
    xc_step "$1 found" "^ NOTE +$2\$"
    xc_step_same "$1 found: entry $3 of 3" " $3/3 *\$"
done
xc_keys F
xc_step "the find prompt" '^Enter data to find in open fields'
xc_text 070576
xc_step "07/05/76 not found" 'Record Not Found! Press any key to continue'
xc_keys k
xc_step "back on the entry shown" " 3/3 *\$"
xc_keys Q
xc_step "the main menu after Update" "$MENU"

xc_finish

# The dates as stored, read back from each side's table.
for side in qf hb; do
    stored=$("$HB_PYTHON" - "$E2E_DIR/app/$side/DIARY.DBF" <<'PY'
import sys
import dbfread

for record in dbfread.DBF(sys.argv[1], load=True):
    print(record["WHEN"], record["DUE"], record["NOTE"])
PY
    )
    expected="2026-12-31 2049-01-15 one
2049-01-15 2026-12-31 two
1976-07-04 2000-01-01 three"
    [[ $stored == "$expected" ]] || e2e_fail "$side stored the dates
$stored
where
$expected"
done
echo "PASS"
