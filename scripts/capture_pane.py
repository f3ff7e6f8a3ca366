#!/usr/bin/python3
"""Makes a captured screen for qfconv from a terminal screen that tmux shows.

    tmux capture-pane -e -p -N -t PANE | scripts/capture_pane.py - SUPPL.CAP
    scripts/capture_pane.py screen.txt SUPPL.CAP

The input is what `tmux capture-pane -e -p` prints: the pane's rows as text with the
colour changes (SGR escape sequences) in it. The output is a screen image of 3840 bytes:
rows 1-24 of 80 cells, each its CP437 character and its PC text attribute (foreground in
bits 0-3, background in bits 4-6, blink in bit 7). A cell the pane does not fill is a
blank in light grey on black (07h); a character CP437 lacks becomes "?". The other
program's entry fields must show blue on light grey (attribute 71h) for qfconv to find
them.
"""
import re
import sys

ROWS, COLUMNS = 24, 80
# Terminal colour numbers (black red green yellow blue magenta cyan white) as PC colours
# (black blue green cyan red magenta brown light grey).
PC_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7]
DEFAULT_FOREGROUND, DEFAULT_BACKGROUND = 7, 0
# Control sequences (colours are "m" without a private marker), string sequences such as
# hyperlinks, character set choices, and any other escape.
SEQUENCE = re.compile(r"\x1b\[([0-9;:<=>?]*)[ -/]*([@-~])|\x1b\].*?(?:\x07|\x1b\\)|\x1b[()*+].|\x1b.")


class Pen:
    def __init__(self):
        self.reset()

    def reset(self):
        self.foreground, self.background = DEFAULT_FOREGROUND, DEFAULT_BACKGROUND
        self.bold = self.blink = self.reverse = False

    def attribute(self):
        foreground, background = self.foreground, self.background
        if self.bold and foreground < 8:
            foreground += 8
        if self.reverse:
            foreground, background = background, foreground
        # A bright background has no bit of its own: it is the blink bit, as on the PC.
        blink = self.blink or background >= 8
        return (foreground & 0x0F) | ((background & 0x07) << 4) | (0x80 if blink else 0)

    def take(self, parameters):
        codes = [int(p) if p else 0 for p in re.split(r"[;:]", parameters)] if parameters else [0]
        k = 0
        while k < len(codes):
            code = codes[k]
            if code == 0:
                self.reset()
            elif code == 1:
                self.bold = True
            elif code == 22:
                self.bold = False
            elif code in (5, 6):
                self.blink = True
            elif code == 25:
                self.blink = False
            elif code == 7:
                self.reverse = True
            elif code == 27:
                self.reverse = False
            elif 30 <= code <= 37:
                self.foreground = PC_COLOUR[code - 30]
            elif 90 <= code <= 97:
                self.foreground = PC_COLOUR[code - 90] + 8
            elif code == 39:
                self.foreground = DEFAULT_FOREGROUND
            elif 40 <= code <= 47:
                self.background = PC_COLOUR[code - 40]
            elif 100 <= code <= 107:
                self.background = PC_COLOUR[code - 100] + 8
            elif code == 49:
                self.background = DEFAULT_BACKGROUND
            elif code in (38, 48) and k + 2 < len(codes) and codes[k + 1] == 5:
                # One of 256 colours: the first 16 are the terminal's own.
                number = codes[k + 2]
                colour = PC_COLOUR[number % 8] + (8 if 8 <= number < 16 else 0) if number < 16 else 7
                if code == 38:
                    self.foreground = colour
                else:
                    self.background = colour
                k += 2
            elif code in (38, 48) and k + 1 < len(codes) and codes[k + 1] == 2:
                k += 4  # a direct colour has no PC colour: it is passed over
            k += 1


def screen_image(text):
    cells = [[ord(" "), 0x07] for _ in range(ROWS * COLUMNS)]
    pen = Pen()
    for row, line in enumerate(text.split("\n")[:ROWS]):
        column = 0
        position = 0
        while position < len(line):
            match = SEQUENCE.match(line, position)
            if match:
                if match.group(2) == "m" and not re.match(r"[<=>?]", match.group(1)):
                    pen.take(match.group(1))
                position = match.end()
                continue
            character = line[position]
            position += 1
            if character < " " or column >= COLUMNS:
                continue
            try:
                byte = character.encode("cp437")[0]
            except UnicodeEncodeError:
                byte = ord("?")
            cells[row * COLUMNS + column] = [byte, pen.attribute()]
            column += 1
    return bytes(b for cell in cells for b in cell)


def main(arguments):
    if len(arguments) != 2:
        sys.exit("usage: capture_pane.py INPUT|- IMAGE")
    source, target = arguments
    data = sys.stdin.buffer.read() if source == "-" else open(source, "rb").read()
    text = data.decode("utf-8", errors="replace")
    with open(target, "wb") as image:
        image.write(screen_image(text))


if __name__ == "__main__":
    main(sys.argv[1:])
