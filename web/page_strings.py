#!/usr/bin/env python3
"""Writes page-strings.js: the web page's own captions (its loading bar, the
turn-your-phone overlay, its error and second-tab messages) in every language of the
game's string tables, so the page speaks the player's language before the game module
is even downloaded.

The page's captions are the keys of assets/strings/en.json that index.html uses, as
T('...') calls or as the text of an element marked data-caption. Usage:
  page_strings.py STRINGS_DIR INDEX_HTML OUT_JS
"""
import html
import json
import pathlib
import re
import sys


def main(strings_dir, index_html, out_js):
    page = pathlib.Path(index_html).read_text(encoding="utf-8")
    used = set(re.findall(r"\bT\('((?:[^'\\]|\\.)*)'", page))
    used |= {html.unescape(m.strip()) for m in re.findall(r"<[^>]*\bdata-caption\b[^>]*>([^<]*)<", page)}
    english = json.loads((pathlib.Path(strings_dir) / "en.json").read_text(encoding="utf-8"))["strings"]
    missing = sorted(k for k in used if k not in english)
    if missing:
        sys.exit(f"{index_html}: captions missing from {strings_dir}/en.json: {missing}")
    tables = {}
    for path in sorted(pathlib.Path(strings_dir).glob("*.json")):
        doc = json.loads(path.read_text(encoding="utf-8"))
        strings = doc.get("strings")
        # English is the keys themselves; the pseudo-language is made by the game.
        if doc.get("language") == "en" or not isinstance(strings, dict):
            continue
        tables[doc["language"]] = {
            "direction": doc.get("direction", "ltr"),
            "strings": {k: strings[k] for k in sorted(used) if k in strings},
        }
    text = json.dumps(tables, ensure_ascii=False, separators=(",", ":"), sort_keys=True)
    pathlib.Path(out_js).write_text(
        "// Written by web/page_strings.py from assets/strings: the page's own captions.\n"
        f"window.BUSLINE_PAGE_STRINGS = {text};\n", encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
