#!/usr/bin/python3
"""Makes the word font "YUHelv" (assets/yhelvb.fon) and its licence file.

The dictionary stores the Serbian letters as their 7-bit YUSCII codes, so the word font must draw
the ten ASCII codes @ [ \\ ] ^ ` { | } ~ as the Serbian letters Ž Š Đ Ć Č ž š đ ć č. We take
DejaVu Sans Bold, point those ten code points at the glyphs of the Serbian letters, keep only the
characters the program can show (Windows-1250 text and the usual Latin ranges), and rename the
family, as the font's licence asks of a modified font.

The result is a TrueType file under the name the program loads ("yhelvb.fon"); Qt reads fonts by
their content, not their file name.

Usage: /usr/bin/python3 assets/make_font.py [SOURCE.ttf]   (needs fontTools; Debian: python3-fonttools)
"""

import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
OUTPUT = os.path.join(HERE, "yhelvb.fon")
LICENSE = os.path.join(HERE, "LICENSE-yhelvb.txt")

FAMILY = "YUHelv"
STYLE = "Bold"

# YUSCII: the ASCII code on the left is drawn as the Serbian letter on the right.
YUSCII_LETTERS = {
    "@": "\u017d",  # Ž
    "[": "\u0160",  # Š
    "\\": "\u0110",  # Đ
    "]": "\u0106",  # Ć
    "^": "\u010c",  # Č
    "`": "\u017e",  # ž
    "{": "\u0161",  # š
    "|": "\u0111",  # đ
    "}": "\u0107",  # ć
    "~": "\u010d",  # č
}


def kept_code_points():
    """Basic Latin, Latin-1, Latin Extended-A, the Windows-1250 repertoire, general punctuation."""
    points = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | set(range(0x100, 0x180))
    points |= set(range(0x2000, 0x2070))
    for byte in range(0x80, 0x100):
        try:
            points.add(ord(bytes([byte]).decode("cp1250")))
        except UnicodeDecodeError:
            pass  # the five bytes that Windows-1250 leaves undefined
    return points


def remap_yuscii(font):
    """Points the ten ASCII codes at the glyphs of the Serbian letters, in every Unicode cmap."""
    for table in font["cmap"].tables:
        if not table.isUnicode():
            continue
        for ascii_char, letter in YUSCII_LETTERS.items():
            glyph = table.cmap.get(ord(letter))
            if glyph is None:
                raise SystemExit(f"source font has no glyph for U+{ord(letter):04X}")
            table.cmap[ord(ascii_char)] = glyph


def rename(font):
    """Gives the font its own family name; keeps the copyright, trademark and licence records."""
    name = font["name"]
    keep = {0: None, 7: None, 13: None, 14: None}
    kept = {r.nameID: r.toUnicode() for r in name.names if r.nameID in keep}
    version = name.getDebugName(5) or "Version 1.0"
    name.names = []
    records = {
        1: FAMILY,
        2: STYLE,
        3: f"{FAMILY} {STYLE}; {version}",
        4: f"{FAMILY} {STYLE}",
        5: version,
        6: f"{FAMILY}-{STYLE}",
        16: FAMILY,
        17: STYLE,
    }
    records.update(kept)
    for name_id, text in sorted(records.items()):
        name.setName(text, name_id, 3, 1, 0x409)  # Windows, Unicode BMP, English (US)
        name.setName(text, name_id, 1, 0, 0)  # Macintosh, Roman, English
    os2 = font["OS/2"]
    os2.usWeightClass = 700
    os2.fsSelection = (os2.fsSelection | 0x20) & ~0x41  # BOLD on; ITALIC and REGULAR off
    font["head"].macStyle = (font["head"].macStyle | 0x1) & ~0x2  # bold, not italic
    # The source's descriptive tables carry its old name.
    for tag in ("FFTM",):
        if tag in font:
            del font[tag]


def write_license(font, source):
    licence_text = font["name"].getDebugName(13) or ""
    copyright_text = font["name"].getDebugName(0) or ""
    with open(LICENSE, "w", encoding="utf-8", newline="\n") as out:
        out.write(
            "The word font YUHelv (yhelvb.fon)\n"
            "=================================\n\n"
            f"Made by assets/make_font.py from {os.path.basename(source)} (DejaVu fonts, version\n"
            f"{font['name'].getDebugName(5)}). Changes made to the original:\n\n"
            "- the character codes @ [ \\ ] ^ ` { | } ~ are drawn with the glyphs of the letters\n"
            "  Ž Š Đ Ć Č ž š đ ć č (the 7-bit YUSCII codes of the Serbian Latin letters), so the\n"
            "  original glyphs of those ten ASCII characters are not reachable any more;\n"
            "- only Basic Latin, Latin-1, Latin Extended-A, the Windows-1250 repertoire and the\n"
            "  general punctuation are kept;\n"
            "- the font is renamed: family \"YUHelv\", style Bold, PostScript name YUHelv-Bold. The\n"
            "  new name contains neither \"Bitstream\", \"Vera\", \"Tavmjong Bah\" nor \"Arev\", as the\n"
            "  licence below asks of modified fonts.\n\n"
            "These changes are in the public domain. The licence of the original font follows.\n\n"
            "-----------------------------------------------------------------------------------\n\n"
        )
        out.write(copyright_text.strip() + "\n\n")
        out.write(licence_text.strip() + "\n")


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    font = TTFont(source, recalcTimestamp=False)
    remap_yuscii(font)

    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.glyph_names = True  # keeps the glyph names readable in font tools
    options.recalc_timestamp = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(kept_code_points()))
    subsetter.subset(font)

    rename(font)
    font.save(OUTPUT, reorderTables=True)
    font.close()
    write_license(TTFont(OUTPUT), source)
    print(f"wrote {OUTPUT} ({os.path.getsize(OUTPUT)} bytes) and {LICENSE}")


if __name__ == "__main__":
    main()
