#!/usr/bin/env bash
# @file Runs two builds of the headless battle-frame benchmark (bench_DrawBattle) in turn, pinned to one
# processor, and prints the medians of each: the whole frame, its drawing alone and the draw calls, for
# 0 and 1,000 creeps. Runs alternate so that a change in the machine's load falls on both.
#
# Usage: scripts/compare-draw.sh OLD_BENCH NEW_BENCH
#   RUNS=N   runs of each (default 5)
#   CPU=N    the processor to pin to (default 2)
set -euo pipefail

old="${1:?usage: compare-draw.sh OLD_BENCH NEW_BENCH}"
new="${2:?usage: compare-draw.sh OLD_BENCH NEW_BENCH}"
runs="${RUNS:-5}"
cpu="${CPU:-2}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

for ((i = 0; i < runs; ++i)); do
  for which in old new; do
    bin="$old"
    [[ "$which" == new ]] && bin="$new"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy taskset -c "$cpu" "$bin" --benchmark_format=csv \
      >"$out/$which.$i.csv" 2>/dev/null
  done
done

python3 - "$out" "$runs" <<'PY'
import csv, glob, os, statistics, sys
out, runs = sys.argv[1], int(sys.argv[2])
print(f"medians of {runs} alternating runs")
print(f"{'build':6} {'creeps':>6} {'frame ms':>9} {'draw ms':>8} {'calls':>6}")
for which in ("old", "new"):
    rows = {}
    for path in sorted(glob.glob(os.path.join(out, which + ".*.csv"))):
        with open(path) as f:
            lines = [l for l in f if l.startswith("name,") or l.startswith('"BM_')]
        for r in csv.DictReader(lines):
            rows.setdefault(int(r["name"].split("/")[1]), []).append(r)
    for creeps in sorted(rows):
        med = lambda key: statistics.median(float(r[key]) for r in rows[creeps])
        print(f"{which:6} {creeps:>6} {med('real_time'):9.2f} {med('draw_ms'):8.2f} {med('draw_calls'):6.0f}")
PY
