#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (headless), then the README's
# commands (scripts/readme_check.py).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
# The README's commands, as a newcomer pastes them, in a fresh clone.
/usr/bin/python3 scripts/readme_check.py
