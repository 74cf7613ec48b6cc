#!/usr/bin/env python3
# @file Runs two builds of bench_Shots by turns on one core and prints the median CPU time of each shot
# (and splash) side by side with their ratio: only runs made by turns, pinned to one core, compare on a
# shared machine.
#
# Usage: scripts/compare-shots.py OLD_BENCH NEW_BENCH [--core N] [--runs R] [benchmark flags]
#   e.g. scripts/compare-shots.py /tmp/old/bench_Shots build/bench/bench/bench_Shots --core 6 --runs 7
import argparse
import json
import statistics
import subprocess


def run(binary, core, extra):
    out = subprocess.run(["taskset", "-c", str(core), binary, "--benchmark_format=json", *extra],
                         capture_output=True, text=True, check=True).stdout
    report = json.loads(out[out.find("{"):]) if "{" in out else {"benchmarks": []}
    # CPU time in microseconds (the benchmarks report in microseconds).
    return {bm["name"]: bm["cpu_time"] for bm in report["benchmarks"]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--core", type=int, default=0)
    parser.add_argument("--runs", type=int, default=5)
    args, extra = parser.parse_known_args()
    times = {"old": {}, "new": {}}
    for _ in range(args.runs):
        for which, binary in (("old", args.old), ("new", args.new)):
            for name, t in run(binary, args.core, extra).items():
                times[which].setdefault(name, []).append(t)
    print(f"{'benchmark':<24}{'old us':>10}{'new us':>10}{'new/old':>10}")
    for name in times["old"]:
        old = statistics.median(times["old"][name])
        new = statistics.median(times["new"].get(name, [float("nan")]))
        print(f"{name:<24}{old:>10.3f}{new:>10.3f}{new / old:>10.3f}")


if __name__ == "__main__":
    main()
