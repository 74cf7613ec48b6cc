#!/usr/bin/env python3
"""Merges translations (key TAB english TAB german, one per line) into the language packs, sorted by key."""
import html
import re
import sys
from pathlib import Path

PACKS = {"en": 1, "de": 2}
ENTRY = re.compile(r"<key>(.*?)</key>\s*<string>(.*?)</string>", re.S)


def read_pack(path):
    text = path.read_text(encoding="utf-8") if path.exists() else ""
    return {html.unescape(k): html.unescape(v) for k, v in ENTRY.findall(text)}


def write_pack(path, entries):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>"]
    for key in sorted(entries):
        lines.append(f"\t<key>{html.escape(key, quote=False)}</key>")
        lines.append(f"\t<string>{html.escape(entries[key], quote=False)}</string>")
    lines += ["</dict>", "</plist>", ""]
    path.write_text("\n".join(lines), encoding="utf-8")


def main(argv):
    if len(argv) < 2:
        print("usage: merge_keys.py KEYS.tsv [LANGDIR]", file=sys.stderr)
        return 2
    rows = [line.rstrip("\n").split("\t") for line in Path(argv[1]).read_text(encoding="utf-8").splitlines()
            if line.strip() and not line.startswith("#")]
    langdir = Path(argv[2]) if len(argv) > 2 else Path(__file__).resolve().parents[2] / "resources" / "lang"
    for lang, column in PACKS.items():
        path = langdir / f"{lang}.plist"
        entries = read_pack(path)
        for row in rows:
            if len(row) <= column or "#" in row[column]:
                print(f"merge_keys: {argv[1]}: skipping malformed row {row[0]!r}", file=sys.stderr)
                continue
            entries[row[0]] = row[column]
        write_pack(path, entries)
        print(f"{path}: {len(entries)} keys")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
