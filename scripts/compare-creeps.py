#!/usr/bin/env python3
# @file Runs two builds of bench_Creeps by turns on one core and prints the median CPU ns per creep and
# frame of each size side by side. On a shared machine one run of a binary can be two or three times
# slower than the next, so only runs made by turns, pinned to the same core, are compared.
#
# Usage: scripts/compare-creeps.py OLD_BENCH NEW_BENCH [--core N] [--runs R] [benchmark flags]
#   e.g. scripts/compare-creeps.py /tmp/old/bench_Creeps build/bench/bench/bench_Creeps --core 5 --runs 5
import argparse
import json
import statistics
import subprocess
import sys


def run(binary, core, extra):
    out = subprocess.run(["taskset", "-c", str(core), binary, "--benchmark_format=json", *extra],
                         capture_output=True, text=True, check=True).stdout
    report = json.loads(out[out.find("{"):]) if "{" in out else {"benchmarks": []}
    return {bm["name"].split("/")[1]: bm["cpu_ns_per_unit_frame"] for bm in report["benchmarks"]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--core", type=int, default=0)
    parser.add_argument("--runs", type=int, default=5)
    args, extra = parser.parse_known_args()
    args.extra = [a for a in extra if a != "--"]
    figures = {"old": {}, "new": {}}
    for _ in range(args.runs):
        for name, binary in (("old", args.old), ("new", args.new)):
            for size, ns in run(binary, args.core, args.extra).items():
                figures[name].setdefault(size, []).append(ns)
    # "paired" is the median of each round's own new/old: a round runs both binaries back to back, so it
    # cancels most of what the machine's load does to both, which the ratio of the medians does not.
    print(f"{'creeps':>7}  {'old ns':>7}  {'new ns':>7}  new/old   paired   "
          f"(medians of {args.runs} runs by turns, core {args.core})")
    for size in figures["old"]:
        old = statistics.median(figures["old"][size])
        new = statistics.median(figures["new"].get(size, [float("nan")]))
        paired = statistics.median(n / o for o, n in zip(figures["old"][size], figures["new"].get(size, [])))
        print(f"{size:>7}  {old:7.0f}  {new:7.0f}  {new / old * 100:6.1f} %  {paired * 100:5.1f} %"
              f"   old {[round(x) for x in figures['old'][size]]}  new {[round(x) for x in figures['new'][size]]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
