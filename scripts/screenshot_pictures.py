#!/usr/bin/python3
"""The pictures scripts/screenshots.sh shows the window on, drawn here so they can be made again.

    /usr/bin/python3 scripts/screenshot_pictures.py OUT_DIR

Writes into OUT_DIR:
  scanned-plan.png  docs/examples/office-plan.png (1200 x 900) as a scan shows it: blurred, on
                    grey paper lit unevenly, with noise
  corridor.png      5000 x 600: a corridor's walls 4 px thick with doors, cross walls and a
                    1 px centre line
  drawing.png       4000 x 3000: rooms of 3 px walls in a grid, 1 px furniture, diagonals
"""
import pathlib
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

ROOT = pathlib.Path(__file__).resolve().parents[1]


def scanned(path):
    picture = Image.open(path).convert("L").filter(ImageFilter.GaussianBlur(0.8))
    ink = 1 - np.asarray(picture, float) / 255
    h, w = ink.shape
    y, x = np.mgrid[0:h, 0:w]
    paper = 238 - 30 * (x / w) * (y / h)  # darker towards one corner
    noise = np.random.default_rng(7).normal(0, 5, (h, w))
    return Image.fromarray(np.clip(paper * (1 - 0.85 * ink) + noise, 0, 255).astype(np.uint8))


def corridor():
    picture = Image.new("L", (5000, 600), 255)
    draw = ImageDraw.Draw(picture)
    for y in (150, 450):
        for x0 in range(100, 4900, 400):
            draw.line([(x0, y), (x0 + 300, y)], fill=0, width=4)  # walls, a 100 px door each
    for x in range(100, 4901, 400):
        draw.line([(x, 20), (x, 150)], fill=0, width=4)
        draw.line([(x, 450), (x, 580)], fill=0, width=4)
    draw.line([(100, 300), (4900, 300)], fill=0, width=1)
    return picture


def drawing():
    picture = Image.new("L", (4000, 3000), 255)
    draw = ImageDraw.Draw(picture)
    for x in range(200, 3801, 600):
        draw.line([(x, 200), (x, 2800)], fill=0, width=3)
    for y in range(200, 2801, 650):
        draw.line([(200, y), (3800, y)], fill=0, width=3)
    for i, x in enumerate(range(200, 3800, 600)):
        for j, y in enumerate(range(200, 2800, 650)):
            draw.rectangle([x + 80, y + 90, x + 260, y + 200], outline=0, width=1)  # a table
            if (i + j) % 2:
                draw.line([(x + 300, y + 600), (x + 560, y + 350)], fill=0, width=1)
    return picture


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    scanned(ROOT / "docs" / "examples" / "office-plan.png").save(out / "scanned-plan.png")
    corridor().save(out / "corridor.png")
    drawing().save(out / "drawing.png")


if __name__ == "__main__":
    main()
