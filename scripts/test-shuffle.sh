#!/usr/bin/env bash
# `make test-shuffle`: every test binary with its tests in a random order, under a few fixed seeds, and
# once with every test run twice in one process, so that a test leaning on what another left shows.
# Usage: scripts/test-shuffle.sh BUILD_DIR [JOBS] [SEEDS...]
set -uo pipefail
build="${1:?build folder}"
jobs="${2:-2}"
shift $(($# >= 2 ? 2 : $#))
seeds=("$@")
[[ ${#seeds[@]} -gt 0 ]] || seeds=(1 2 3)

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
binaries=("$build"/tests/test_*)
[[ -x "${binaries[0]}" ]] || { echo "test-shuffle: no test binaries in $build/tests" >&2; exit 1; }

logs="$(mktemp -d "${TMPDIR:-/tmp}/bg-shuffle.XXXXXX")"
trap 'rm -rf "$logs"' EXIT

runs=()
for bin in "${binaries[@]}"; do
  [[ -x "$bin" ]] || continue
  for seed in "${seeds[@]}"; do
    runs+=("$bin --gtest_shuffle --gtest_random_seed=$seed")
  done
  runs+=("$bin --gtest_shuffle --gtest_random_seed=${seeds[0]} --gtest_repeat=2")
done

# One line per run: the command, then its log file; a failed run keeps its log for the summary.
printf '%s\n' "${runs[@]}" | nl -nln -w1 -s' ' |
  xargs -P "$jobs" -L1 bash -c '
    n="$1"; shift
    if "$@" --gtest_brief=1 >"'"$logs"'/$n.log" 2>&1; then rm -f "'"$logs"'/$n.log"; else echo "$*" >"'"$logs"'/$n.cmd"; fi
  ' run

failed=0
for cmd in "$logs"/*.cmd; do
  [[ -e "$cmd" ]] || continue
  failed=1
  echo "FAILED: $(cat "$cmd")"
  # A crash prints no failure line: its last lines say where it stopped.
  grep -E '^\[  FAILED  \]|Failure|error:' "${cmd%.cmd}.log" | head -20 || tail -5 "${cmd%.cmd}.log"
done
if [[ $failed -eq 0 ]]; then
  echo "test-shuffle: ${#runs[@]} runs passed (seeds ${seeds[*]}, and a repeat)"
fi
exit $failed
