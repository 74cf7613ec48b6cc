#!/usr/bin/env bash
# Runs every libFuzzer target in BUILD_DIR for SECONDS each, seeded from resources/ at run time.
# Usage: scripts/fuzz.sh BUILD_DIR SECONDS. Exit status 1 when any target finds a crash, leak or report.
set -euo pipefail

build=${1:?usage: scripts/fuzz.sh BUILD_DIR SECONDS}
seconds=${2:?usage: scripts/fuzz.sh BUILD_DIR SECONDS}
root=$(cd "$(dirname "$0")/.." && pwd)
resources="$root/resources"
work="$build/fuzz-work"
rm -rf "$work"
mkdir -p "$work"

# Attribute values of the shipped descriptions, one seed file per value.
seed_values() { # $1: corpus folder, $2: extended regular expression a value must match
  local dir=$1 pattern=$2 n=0
  mkdir -p "$dir"
  while IFS= read -r value; do
    n=$((n + 1))
    printf '%s' "$value" >"$dir/seed$n"
    [ "$n" -ge 2000 ] && break
  done < <(grep -rhoE '="[^"]*"' "$resources" --include='*.xml' 2>/dev/null | sed 's/^="//; s/"$//' |
    grep -E "$pattern" | sort -u || true)
  # A corpus is never empty: libFuzzer then starts from nothing, which is fine, but say so.
  [ "$n" -gt 0 ] || printf 'x' >"$dir/seed0"
}

seed_files() { # $1: corpus folder, $2: file name pattern (default *.xml), $3: folder under resources/
  local dir=$1 pattern=${2:-*.xml} under=${3:-} n=0
  mkdir -p "$dir"
  while IFS= read -r file; do
    n=$((n + 1))
    cp "$file" "$dir/seed$n"
  done < <(find "$resources/$under" -name "$pattern" -size -64k 2>/dev/null | sort | head -n 2000)
  [ "$n" -gt 0 ] || printf '<node type="node"/>' >"$dir/seed0"
}

# Progress stores: an empty one, a typical one, and the edge shapes the reader refuses or mends.
seed_stores() { # $1: corpus folder
  local dir=$1
  mkdir -p "$dir"
  printf '<?xml version="1.0"?>\n<root>\n</root>\n' >"$dir/empty"
  printf '<?xml version="1.0"?>\n<root>\n\t<level_passed value="3" />\n\t<level_0complite_ value="complite_yes" />\n\t<level_0scores_ value="3" />\n\t<scores_1 value="250" />\n\t<hero_current value="0,1" />\n\t<tower_upgrade_leveltower_gun value="2" />\n\t<tower_upgrade_dmgtower_gun value="1.25" />\n\t<gametime value="3600" />\n</root>\n' >"$dir/typical"
  printf '<root><a><b><c/></b></a></root>' >"$dir/nested"
  printf '<root><k value="1"/></root><root/>' >"$dir/two-tops"
  printf '<root><k value="2147483648"/><f value="nan"/><g value="1e308"/></root>' >"$dir/numbers"
}

status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$work/$name"
  case $name in
  fuzz_action_text) seed_values "$corpus" '\[' ;;
  fuzz_param_collection) seed_values "$corpus" ':' ;;
  fuzz_point) seed_values "$corpus" '[0-9]x-?[0-9]|^(frame|right|top|righttop|halfbottom|halftop|lefthalf|righthalf):' ;;
  fuzz_strech)
    seed_values "$corpus" ':(min|max|x|y|xy)'
    # The shipped descriptions may use no stretch rule at all: start from the forms the reader knows.
    i=0
    for rule in '100x50:min' 'frame:1x0.5:max[max:2]' '200x100:xy[maxx:1.5,maxu:2,minx:0.5,miny:0.25]' \
      'right:-10x20:x[min:1]' '64x64:y[' '10x10:none]['; do
      i=$((i + 1))
      printf '%s' "$rule" >"$corpus/builtin$i"
    done
    ;;
  fuzz_node_loader) seed_files "$corpus" ;;
  fuzz_user_data) seed_stores "$corpus" ;;
  fuzz_plist_atlas) seed_files "$corpus" '*.plist' ;;
  fuzz_level) seed_files "$corpus" 'map*.xml' ini/maps ;;
  fuzz_bitmap_font) seed_files "$corpus" '*.fnt' ;;
  *) mkdir -p "$corpus" ;;
  esac
  echo "== $name: ${seconds}s, $(find "$corpus" -type f | wc -l) seeds"
  if ! BG_FUZZ_RESOURCES="$resources/" "$target" "$corpus" -max_total_time="$seconds" -max_len=65536 \
    -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 -artifact_prefix="$work/$name-" >"$work/$name.log" 2>&1; then
    echo "!! $name failed; see $work/$name.log and the artifacts beside it"
    tail -n 40 "$work/$name.log"
    status=1
  fi
done
exit $status
