#!/usr/bin/env bash
# `make run`: a window when there is a display, otherwise a headless demo battle with its report.
set -euo pipefail
bin="$1"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$bin"
fi
echo "No display found: playing a headless demo battle with the automatic player."
exec "$bin" --headless --null-video --battle 0 --autoplay --seed 1 --report /dev/stdout
