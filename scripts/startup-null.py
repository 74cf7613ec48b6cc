#!/usr/bin/env python3
"""Start-up without drawing, side by side: `--version` alone and a null-video battle stopped after its first
frame, for each binary given, alternating runs, pinned to one core; medians of wall and CPU time.

Usage: scripts/startup-null.py [--runs 21] [--cpu 5] [--levels "10:hard 0:normal 11:hard"] BIN [BIN...]
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time


def run_once(cmd, cpu):
    full = (["taskset", "-c", str(cpu)] if cpu is not None else []) + cmd
    start = time.perf_counter()
    proc = subprocess.Popen(full, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("startup-null: %s exited with %d" % (" ".join(full), os.waitstatus_to_exitcode(status)))
    return wall * 1000.0, (usage.ru_utime + usage.ru_stime) * 1000.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=21)
    ap.add_argument("--cpu", default=None)
    ap.add_argument("--levels", default="10:hard 0:normal 11:hard")
    ap.add_argument("binaries", nargs="+")
    a = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="bg_startup_null_") as userdata:
        cases = [("--version", lambda b: [b, "--version"])]
        for spec in a.levels.split():
            level, mode = spec.split(":")
            cases.append(("level %s %s, 1 frame" % (level, mode),
                          lambda b, level=level, mode=mode: [b, "--null-video", "--battle", level, "--mode", mode,
                                                             "--autoplay", "--fixed-dt", "0.0166667", "--seed", "7",
                                                             "--frames", "1", "--userdata", userdata]))
        print("%-28s %-45s %10s %10s" % ("case", "binary", "wall ms", "cpu ms"))
        for name, command in cases:
            walls = {b: [] for b in a.binaries}
            cpus = {b: [] for b in a.binaries}
            for b in a.binaries:  # one unmeasured run each: the page cache and the store folder
                run_once(command(b), a.cpu)
            for _ in range(a.runs):
                for b in a.binaries:
                    wall, cpu = run_once(command(b), a.cpu)
                    walls[b].append(wall)
                    cpus[b].append(cpu)
            for b in a.binaries:
                print("%-28s %-45s %10.1f %10.1f" % (name, b, statistics.median(walls[b]), statistics.median(cpus[b])))
    print("(medians of %d alternating runs%s)" % (a.runs, ", cpu %s" % a.cpu if a.cpu is not None else ""))


if __name__ == "__main__":
    main()
