#!/usr/bin/env bash
# Checks the formatting of the C++ files a branch changed (not the whole tree: a mass reformat would touch
# every file). Usage: scripts/check-format.sh [BASE]; BASE defaults to the merge base with main, else the
# previous commit. Exit status 1 when a changed file is not formatted as .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-}
if [ -z "$base" ]; then
  base=$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD~1 2>/dev/null || true)
fi
if [ -z "$base" ]; then
  echo "check-format: no base commit; nothing to compare" >&2
  exit 0
fi
mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.h' '*.cpp')
if [ "${#files[@]}" -eq 0 ]; then
  echo "check-format: no changed C++ files since $base"
  exit 0
fi
clang-format --dry-run -Werror "${files[@]}"
echo "check-format: ${#files[@]} changed files are formatted"
