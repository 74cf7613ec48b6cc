#!/usr/bin/env bash
# @file Plays every shipped level in every mode over several seeds with the automatic player, in parallel,
# without drawing, and prints one table line per battle: the balance table for content and the speed
# benchmark of the model (x real time includes each battle's start-up).
#
# Usage: scripts/sweep.sh [BINARY] [extra brassguard flags...]
#   SEEDS="7 11 23"   seeds to play each battle with
#   JOBS=N            battles at once (default: every core)
#   LEVELS="0 1 ..."  levels to play (default: every ini/maps/mapN.xml of the resources)
#   SURVIVAL="12 13 14"  the levels played in survival mode; every other level is played normal and hard
#   RESOURCES=DIR     resource folder (default: the binary's own)
#   MAX_SECONDS=S     game-time limit per battle (default 3600, so that an endless battle ends)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${1:-$here/build/release/brassguard}"
shift || true
if [[ ! -x "$bin" ]]; then
  echo "sweep: no binary '$bin' (build it with make build)" >&2
  exit 2
fi
bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
seeds="${SEEDS:-7 11 23}"
jobs="${JOBS:-$(nproc)}"
survival="${SURVIVAL:-12 13 14}"
maxSeconds="${MAX_SECONDS:-3600}"
resources="${RESOURCES:-$here/resources}"
if [[ -z "${LEVELS:-}" ]]; then
  LEVELS="$(find "$resources/ini/maps" -maxdepth 1 -name 'map*.xml' | sed -E 's|.*/map([0-9]+)\.xml$|\1|' |
    grep -E '^[0-9]+$' | sort -n | tr '\n' ' ')"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/bg_sweep.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# One battle: writes "level mode seed victory stars lives kills gears gameSeconds wallSeconds status".
play() {
  local level="$1" mode="$2" seed="$3"
  local dir="$work/$level-$mode-$seed"
  mkdir -p "$dir"
  local start end status=0
  start="$(date +%s.%N)"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --resources "$resources" --userdata "$dir/userdata" \
    --headless --null-video --battle "$level" --mode "$mode" --autoplay --fixed-dt 0.0166667 \
    --seed "$seed" --max-seconds "$maxSeconds" --report "$dir/report.json" $extraArgs >"$dir/log.txt" 2>&1 ||
    status=$?
  end="$(date +%s.%N)"
  local field
  field() { sed -nE "s/.*\"$1\": \"?([^\",]*)\"?,?$/\1/p" "$dir/report.json" 2>/dev/null | head -n1; }
  printf '%s %s %s %s %s %s %s %s %s %s %s\n' "$level" "$mode" "$seed" "$(field victory)" "$(field stars)" \
    "$(field livesLeft)" "$(field creepsKilled)" "$(field gears)" "$(field gameSeconds)" \
    "$(echo "$end - $start" | bc -l)" "$status" >"$dir/line.txt"
}
export -f play
extraArgs="$*"
export bin resources maxSeconds work extraArgs

{
  for level in $LEVELS; do
    modes="normal hard"
    for s in $survival; do [[ "$s" == "$level" ]] && modes="survival"; done
    for mode in $modes; do
      for seed in $seeds; do echo "$level $mode $seed"; done
    done
  done
} | xargs -P "$jobs" -L 1 bash -c 'play "$@"' _

printf '%-5s %-8s %-5s %-7s %-5s %-5s %-6s %-6s %9s %8s %10s\n' level mode seed victory stars lives kills gears \
  game_s wall_s x_real
cat "$work"/*/line.txt | sort -k1,1n -k2,2 -k3,3n | awk '
  {
    x = ($10 > 0) ? $9 / $10 : 0
    printf "%-5s %-8s %-5s %-7s %-5s %-5s %-6s %-6s %9.1f %8.3f %10.0f%s\n", $1, $2, $3, $4, $5, $6, $7, $8, $9,
      $10, x, ($11 != 0 ? "  (exit " $11 ")" : "")
    game += $9; wall += $10; n++
    if (min == "" || x < min) min = x
    if ($11 != 0) failed++
  }
  END {
    printf "%d battles: %.1f game s in %.3f s of battle wall time: %.0fx real time together, slowest %.0fx\n",
      n, game, wall, (wall > 0 ? game / wall : 0), min
    if (failed) { printf "%d battles exited with an error\n", failed; exit 1 }
  }'
