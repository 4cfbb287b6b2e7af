#!/usr/bin/python3
"""Makes the page's UI font: the CJK font cut down to the characters the game can show.

    subset_font.py OUT.ttf [--font PATH]

The characters are every printable ASCII character (numbers, scores, prices, typed names)
plus every other character found in the game's texts: the prefabs, scenes and tables under
assets/ and the string literals of the C++ sources. Every character of the text tables of
every language (assets/DateFile/) must be in the font: one that is not stops the build.
Uses Debian's fonttools.
"""
import argparse
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SOURCE_DIRS = ["engine", "framework", "game", "shooting", "ui", "services", "app"]
# Punctuation the game's messages may build at run time, beyond what the files hold.
EXTRA = "，。！？：；、…—·￥¥％（）《》「」“”‘’＋－×÷"


def game_characters():
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars.update(EXTRA)
    files = [p for p in (ROOT / "assets").rglob("*") if p.suffix in (".json", ".txt")]
    for d in SOURCE_DIRS:
        files += [p for p in (ROOT / d).rglob("*") if p.suffix in (".cpp", ".h")]
    for path in files:
        try:
            text = path.read_text(encoding="utf-8")
        except (UnicodeDecodeError, OSError) as err:
            print(f"subset_font: skipping {path}: {err}", file=sys.stderr)
            continue
        chars.update(ch for ch in text if ord(ch) > 0x7F and ch.isprintable())
    return "".join(sorted(chars))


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
