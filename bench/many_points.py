#!/usr/bin/python3
"""Pictures of many points, for the time and peak memory of a run as the points grow.

Writes manyN.bmp for N = 5000, 20000 and 60000 into a folder: 24-bit BMPs of random horizontal,
vertical and oblique segments (seeded, so every run writes the same pictures) holding exactly N
black pixels, on 1000 x 800, 2000 x 1500 and 3000 x 2000 pixels. Then, for instance:

    /usr/bin/python3 bench/many_points.py /tmp/many
    for n in 5000 20000 60000; do
      /usr/bin/time -f "%M KB, %e s" build/bin/razpoznaj --timings /tmp/many/many$n.bmp > /dev/null
    done

A developer tool; nothing in the build or the tests runs it.
"""
import pathlib
import random
import struct
import sys


def write_bmp(path, width, height, black):
    row = (width * 3 + 3) // 4 * 4
    data = bytearray(b'\xff' * (row * height))
    for x, y in black:
        at = (height - 1 - y) * row + x * 3
        data[at:at + 3] = b'\0\0\0'
    header = b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    path.write_bytes(header + info + data)


def segments(width, height, count, seed):
    rng = random.Random(seed)
    points = {}  # insertion-ordered, so the first `count` are the same on every run
    while len(points) < count:
        x0, y0 = rng.randrange(width), rng.randrange(height)
        if rng.random() < 0.5:
            length = rng.randrange(20, 400)
            horizontal = rng.random() < 0.5
            for i in range(length):
                x, y = (x0 + i, y0) if horizontal else (x0, y0 + i)
                if x < width and y < height:
                    points[(x, y)] = None
        else:
            x1, y1 = rng.randrange(width), rng.randrange(height)
            steps = max(abs(x1 - x0), abs(y1 - y0), 1)
            for i in range(steps + 1):
                points[(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps))] = None
    return list(points)[:count]


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else '.')
    folder.mkdir(parents=True, exist_ok=True)
    for count, width, height in [(5000, 1000, 800), (20000, 2000, 1500), (60000, 3000, 2000)]:
        write_bmp(folder / f'many{count}.bmp', width, height, segments(width, height, count, count))


if __name__ == '__main__':
    main()
