"""The in-process WholeRun benchmark of one picture, as the comparison scripts read it."""
import json
import subprocess
import sys

_UNITS_IN_MS = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}


def whole_run_ms(bench, name, repetitions=5):
    """(median real time of WholeRun/NAME in ms, its row of daljice-bench's JSON output)."""
    result = subprocess.run(
        [bench, f"--benchmark_filter=^WholeRun/{name}/", "--benchmark_format=json",
         f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true"],
        capture_output=True, text=True, check=True)
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            return entry["real_time"] * _UNITS_IN_MS[entry["time_unit"]], entry
    sys.exit(f"no WholeRun/{name} in the benchmark's output")
