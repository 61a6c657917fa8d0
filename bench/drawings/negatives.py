#!/usr/bin/python3
"""Light strokes on dark paper, from drawings of dark strokes on white.

    /usr/bin/python3 bench/drawings/negatives.py FOLDER OUT

For each NAME.bmp with NAME.truth.json in FOLDER (a folder generate.py wrote, say), writes into
OUT NAME_negative.bmp (white for black) and NAME_blueprint.bmp (light lines on a blueprint's
blue: the ink's share of each pixel moves it from the paper's blue to near white), each with the
same truth. A blueprint, a CAD program's screen and a photographic negative are drawings too.
"""
import argparse
import pathlib
import shutil

import cv2
import numpy as np

PAPER = np.array([140, 60, 20], float)    # BGR: a blueprint's blue
LINES = np.array([250, 240, 235], float)  # BGR: its lines, near white


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("out")
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    count = 0
    for bmp in sorted(pathlib.Path(args.folder).glob("*.bmp")):
        truth = bmp.with_suffix(".truth.json")
        if not truth.exists():
            continue
        grey = cv2.imread(str(bmp), cv2.IMREAD_GRAYSCALE)
        ink = 1.0 - grey.astype(float)[:, :, None] / 255.0  # the ink's share of each pixel
        pictures = {
            "negative": cv2.cvtColor(255 - grey, cv2.COLOR_GRAY2BGR),
            "blueprint": np.clip(np.rint(PAPER + ink * (LINES - PAPER)), 0, 255).astype(np.uint8),
        }
        for style, picture in pictures.items():
            cv2.imwrite(str(out / f"{bmp.stem}_{style}.bmp"), picture)
            shutil.copy(truth, out / f"{bmp.stem}_{style}.truth.json")
            count += 1
    print(f"{count} pictures in {out}")


if __name__ == "__main__":
    main()
