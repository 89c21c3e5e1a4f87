#!/usr/bin/env python3
"""Builds the kernel's stroke-font tables (stroke_fonts.inc beside this
folder).

Font 0 is drawn here by hand on its grid: x 0-4, capitals 6 high,
lower case 4, descenders to -2; accents are shared parts reached by calls.
Fonts 1-7 are converted from the Hershey fonts in .jhf form (Debian's
hershey-fonts-data); accented letters are composed from a base glyph and an
accent drawn here.

Run it by hand when the design changes:
  graphics/kernel/fonts/make_stroke_fonts.py [jhf folder] > graphics/kernel/stroke_fonts.inc
The build uses the checked-in output and never needs the fonts.
"""

import sys

JHF = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/hershey-fonts"

# The twelve national positions and, per language 1-11, the Latin-1 code
# drawn at each (language 1 keeps ASCII).
NATIONAL_CODES = [35, 36, 64, 91, 92, 93, 94, 96, 123, 124, 125, 126]
LANGUAGES = [
    [35, 36, 64, 91, 92, 93, 94, 96, 123, 124, 125, 126],
    [35, 36, 64, 198, 216, 197, 94, 96, 230, 248, 229, 175],
    [35, 164, 64, 196, 214, 197, 94, 96, 228, 246, 229, 175],
    [35, 36, 167, 196, 214, 220, 94, 96, 228, 246, 252, 223],
    [163, 36, 224, 176, 231, 167, 94, 96, 233, 249, 232, 168],
    [163, 36, 64, 91, 92, 93, 94, 96, 123, 124, 125, 175],
    [163, 36, 167, 176, 231, 233, 94, 249, 224, 242, 232, 236],
    [163, 36, 167, 161, 209, 191, 94, 96, 176, 241, 231, 126],
    [35, 36, 167, 195, 199, 213, 94, 96, 227, 231, 245, 176],
    [167, 36, 64, 198, 216, 197, 94, 96, 230, 248, 229, 126],
    [35, 164, 201, 196, 214, 197, 220, 233, 228, 246, 229, 252],
]

# Accented Latin-1 letters: code -> (base letter, accent).
ACCENTED = {}
for first, base, accents in [
    (192, "A", "grave acute circumflex tilde diaeresis ring"),
    (200, "E", "grave acute circumflex diaeresis"),
    (204, "I", "grave acute circumflex diaeresis"),
    (210, "O", "grave acute circumflex tilde diaeresis"),
    (217, "U", "grave acute circumflex diaeresis"),
    (224, "a", "grave acute circumflex tilde diaeresis ring"),
    (232, "e", "grave acute circumflex diaeresis"),
    (236, "i", "grave acute circumflex diaeresis"),
    (242, "o", "grave acute circumflex tilde diaeresis"),
    (249, "u", "grave acute circumflex diaeresis"),
]:
    for k, accent in enumerate(accents.split()):
        ACCENTED[first + k] = (base, accent)
ACCENTED.update({199: ("C", "cedilla"), 209: ("N", "tilde"), 221: ("Y", "acute"), 231: ("c", "cedilla"),
                 241: ("n", "tilde"), 253: ("y", "acute"), 255: ("y", "diaeresis"), 216: ("O", "slash"),
                 248: ("o", "slash")})

# ---------------------------------------------------------------- font 0
FONT0 = {
    "!": "2,0 2,0; 2,2 2,6", '"': "1,6 1,4; 3,6 3,4", "#": "1,0 1,6; 3,0 3,6; 0,2 4,2; 0,4 4,4",
    "$": "4,5 3,6 1,6 0,5 0,4 1,3 3,3 4,2 4,1 3,0 1,0 0,1; 2,7 2,-1",
    "%": "0,0 4,6; 0,6 1,6 1,5 0,5 0,6; 3,1 4,1 4,0 3,0 3,1", "&": "4,0 1,4 1,5 2,6 3,5 3,4 0,2 0,1 1,0 2,0 4,2",
    "'": "2,6 2,4", "(": "3,6 2,5 1,3 2,1 3,0", ")": "1,6 2,5 3,3 2,1 1,0", "*": "2,1 2,5; 0,2 4,4; 0,4 4,2",
    "+": "2,1 2,5; 0,3 4,3", ",": "2,0 2,1; 2,0 1,-1", "-": "0,3 4,3", ".": "2,0 2,0", "/": "0,0 4,6",
    "0": "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0; 0,1 4,5", "1": "1,5 2,6 2,0; 1,0 3,0",
    "2": "0,5 1,6 3,6 4,5 4,4 0,0 4,0", "3": "0,5 1,6 3,6 4,5 4,4 3,3 4,2 4,1 3,0 1,0 0,1; 1,3 3,3",
    "4": "3,0 3,6 0,2 4,2", "5": "4,6 0,6 0,4 3,4 4,3 4,1 3,0 1,0 0,1",
    "6": "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,2 3,3 0,3", "7": "0,6 4,6 1,0",
    "8": "1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3 1,3 0,2 0,1 1,0 3,0 4,1 4,2 3,3",
    "9": "4,3 1,3 0,4 0,5 1,6 3,6 4,5 4,1 3,0 1,0 0,1", ":": "2,1 2,1; 2,4 2,4", ";": "2,4 2,4; 2,1 2,0 1,-1",
    "<": "4,6 0,3 4,0", "=": "0,2 4,2; 0,4 4,4", ">": "0,6 4,3 0,0", "?": "0,5 1,6 3,6 4,5 4,4 2,3 2,2; 2,0 2,0",
    "@": "3,1 3,4 1,4 1,2 3,2; 3,1 4,2 4,5 3,6 1,6 0,5 0,1 1,0 4,0",
    "A": "0,0 2,6 4,0; 3,3 1,3", "B": "0,0 0,6 3,6 4,5 4,4 3,3 0,3; 3,3 4,2 4,1 3,0 0,0",
    "C": "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1", "D": "0,0 0,6 3,6 4,5 4,1 3,0 0,0", "E": "4,0 0,0 0,6 4,6; 0,3 3,3",
    "F": "0,0 0,6 4,6; 0,3 3,3", "G": "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,3 2,3", "H": "0,0 0,6; 4,0 4,6; 0,3 4,3",
    "I": "1,0 3,0; 2,0 2,6; 1,6 3,6", "J": "0,1 1,0 2,0 3,1 3,6; 2,6 4,6", "K": "0,0 0,6; 4,6 0,2; 1,3 4,0",
    "L": "0,6 0,0 4,0", "M": "0,0 0,6 2,3 4,6 4,0", "N": "0,0 0,6 4,0 4,6", "O": "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0",
    "P": "0,0 0,6 3,6 4,5 4,4 3,3 0,3", "Q": "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0; 2,2 4,0",
    "R": "0,0 0,6 3,6 4,5 4,4 3,3 0,3; 2,3 4,0", "S": "4,5 3,6 1,6 0,5 0,4 1,3 3,3 4,2 4,1 3,0 1,0 0,1",
    "T": "0,6 4,6; 2,6 2,0", "U": "0,6 0,1 1,0 3,0 4,1 4,6", "V": "0,6 2,0 4,6", "W": "0,6 1,0 2,3 3,0 4,6",
    "X": "0,0 4,6; 0,6 4,0", "Y": "0,6 2,3 4,6; 2,3 2,0", "Z": "0,6 4,6 0,0 4,0", "[": "3,7 1,7 1,-1 3,-1",
    "\\": "0,6 4,0", "]": "1,7 3,7 3,-1 1,-1", "^": "1,5 2,6 3,5", "_": "0,-1 4,-1", "`": "1,6 3,5",
    "a": "1,4 3,4 4,3 4,0 1,0 0,1 1,2 4,2", "b": "0,6 0,0 3,0 4,1 4,3 3,4 0,4", "c": "4,4 1,4 0,3 0,1 1,0 4,0",
    "d": "4,6 4,0 1,0 0,1 0,3 1,4 4,4", "e": "0,2 4,2 4,3 3,4 1,4 0,3 0,1 1,0 4,0", "f": "1,0 1,5 2,6 4,6; 0,3 3,3",
    "g": "4,4 1,4 0,3 0,1 1,0 4,0; 4,4 4,-1 3,-2 0,-2", "h": "0,6 0,0; 0,4 3,4 4,3 4,0", "i": "2,0 2,4; 2,6 2,6",
    "j": "3,4 3,-1 2,-2 1,-2; 3,6 3,6", "k": "0,0 0,6; 4,4 0,1; 1,2 4,0", "l": "1,6 2,6 2,0; 1,0 3,0",
    "m": "0,0 0,4 1,4 2,3 3,4 4,3 4,0; 2,3 2,0", "n": "0,0 0,4 3,4 4,3 4,0", "o": "1,0 3,0 4,1 4,3 3,4 1,4 0,3 0,1 1,0",
    "p": "0,-2 0,4 3,4 4,3 4,1 3,0 0,0", "q": "4,-2 4,4 1,4 0,3 0,1 1,0 4,0", "r": "0,0 0,4; 0,3 1,4 4,4",
    "s": "4,4 1,4 0,3 1,2 3,2 4,1 3,0 0,0", "t": "1,6 1,1 2,0 4,0; 0,4 3,4", "u": "0,4 0,1 1,0 4,0 4,4",
    "v": "0,4 2,0 4,4", "w": "0,4 1,0 2,2 3,0 4,4", "x": "0,0 4,4; 0,4 4,0", "y": "0,4 2,0; 4,4 1,-2",
    "z": "0,4 4,4 0,0 4,0", "{": "3,7 2,6 2,4 1,3 2,2 2,0 3,-1", "|": "2,7 2,-1", "}": "1,7 2,6 2,4 3,3 2,2 2,0 1,-1",
    "~": "0,5 1,6 3,5 4,6",
}
# Latin-1 signs drawn by hand; the letters with accents are composed.
FONT0_LATIN = {
    161: "2,6 2,6; 2,4 2,0", 163: "4,0 0,0 1,1 1,5 2,6 4,6; 0,3 3,3", 164: "1,1 3,1 3,3 1,3 1,1; 0,0 1,1; 4,0 3,1; 0,4 1,3; 4,4 3,3",
    166: "2,7 2,4; 2,2 2,-1", 167: "3,6 1,6 1,4 3,3 3,1 1,0; 1,4 3,4; 1,2 3,2", 168: "1,7 1,7; 3,7 3,7",
    171: "2,1 0,3 2,5; 4,1 2,3 4,5", 172: "0,4 4,4 4,2", 175: "0,7 4,7", 176: "2,4 3,5 2,6 1,5 2,4",
    177: "2,2 2,6; 0,4 4,4; 0,0 4,0", 180: "2,6 3,7", 183: "2,3 2,3", 184: "2,0 2,-1 1,-2", 187: "0,1 2,3 0,5; 2,1 4,3 2,5",
    191: "2,6 2,6; 2,4 2,3 0,2 0,1 1,0 3,0 4,1", 198: "0,0 1,6 4,6; 1,3 4,3; 2,6 2,0 4,0; 0,0 0,0",
    208: "0,0 0,6 3,6 4,5 4,1 3,0 0,0; -1,3 2,3", 215: "0,1 4,5; 0,5 4,1", 223: "0,-1 0,5 1,6 3,6 3,4 2,3 4,2 4,1 3,0 2,0",
    230: "0,1 1,0 2,0 2,4 1,4; 2,2 0,2; 2,2 4,2 4,4 3,4 2,3; 2,1 3,0 4,0", 247: "0,3 4,3; 2,1 2,1; 2,5 2,5",
}
FONT0_ACCENTS = {  # (capitals, lower case)
    "grave": ("1,8 2,7", "1,6 2,5"), "acute": ("2,7 3,8", "2,5 3,6"), "circumflex": ("1,7 2,8 3,7", "1,5 2,6 3,5"),
    "tilde": ("0,7 1,8 3,7 4,8", "0,5 1,6 3,5 4,6"), "diaeresis": ("1,8 1,8; 3,8 3,8", "1,6 1,6; 3,6 3,6"),
    "ring": ("2,7 3,8 2,9 1,8 2,7", "2,5 3,6 2,7 1,6 2,5"), "cedilla": ("2,0 2,-1 1,-2", "2,0 2,-1 1,-2"),
    "slash": ("0,-1 4,7", "0,-1 4,5"),
}
FONT0_DOTLESS_I = "2,0 2,4"


def points(design):
    out = []
    for part in design.split(";"):
        part = part.strip()
        if part:
            out.append([tuple(int(v) for v in p.split(",")) for p in part.split()])
    return out


def value(v):
    assert -5 <= v <= 10, v
    return v if v >= 0 else 10 - v


def font0_bytes(design):
    """Commands for polylines: the first point of each is reached by a move."""
    out = []
    x, y = 0, 0
    for line in points(design):
        for k, (px, py) in enumerate(line):
            pen = 0 if k == 0 else 0x10
            if k == 0 and (px, py) == (x, y):
                continue
            if py == y:
                out.append(0x20 | pen | value(px))
            elif px == x:
                out.append(0x40 | pen | value(py))
            else:
                out += [0x60 | pen | value(py), value(px)]
            x, y = px, py
    return out


def build_font0():
    data = [0]          # byte 0: an empty glyph (the blank)
    start = {}
    def place(codes):
        position = len(data)
        data.extend(codes)
        return position
    for ch, design in FONT0.items():
        start[ord(ch)] = place(font0_bytes(design) + [0])
    accents = {}
    for name, (high, low) in FONT0_ACCENTS.items():
        accents[name, True] = place(font0_bytes(high) + [0])
        accents[name, False] = place(font0_bytes(low) + [0])
    dotless = place(font0_bytes(FONT0_DOTLESS_I) + [0])
    for code, design in FONT0_LATIN.items():
        start[code] = place(font0_bytes(design) + [0])
    def call(target):
        assert target < 4096
        return [0x80 | (target >> 8), target & 255]
    for code, (base, accent) in ACCENTED.items():
        base_start = dotless if base == "i" else start[ord(base)]
        # A call keeps the current point; each accent part starts with a move.
        start[code] = place(call(base_start) + call(accents[accent, base.isupper()]) + [0])
    assert len(data) < 4096
    low = [start.get(c, 0) for c in range(32, 128)]
    high = [start.get(c, 0) for c in range(128, 256)]
    for k, code in enumerate(NATIONAL_CODES):
        low[code - 32] = -(k + 1)
    languages = [[start.get(c, 0) for c in row] for row in LANGUAGES]
    if len(data) % 2:
        data.append(0)
    words = [(data[k] << 8) | data[k + 1] for k in range(0, len(data), 2)]
    return words, low, high, languages


# ----------------------------------------------------------- fonts 1-7
def read_jhf(name):
    glyphs = []
    with open(f"{JHF}/{name}.jhf") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip():
                continue
            body = line[8:]
            left, right = ord(body[0]) - ord("R"), ord(body[1]) - ord("R")
            strokes, current = [], []
            for k in range(2, len(body) - 1, 2):
                pair = body[k:k + 2]
                if pair == " R":
                    if current:
                        strokes.append(current)
                    current = []
                else:
                    current.append((ord(pair[0]) - ord("R"), ord(pair[1]) - ord("R")))
            if current:
                strokes.append(current)
            glyphs.append((left, right, strokes))
    return glyphs


# Accents in Hershey units (x from the glyph's centre, y down; capitals reach
# -12 and lower case -5 in the roman fonts).
HERSHEY_ACCENTS = {
    "grave": [[(-2, -16), (1, -14)]], "acute": [[(-1, -14), (2, -16)]],
    "circumflex": [[(-3, -14), (0, -16), (3, -14)]], "tilde": [[(-4, -14), (-2, -16), (2, -14), (4, -16)]],
    "diaeresis": [[(-3, -15), (-3, -14)], [(3, -15), (3, -14)]],
    "ring": [[(0, -17), (-1, -16), (-1, -15), (0, -14), (1, -15), (1, -16), (0, -17)]],
    "cedilla": [[(0, 9), (2, 11), (0, 13), (-2, 12)]], "slash": [[(-7, 10), (7, -14)]],
}
LOWER_ACCENT_DROP = 7
HERSHEY_SIGNS = {  # (left, right, strokes) of Latin-1 signs drawn here
    163: (-6, 6, [[(4, 9), (-4, 9), (-3, 7), (-3, -9), (-1, -12), (3, -12)], [(-5, -1), (2, -1)]]),
    164: (-7, 7, [[(-3, -3), (3, -3), (3, 3), (-3, 3), (-3, -3)], [(-5, -5), (-3, -3)], [(5, -5), (3, -3)],
                  [(-5, 5), (-3, 3)], [(5, 5), (3, 3)]]),
    167: (-6, 6, [[(3, -12), (-3, -12), (-3, -5), (3, 0), (3, 9), (-3, 9)], [(-3, -5), (3, -5)], [(-3, 0), (3, 0)]]),
    168: (-5, 5, [[(-2, -12), (-2, -11)], [(2, -12), (2, -11)]]),
    175: (-6, 6, [[(-5, -14), (5, -14)]]),
    176: (-4, 4, [[(0, -12), (-2, -10), (0, -8), (2, -10), (0, -12)]]),
    198: (-10, 10, [[(-8, 9), (0, -12), (8, -12)], [(-4, 0), (6, 0)], [(0, -12), (0, 9), (8, 9)]]),
    223: (-7, 7, [[(-5, 9), (-5, -8), (-3, -12), (2, -12), (3, -9), (0, -4), (5, 1), (5, 6), (2, 9), (-1, 9)]]),
    230: (-9, 9, [[(-7, -3), (-4, -5), (0, -5), (0, 9), (-5, 9), (-7, 7), (-7, 4), (0, 2)],
                  [(0, 2), (7, 2), (7, -2), (5, -5), (2, -5), (0, -2)], [(0, 6), (3, 9), (7, 9)]]),
}


def flip(glyph):
    left, right, strokes = glyph
    return (left, right, [[(-x, -y - 3) for x, y in s] for s in strokes])


def compose(ascii_glyphs, code, lower_top):
    if code in ACCENTED:
        base, accent = ACCENTED[code]
        left, right, strokes = ascii_glyphs[ord(base) - 32]
        if base == "i":  # the dot gives way to the accent
            strokes = [s for s in strokes if len(s) > 2 or abs(s[0][1] - s[-1][1]) > 2]
        drop = LOWER_ACCENT_DROP if base.islower() and accent not in ("cedilla", "slash") else 0
        if base.islower() and accent == "slash":
            return left, right, strokes + [[(-6, 10), (6, -7)]]
        centre = 0
        return left, right, strokes + [[(x + centre, y + drop) for x, y in s] for s in HERSHEY_ACCENTS[accent]]
    if code in HERSHEY_SIGNS:
        return HERSHEY_SIGNS[code]
    if code == 161:
        return flip(ascii_glyphs[ord("!") - 32])
    if code == 191:
        return flip(ascii_glyphs[ord("?") - 32])
    return (-4, 4, [])


FONTS = [  # (file, last code)
    ("rowmans", 255), ("rowmand", 255), ("timesr", 255), ("rowmant", 255), ("greek", 127), ("scripts", 241),
    ("timesi", 127),
]


def stroke_words(glyph):
    left, right, strokes = glyph
    out = []
    for s in strokes:
        for k, (x, y) in enumerate(s):
            # The few points beyond the 6-bit cell (deep descenders of
            # brackets in the larger fonts) are pulled to its edge.
            X, Y = min(max(x - left + 10, 0), 63), min(max(20 - y, 0), 63)
            out.append(((3 if k == 0 else 2) << 12) | (X << 6) | Y)
    out.append(0)
    return right - left, out


def build_stroke_fonts():
    fonts, widths, starts, strokes = [], [], [], []
    blocks = [[[(0, 0)] * 12 for _ in range(11)] for _ in range(5)]
    for number, (name, last) in enumerate(FONTS, start=1):
        ascii_glyphs = read_jhf(name)
        glyphs = list(ascii_glyphs[:96])
        if last == 255:
            # Codes 128-159 share the glyphs of 96-127 (code - 63).
            glyphs += [compose(ascii_glyphs, c, -5) for c in range(160, 256)]
        elif last == 241:
            glyphs += [compose(ascii_glyphs, c + 32, -5) for c in range(128, 176)]
            glyphs += [compose(ascii_glyphs, c, -5) for c in range(224, 242)]
        stroke_base = len(strokes)
        glyph_base = len(widths)
        local = []
        for glyph in glyphs:
            width, words = stroke_words(glyph)
            local.append((width, len(strokes) - stroke_base))
            strokes.extend(words)
        assert len(strokes) - stroke_base < 32768
        block = number if number <= 4 else 0

        def index_of(code):
            if code < 128:
                return code - 31
            if number == 6:
                return code - 31 if code < 176 else code - 79
            return code - 63

        for width, start in local:
            widths.append(width)
            starts.append(start)
        if block:
            for k, code in enumerate(NATIONAL_CODES):
                starts[glyph_base + code - 32] = -(k + 1)
                widths[glyph_base + code - 32] = -(k + 1)
            for language, row in enumerate(LANGUAGES):
                blocks[block][language] = [local[index_of(code) - 1] for code in row]
        fonts.append((glyph_base, block, last, stroke_base))
    return fonts, widths, starts, strokes, blocks


def table(name, kind, values, per_line=16):
    lines = [f"inline constexpr {kind} {name}[] = {{"]
    for k in range(0, len(values), per_line):
        lines.append("    " + ", ".join(str(v) for v in values[k:k + per_line]) + ",")
    lines.append("};")
    return "\n".join(lines)


def main():
    words, low, high, languages = build_font0()
    fonts, widths, starts, strokes, blocks = build_stroke_fonts()
    print("// Stroke-font tables, made by graphics/kernel/fonts/make_stroke_fonts.py; do not edit.")
    print("//")
    print("// Fonts 1-7 are converted from the Hershey Fonts:")
    print("//   - The Hershey Fonts were originally created by Dr. A. V. Hershey while")
    print("//     working at the U. S. National Bureau of Standards.")
    print("//   - The format of the Font data in this distribution was originally")
    print("//     created by James Hurt, Cognition, Inc., 900 Technology Park Drive,")
    print("//     Billerica, MA 01821.")
    print("// Font 0 and the accents are this system's own design.")
    print()
    print("namespace kiro::detail::fontdata {")
    print()
    print(table("kFont0Words", "std::uint16_t", [f"0x{w:04X}" for w in words], 12))
    print(table("kFont0Low", "std::int32_t", low))
    print(table("kFont0High", "std::int32_t", high))
    print(table("kFont0Languages", "std::int32_t", [v for row in languages for v in row], 12))
    print("inline constexpr StrokeFont kStrokeFonts[] = {")
    for f in fonts:
        print(f"    {{{f[0]}, {f[1]}, {f[2]}, {f[3]}}},")
    print("};")
    print(table("kGlyphWidths", "std::int16_t", widths))
    print(table("kGlyphStarts", "std::int16_t", starts))
    print(table("kNationalWidths", "std::int16_t", [v[0] for b in blocks for row in b for v in row], 12))
    print(table("kNationalStarts", "std::int16_t", [v[1] for b in blocks for row in b for v in row], 12))
    print(table("kStrokes", "std::int16_t", strokes, 12))
    print()
    print("}  // namespace kiro::detail::fontdata")


main()
