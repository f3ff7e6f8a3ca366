"""scripts/capture_pane.py: what tmux prints for a pane, turned into the cells of a
screen image (character byte, PC attribute byte)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import capture_pane as capture  # noqa: E402

E = "\x1b["
# (what, pane text, [(row, column, character byte, attribute)], counted from 1)
CASES = [
    ("plain text is light grey on black", "AB", [(1, 1, ord("A"), 0x07), (1, 2, ord("B"), 0x07), (1, 3, 32, 0x07)]),
    ("a field: blue on light grey", E + "34;47mX" + E + "0mY", [(1, 1, ord("X"), 0x71), (1, 2, ord("Y"), 0x07)]),
    ("separate sequences", E + "34m" + E + "47m ", [(1, 1, 32, 0x71)]),
    ("the 256-colour form of the first 16", E + "38;5;4m" + E + "48;5;7m ", [(1, 1, 32, 0x71)]),
    ("bright through bold and through 90-97", E + "1;33;44mA" + E + "22;93mB", [(1, 1, ord("A"), 0x1E), (1, 2, ord("B"), 0x1E)]),
    ("reverse", E + "7mR" + E + "27mN", [(1, 1, ord("R"), 0x70), (1, 2, ord("N"), 0x07)]),
    ("blink and a bright background are the blink bit", E + "5;31mB" + E + "0;107mW", [(1, 1, ord("B"), 0x84), (1, 2, ord("W"), 0xF7)]),
    ("defaults back with 39 and 49", E + "32;41mG" + E + "39;49mD", [(1, 1, ord("G"), 0x42), (1, 2, ord("D"), 0x07)]),
    ("code page 437 glyphs", "╔═■", [(1, 1, 0xC9, 0x07), (1, 2, 0xCD, 0x07), (1, 3, 0xFE, 0x07)]),
    ("a character CP437 lacks", "€", [(1, 1, ord("?"), 0x07)]),
    ("rows, and the colour kept over a line end", E + "34;47mA\nB", [(1, 1, ord("A"), 0x71), (2, 1, ord("B"), 0x71)]),
    ("past column 80 and past row 24 is dropped", "x" * 81 + "\n" * 24 + "Z", [(1, 80, ord("x"), 0x07), (2, 1, 32, 0x07)]),
    ("other escape sequences are passed over", E + "?25l" + "\x1b(B" + E + "?1mQ" + "\x1b]8;;x\x1b\\R",
     [(1, 1, ord("Q"), 0x07), (1, 2, ord("R"), 0x07)]),
]

faults = []
for what, text, cells in CASES:
    image = capture.screen_image(text)
    if len(image) != 3840:
        faults.append(f"{what}: {len(image)} bytes")
        continue
    for row, column, character, attribute in cells:
        offset = (row - 1) * 160 + (column - 1) * 2
        got = (image[offset], image[offset + 1])
        if got != (character, attribute):
            faults.append(f"{what}: cell {row},{column} is {got[0]:02X} {got[1]:02X}, not {character:02X} {attribute:02X}")
    if image[-2:] != b"\x20\x07":
        faults.append(f"{what}: the last cell is {image[-2:].hex()}")
print("\n".join(faults) or "capture_pane: all passed")
sys.exit(1 if faults else 0)
