#!/usr/bin/python3
"""daljice.detect against OpenCV's HoughLinesP and scikit-image's probabilistic_hough_line, in one
Python process, on the benchmark pictures (the plain run) and on the floor plan (drawing=True too).

Each picture is read once with cv2.imread; each detector gets what it takes: daljice the BGR
array itself, the others the black-pixel mask (HoughLinesP(mask, 1, pi/180, 20, minLineLength=10,
maxLineGap=4) with one thread; probabilistic_hough_line(mask, threshold=20, line_length=10,
line_gap=4) with a fixed seed). The three are timed in alternating rounds, so that the load of a
shared machine falls on all alike, and so is `razpoznaj --timings` (its in-process time, the sum of
its stages, without starting the program and reading the file); the script prints each one's
median time per call over all rounds and the number of segments it found.

    /usr/bin/python3 bench/compare_python.py [--rounds 5] [--calls 5] [--razpoznaj build/bin/razpoznaj]

A developer tool (it needs python3-opencv, python3-skimage and the module daljice, installed or
on PYTHONPATH=build/python); nothing in the build or the tests runs it.
"""
import argparse
import inspect
import json
import pathlib
import re
import statistics
import subprocess
import time

import cv2
import numpy as np
from skimage.transform import probabilistic_hough_line

import daljice

HERE = pathlib.Path(__file__).resolve().parent
CASES = [("a_vertical", False), ("b_cross", False), ("c_eight", False), ("d_noise", False),
         ("e_floorplan", False), ("e_floorplan", True)]


def skimage_seed():
    # The parameter that fixes the random order was renamed between releases.
    names = inspect.signature(probabilistic_hough_line).parameters
    return {"rng": 0} if "rng" in names else {"seed": 0} if "seed" in names else {}


def timed(call, calls):
    times, result = [], None
    for _ in range(calls):
        start = time.perf_counter()
        result = call()
        times.append(time.perf_counter() - start)
    return times, result


def razpoznaj_seconds(program, picture, drawing):
    """razpoznaj's own time for one picture, and its segments."""
    out = subprocess.run([program, "--timings", "--json", *(["--drawing"] if drawing else []), str(picture)],
                         capture_output=True, text=True, check=True)
    total = float(re.search(r"total ([0-9.]+) ms", out.stderr).group(1)) / 1e3
    return total, json.loads(out.stdout)["segments"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--calls", type=int, default=5, help="calls per detector and round")
    parser.add_argument("--razpoznaj", default=str(HERE.parent / "build" / "bin" / "razpoznaj"))
    args = parser.parse_args()
    cv2.setNumThreads(1)
    seed = skimage_seed()
    print(f"{'picture':<22}{'daljice.detect':>20}{'razpoznaj':>20}{'cv2.HoughLinesP':>20}{'skimage':>20}"
          "   (median ms, segments)")
    for name, drawing in CASES:
        image = cv2.imread(str(HERE / "pictures" / f"{name}.bmp"), cv2.IMREAD_COLOR)
        mask = np.all(image == 0, axis=2).astype(np.uint8) * 255
        detectors = {
            "daljice": lambda: daljice.detect(image, drawing=drawing, bgr=True).segments,
            "opencv": lambda: cv2.HoughLinesP(mask, 1, np.pi / 180, 20, minLineLength=10, maxLineGap=4),
            "skimage": lambda: probabilistic_hough_line(mask > 0, threshold=20, line_length=10, line_gap=4, **seed),
        }
        times = {key: [] for key in ["daljice", "razpoznaj", "opencv", "skimage"]}
        found = {}
        for _ in range(args.rounds):
            for key, call in detectors.items():
                spent, result = timed(call, args.calls)
                times[key] += spent
                found[key] = 0 if result is None else len(result)
            for _ in range(args.calls):
                seconds, segments = razpoznaj_seconds(args.razpoznaj, HERE / "pictures" / f"{name}.bmp", drawing)
                times["razpoznaj"].append(seconds)
                found["razpoznaj"] = len(segments)
        label = name + (" (drawing)" if drawing else "")
        cells = "".join(f"{statistics.median(times[k]) * 1e3:>12.2f} ({found[k]:>4})" for k in times)
        print(f"{label:<22}{cells}")


if __name__ == "__main__":
    main()
