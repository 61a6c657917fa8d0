#!/usr/bin/env bash
# Installs what is missing, builds the two programs (nothing else), and opens the window on the
# built-in picture. Without a display it says so and runs the command line on the built-in picture
# instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --programs
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/bin/Project1 ]; then
  exec build/bin/Project1
fi
echo "run: no display available; running razpoznaj on the built-in picture instead" >&2
exec build/bin/razpoznaj
