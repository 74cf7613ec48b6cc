#!/usr/bin/env bash
# Plays the campaign as a player would (normal from a fresh profile, then hard and survival on the profile
# that finished it) with the automatic player, and prints the balance table: one row per battle.
# Usage: scripts/campaign-table.sh [BINARY] [SEED]
set -euo pipefail
bin=${1:-build/release/brassguard}
seed=${2:-7}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
run() { # mode report
  "$bin" --null-video --campaign --autoplay --fixed-dt 0.0166667 --seed "$seed" --mode "$1" \
    --userdata "$dir/progress" --report "$dir/$1.json" 2>/dev/null | grep '^campaign:' || true
}
run normal
cp -r "$dir/progress" "$dir/after-normal"
run hard
rm -rf "$dir/progress" && cp -r "$dir/after-normal" "$dir/progress"
run survival
python3 - "$dir" <<'PY'
import json, sys, os
d = sys.argv[1]
print("| level | mode | try | victory | stars | lives | gears left | spent | waves | research before |")
print("|---|---|---|---|---|---|---|---|---|---|")
for mode in ("normal", "hard", "survival"):
    path = os.path.join(d, mode + ".json")
    if not os.path.exists(path):
        continue
    for e in json.load(open(path)):
        print("| %d | %s | %d | %s | %d | %d/%d | %d | %d | %d | %s |" % (
            e["level"] + 1, mode, e["attempt"], "yes" if e["victory"] else "no", e["stars"], e["livesLeft"],
            e["startLives"], e["gears"], e["spentOnTowers"], e["wavesFinished"], ", ".join(e["research"]) or "-"))
PY
