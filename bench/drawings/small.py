#!/usr/bin/python3
"""The small drawings where a run's fixed cost shows, and daljice.detect(drawing=True) beside
OpenCV's HoughLinesP and LSD on them, in one process, each time the least of seven calls.

    PYTHONPATH=build/python /usr/bin/python3 bench/drawings/small.py [--repeats 7] [--out DIR]
        [--razpoznaj build/bin/razpoznaj]

The pictures (drawn here with sheet.py, seeded, so every sitting sees the same pixels):
  triangle_aa    400 x 300, a triangle of 1 px lines, anti-aliased
  triangle       400 x 300, the same exactly black
  thick_room     500 x 400, a room of 5 px walls with a door opening and its leaf
  plan           1200 x 900, generate.py's plan kind (walls 5 and 3 px, doors, stairs)
  dashed         1000 x 760, generate.py's dashed kind

Last, the fixed cost of a run: the call on an 8 x 8 white picture, whose pixels cost nothing.
Peers as drawing_table.py runs them (one OpenCV thread, binarisation included). --out keeps the
pictures as BMP files; with --razpoznaj, each picture's `razpoznaj --drawing --json` output is
written beside it (NAME.json) so two builds can be compared byte for byte. Times compare only
within one sitting: the machine may be shared. A developer tool; nothing in the build runs it.
"""
import argparse
import pathlib
import subprocess
import sys
import tempfile

import cv2
import numpy as np

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import generate  # noqa: E402
from drawing_table import hough, lsd, timed  # noqa: E402
from sheet import Sheet  # noqa: E402


def triangle():
    s = Sheet(400, 300)
    s.polygon([(60, 250), (340, 250), (200, 40)])
    return s


def thick_room():
    s = Sheet(500, 400)
    x0, y0, x1, y1 = 50, 50, 450, 350
    s.line((x0, y0), (x1, y0), 5)
    s.line((x1, y0), (x1, y1), 5)
    s.line((x1, y1), (260, y1), 5)
    s.line((220, y1), (x0, y1), 5)
    s.line((x0, y1), (x0, y0), 5)
    s.line((220, y1), (220, y1 - 40), 1)  # the door's leaf, standing open
    return s


def pictures():
    """(name, grey uint8 array) of the table's pictures, in its order."""
    rng = np.random.default_rng(40)
    return [
        ("triangle_aa", triangle().picture("aa")),
        ("triangle", triangle().picture("clean")),
        ("thick_room", thick_room().picture("clean")),
        ("plan", generate.kind_plan(rng).picture("clean")),
        ("dashed", generate.kind_dashed(rng).picture("clean")),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--out", type=pathlib.Path)
    parser.add_argument("--razpoznaj")
    args = parser.parse_args()
    import daljice

    cv2.setNumThreads(1)
    out = args.out or pathlib.Path(tempfile.mkdtemp(prefix="daljice-small-"))
    out.mkdir(parents=True, exist_ok=True)
    print("| picture | size | `detect(drawing=True)` ms | HoughLinesP | LSD | ratio to HoughLinesP |")
    print("|---|---|---|---|---|---|")
    for name, grey in pictures():
        path = out / f"{name}.bmp"
        cv2.imwrite(str(path), cv2.cvtColor(grey, cv2.COLOR_GRAY2BGR))
        if args.razpoznaj:
            json_out = subprocess.run([args.razpoznaj, "--drawing", "--json", str(path)], capture_output=True,
                                      check=True).stdout
            (out / f"{name}.json").write_bytes(json_out)
        daljice.detect(grey, drawing=True)  # the thread's tables, allocated once
        _, ours = timed(lambda: daljice.detect(grey, drawing=True), args.repeats)
        _, h = timed(lambda: hough(grey), args.repeats)
        _, l = timed(lambda: lsd(grey), args.repeats)
        height, width = grey.shape
        print(f"| {name} | {width} × {height} | {ours:.2f} | {h:.2f} | {l:.2f} | {ours / h:.2f} |")
    # What a run costs whatever its picture: the call on a picture with (almost) no pixels.
    blank = np.full((8, 8), 255, np.uint8)
    daljice.detect(blank, drawing=True)
    _, fixed = timed(lambda: [daljice.detect(blank, drawing=True) for _ in range(100)], args.repeats)
    print(f"\nfixed cost of a run (detect(drawing=True) on an 8 × 8 white picture): {fixed * 10:.1f} µs")
    print(f"pictures in {out}", file=sys.stderr)


if __name__ == "__main__":
    main()
