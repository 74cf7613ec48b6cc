#!/usr/bin/env python3
"""Checks the content by running the game's own checker (brassguard --check-content), which reads every file
through the loaders the game uses. Usage: tools/check_content.py [RESOURCES] [--overlay DIR]...
The binary is $BRASSGUARD, else build/release/brassguard (make build makes it)."""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main(argv):
    binary = os.environ.get("BRASSGUARD") or os.path.join(ROOT, "build", "release", "brassguard")
    if not os.access(binary, os.X_OK):
        sys.stderr.write("check_content: %s not found; run make build first (or set BRASSGUARD)\n" % binary)
        return 2
    args = list(argv)
    command = [binary, "--check-content"]
    if args and not args[0].startswith("--"):
        command += ["--resources", os.path.abspath(args.pop(0))]
    command += args
    return subprocess.call(command)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
