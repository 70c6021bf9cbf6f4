#!/usr/bin/env python3
"""Cuts the game's fonts down to the characters it can show.

The Noto fonts in Debian's packages cover far more than the game writes; shipping
them whole would put ~20 MB (most of it the CJK collection) into every download.
This keeps, per font, the characters of every string value found in the string
tables and scene files (any JSON under the given folders, whatever its structure),
plus printable ASCII, Latin-1, the digits and punctuation the game formats numbers
and captions with. The Latin faces keep their whole Latin, Greek and Cyrillic
repertoire (a player's name or a future language costs no rebuild of the fonts).

A face later in the fallback chain drops what an earlier face already covers, since
the text renderer takes each character from the first face that has it; only the
few characters a run of that script needs between its letters (spaces, digits,
common punctuation) stay, so a run is not split to fetch a space.

Han characters are drawn differently in Japan, Korea and China, so the CJK collection
gives three faces: the Japanese and the Korean one keep only what their own string
table (strings/ja.json, strings/ko.json) writes, and are asked first while that
language is shown; the Simplified Chinese one keeps every CJK character and serves
all other languages.

Usage: subset_fonts.py OUT_DIR JSON_DIR_OR_FILE...
"""
import json
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

NOTO = "/usr/share/fonts/truetype/noto"
NOTO_CJK = "/usr/share/fonts/opentype/noto"

# (output name, source file, font number in a collection, language), in fallback
# order; the runtime's chain (engine/text/Font.cpp) lists the same names. A face with a
# language keeps the characters of that language's table only and takes nothing away
# from the faces after it (they still serve every other language).
def faces(weight):
    return [
        ("NotoSans-" + weight + ".ttf", os.path.join(NOTO, "NotoSans-" + weight + ".ttf"), 0, None),
        ("NotoSansArabic-" + weight + ".ttf", os.path.join(NOTO, "NotoSansArabic-" + weight + ".ttf"), 0, None),
        ("NotoSansHebrew-" + weight + ".ttf", os.path.join(NOTO, "NotoSansHebrew-" + weight + ".ttf"), 0, None),
        ("NotoSansDevanagari-" + weight + ".ttf", os.path.join(NOTO, "NotoSansDevanagari-" + weight + ".ttf"), 0,
         None),
        ("NotoSansThai-" + weight + ".ttf", os.path.join(NOTO, "NotoSansThai-" + weight + ".ttf"), 0, None),
        # Font numbers 0, 1 and 2 of the collection: the Japanese, Korean and Simplified
        # Chinese faces. Each one's cmap maps every ideograph, kana and hangul syllable.
        ("NotoSansCJKjp-" + weight + ".otf", os.path.join(NOTO_CJK, "NotoSansCJK-" + weight + ".ttc"), 0, "ja"),
        ("NotoSansCJKkr-" + weight + ".otf", os.path.join(NOTO_CJK, "NotoSansCJK-" + weight + ".ttc"), 1, "ko"),
        ("NotoSansCJK-" + weight + ".otf", os.path.join(NOTO_CJK, "NotoSansCJK-" + weight + ".ttc"), 2, None),
    ]

LATIN_REPERTOIRE = [(0x20, 0x24F), (0x370, 0x3FF), (0x400, 0x52F), (0x1E00, 0x1EFF), (0x2000, 0x206F),
                    (0x20A0, 0x20CF), (0x2100, 0x214F)]
# Locale digits, grouping and decimal marks, and punctuation of the game's languages.
EXTRA = ([(0x660, 0x66D), (0x6F0, 0x6F9), (0x966, 0x96F), (0xE50, 0xE59), (0x3000, 0x303F), (0xFF01, 0xFF5E)] +
         [(c, c) for c in (0x60C, 0x61B, 0x61F, 0x640, 0x964, 0x965, 0x2026, 0x2022, 0x2013, 0x2014, 0x2018,
                           0x2019, 0x201C, 0x201D, 0x202F, 0x2009, 0x200C, 0x200D, 0x30FB, 0x30FC, 0x25CC)])
# What every script face keeps for runs of its own script.
RUN_COMMON = set(range(0x20, 0x40)) | {0xA0, 0x200C, 0x200D, 0x25CC}
# ... and what a CJK face of one language keeps besides its table's characters: the
# punctuation and full-width forms, whose shapes differ between the languages too.
CJK_COMMON = set(range(0x3000, 0x3040)) | set(range(0xFF01, 0xFF5F)) | {0x30FB, 0x30FC}


def ranges(rs):
    out = set()
    for a, b in rs:
        out.update(range(a, b + 1))
    return out


def strings_of(value, out):
    if isinstance(value, str):
        out.append(value)
    elif isinstance(value, dict):
        for k, v in value.items():
            strings_of(k, out)
            strings_of(v, out)
    elif isinstance(value, list):
        for v in value:
            strings_of(v, out)


def json_files(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, _, names in sorted(os.walk(p)):
                for n in sorted(names):
                    if n.endswith(".json"):
                        yield os.path.join(root, n)
        elif os.path.isfile(p):
            yield p


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out_dir, inputs = sys.argv[1], sys.argv[2:]
    used = ranges([(0x20, 0x7E), (0xA0, 0xFF)] + EXTRA)
    by_language = {}  # "ja": the characters of strings/ja.json
    for path in json_files(inputs):
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            sys.exit("subset_fonts: %s: %s" % (path, e))
        texts = []
        strings_of(doc, texts)
        chars = set(ord(c) for t in texts for c in t if ord(c) >= 0x20)
        used |= chars
        folder, name = os.path.split(path)
        if os.path.basename(folder) == "strings" and name.endswith(".json"):
            by_language.setdefault(name[:-5], set()).update(chars)
    os.makedirs(out_dir, exist_ok=True)
    total = 0
    for weight in ("Bold", "Regular"):
        covered = set()
        for i, (name, src, number, language) in enumerate(faces(weight)):
            cmap = set(TTFont(src, fontNumber=number, lazy=True).getBestCmap().keys())
            if i == 0:
                want = used | ranges(LATIN_REPERTOIRE)
            elif language:
                want = (by_language.get(language, set()) - covered) | RUN_COMMON | CJK_COMMON
            else:
                want = (used - covered) | RUN_COMMON
            want &= cmap
            if not language:
                covered |= want
            opts = subset.Options()
            opts.font_number = number
            opts.layout_features = ["*"]  # shaping needs every feature of the kept scripts
            opts.hinting = False  # glyphs are rasterised unhinted
            opts.notdef_outline = True
            opts.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]  # names and the licence
            opts.drop_tables += ["DSIG"]
            font = subset.load_font(src, opts, dontLoadGlyphNames=True)
            sub = subset.Subsetter(opts)
            sub.populate(unicodes=sorted(want))
            sub.subset(font)
            dst = os.path.join(out_dir, name)
            subset.save_font(font, dst + ".tmp", opts)
            os.replace(dst + ".tmp", dst)
            total += os.path.getsize(dst)
            print("%s: %d characters, %d bytes" % (name, len(want), os.path.getsize(dst)))
    print("fonts: %d bytes in all" % total)


if __name__ == "__main__":
    main()
