#!/usr/bin/env bash
# Checks the formatting of the lines a branch changed in C++ files (not the whole tree, not whole files: a
# mass reformat would touch every file). Usage: scripts/check-format.sh [BASE]; BASE defaults to the merge
# base with main, else the previous commit. Exit status 1 when a changed line is not formatted as
# .clang-format says; the needed change is printed.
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
# Committed and uncommitted changes alike, against the base.
patch=$(git diff -U0 --no-color "$base" -- '*.h' '*.cpp' | clang-format-diff -p1 -style=file || true)
if [ -n "$patch" ]; then
  printf '%s\n' "$patch"
  echo "check-format: changed lines since $base are not formatted (apply the patch above)" >&2
  exit 1
fi
echo "check-format: the lines changed since $base are formatted"
