#!/usr/bin/python3
"""Many drawings in one process: daljice.detect_many(drawing=True) on 1, 2, 4 and 8 threads
against a loop over OpenCV's HoughLinesP and over its LSD, in one sitting.

    PYTHONPATH=build/python /usr/bin/python3 bench/many_pictures.py [--small 1000] [--large 100]
        [--threads 1,2,4,8] [--repeats 3] [--razpoznaj build/bin/razpoznaj]

The drawings are drawn here (bench/drawings/sheet.py and generate.py, seeded): the small ones
400 x 300, each a few polygons and walls of 1-5 px, half of them anti-aliased; the large ones
generate.py's plan, dashed, schematic, table and graph kinds (1000-1200 x 760-900), in turn.
Each figure is the least of `repeats` runs over the whole set; beside it, the processor time that
run took per picture (all threads), which stays flat when the threads do not get in each other's
way, whatever share of the cores the machine's other work leaves them. OpenCV runs on one thread (its own
threads off), so its figure is per core; ours is given per thread beside it. The machine's load
average before and after the sitting is printed with the tables: on a shared machine the other
work only ever slows a run, and more so the more threads it uses.

With --razpoznaj the same drawings are written as BMP files to a temporary folder and one
`razpoznaj --drawing --json -j N` process over all of them is timed for each N.

A developer tool; nothing in the build or the tests runs it.
"""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import cv2
import numpy as np

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE / "drawings"))
import generate  # noqa: E402
from drawing_table import hough, lsd  # noqa: E402
from sheet import Sheet  # noqa: E402

LARGE_KINDS = ("plan", "dashed", "schematic", "table", "graph")


def small_drawing(rng):
    s = Sheet(400, 300)
    for _ in range(int(rng.integers(1, 4))):
        corners = int(rng.integers(3, 6))
        cx, cy = rng.uniform(80, 320), rng.uniform(70, 230)
        radius = rng.uniform(30, 70)
        start = rng.uniform(0, 2 * np.pi)
        points = [(cx + radius * np.cos(start + 2 * np.pi * k / corners),
                   cy + radius * np.sin(start + 2 * np.pi * k / corners)) for k in range(corners)]
        s.polygon(points, width=int(rng.choice((1, 1, 3, 5))))
    return s.picture("aa" if rng.random() < 0.5 else "clean")


def large_drawing(rng, i):
    kind = LARGE_KINDS[i % len(LARGE_KINDS)]
    maker = getattr(generate, f"kind_{kind}")
    sheet = maker() if kind == "graph" else maker(rng)
    return sheet.picture("clean")


def least_seconds(call, repeats, processor=None):
    """The least wall-clock seconds of `repeats` calls; `processor` (a list) gets that call's
    processor seconds (this process's threads, user and system)."""
    best, best_cpu = float("inf"), 0.0
    for _ in range(repeats):
        start, cpu = time.perf_counter(), time.process_time()
        call()
        wall = time.perf_counter() - start
        if wall < best:
            best, best_cpu = wall, time.process_time() - cpu
    if processor is not None:
        processor.append(best_cpu)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--small", type=int, default=1000)
    parser.add_argument("--large", type=int, default=100)
    parser.add_argument("--threads", default="1,2,4,8")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--razpoznaj")
    args = parser.parse_args()
    import daljice

    cv2.setNumThreads(1)
    rng = np.random.default_rng(40)
    sets = {
        f"{args.small} small (400 × 300)": [small_drawing(rng) for _ in range(args.small)],
        f"{args.large} large (1000–1200 × 760–900)": [large_drawing(rng, i) for i in range(args.large)],
    }
    threads = [int(t) for t in args.threads.split(",")]
    load_before = os.getloadavg()
    rows = []
    for name, batch in sets.items():
        expected = daljice.detect_many(batch, drawing=True, threads=1)
        for t in threads:
            found = daljice.detect_many(batch, drawing=True, threads=t)
            if any(not np.array_equal(a.segments, b.segments) for a, b in zip(found, expected)):
                sys.exit(f"many_pictures: {t} threads found other segments than one on {name}")
        processor = []
        ours = {t: least_seconds(lambda: daljice.detect_many(batch, drawing=True, threads=t), args.repeats, processor)
                for t in threads}
        processor = dict(zip(threads, processor))
        peers = {"HoughLinesP": least_seconds(lambda: [hough(p) for p in batch], args.repeats),
                 "LSD": least_seconds(lambda: [lsd(p) for p in batch], args.repeats)}
        processes = {}
        if args.razpoznaj:
            with tempfile.TemporaryDirectory(prefix="daljice-many-") as folder:
                files = []
                for i, picture in enumerate(batch):
                    files.append(os.path.join(folder, f"d{i:04}.bmp"))
                    cv2.imwrite(files[-1], cv2.cvtColor(picture, cv2.COLOR_GRAY2BGR))
                for t in threads:
                    command = [args.razpoznaj, "--drawing", "--json", "-j", str(t), *files]
                    processes[t] = least_seconds(lambda: subprocess.run(command, stdout=subprocess.DEVNULL,
                                                                         check=True), args.repeats)
        rows.append((name, len(batch), ours, processor, peers, processes))
    load_after = os.getloadavg()

    print(f"load average (1, 5, 15 min) before {load_before[0]:.1f} {load_before[1]:.1f} {load_before[2]:.1f}, "
          f"after {load_after[0]:.1f} {load_after[1]:.1f} {load_after[2]:.1f}; {os.cpu_count()} cores\n")
    print("| drawings | threads | detect_many pictures/s | × 1 thread | per thread | processor ms a picture | "
          "HoughLinesP pictures/s (1 core) | LSD pictures/s (1 core) | razpoznaj -j pictures/s |")
    print("|---|---|---|---|---|---|---|---|---|")
    for name, count, ours, processor, peers, processes in rows:
        for t in threads:
            rate = count / ours[t]
            process = f"{count / processes[t]:.0f}" if t in processes else ""
            print(f"| {name} | {t} | {rate:.0f} | {ours[threads[0]] / ours[t]:.2f} | {rate / t:.0f} | "
                  f"{processor[t] / count * 1e3:.2f} | "
                  f"{count / peers['HoughLinesP']:.0f} | {count / peers['LSD']:.0f} | {process} |")


if __name__ == "__main__":
    main()
