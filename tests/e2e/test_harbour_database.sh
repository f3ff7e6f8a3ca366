#!/usr/bin/env bash
# The empty database qfcomp writes, as Harbour sees it: no records, however short a
# record is (Harbour counts records from the size of the file), and after one is added,
# that one. Skipped where there is no Harbour.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/harbour_lib.sh"

hb_find_or_skip

# Prints the records of the database named on the command line, adds one and prints the
# count again with the new record's CODE.
cat >"$HB_WORK/count.prg" <<'EOF'
PROCEDURE Main( cDatabase )
   USE ( cDatabase )
   OutStd( hb_ntos( LastRec() ) + " " )
   APPEND BLANK
   REPLACE CODE WITH "X"
   CLOSE DATABASES
   USE ( cDatabase )
   OutStd( hb_ntos( LastRec() ) + " " + AllTrim( CODE ) + hb_eol() )
   CLOSE DATABASES
   RETURN
EOF
hb_compile "$HB_WORK/count.prg" "$HB_WORK/count.c" -n
hb_link "$HB_WORK/count" cgi count.c

# DIR gets the definition TINY on database CUSTOMER: one character field CODE of LENGTH
# cells, so records of LENGTH + 1 bytes.
tiny_definition() {
    local dir=$1 length=$2
    mkdir -p "$dir"
    "$HB_PYTHON" - "$dir" "$length" "$HB_FIXTURES/.." <<'EOF'
import pathlib, sys

folder, length, fixtures = pathlib.Path(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
sys.path.insert(0, fixtures)
import make_sales

(folder / "TINY.SPM").write_bytes(make_sales.system_record())
(folder / "TINY.FLD").write_bytes(make_sales.field_record("CODE", "F", "C", 0, 5, 20, length))
EOF
}

for length in 1 30 31; do
    dir="$E2E_DIR/record$((length + 1))"
    tiny_definition "$dir" "$length"
    (cd "$dir" && "$BIN_DIR/qfcomp" TINY >qfcomp.log 2>&1) ||
        { cat "$dir/qfcomp.log" >&2; e2e_fail "qfcomp TINY failed (CODE of $length)"; }
    hb_run_cgi "$dir" "$HB_WORK/count" CUSTOMER || { cat "$dir/out.log" >&2; e2e_fail "count failed (CODE of $length)"; }
    [[ $(tr -d '\r' <"$dir/out.log") == "0 1 X" ]] ||
        e2e_fail "records of $((length + 1)) bytes: Harbour counted \"$(cat "$dir/out.log")\", expected \"0 1 X\""
done
echo "PASS: Harbour finds no record in a fresh database and the one added to it"
