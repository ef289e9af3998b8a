#!/usr/bin/env python3
"""Generates machine/font_data.cpp: the 8x8 glyphs of code page 437.

The glyphs come from the console font Uni2-VGA8.psf.gz of Debian's
console-setup-linux package (console fonts are in the public domain). The font
carries a Unicode table; every code page 437 code point 0..255 is mapped to its
Unicode character and the glyph that the table gives for it is taken. Code
points without a glyph of their own get a similar glyph (FALLBACKS below);
they are listed in the generated file.

Usage: make_font.py [path/to/Uni2-VGA8.psf.gz] > machine/font_data.cpp
"""

import gzip
import sys

DEFAULT_FONT = "/usr/share/consolefonts/Uni2-VGA8.psf.gz"

# The display glyphs of the control code points 0..31 and 127.
CONTROL_GLYPHS = [
    "\u0000", "\u263a", "\u263b", "\u2665", "\u2666", "\u2663", "\u2660", "\u2022",
    "\u25d8", "\u25cb", "\u25d9", "\u2642", "\u2640", "\u266a", "\u266b", "\u263c",
    "\u25ba", "\u25c4", "\u2195", "\u203c", "\u00b6", "\u00a7", "\u25ac", "\u21a8",
    "\u2191", "\u2193", "\u2192", "\u2190", "\u221f", "\u2194", "\u25b2", "\u25bc",
]

# Code points whose own character has no glyph in the font. Each entry is, in
# order of preference, either another character whose glyph is used, a pair
# ("mirror", character) for that glyph flipped left to right within its seven
# columns, or a glyph drawn here as eight rows of "#" and ".".
FALLBACKS = {
    0x00: ["\u0020"],            # blank cell
    0x10: ["\u25b6"],            # right-pointing triangle
    0x11: ["\u25c0"],            # left-pointing triangle
    0x9E: [[                      # peseta sign: a small "P" with "ts"
        "###.....",
        "#..#....",
        "#..#.#..",
        "###.###.",
        "#....#..",
        "#....#.#",
        "#.....#.",
        "........",
    ]],
    0xA9: [("mirror", "\u00ac")],  # reversed not sign
    0xEC: [[                      # infinity
        "........",
        "........",
        ".##.##..",
        "#..#..#.",
        "#..#..#.",
        ".##.##..",
        "........",
        "........",
    ]],
    0xEF: [[                      # intersection
        "........",
        ".####...",
        "##..##..",
        "##..##..",
        "##..##..",
        "##..##..",
        "##..##..",
        "........",
    ]],
    0xF0: [[                      # identical to: three bars
        "........",
        ".######.",
        "........",
        ".######.",
        "........",
        ".######.",
        "........",
        "........",
    ]],
}


def mirrored(glyph):
    out = []
    for row in glyph:
        bits = row >> 1  # the seven glyph columns; the eighth is the gap
        rev = int(f"{bits:07b}"[::-1], 2)
        out.append((rev << 1) | (row & 1))
    return bytes(out)


def drawn(rows):
    if len(rows) != 8 or any(len(r) != 8 for r in rows):
        sys.exit("a drawn glyph needs 8 rows of 8 columns")
    return bytes(int(r.replace("#", "1").replace(".", "0"), 2) for r in rows)


def resolve(alt, glyphs, table):
    """Returns (glyph, description) for a fallback entry, or None."""
    if isinstance(alt, str):
        if alt in table:
            return glyphs[table[alt]], f"the glyph of U+{ord(alt):04X}"
        return None
    if isinstance(alt, tuple) and alt[0] == "mirror":
        if alt[1] in table:
            return mirrored(glyphs[table[alt[1]]]), f"the glyph of U+{ord(alt[1]):04X} mirrored"
        return None
    return drawn(alt), "a glyph drawn in tools/font/make_font.py"


def cp437_unicode(code):
    if code < 0x20:
        return CONTROL_GLYPHS[code]
    if code == 0x7F:
        return "\u2302"
    return bytes([code]).decode("cp437")


def read_psf1(path):
    data = gzip.open(path, "rb").read()
    if data[0:2] != b"\x36\x04":
        sys.exit(f"{path}: not a PSF1 font")
    mode, height = data[2], data[3]
    if height != 8:
        sys.exit(f"{path}: glyphs are {height} rows high, 8 needed")
    count = 512 if mode & 1 else 256
    if not mode & 2:
        sys.exit(f"{path}: the font has no Unicode table")
    glyphs = [data[4 + i * 8: 4 + i * 8 + 8] for i in range(count)]
    table = {}
    pos = 4 + count * 8
    for index in range(count):
        in_sequence = False
        while True:
            value = int.from_bytes(data[pos:pos + 2], "little")
            pos += 2
            if value == 0xFFFF:
                break
            if value == 0xFFFE:
                in_sequence = True  # combining sequences follow: not used here
                continue
            if not in_sequence:
                table.setdefault(chr(value), index)
    return glyphs, table


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_FONT
    glyphs, table = read_psf1(path)
    rows = []
    substituted = []
    for code in range(256):
        wanted = cp437_unicode(code)
        if wanted in table:
            rows.append(glyphs[table[wanted]])
            continue
        for alt in FALLBACKS.get(code, []):
            found = resolve(alt, glyphs, table)
            if found is not None:
                rows.append(found[0])
                substituted.append((code, wanted, found[1]))
                break
        else:
            sys.exit(f"no glyph for code point 0x{code:02X} (U+{ord(wanted):04X})")

    out = []
    out.append("// Generated by tools/font/make_font.py; do not edit by hand.")
    out.append("//")
    out.append("// The 8x8 glyphs of code page 437, one byte per row from top to bottom,")
    out.append("// the most significant bit being the leftmost pixel.")
    out.append("//")
    out.append("// Source: the console font Uni2-VGA8.psf.gz of Debian's console-setup-linux")
    out.append("// package. Licence: public domain (the package's copyright file: \"All")
    out.append("// console fonts are public domain by nature\").")
    out.append("//")
    if substituted:
        out.append("// Code points without a glyph of their own in the font, and what they show:")
        for code, wanted, shown in substituted:
            out.append(f"//   0x{code:02X} (U+{ord(wanted):04X}): {shown}")
    else:
        out.append("// Every code point has a glyph of its own in the font.")
    out.append("")
    out.append('#include "machine/font.hpp"')
    out.append("")
    out.append("namespace marevol {")
    out.append("")
    out.append("const std::array<std::array<std::uint8_t, 8>, 256> kFont8x8 = {{")
    for code, glyph in enumerate(rows):
        body = ", ".join(f"0x{b:02X}" for b in glyph)
        out.append(f"    {{{{{body}}}}},  // 0x{code:02X}")
    out.append("}};")
    out.append("")
    out.append("}  // namespace marevol")
    print("\n".join(out))


if __name__ == "__main__":
    main()
