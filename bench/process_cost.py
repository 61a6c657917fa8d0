#!/usr/bin/python3
"""What a whole razpoznaj process costs beside the run it makes, picture by picture, in one sitting.

Each case is one command line. Its process is timed from outside (wall clock, and processor time
of the process and its threads from the operating system's accounting), and the run inside it
from its own --timings total, so both figures come from the same run. `razpoznaj --version` is
run in alternation with every case, so its figure shares the load of the moment, and each case's
processor time is also given as a ratio to it, pair by pair:

  wall / run   how much the process adds to the stages it runs (1.0: nothing)
  cpu / ver    processor time against that of starting the program and doing nothing
  beyond / run the process's wall time less that of its --version pair, against the run: what
               the process adds to its run beyond starting a program (1.0: nothing)

The cases: --version, the built-in picture, each picture of bench/pictures, a 6000 x 400 picture
with 2000 points (seeded, written to a temporary folder) and e_floorplan.bmp with --drawing;
--picture FILE adds one (say, a large drawing) with --drawing. With --bench, the in-process
WholeRun benchmark of c_eight is measured in the same sitting and the c_eight process compared
with it too.

    /usr/bin/python3 bench/process_cost.py [--razpoznaj build/bin/razpoznaj] [--rounds 9]
        [--bench build/bin/daljice-bench] [--picture PLAN.png]

A developer tool; nothing in the build or the tests runs it.
"""
import argparse
import os
import pathlib
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from many_points import write_bmp  # noqa: E402
from whole_run import whole_run_ms  # noqa: E402

TOTAL = re.compile(r"total ([0-9.]+) ms")


def wide_picture(folder):
    """6000 x 400 with 2000 points on horizontal, vertical and oblique strokes, seeded."""
    rng = random.Random(6000)
    width, height, points = 6000, 400, {}
    while len(points) < 2000:
        x0, y0 = rng.randrange(width), rng.randrange(height)
        x1, y1 = rng.randrange(max(0, x0 - 300), min(width, x0 + 300)), rng.randrange(height)
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            points[(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps))] = None
    path = folder / "wide_6000x400.bmp"
    write_bmp(path, width, height, list(points)[:2000])
    return path


PEAK = re.compile(r"^peak (\d+)$", re.M)


def run_once(command):
    """(wall ms, processor ms, peak KiB, the run's --timings total ms or None).

    The peak comes from /usr/bin/time: the operating system's figure for the child itself counts
    the memory of the Python process it was forked from."""
    start = time.perf_counter()
    process = subprocess.Popen(["/usr/bin/time", "-f", "peak %M"] + command, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = (time.perf_counter() - start) * 1e3
    err = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"process_cost: {' '.join(command)} failed: {err.strip()}")
    totals = [float(m) for m in TOTAL.findall(err)]
    cpu = (usage.ru_utime + usage.ru_stime) * 1e3
    peak = PEAK.findall(err)
    return wall, cpu, int(peak[-1]) if peak else float("nan"), sum(totals) if totals else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--razpoznaj", default=str(HERE.parent / "build" / "bin" / "razpoznaj"))
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--bench", help="daljice-bench, for the in-process WholeRun of c_eight")
    parser.add_argument("--picture", action="append", default=[], help="another picture, run with --drawing")
    args = parser.parse_args()
    exe = args.razpoznaj
    pictures = HERE / "pictures"
    with tempfile.TemporaryDirectory() as folder:
        wide = wide_picture(pathlib.Path(folder))
        cases = [("--version", [exe, "--version"]), ("built-in picture", [exe, "--timings"])]
        for name in ["a_vertical", "b_cross", "c_eight", "d_noise", "e_floorplan"]:
            cases.append((f"{name}.bmp", [exe, "--timings", str(pictures / f"{name}.bmp")]))
        cases.append(("6000 x 400, 2000 points", [exe, "--timings", str(wide)]))
        cases.append(("e_floorplan.bmp --drawing", [exe, "--timings", "--drawing", str(pictures / "e_floorplan.bmp")]))
        for extra in args.picture:
            cases.append((f"{pathlib.Path(extra).name} --drawing", [exe, "--timings", "--drawing", extra]))
        version = cases[0][1]
        rows = {name: {"wall": [], "cpu": [], "peak": [], "run": [], "cpu/ver": [], "wall/run": [], "beyond/run": []}
                for name, _ in cases}
        for _ in range(args.rounds):
            for name, command in cases:
                version_wall, version_cpu, _, _ = run_once(version)
                wall, cpu, peak, run = run_once(command)
                row = rows[name]
                row["wall"].append(wall), row["cpu"].append(cpu), row["peak"].append(peak)
                row["cpu/ver"].append(cpu / version_cpu if version_cpu > 0 else float("nan"))
                if run is not None:
                    row["run"].append(run)
                    row["wall/run"].append(wall / run if run > 0 else float("nan"))
                    row["beyond/run"].append((wall - version_wall) / run if run > 0 else float("nan"))
        whole_run = whole_run_ms(args.bench, "c_eight")[0] if args.bench else None

    def median(values):
        return statistics.median(values) if values else float("nan")

    print(f"medians of {args.rounds} rounds; load average {os.getloadavg()[0]:.1f}")
    print(f"| case | process wall ms | process cpu ms | run ms (--timings) | wall / run | beyond / run | cpu / --version | peak MiB |")
    print("|---|---|---|---|---|---|---|---|")
    for name, _ in cases:
        row = rows[name]
        print(f"| {name} | {median(row['wall']):.1f} | {median(row['cpu']):.1f} | {median(row['run']):.2f} | "
              f"{median(row['wall/run']):.2f} | {median(row['beyond/run']):.2f} | {median(row['cpu/ver']):.2f} | {median(row['peak']) / 1024:.1f} |")
    if whole_run is not None:
        process = median(rows["c_eight.bmp"]["wall"])
        print(f"c_eight: in-process WholeRun {whole_run:.2f} ms, whole process {process:.1f} ms: "
              f"{process / whole_run:.2f} x")
    wide_wall, eight_wall = median(rows["6000 x 400, 2000 points"]["wall"]), median(rows["c_eight.bmp"]["wall"])
    print(f"6000 x 400 against c_eight, whole process: {wide_wall / eight_wall:.2f} x")


if __name__ == "__main__":
    main()
