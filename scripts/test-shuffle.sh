#!/usr/bin/env bash
# `make test-shuffle`: every test binary with its tests in a random order, several times in one process
# (each round shuffles with the next seed), so that a test leaning on what another left shows.
# Usage: scripts/test-shuffle.sh BUILD_DIR [JOBS] [FIRST_SEED] [ROUNDS]
set -uo pipefail
build="${1:?build folder}"
jobs="${2:-2}"
seed="${3:-1}"
rounds="${4:-3}"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
binaries=()
for bin in "$build"/tests/test_*; do
  [[ -f "$bin" && -x "$bin" ]] && binaries+=("$bin")
done
[[ ${#binaries[@]} -gt 0 ]] || { echo "test-shuffle: no test binaries in $build/tests" >&2; exit 1; }

logs="$(mktemp -d "${TMPDIR:-/tmp}/bg-shuffle.XXXXXX")"
trap 'rm -rf "$logs"' EXIT

# The slowest binaries first, so that the parallel runs end together.
printf '%s\n' "${binaries[@]}" | grep -E 'test_(e2e|app)$' >"$logs/order"
printf '%s\n' "${binaries[@]}" | grep -vE 'test_(e2e|app)$' >>"$logs/order"
xargs -P "$jobs" -I{} bash -c '
  bin="$1"; log="$2/$(basename "$bin")"
  if "$bin" --gtest_shuffle --gtest_random_seed='"$seed"' --gtest_repeat='"$rounds"' --gtest_brief=1 >"$log.log" 2>&1
  then rm -f "$log.log"; else echo $? >"$log.failed"; fi
' run {} "$logs" <"$logs/order"

failed=0
for mark in "$logs"/*.failed; do
  [[ -e "$mark" ]] || continue
  failed=1
  log="${mark%.failed}.log"
  echo "FAILED (exit status $(cat "$mark")): $(basename "${mark%.failed}") --gtest_shuffle" \
    "--gtest_random_seed=$seed --gtest_repeat=$rounds"
  # A crash prints no failure line: its last lines say where it stopped.
  grep -E '^\[  FAILED  \]|Failure|error:' "$log" | head -20 || tail -5 "$log"
done
if [[ $failed -eq 0 ]]; then
  echo "test-shuffle: ${#binaries[@]} test binaries passed, each in $rounds shuffled rounds from seed $seed"
fi
exit $failed
