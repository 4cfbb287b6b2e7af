#!/usr/bin/python3
"""Makes the page's UI font: the CJK font cut down to the characters the game can show.

    subset_font.py OUT.ttf [--font PATH]

The characters are every printable ASCII character (numbers, scores, prices, typed names)
plus every character of the game's text tables (assets/DateFile/) and of the texts that the
templates under assets/ carry. Every character of the text tables of
every language (assets/DateFile/) must be in the font: one that is not stops the build.
Uses Debian's fonttools.
"""
import argparse
import json
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
# Punctuation the game's messages may build at run time, beyond what the files hold.
EXTRA = "，。！？：；、…—·￥¥％（）《》「」“”‘’＋－×÷"


def game_characters():
    """ASCII, the punctuation above, and what the text tables of every language hold (with the
    texts that templates carry before a table's text replaces them): every text a player reads
    comes from the tables, so log lines and comments in the sources need no glyphs."""
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars.update(EXTRA)
    for path in sorted((ROOT / "assets" / "DateFile").rglob("*.txt")):
        chars.update(ch for ch in path.read_text(encoding="utf-8") if ord(ch) > 0x7F and ch.isprintable())
    for path in sorted((ROOT / "assets").rglob("*.json")):
        try:
            data = json.loads(path.read_text(encoding="utf-8"))
        except (UnicodeDecodeError, OSError, ValueError) as err:
            print(f"subset_font: skipping {path}: {err}", file=sys.stderr)
            continue
        for text in template_texts(data):
            chars.update(ch for ch in text if ord(ch) > 0x7F and ch.isprintable())
    return "".join(sorted(chars))


def template_texts(node):
    """The "text" values of a template's components."""
    if isinstance(node, dict):
        for key, value in node.items():
            if key == "text" and isinstance(value, str):
                yield value
            else:
                yield from template_texts(value)
    elif isinstance(node, list):
        for value in node:
            yield from template_texts(value)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out")
    ap.add_argument("--font", default=DEFAULT_FONT)
    args = ap.parse_args()
    if not pathlib.Path(args.font).is_file():
        sys.exit(f"subset_font: no font at {args.font} (Debian package fonts-wqy-microhei)")
    text = game_characters()
    subset.main([
        args.font, "--font-number=0", f"--text={text}", f"--output-file={args.out}",
        "--layout-features=*", "--no-hinting", "--desubroutinize", "--name-IDs=*",
        "--notdef-outline",
    ])
    # What a player reads in any language must be drawable: no character of the text tables
    # may be missing from the font (it would show as an empty box).
    cmap = TTFont(args.out).getBestCmap()
    missing = {}
    for table in sorted((ROOT / "assets" / "DateFile").rglob("*.txt")):
        for ch in table.read_text(encoding="utf-8"):
            if ch.isprintable() and not ch.isspace() and ord(ch) not in cmap:
                missing.setdefault(ch, table.relative_to(ROOT))
    if missing:
        # On standard output: scripts/web keeps fontTools' warnings on standard error quiet.
        print("subset_font: the font has no " + ", ".join(
            f"{ch!r} (U+{ord(ch):04X}, {where})" for ch, where in sorted(missing.items())))
        sys.exit(1)
    size = pathlib.Path(args.out).stat().st_size
    print(f"subset_font: {len(text)} characters, {size // 1024} KB -> {args.out}")


if __name__ == "__main__":
    main()
