#!/usr/bin/python3
"""Puts the page's own texts into its shell: the game's language list and, for each language,
the text tables that the page shows (its loading and end cards, the host's payment card, how
prices are written).

    page_texts.py SHELL_IN SHELL_OUT [--assets DIR]

The tables are the game's own (assets/DateFile/), read by the game's rules for text tables:
a key, spaces, then the text; '#' starts a note; a text in double quotes keeps its outer
spaces; "\\n" is a line break and "\\\\" a backslash. The shell's `/*@PAGE_TEXTS@*/null` is
replaced by a JSON object {"languages": [...], "texts": {"en": {...}, ...}}.
"""
import argparse
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# The tables the page shows texts from.
TABLES = ["Common", "Host", "Page"]
PLACEHOLDER = "/*@PAGE_TEXTS@*/null"
KEY = re.compile(r"^[A-Za-z0-9._-]+$")


def unescape(text):
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        text = text[1:-1]
    return re.sub(r"\\([n\\])", lambda m: "\n" if m.group(1) == "n" else "\\", text)


def read_texts(path):
    """The texts of a text table, {} when the file is missing (as the game reads it)."""
    texts = {}
    try:
        raw = path.read_text(encoding="utf-8-sig")
    except FileNotFoundError:
        print(f"page_texts: no {path}", file=sys.stderr)
        return texts
    for number, line in enumerate(raw.split("\n"), 1):
        line = line.rstrip()
        if not line or line.startswith("#"):
            continue
        parts = line.split(None, 1)
        if line[0].isspace() or not KEY.match(parts[0]) or len(parts) < 2:
            print(f"page_texts: {path}:{number}: left out", file=sys.stderr)
            continue
        texts.setdefault(parts[0], unescape(parts[1]))
    return texts


def page_texts(assets):
    date_file = assets / "DateFile"
    languages = []
    for code, rest in read_texts(date_file / "Languages.txt").items():
        words = rest.split(None, 3)
        if len(words) == 4 and re.fullmatch(r"[A-Za-z0-9_]+", words[1]):
            languages.append({"code": code, "folder": words[1], "label": words[2],
                              "name": words[3]})
    texts = {}
    for language in languages:
        merged = {}
        for table in TABLES:
            for key, text in read_texts(date_file / language["folder"] / f"{table}.txt").items():
                merged.setdefault(key, text)
        texts[language["code"]] = merged
    return {"languages": languages, "texts": texts}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("shell_in")
    ap.add_argument("shell_out")
    ap.add_argument("--assets", default=str(ROOT / "assets"))
    args = ap.parse_args()
    shell = pathlib.Path(args.shell_in).read_text(encoding="utf-8")
    if shell.count(PLACEHOLDER) != 1:
        sys.exit(f"page_texts: {args.shell_in} must hold {PLACEHOLDER} once")
    data = page_texts(pathlib.Path(args.assets))
    if not data["languages"]:
        sys.exit("page_texts: no language in DateFile/Languages.txt")
    # "</" never appears inside the script's JSON, whatever a translator writes.
    blob = json.dumps(data, ensure_ascii=False, separators=(",", ":")).replace("</", "<\\/")
    pathlib.Path(args.shell_out).write_text(shell.replace(PLACEHOLDER, blob), encoding="utf-8")


if __name__ == "__main__":
    main()
