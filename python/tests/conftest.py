"""What the tests of the module share: the command line to compare with, the benchmark pictures,
and a plain reader of their 24-bit BMP files (independent of the module's own reader)."""
import json
import os
import pathlib
import subprocess

import numpy as np
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
PICTURES = pathlib.Path(os.environ.get("DALJICE_BENCH_PICTURES", ROOT / "bench" / "pictures"))


def razpoznaj(*arguments):
    """The JSON object razpoznaj prints for one picture."""
    program = os.environ.get("RAZPOZNAJ", "razpoznaj")
    out = subprocess.run([program, "--json", *map(str, arguments)], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


def razpoznaj_failure(picture):
    """razpoznaj's failure line for a picture file, without its "razpoznaj: " and newline."""
    program = os.environ.get("RAZPOZNAJ", "razpoznaj")
    out = subprocess.run([program, os.fspath(picture)], capture_output=True)
    assert out.returncode == 1
    line = os.fsdecode(out.stderr)
    assert line.startswith("razpoznaj: ") and line.endswith("\n") and line.count("\n") == 1, line
    return line[len("razpoznaj: "):-1]


def json_segments(result):
    return np.array([s["start"] + s["end"] for s in result["segments"]], dtype=np.float64).reshape(-1, 4)


def assert_same_segments(found, result, err_msg=""):
    """The module's segments are those of razpoznaj's JSON, which gives refined ends to 0.01 px."""
    np.testing.assert_allclose(found, json_segments(result), rtol=0, atol=0.005 + 1e-9, err_msg=err_msg)


def read_bmp24(path):
    """H x W x 3 RGB pixels of an uncompressed bottom-up 24-bit BMP file."""
    data = pathlib.Path(path).read_bytes()
    offset, width, height = (int.from_bytes(data[at:at + 4], "little", signed=True) for at in (10, 18, 22))
    assert int.from_bytes(data[28:30], "little") == 24
    stride = (width * 3 + 3) // 4 * 4
    rows = np.frombuffer(data, np.uint8, stride * height, offset).reshape(height, stride)[:, :width * 3]
    return rows.reshape(height, width, 3)[::-1, :, ::-1]  # BGR bottom-up to RGB top-down


@pytest.fixture(scope="session")
def pictures():
    return sorted(PICTURES.glob("*.bmp"))
