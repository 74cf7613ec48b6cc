#!/usr/bin/env python3
"""Renders the hero-room recipes of art/heroes.py into loose PNG pictures (rsvg-convert only)."""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "art"))
import heroes  # noqa: E402

RES = os.path.join(ROOT, "resources")


def main():
    pictures = heroes.build()
    with tempfile.TemporaryDirectory() as tmp:
        for i, (rel, text) in enumerate(sorted(pictures.items())):
            src = os.path.join(tmp, "p%03d.svg" % i)
            with open(src, "w") as f:
                f.write(text)
            out = os.path.join(RES, rel)
            os.makedirs(os.path.dirname(out), exist_ok=True)
            subprocess.run(["rsvg-convert", src, "-o", out], check=True)
    print("hero pictures: %d" % len(pictures))


if __name__ == "__main__":
    main()
