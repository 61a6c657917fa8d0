#!/usr/bin/python3
"""A whole run of daljice against OpenCV's HoughLinesP on the same pictures, in one sitting.

The two are measured in alternating rounds, so that the load of a shared machine falls on both
alike; each round gives the ratio of the medians, and the script prints every round and the median
ratio. HoughLinesP runs on the black-pixel mask with one thread:
HoughLinesP(mask, 1, pi/180, 20, minLineLength=10, maxLineGap=4), median of 20 calls.

    /usr/bin/python3 bench/compare_houghlinesp.py [--bench build/bin/daljice-bench] [c_eight ...]

A developer tool (it needs python3-opencv); nothing in the build or the tests runs it.
"""
import argparse
import pathlib
import statistics
import sys
import time

import cv2
import numpy as np

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from whole_run import whole_run_ms  # noqa: E402


def hough_ms(mask, calls):
    times = []
    for _ in range(calls):
        start = time.perf_counter()
        cv2.HoughLinesP(mask, 1, np.pi / 180, 20, minLineLength=10, maxLineGap=4)
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1e3


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", default=str(HERE.parent / "build" / "bin" / "daljice-bench"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--repetitions", type=int, default=5, help="WholeRun repetitions per round")
    parser.add_argument("pictures", nargs="*", default=["c_eight"])
    args = parser.parse_args()
    cv2.setNumThreads(1)
    for name in args.pictures:
        image = cv2.imread(str(HERE / "pictures" / f"{name}.bmp"), cv2.IMREAD_COLOR)
        if image is None:
            sys.exit(f"cannot read bench/pictures/{name}.bmp")
        mask = np.all(image == 0, axis=2).astype(np.uint8) * 255
        ratios = []
        for round_ in range(args.rounds):
            hough = hough_ms(mask, 20)
            run, entry = whole_run_ms(args.bench, name, args.repetitions)
            ratios.append(run / hough)
            stages = ", ".join(f"{key} {entry[key]:.2f}" for key in ("pairs_ms", "trace_ms", "scan_ms", "freq_ms")
                               if key in entry)
            print(f"{name} round {round_ + 1}: WholeRun {run:.2f} ms ({stages}), HoughLinesP {hough:.2f} ms,"
                  f" ratio {run / hough:.2f}")
        print(f"{name}: median ratio {statistics.median(ratios):.2f} over {args.rounds} rounds")


if __name__ == "__main__":
    main()
