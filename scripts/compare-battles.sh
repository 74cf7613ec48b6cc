#!/usr/bin/env bash
# @file Plays every shipped battle (levels in normal and hard, the survival levels in survival) with one
# seed and the automatic player, without drawing, and keeps each report and event log; given a second
# binary it plays them again with that one and says which battles differ. A change meant to make the model
# faster must leave all of them byte-identical.
#
# Usage: scripts/compare-battles.sh OUT_DIR BINARY [OTHER_BINARY]
#   SEED=7              the seed of every battle
#   JOBS=N              battles at once (default 4)
#   SURVIVAL="12 13 14" the levels played in survival mode
#   MAX_SECONDS=S       game-time limit per battle (default 3600)
#   RESOURCES=DIR       resource folder (default: this tree's)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:?usage: compare-battles.sh OUT_DIR BINARY [OTHER_BINARY]}"
first="${2:?usage: compare-battles.sh OUT_DIR BINARY [OTHER_BINARY]}"
second="${3:-}"
seed="${SEED:-7}"
jobs="${JOBS:-4}"
survival="${SURVIVAL:-12 13 14}"
maxSeconds="${MAX_SECONDS:-3600}"
resources="${RESOURCES:-$here/resources}"
levels="$(find "$resources/ini/maps" -maxdepth 1 -name 'map*.xml' | sed -E 's|.*/map([0-9]+)\.xml$|\1|' |
  grep -E '^[0-9]+$' | sort -n | tr '\n' ' ')"

battles() {
  for level in $levels; do
    modes="normal hard"
    for s in $survival; do [[ "$s" == "$level" ]] && modes="survival"; done
    for mode in $modes; do echo "$level $mode"; done
  done
}

# One battle of one binary into DIR/LEVEL-MODE/{report.json,events.txt,log.txt}.
playOne() {
  local bin="$1" dir="$2" level="$3" mode="$4"
  local at="$dir/$level-$mode"
  rm -rf "$at"
  mkdir -p "$at"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BG_BATTLE_EVENT_LOG="$at/events.txt" "$bin" \
    --resources "$resources" --userdata "$at/userdata" --headless --null-video --battle "$level" --mode "$mode" \
    --autoplay --fixed-dt 0.0166667 --seed "$seed" --max-seconds "$maxSeconds" --report "$at/report.json" \
    >"$at/log.txt" 2>&1 || echo "exit $?" >>"$at/log.txt"
  rm -rf "$at/userdata"
}
export -f playOne
export resources seed maxSeconds

playAll() {
  local bin="$1" dir="$2"
  bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
  battles | xargs -P "$jobs" -L 1 bash -c 'playOne "$0" "$1" "$2" "$3"' "$bin" "$dir"
}

playAll "$first" "$out/a"
[[ -z "$second" ]] && exit 0
playAll "$second" "$out/b"
differ=0
while read -r level mode; do
  for f in report.json events.txt; do
    if ! cmp -s "$out/a/$level-$mode/$f" "$out/b/$level-$mode/$f"; then
      echo "differs: level $level $mode $f"
      differ=1
    fi
  done
done < <(battles)
n="$(battles | wc -l)"
if [[ "$differ" == 0 ]]; then
  echo "all $n battles: reports and event logs byte-identical"
fi
exit "$differ"
