#!/usr/bin/python3
"""daljice.dask.detect_files on a Dask cluster started as on real machines (`dask scheduler`, then
`dask worker`), here with 1, 2, 4 and 8 single-threaded worker processes on this machine's cores,
against the same records made in this process one after the other.

    PYTHONPATH=build/python /usr/bin/python3 bench/dask_throughput.py [--small 800] [--large 80]
        [--workers 1,2,4,8] [--repeats 3] [--drawing | --plain]

The drawings are many_pictures.py's (400 x 300 and 1000-1200 x 760-900, seeded), written as BMP
files to a temporary folder, the cluster's "shared storage". Each figure is the least of
`repeats` calls over all the files, after one call that warms the workers (their import of
daljice, their working tables). The scheduler and workers started here are stopped at the end.
Debian's python3-distributed provides `dask`; the workers see daljice through PYTHONPATH.

Each count of workers is measured twice: as Dask starts them, and with MALLOC_TRIM_THRESHOLD_ and
MALLOC_MMAP_THRESHOLD_ set in their environment (MALLOC, below). Dask's nanny sets the first to
64 KiB for the processes it spawns, unless the environment has it, so the C library hands freed
memory back at once, and setting it at all fixes the size from which each allocation is a fresh
mapping at 128 KiB: every picture's buffers then come from the system anew, page by page.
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
sys.path.insert(0, str(HERE))
from many_pictures import large_drawing, least_seconds, small_drawing  # noqa: E402


# The worker environment that keeps a run's freed memory for the next run.
MALLOC = {"MALLOC_TRIM_THRESHOLD_": str(256 << 20), "MALLOC_MMAP_THRESHOLD_": str(32 << 20)}


def start_cluster(folder, workers, environment):
    """(client, processes) of a scheduler and `workers` worker processes of one thread each."""
    import distributed

    address_file = os.path.join(folder, f"scheduler-{workers}-{len(environment)}.json")
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    scheduler = subprocess.Popen(["dask", "scheduler", "--scheduler-file", address_file, "--no-dashboard",
                                  "--host", "127.0.0.1"], **quiet)
    processes = [scheduler]
    for _ in range(100):
        if os.path.exists(address_file):
            break
        time.sleep(0.1)
    processes.append(subprocess.Popen(["dask", "worker", "--scheduler-file", address_file, "--nworkers",
                                       str(workers), "--nthreads", "1", "--no-dashboard"],
                                      env={**os.environ, **environment}, **quiet))
    client = distributed.Client(scheduler_file=address_file, timeout=60)
    client.wait_for_workers(workers, timeout=120)
    return client, processes


def stop_cluster(client, processes):
    client.close()
    for process in reversed(processes):
        process.terminate()
        process.wait(timeout=60)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--small", type=int, default=800)
    parser.add_argument("--large", type=int, default=80)
    parser.add_argument("--workers", default="1,2,4,8")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--plain", action="store_true", help="the exact recognition instead of --drawing")
    args = parser.parse_args()
    import daljice.dask

    drawing = not args.plain
    rng = np.random.default_rng(40)
    load_before = os.getloadavg()
    with tempfile.TemporaryDirectory(prefix="daljice-dask-") as folder:
        paths = []
        for i in range(args.small):
            paths.append(os.path.join(folder, f"s{i:05}.bmp"))
            cv2.imwrite(paths[-1], cv2.cvtColor(small_drawing(rng), cv2.COLOR_GRAY2BGR))
        for i in range(args.large):
            paths.append(os.path.join(folder, f"l{i:05}.bmp"))
            cv2.imwrite(paths[-1], cv2.cvtColor(large_drawing(rng, i), cv2.COLOR_GRAY2BGR))
        expected = [daljice.dask.record(path, drawing) for path in paths]
        alone = least_seconds(lambda: [daljice.dask.record(path, drawing) for path in paths], args.repeats)
        figures = {}
        for workers in [int(w) for w in args.workers.split(",")]:
            for setting, environment in (("as Dask starts them", {}), ("MALLOC", MALLOC)):
                client, processes = start_cluster(folder, workers, environment)
                try:
                    if daljice.dask.detect_files(client, paths, drawing, timeout=600) != expected:
                        sys.exit(f"dask_throughput: {workers} workers found other records than this process")
                    figures[setting, workers] = least_seconds(
                        lambda: daljice.dask.detect_files(client, paths, drawing, timeout=600), args.repeats)
                finally:
                    stop_cluster(client, processes)
    load_after = os.getloadavg()

    count = len(paths)
    print(f"{args.small} small and {args.large} large drawings, drawing={drawing}; load average (1, 5, 15 min) "
          f"before {load_before[0]:.1f} {load_before[1]:.1f} {load_before[2]:.1f}, after {load_after[0]:.1f} "
          f"{load_after[1]:.1f} {load_after[2]:.1f}; {os.cpu_count()} cores\n")
    print("| workers | environment | pictures/s | × 1 worker | per worker |")
    print("|---|---|---|---|---|")
    print(f"| this process, no cluster | | {count / alone:.0f} | | |")
    for (setting, workers), seconds in figures.items():
        one = figures[setting, min(w for s, w in figures if s == setting)]
        print(f"| {workers} | {setting} | {count / seconds:.0f} | {one / seconds:.2f} | {count / seconds / workers:.0f} |")

if __name__ == "__main__":
    main()
