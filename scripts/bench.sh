#!/usr/bin/env bash
# `make bench`: runs every bench_* executable of a build folder and prints their results.
# Usage: scripts/bench.sh [BUILD_DIR] [extra Google Benchmark flags...]
set -euo pipefail
build="${1:-build/bench}"
shift || true

if [[ ! -d "$build" ]]; then
  echo "bench: no build folder '$build' (configure it with -DBG_BENCH=ON first)" >&2
  exit 2
fi
mapfile -t benches < <(find "$build" -type f -perm -u+x -name 'bench_*' | sort)
if [[ ${#benches[@]} -eq 0 ]]; then
  echo "bench: no bench_* executables under '$build'" >&2
  exit 1
fi

# The benchmarks draw headless and play no sound, whatever the machine has.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failed=0
for bench in "${benches[@]}"; do
  echo "=== $(basename "$bench")"
  if ! "$bench" --benchmark_counters_tabular=true "$@"; then
    echo "bench: $(basename "$bench") failed" >&2
    failed=1
  fi
  echo
done
exit "$failed"
