#!/usr/bin/env bash
# Screenshots of the real window, made again from the clone: the README's docs/window-drawing.png
# and, in OUT_DIR, the window on a scanned plan (1200 x 900), a corridor (5000 x 600) and a large
# drawing (4000 x 3000), each fitted and zoomed about 4 times (3.8), in the drawing mode. Runs the window
# under its own Xvfb server with openbox (scripts/setup.sh installs them); builds window_shot.
#
#   bash scripts/screenshots.sh [OUT_DIR]     (default: a fresh folder, printed)
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in xvfb-run openbox; do
  command -v "$tool" > /dev/null || { echo "screenshots: $tool is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done
out=${1:-$(mktemp -d -t daljice-shots.XXXXXX)}
mkdir -p "$out"
cmake --build build -j4 --target window_shot > /dev/null
/usr/bin/python3 scripts/screenshot_pictures.py "$out"

shoot() {
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    openbox > /dev/null 2>&1 &
    sleep 1
    build/tests/window_shot "$@"' shoot "$@"
}
shoot docs/window-drawing.png docs/examples/office-plan.png --drawing --size 1000x560
for picture in scanned-plan corridor drawing; do
  shoot "$out/$picture-fitted.png" "$out/$picture.png" --drawing
  shoot "$out/$picture-zoom4.png" "$out/$picture.png" --drawing --zoom 6 --choose 1
done
echo "screenshots in $out"
