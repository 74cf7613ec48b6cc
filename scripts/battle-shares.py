#!/usr/bin/env python3
"""Where one long battle without drawing spends its time: records the battle under `perf record` (with
DWARF call stacks, so that inlined and frame-pointer-less code is still attributed) and prints, for each
of a few parts of the simulation, the share of all samples that were inside it (inclusive). Given several
binaries it plays the same battle with each, alternating, so that their shares can be read side by side.

Usage: scripts/battle-shares.py [--level N] [--mode M] [--runs R] [--cpu C] [--part NAME=SYMBOL]... BIN...
  --level/--mode   the battle (default: level 11, hard; the longest shipped battle)
  --runs           recordings per binary, alternated; the median share is printed (default 3)
  --cpu            pin every run to this core (default: not pinned)
  --part           add a part: NAME is printed, SYMBOL is the function's demangled name without
                   its parameters (e.g. Bullet::on_die)
  --resources DIR  resource folder (default: this tree's)
Needs `perf` (linux-tools) and `c++filt`.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

PARTS = [
    ("battle frame (GameBoard::update)", "GameBoard::update"),
    ("shots built (Bullet::create)", "Bullet::create"),
    ("units built (Unit::init)", "Unit::init"),
    ("descriptions applied (NodeExt::load)", "NodeExt::load"),
    ("actions built (load_action)", "xmlLoader::load_action"),
    ("shot effects (ShootsEffectsCreate)", "ShootsEffectsCreate"),
    ("bullet flight (Bullet::readyfireStep)", "Bullet::readyfireStep"),
    ("bullet impact (Bullet::on_die)", "Bullet::on_die"),
    ("events run (NodeExt::runEvent)", "NodeExt::runEvent"),
    ("description files checked (descriptions::unit)", "descriptions::unit"),
    ("target assignment (refreshTargetsForTowers)", "refreshTargetsForTowers"),
    ("actions stepped (ActionManager::update)", "eng::ActionManager::update"),
]


def record(binary, args, out):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    with tempfile.TemporaryDirectory(prefix="bg_shares_") as userdata:
        cmd = ["perf", "record", "-q", "-F", "1000", "--call-graph", "dwarf,16384", "-o", out]
        if args.cpu is not None:
            cmd = ["taskset", "-c", str(args.cpu)] + cmd
        cmd += [binary, "--resources", args.resources, "--userdata", userdata, "--headless", "--null-video",
                "--battle", str(args.level), "--mode", args.mode, "--autoplay", "--fixed-dt", "0.0166667",
                "--seed", "7", "--max-seconds", "3600"]
        subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


def shares(data, parts):
    script = subprocess.run(["perf", "script", "-i", data], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            check=True).stdout
    demangled = subprocess.run(["c++filt"], input=script, stdout=subprocess.PIPE, check=True).stdout
    total = 0
    hits = [0] * len(parts)
    frames = set()

    def flush():
        nonlocal total
        if not frames:
            return
        total += 1
        for i, (_, symbol) in enumerate(parts):
            if symbol in frames:
                hits[i] += 1

    for line in demangled.decode(errors="replace").splitlines():
        if not line.strip():
            flush()
            frames = set()
        elif line[0] in " \t":
            fields = line.strip().split(" ", 1)
            if len(fields) == 2:
                # "name+0xOFFSET (object)": the function's name alone
                frames.add(re.sub(r"\+0x[0-9a-f]+$", "", re.sub(r"\s*\([^()]*\)$", "", fields[1])))
    flush()
    return [100.0 * h / max(total, 1) for h in hits], total


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("binaries", nargs="+")
    p.add_argument("--level", type=int, default=11)
    p.add_argument("--mode", default="hard")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--cpu", type=int)
    p.add_argument("--part", action="append", default=[])
    p.add_argument("--resources", default=os.path.join(here, "resources"))
    args = p.parse_args()
    parts = list(PARTS)
    for extra in args.part:
        name, _, symbol = extra.partition("=")
        if not symbol:
            sys.exit("battle-shares: --part expects NAME=SYMBOL, got '%s'" % extra)
        parts.append((name, symbol))
    results = {b: [] for b in args.binaries}
    with tempfile.TemporaryDirectory(prefix="bg_shares_") as work:
        for run in range(args.runs):
            for k, binary in enumerate(args.binaries):
                data = os.path.join(work, "perf-%d-%d.data" % (run, k))
                record(os.path.abspath(binary), args, data)
                results[binary].append(shares(data, parts))
                os.remove(data)
    print("level %d %s, %d recording(s) per binary, median share of all samples (inclusive)" %
          (args.level, args.mode, args.runs))
    width = max(len(name) for name, _ in parts)
    header = " " * width + "".join("  %12s" % ("bin %d" % (k + 1)) for k in range(len(args.binaries)))
    print(header)
    for i, (name, _) in enumerate(parts):
        cells = ""
        for binary in args.binaries:
            cells += "  %11.1f%%" % statistics.median(r[0][i] for r in results[binary])
        print(name.ljust(width) + cells)
    print("samples".ljust(width) +
          "".join("  %12d" % statistics.median(r[1] for r in results[b]) for b in args.binaries))
    for k, binary in enumerate(args.binaries):
        print("bin %d: %s" % (k + 1, binary))


if __name__ == "__main__":
    main()
