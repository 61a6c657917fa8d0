#!/usr/bin/python3
"""Circles and arcs found by razpoznaj --drawing beside the free circle detectors, and the lines.

    /usr/bin/python3 bench/drawings/arc_table.py --razpoznaj EXE --pictures DIR ... [--repeats N]
        [--out results.json]

Every NAME.bmp of the folders that has a NAME.arcs.json (generate.py's curves kind, render_dxf.py)
is read by:
  razpoznaj        `--drawing --json --timings` without and with `--arcs`: lines scored by score.py
                   for both, arcs and circles by arc_score.py; time the least over --repeats fresh
                   processes of the "total" --timings prints
  HoughCircles     cv2.HOUGH_GRADIENT (dp 1, minDist 8, param1 100, param2 20, radii 3..400; in a
                   child process given --hough-limit seconds, default 20, since on a large
                   drawing with text it takes minutes: over the limit counts as no result) and
                   cv2.HOUGH_GRADIENT_ALT (dp 1.5, minDist 5, param1 300, param2 0.8, radii 3..400),
                   on the grey picture blurred 3 x 3
  EDCircles        cv2.ximgproc.createEdgeDrawing().detectEllipses() (defaults): its circles, and its
                   ellipses whose axes differ by at most 5 % as circles of their mean radius (other
                   ellipses are no circular arc). It can abort the interpreter on some pictures, so
                   it runs in a child process per picture; a crash counts as no result.
Peers list whole circles only; their times are the least of --repeats calls in one process.
Prints Markdown: a row per picture, then the means per set (a folder, or CAD by drawing style).
"""
import argparse
import json
import pathlib
import re
import subprocess
import sys
import time

import cv2
import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from arc_score import score as arc_score  # noqa: E402
from score import score as line_score  # noqa: E402

TIMINGS = re.compile(r"timings: .*total ([0-9.]+) ms")


def razpoznaj(exe, picture, extra, repeats):
    """(JSON object, least in-process ms)."""
    best, data = None, {}
    for _ in range(repeats):
        done = subprocess.run([exe, "--drawing", "--json", "--timings", *extra, str(picture)],
                              capture_output=True, text=True, timeout=600)
        if done.returncode != 0:
            return {"error": done.stderr.strip()}, None
        data = json.loads(done.stdout.splitlines()[0])
        m = TIMINGS.search(done.stderr)
        if m:
            best = float(m.group(1)) if best is None else min(best, float(m.group(1)))
    return data, best


def least_time(call, repeats):
    best, out = None, None
    for _ in range(repeats):
        start = time.perf_counter()
        out = call()
        ms = (time.perf_counter() - start) * 1e3
        best = ms if best is None else min(best, ms)
    return out, best


def hough(grey, alt=True):
    blurred = cv2.GaussianBlur(grey, (3, 3), 0)
    found = cv2.HoughCircles(blurred, cv2.HOUGH_GRADIENT_ALT, 1.5, 5, param1=300, param2=0.8,
                             minRadius=3, maxRadius=400)
    return {"circles": [] if found is None else found.reshape(-1, 3).tolist()}


HOUGH = r"""
import json, sys, time, cv2
cv2.setNumThreads(1)
grey = cv2.GaussianBlur(cv2.imread(sys.argv[1], cv2.IMREAD_GRAYSCALE), (3, 3), 0)
start = time.perf_counter()
found = cv2.HoughCircles(grey, cv2.HOUGH_GRADIENT, 1, 8, param1=100, param2=20, minRadius=3, maxRadius=400)
ms = (time.perf_counter() - start) * 1e3
print(json.dumps({"circles": [] if found is None else found.reshape(-1, 3).tolist(), "ms": ms}))
"""


def hough_child(picture, limit):
    try:
        done = subprocess.run([sys.executable, "-c", HOUGH, str(picture)], capture_output=True, text=True,
                              timeout=limit)
    except subprocess.TimeoutExpired:
        return {"circles": []}, None, f"over {limit:g} s"
    if done.returncode != 0:
        return {"circles": []}, None, f"crash ({done.returncode})"
    data = json.loads(done.stdout.splitlines()[-1])
    return data, data.pop("ms"), ""


EDCIRCLES = r"""
import json, sys, time, cv2
grey = cv2.imread(sys.argv[1], cv2.IMREAD_GRAYSCALE)
best, found = None, None
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    ed = cv2.ximgproc.createEdgeDrawing()
    ed.detectEdges(grey)
    found = ed.detectEllipses()
    ms = (time.perf_counter() - start) * 1e3
    best = ms if best is None else min(best, ms)
circles = []
for e in ([] if found is None else found.reshape(-1, found.shape[-1]).tolist()):
    cx, cy, r, a, b = e[0], e[1], e[2], e[3], e[4]  # a circle's radius, or 0 and an ellipse's axes
    if r > 0:
        circles.append([cx, cy, r])
    elif a > 0 and b > 0 and abs(a - b) <= 0.05 * max(a, b):
        circles.append([cx, cy, (a + b) / 2])
print(json.dumps({"circles": circles, "ms": best}))
"""


def edcircles(picture, repeats):
    try:
        done = subprocess.run([sys.executable, "-c", EDCIRCLES, str(picture), str(repeats)],
                              capture_output=True, text=True, timeout=600)
    except subprocess.TimeoutExpired:
        return {"circles": []}, None, "timeout"
    if done.returncode != 0:
        return {"circles": []}, None, f"crash ({done.returncode})"
    data = json.loads(done.stdout.splitlines()[-1])
    return data, data.pop("ms"), ""


def pictures(folders):
    for folder in folders:
        folder = pathlib.Path(folder)
        for arcs in sorted(folder.glob("*.arcs.json")):
            name = arcs.name[:-len(".arcs.json")]
            if (folder / f"{name}.bmp").exists():
                yield folder, name


def set_of(folder, name):
    if name.startswith("cad_"):
        return "CAD " + name.rsplit("_", 1)[1]
    return folder.name


def fmt(v, digits=3):
    return "–" if v is None else f"{v:.{digits}f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--razpoznaj", required=True)
    parser.add_argument("--pictures", nargs="+", required=True)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--out")
    parser.add_argument("--hough-limit", type=float, default=20)
    args = parser.parse_args()
    cv2.setNumThreads(1)
    rows = []
    for folder, name in pictures(args.pictures):
        picture = folder / f"{name}.bmp"
        truth = json.loads((folder / f"{name}.arcs.json").read_text())
        lines = json.loads((folder / f"{name}.truth.json").read_text())
        grey = cv2.imread(str(picture), cv2.IMREAD_GRAYSCALE)
        row = {"set": set_of(folder, name), "name": name}
        plain, plain_ms = razpoznaj(args.razpoznaj, picture, [], args.repeats)
        withs, with_ms = razpoznaj(args.razpoznaj, picture, ["--arcs"], args.repeats)
        row["lines_f1"] = line_score(lines, plain)["f1"] if lines else None
        row["lines_f1_arcs"] = line_score(lines, withs)["f1"] if lines else None
        row["lines_p_arcs"] = line_score(lines, withs)["precision"] if lines else None
        row["razpoznaj"] = arc_score(truth, withs)
        row["ms"], row["ms_arcs"] = plain_ms, with_ms
        found, ms, note = hough_child(picture, args.hough_limit)
        row["hough"], row["hough_ms"], row["hough_note"] = arc_score(truth, found), ms, note
        found, ms = least_time(lambda: hough(grey, True), args.repeats)
        row["hough_alt"], row["hough_alt_ms"] = arc_score(truth, found), ms
        found, ms, note = edcircles(picture, args.repeats)
        row["edcircles"], row["edcircles_ms"], row["edcircles_note"] = arc_score(truth, found), ms, note
        rows.append(row)
        print(f"{name}: arcs F1 {fmt(row['razpoznaj']['f1'])}, lines {fmt(row['lines_f1'])} -> "
              f"{fmt(row['lines_f1_arcs'])}", file=sys.stderr, flush=True)
    if args.out:
        pathlib.Path(args.out).write_text(json.dumps(rows, indent=1))
    print_tables(rows)


DETECTORS = (("razpoznaj", "razpoznaj --arcs"), ("hough", "HoughCircles"),
             ("hough_alt", "HoughCircles ALT"), ("edcircles", "EDCircles"))


def print_tables(rows):
    head = ["picture"] + [f"{label} R / P / whole" for _, label in DETECTORS] + [
        "centre / radius err", "lines F1 → with arcs", "time with / without"]
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for r in rows:
        cells = [r["name"]]
        for key, _ in DETECTORS:
            s = r[key]
            cells.append(f"{fmt(s['recall'], 2)} / {fmt(s['precision'], 2)} / {fmt(s['circles_whole'], 2)}"
                         + (f" ({r[key + '_note']})" if r.get(key + "_note") else ""))
        s = r["razpoznaj"]
        cells.append(f"{fmt(s['centre_error_median'], 2)} / {fmt(s['radius_error_median'], 2)}")
        cells.append(f"{fmt(r['lines_f1'])} → {fmt(r['lines_f1_arcs'])}")
        ratio = r["ms_arcs"] / r["ms"] if r["ms"] and r["ms_arcs"] else None
        cells.append(f"{fmt(ratio, 2)}× ({fmt(r['ms_arcs'], 0)} ms)")
        print("| " + " | ".join(cells) + " |")
    print()
    sets = sorted({r["set"] for r in rows})
    head = ["set", "pictures"] + [f"{label} F1" for _, label in DETECTORS] + [
        "razpoznaj R / P", "lines F1", "lines F1 with arcs", "time ratio, max"]
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))

    def mean(values):
        values = [v for v in values if v is not None]
        return sum(values) / len(values) if values else None

    for name in sets:
        sel = [r for r in rows if r["set"] == name]
        cells = [name, str(len(sel))]
        for key, _ in DETECTORS:
            cells.append(fmt(mean([r[key]["f1"] for r in sel])))
        cells.append(f"{fmt(mean([r['razpoznaj']['recall'] for r in sel]))} / "
                     f"{fmt(mean([r['razpoznaj']['precision'] for r in sel]))}")
        cells.append(fmt(mean([r["lines_f1"] for r in sel])))
        cells.append(fmt(mean([r["lines_f1_arcs"] for r in sel])))
        ratios = [r["ms_arcs"] / r["ms"] for r in sel if r["ms"] and r["ms_arcs"]]
        cells.append(fmt(max(ratios), 2) + "×" if ratios else "–")
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
