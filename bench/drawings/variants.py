#!/usr/bin/python3
"""The same drawings as they reach a user in other ways: in colour, on grey or old paper, in uneven
light, faded, as JPEG, and smaller.

    /usr/bin/python3 bench/drawings/variants.py FOLDER OUT [--seed N]

For each NAME.bmp with NAME.truth.json in FOLDER (a folder generate.py wrote, say), writes into
OUT, each with its truth:
  NAME_colour     the ink in three colours, one per third of the width (red, green, blue,
                  magenta, cyan or yellow-brown: a CAD plot's layers)
  NAME_greypaper  black ink on mid-grey paper (brightness 175)
  NAME_oldpaper   brown ink on yellowed paper
  NAME_shadow     a photograph's uneven light: the paper darkens to 55 % towards one corner, with noise
  NAME_faded      the ink at 45 % of its darkness
  NAME_jpeg       the picture through JPEG at quality 40
  NAME_down15, NAME_down20
                  the picture 1.5 and 2 times smaller (box-averaged), the truth scaled with it
The ink's share of each pixel (1 - grey / 255) carries over, so an anti-aliased or scanned
drawing stays so. A rule that holds only for black on white shows here.
"""
import argparse
import json
import pathlib
import shutil

import cv2
import numpy as np

COLOURS = [(0, 0, 230), (0, 150, 0), (220, 0, 0), (200, 0, 200), (200, 200, 0), (0, 160, 200)]  # BGR
PAPER_OLD = np.array([170, 215, 235.0])  # BGR
INK_BROWN = np.array([30, 50, 90.0])
SMALLER = (1.5, 2.0)


def styled(grey, rng):
    """The picture in each style of one size, as BGR uint8 arrays."""
    ink = 1 - grey.astype(float) / 255.0
    h, w = grey.shape
    band = np.zeros((h, w, 3))
    order = rng.permutation(len(COLOURS))
    for i in range(3):
        band[:, i * w // 3:(i + 1) * w // 3] = COLOURS[order[i]]
    yy, xx = np.mgrid[0:h, 0:w]
    light = 1.0 - 0.45 * (xx / w) * (0.5 + 0.5 * yy / h)
    shadow = 255 * (1 - ink) * light + rng.normal(0, 4, (h, w))
    grey3 = lambda v: np.repeat(v[:, :, None], 3, 2)  # noqa: E731
    pictures = {
        "colour": 255 + ink[:, :, None] * (band - 255),
        "greypaper": grey3(175 * (1 - ink)),
        "oldpaper": PAPER_OLD + ink[:, :, None] * (INK_BROWN - PAPER_OLD),
        "shadow": grey3(shadow),
        "faded": grey3(255 * (1 - 0.45 * ink)),
    }
    return {name: np.clip(np.rint(p), 0, 255).astype(np.uint8) for name, p in pictures.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("out")
    parser.add_argument("--seed", type=int, default=5)
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    rng = np.random.default_rng(args.seed)
    count = 0
    for bmp in sorted(pathlib.Path(args.folder).glob("*.bmp")):
        truth = bmp.with_suffix(".truth.json")
        if not truth.exists():
            continue
        picture = cv2.imread(str(bmp))
        grey = cv2.cvtColor(picture, cv2.COLOR_BGR2GRAY)
        for style, p in styled(grey, rng).items():
            cv2.imwrite(str(out / f"{bmp.stem}_{style}.bmp"), p)
            shutil.copy(truth, out / f"{bmp.stem}_{style}.truth.json")
            count += 1
        ok, jpeg = cv2.imencode(".jpg", picture, [cv2.IMWRITE_JPEG_QUALITY, 40])
        cv2.imwrite(str(out / f"{bmp.stem}_jpeg.bmp"), cv2.imdecode(jpeg, cv2.IMREAD_COLOR))
        shutil.copy(truth, out / f"{bmp.stem}_jpeg.truth.json")
        count += 1
        h, w = grey.shape
        for f in SMALLER:
            name = f"{bmp.stem}_down{str(f).replace('.', '')}"
            small = cv2.resize(picture, (int(round(w / f)), int(round(h / f))), interpolation=cv2.INTER_AREA)
            cv2.imwrite(str(out / f"{name}.bmp"), small)
            # Pixel centres at whole numbers: pixel c of the picture spans c - 0.5 .. c + 0.5.
            scaled = [[(v + 0.5) / f - 0.5 for v in s] for s in json.loads(truth.read_text())]
            (out / f"{name}.truth.json").write_text(json.dumps(scaled))
            count += 1
    print(f"{count} pictures in {out}")


if __name__ == "__main__":
    main()
