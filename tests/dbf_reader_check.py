#!/usr/bin/env python3
"""Compiles two small definitions with `qfcomp NAME` and opens the databases it writes
with an independent reader (dbfread): names, types, lengths, decimals, no records, and
nothing after the header but the end-of-file mark."""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import dbfread

sys.path.insert(0, str(Path(__file__).parent / "fixtures"))
import make_sales  # noqa: E402


def compile_definition(qfcomp, directory, name):
    result = subprocess.run([qfcomp, name], cwd=directory, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"qfcomp {name} failed ({result.returncode}): {result.stdout}{result.stderr}")


def check(table, expected, path, size=None):
    fields = [(f.name, f.type, f.length, f.decimal_count) for f in table.fields]
    if fields != expected:
        sys.exit(f"{path}: fields {fields}, expected {expected}")
    if len(list(table)) != 0:
        sys.exit(f"{path}: records found in a new database")
    if size is not None and path.stat().st_size != size:
        sys.exit(f"{path}: {path.stat().st_size} bytes, expected {size}")
    if path.read_bytes()[table.header.headerlen - 1:] != b"\x0d\x1a":
        sys.exit(f"{path}: does not end with the header's 0Dh and the end-of-file mark 1Ah")


def main():
    qfcomp = sys.argv[1]
    fixtures = Path(__file__).parent / "fixtures"
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        # The customer definition: a key, a name, an amount, a calculated tax, a memo.
        shutil.copy(fixtures / "SALES.SPM", work)
        shutil.copy(fixtures / "SALES.FLD", work)
        compile_definition(qfcomp, work, "SALES")
        dbf = work / "CUSTOMER.DBF"
        table = dbfread.DBF(str(dbf), load=True)
        check(table, [("CUSTNO", "C", 6, 0), ("NAME", "C", 20, 0), ("AMOUNT", "N", 8, 2),
                      ("NOTES", "M", 10, 0)], dbf, size=32 * (4 + 1) + 2)
        if table.header.dbversion != 0x83:
            sys.exit(f"{dbf}: first byte {table.header.dbversion:02X}h, expected 83h with a memo file")
        if (work / "CUSTOMER.DBT").read_bytes() != b"\x01" + bytes(511):
            sys.exit("CUSTOMER.DBT is not an empty memo file of 512 bytes")

        # C(20), N(8,2) and a calculated field: 98 bytes, no memo.
        (work / "PLAIN.SPM").write_bytes(make_sales.system_record().replace(b"CUSTOMER", b"PLAINDB "))
        (work / "PLAIN.FLD").write_bytes(b"".join([
            make_sales.field_record("NAME", "F", "C", 0, 3, 10, 20),
            make_sales.field_record("PRICE", "F", "N", 2, 4, 10, 8),
            make_sales.field_record("TOTAL", "C", "N", 2, 5, 10, 8, calculation="MA_PRICE*2"),
        ]))
        compile_definition(qfcomp, work, "PLAIN")
        dbf = work / "PLAINDB.DBF"
        table = dbfread.DBF(str(dbf), load=True)
        check(table, [("NAME", "C", 20, 0), ("PRICE", "N", 8, 2)], dbf, size=98)
        if table.header.headerlen != 97 or table.header.recordlen != 29:
            sys.exit(f"{dbf}: header {table.header.headerlen}, record {table.header.recordlen}")
        if table.header.dbversion != 0x03:
            sys.exit(f"{dbf}: first byte {table.header.dbversion:02X}h, expected 03h")
    print("databases open in dbfread with the expected fields")


if __name__ == "__main__":
    main()
