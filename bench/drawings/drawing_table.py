#!/usr/bin/python3
"""razpoznaj --drawing beside the free line detectors, on drawings with ground truth, in one sitting.

    /usr/bin/python3 bench/drawings/drawing_table.py [--razpoznaj build/bin/razpoznaj]
        [--cad FILE.dxf ...] [--pictures DIR ...] [--out DIR] [--seed N] [--repeats N]

Generates the drawings of generate.py (seed --seed), renders every --cad drawing in four styles
(render_dxf.py), adds every --pictures folder of NAME.bmp with NAME.truth.json, runs every
detector on every picture, scores them with score.py's rule and prints, as Markdown:
  1. every picture: each detector's F1, mean end-point error (px) and in-process time (ms), and
     razpoznaj's time as a multiple of HoughLinesP's;
  2. per kind: mean F1 per detector, then razpoznaj's and HoughLinesP's mean end-point error,
     and the median and largest time ratio;
  3. per kind and per folder (the part of a kind before its colon): razpoznaj's junctions, the
     truth's corners and T's with both strokes found, and the shares of them closed exactly
     (within 0.01 px) and within 0.5 px (score.py's rule), beside its F1 and end-point error;
  4. razpoznaj's warnings, picture by picture.
Results also go to OUT/results.json. Pictures are written under OUT (default: a fresh folder in
the system's temporary folder); nothing is written into the project.

Detectors (on the picture as stored, grey = OpenCV's BGR-to-grey conversion):
  razpoznaj  `razpoznaj --drawing --json --timings PICTURE`, a fresh process per run; time: the
             least over --repeats runs of the "total" its --timings prints on standard error
             (in-process); the least of the whole process's wall time is kept in results.json.
  hough      cv2.HoughLinesP on ink = grey < 128: rho 1, theta 1 degree, threshold 20,
             minLineLength 10, maxLineGap 4.
  lsd        cv2.createLineSegmentDetector() with its defaults (when this OpenCV has it).
  fld        cv2.ximgproc.createFastLineDetector() with its defaults (when cv2.ximgproc exists).
  skimage    skimage.transform.probabilistic_hough_line on grey < 128: threshold 20,
             line_length 10, line_gap 4, seed 0.
Peer times: the least of --repeats calls (fewer when one call takes over 2 s), in this process, one
OpenCV thread, the picture already decoded; binarisation counted in. LSD and FastLineDetector find
the two edges of a stroke, not its centre line, which costs them on strokes wider than ~3 px.

Needs python3-opencv, python3-skimage, python3-ezdxf and python3-scipy (Debian packages; run
with /usr/bin/python3). Times of one run compare with each other only: the machine is shared.
Every time is the least of its repeats, as timeit takes it: what else runs on a shared machine
only ever adds to a run's time, and a median of a few runs still takes in a slow one.
"""
import argparse
import json
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import time

import cv2
import numpy as np

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import generate  # noqa: E402
import render_dxf  # noqa: E402
from score import score  # noqa: E402

SLOW_CALL_S = 2.0


def timed(call, repeats):
    """(result of the first call, least ms over up to `repeats` calls)."""
    times, result = [], None
    for i in range(repeats):
        start = time.perf_counter()
        out = call()
        times.append((time.perf_counter() - start) * 1e3)
        if i == 0:
            result = out
        if times[-1] > SLOW_CALL_S * 1e3:
            break
    return result, min(times)


def hough(grey):
    mask = (grey < 128).astype(np.uint8) * 255
    lines = cv2.HoughLinesP(mask, 1, np.pi / 180, 20, minLineLength=10, maxLineGap=4)
    return [] if lines is None else lines.reshape(-1, 4).tolist()


def lsd(grey):
    lines = cv2.createLineSegmentDetector().detect(grey)[0]
    return [] if lines is None else lines.reshape(-1, 4).tolist()


def fld(grey):
    lines = cv2.ximgproc.createFastLineDetector().detect(grey)
    return [] if lines is None else lines.reshape(-1, 4).tolist()


def skimage_hough(grey):
    from skimage.transform import probabilistic_hough_line
    lines = probabilistic_hough_line(grey < 128, threshold=20, line_length=10, line_gap=4, seed=0)
    return [[a[0], a[1], b[0], b[1]] for a, b in lines]


def peers():
    table = {"hough": hough}
    if hasattr(cv2, "createLineSegmentDetector"):
        table["lsd"] = lsd
    if hasattr(cv2, "ximgproc"):
        table["fld"] = fld
    try:
        import skimage.transform  # noqa: F401
        table["skimage"] = skimage_hough
    except ImportError:
        pass
    return table


TIMINGS = re.compile(r"timings: .*total ([0-9.]+) ms")


def run_razpoznaj(exe, picture, extra, timeout):
    """(status, segments, in-process ms or None, process ms, warnings)."""
    start = time.perf_counter()
    try:
        done = subprocess.run([exe, "--drawing", "--json", "--timings", *extra, str(picture)],
                              capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return f"timeout ({timeout} s)", [], None, timeout * 1e3, []
    wall = (time.perf_counter() - start) * 1e3
    inproc, warnings = None, []
    for line in done.stderr.splitlines():
        m = TIMINGS.search(line)
        if m:
            inproc = float(m.group(1))
        elif line.strip():
            warnings.append(line.split(": ", 2)[-1] if str(picture) in line else line)
    if done.returncode != 0:
        return f"exit {done.returncode}", [], None, wall, warnings
    data = json.loads(done.stdout.splitlines()[0])
    if "error" in data:
        return data["error"], [], None, wall, warnings
    segs = [s["start"] + s["end"] for s in data.get("segments", [])]
    return "ok", segs, inproc, wall, warnings


def run_razpoznaj_repeated(exe, picture, extra, timeout, repeats):
    """run_razpoznaj's result of the first run, with the least in-process and process ms over
    up to `repeats` runs (each a fresh process; fewer when one takes over 2 s), as the peers'."""
    status, segs, ms, wall, warnings = run_razpoznaj(exe, picture, extra, timeout)
    times, walls = [ms], [wall]
    while status == "ok" and len(times) < repeats and wall < 2000:
        again = run_razpoznaj(exe, picture, extra, timeout)
        if again[0] != "ok" or again[2] is None:
            break
        times.append(again[2])
        walls.append(again[3])
    if ms is not None:
        ms = min(times)
    return status, segs, ms, min(walls), warnings


def kind_of(name, manifest):
    if name in manifest and "kind" in manifest[name]:
        return manifest[name]["kind"]
    return re.sub(r"\d+$", "", name.split("_")[0])


def pictures_in(folder, label=None):
    folder = pathlib.Path(folder)
    manifest = {}
    if (folder / "manifest.json").exists():
        data = json.loads((folder / "manifest.json").read_text())
        if isinstance(data, list):
            manifest = {e["name"]: e for e in data if isinstance(e, dict) and "name" in e}
        elif isinstance(data, dict):
            manifest = {k: v for k, v in data.items() if isinstance(v, dict)}
    out = []
    for bmp in sorted(folder.glob("*.bmp")):
        truth = bmp.with_suffix(".truth.json")
        if truth.exists():
            kind = kind_of(bmp.stem, manifest)
            out.append((bmp, truth, f"{label}:{kind}" if label else kind))
    return out


def fmt(v, digits=3):
    return "–" if v is None else f"{v:.{digits}f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--razpoznaj", default=str(HERE.parents[1] / "build" / "bin" / "razpoznaj"))
    parser.add_argument("--args", default="", help="more razpoznaj options, e.g. --args='--jobs 1'")
    parser.add_argument("--cad", nargs="*", default=[], help="DXF drawings to render and measure")
    parser.add_argument("--cad-size", type=int, default=2000)
    parser.add_argument("--cad-styles", default="clean,aa,thick,scan")
    parser.add_argument("--pictures", nargs="*", default=[],
                        help="folders of NAME.bmp + NAME.truth.json to measure as well")
    parser.add_argument("--no-generated", action="store_true", help="leave out generate.py's set")
    parser.add_argument("--only", help="comma-separated kinds or names of generated pictures")
    parser.add_argument("--out", help="folder for pictures and results.json (default: temp)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--detectors", help="comma-separated subset of razpoznaj,hough,lsd,fld,skimage")
    args = parser.parse_args()

    cv2.setNumThreads(1)
    out = pathlib.Path(args.out or tempfile.mkdtemp(prefix="daljice-drawing-table-"))
    out.mkdir(parents=True, exist_ok=True)
    pictures = []
    if not args.no_generated:
        only = set(args.only.split(",")) if args.only else None
        generate.generate(out / "generated", args.seed, only)
        pictures += pictures_in(out / "generated")
    if args.cad:
        for path in args.cad:
            render_dxf.render(path, out / "cad", args.cad_size, None, args.cad_styles.split(","))
        pictures += pictures_in(out / "cad")
    for folder in args.pictures:
        pictures += pictures_in(folder, pathlib.Path(folder).name)
    if not pictures:
        sys.exit("drawing_table.py: no pictures to measure")

    detectors = ["razpoznaj"] + list(peers())
    if args.detectors:
        detectors = [d for d in detectors if d in args.detectors.split(",")]
    table = peers()
    extra = args.args.split()
    print(f"# {len(pictures)} pictures in {out}; razpoznaj = {args.razpoznaj} --drawing {' '.join(extra)}",
          file=sys.stderr)
    results = []
    for bmp, truth_path, kind in pictures:
        truth = json.loads(truth_path.read_text())
        grey = cv2.cvtColor(cv2.imread(str(bmp), cv2.IMREAD_COLOR), cv2.COLOR_BGR2GRAY)
        row = {"picture": bmp.stem, "kind": kind, "width": grey.shape[1], "height": grey.shape[0],
               "n_truth": len(truth), "detectors": {}}
        for name in detectors:
            if name == "razpoznaj":
                status, segs, ms, wall, warnings = run_razpoznaj_repeated(
                    args.razpoznaj, bmp, extra, args.timeout, args.repeats)
                extra_info = {"status": status, "process_ms": wall, "warnings": warnings}
            else:
                segs, ms = timed(lambda: table[name](grey), args.repeats)
                extra_info = {"status": "ok"}
            s = score(truth, segs)
            s.update(ms=ms, **extra_info)
            row["detectors"][name] = s
        results.append(row)
        d = row["detectors"]
        print(f"# {bmp.stem}: " + ", ".join(f"{n} {fmt(d[n]['f1'])}" for n in detectors),
              file=sys.stderr, flush=True)
    (out / "results.json").write_text(json.dumps(results, indent=1))
    print_tables(results, detectors)


def ratio(row):
    d = row["detectors"]
    if "razpoznaj" in d and "hough" in d and d["razpoznaj"]["ms"] and d["hough"]["ms"]:
        return d["razpoznaj"]["ms"] / d["hough"]["ms"]
    return None


def print_tables(results, detectors):
    head = ["picture", "kind", "size", "truth"]
    for n in detectors:
        head += [f"{n} F1", "EPE", "ms"]
    head.append("razpoznaj / hough time")
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for row in results:
        cells = [row["picture"], row["kind"], f"{row['width']}×{row['height']}", str(row["n_truth"])]
        for n in detectors:
            s = row["detectors"][n]
            f1 = fmt(s["f1"]) if s["status"] == "ok" else s["status"]
            cells += [f1, fmt(s["endpoint_error_mean"], 2), fmt(s["ms"], 1)]
        r = ratio(row)
        cells.append("–" if r is None else f"{r:.1f}×")
        print("| " + " | ".join(cells) + " |")

    print()
    kinds = list(dict.fromkeys(r["kind"] for r in results))
    head = ["kind", "pictures"] + [f"{n} F1" for n in detectors]
    head += ["razpoznaj EPE", "hough EPE", "razpoznaj ms", "hough ms", "ratio median", "ratio max"]
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for kind in kinds + ["all"]:
        rows = [r for r in results if kind in ("all", r["kind"])]
        cells = [f"**{kind}**" if kind == "all" else kind, str(len(rows))]
        for n in detectors:
            cells.append(fmt(statistics.mean(r["detectors"][n]["f1"] for r in rows)))
        for n in ("razpoznaj", "hough"):
            e = [r["detectors"][n]["endpoint_error_mean"] for r in rows if n in r["detectors"]]
            e = [v for v in e if v is not None]
            cells.append(fmt(statistics.mean(e), 2) if e else "–")
        for n in ("razpoznaj", "hough"):
            t = [r["detectors"][n]["ms"] for r in rows if n in r["detectors"]]
            t = [v for v in t if v is not None]
            cells.append(fmt(statistics.mean(t), 1) if t else "–")
        rs = [v for v in (ratio(r) for r in rows) if v is not None]
        cells += [f"{statistics.median(rs):.1f}×" if rs else "–", f"{max(rs):.1f}×" if rs else "–"]
        print("| " + " | ".join(cells) + " |")

    if "razpoznaj" in detectors:
        print_junctions(results)

    warned = [(r["picture"], w) for r in results
              for w in r["detectors"].get("razpoznaj", {}).get("warnings", [])]
    if warned:
        print("\nrazpoznaj's warnings:")
        for picture, w in warned:
            print(f"- {picture}: {w}")


def share(done, of):
    return "–" if of == 0 else f"{100 * done / of:.0f} %"


def print_junctions(results):
    print()
    head = ["set", "pictures", "razpoznaj F1", "EPE", "corners", "exact", "≤ 0.5 px", "T's", "exact",
            "≤ 0.5 px"]
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    kinds = list(dict.fromkeys(r["kind"] for r in results))
    sets = list(dict.fromkeys(k.split(":")[0] for k in kinds if ":" in k))
    for group in kinds + [f"{s}:" for s in sets] + ["all"]:
        rows = [r for r in results if group in ("all", r["kind"]) or (group.endswith(":") and
                                                                      r["kind"].startswith(group))]
        d = [r["detectors"]["razpoznaj"] for r in rows]
        e = [v["endpoint_error_mean"] for v in d if v["endpoint_error_mean"] is not None]
        total = {k: sum(v.get(k, 0) for v in d) for k in
                 ("corners_found", "corners_exact", "corners_close", "tees_found", "tees_exact", "tees_close")}
        name = {"all": "**all**"}.get(group, group[:-1] + " (all)" if group.endswith(":") else group)
        cells = [name, str(len(rows)), fmt(statistics.mean(v["f1"] for v in d)),
                 fmt(statistics.mean(e), 2) if e else "–",
                 str(total["corners_found"]), share(total["corners_exact"], total["corners_found"]),
                 share(total["corners_close"], total["corners_found"]),
                 str(total["tees_found"]), share(total["tees_exact"], total["tees_found"]),
                 share(total["tees_close"], total["tees_found"])]
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
