#!/usr/bin/env bash
# Rebuilds the committed pictures, atlases, map backgrounds, sounds and fonts from art/ (with --data also the ini files).
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's own interpreter: python3-pil is installed for it by scripts/install-deps.sh --assets
py=/usr/bin/python3
if [[ "${1:-}" == "--data" ]]; then
  # the battle data are generated too, but they are content in their own right: only on request
  "$py" tools/gen_units.py
  "$py" tools/gen_levels.py
fi
"$py" tools/build_sprites.py
"$py" tools/build_hero_pictures.py
"$py" tools/paint_maps.py
"$py" tools/build_sounds.py
"$py" tools/build_fonts.py
"$py" tools/check_content.py
