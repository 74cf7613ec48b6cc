#!/usr/bin/env bash
# `make run`: a window when there is a display, otherwise a headless demo battle with its report.
set -euo pipefail
bin="$1"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$bin"
fi
# The demo wins a level: it must not write that into the player's own progress.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/brassguard-demo.XXXXXX")"
echo "No display found: playing a headless demo battle with the automatic player."
echo "The demo's progress goes to $scratch (the player's own progress is not touched)."
exec "$bin" --headless --null-video --userdata "$scratch" --battle 0 --autoplay --seed 1 --report /dev/stdout
