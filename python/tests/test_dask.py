"""daljice.dask on a cluster of two worker processes, against the same pictures in this process."""
import json
import logging
import random

import numpy as np
import pytest

import daljice

distributed = pytest.importorskip("distributed")
import daljice.dask  # noqa: E402  (after the skip: it is the cluster's side that needs distributed)

PICTURES = 50
# Debian's distributed starts its event loop the way this tornado calls deprecated.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


def write_bmp(path, pixels):
    """An H x W x 3 RGB array as an uncompressed bottom-up 24-bit BMP file."""
    height, width, _ = pixels.shape
    stride = (width * 3 + 3) // 4 * 4
    rows = np.zeros((height, stride), np.uint8)
    rows[:, :width * 3] = pixels[::-1, :, ::-1].reshape(height, width * 3)
    header = b"BM" + (54 + rows.size).to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little")
    info = b"".join(v.to_bytes(4, "little", signed=True) for v in (40, width, height))
    info += (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(4)
    info += rows.size.to_bytes(4, "little") + bytes(16)
    path.write_bytes(header + info + rows.tobytes())


def drawing(rng):
    """A small sheet of a few black strokes at any angle, some thick, and a little noise."""
    width, height = rng.randrange(120, 260), rng.randrange(90, 200)
    pixels = np.full((height, width, 3), 255, np.uint8)
    for _ in range(rng.randrange(2, 7)):
        x0, y0, x1, y1 = rng.randrange(width), rng.randrange(height), rng.randrange(width), rng.randrange(height)
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        thick = rng.choice((1, 1, 3))
        for i in range(steps + 1):
            x, y = round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps)
            pixels[max(0, y - thick // 2):y + thick // 2 + 1, max(0, x - thick // 2):x + thick // 2 + 1] = 0
    for _ in range(rng.randrange(0, 20)):
        pixels[rng.randrange(height), rng.randrange(width)] = rng.randrange(0, 256)
    return pixels


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("archive")
    rng = random.Random(40)
    paths = []
    for i in range(PICTURES):
        path = folder / f"sheet_{i:02}.bmp"
        write_bmp(path, drawing(rng))
        paths.append(str(path))
    # An archive has its faults: a truncated scan and a name whose file is gone.
    (folder / "truncated.bmp").write_bytes((folder / "sheet_00.bmp").read_bytes()[:100])
    return paths[:25] + [str(folder / "truncated.bmp"), str(folder / "gone.bmp")] + paths[25:]


@pytest.fixture(scope="module")
def client():
    # Worker processes, as on a real cluster: each imports daljice on its own. Every wait is
    # bounded, so a worker that cannot start fails the test instead of hanging it.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=logging.ERROR) as cluster:
        with distributed.Client(cluster, timeout=60) as client:
            client.wait_for_workers(2, timeout=60)
            yield client


def expected_record(path, drawing):
    """What one process finds, through daljice.detect itself."""
    try:
        found = daljice.detect(path, drawing)
    except ValueError as error:
        return {"name": path, "error": str(error), "segments": []}
    return {"name": path, "error": None, "segments": found.segments.tolist(), "count": len(found.segments),
            "points": found.points, "pairs": found.pairs, "passes": found.passes, "warnings": found.warnings,
            "width": found.width, "height": found.height}


@pytest.mark.parametrize("drawing", [False, True], ids=["plain", "drawing"])
def test_the_cluster_finds_what_one_process_finds(client, files, drawing):
    records = daljice.dask.detect_files(client, files, drawing=drawing, chunk=4, timeout=120)
    assert [r["name"] for r in records] == files
    for got, path in zip(records, files):
        expected = expected_record(path, drawing)
        assert {key: got[key] for key in expected} == expected, path
    assert sum(r["count"] > 0 for r in records) > PICTURES // 2  # the sheets are not blank to the run
    errors = {r["name"].rsplit("/", 1)[-1]: r["error"] for r in records if r["error"]}
    assert sorted(errors) == ["gone.bmp", "truncated.bmp"]
    assert errors["gone.bmp"].startswith("Cannot open file ")


def test_a_bad_keyword_is_raised_before_any_work_is_sent(client, files):
    with pytest.raises(ValueError, match="min_length: must be a whole number"):
        daljice.dask.detect_files(client, files, min_length=2.5)
    with pytest.raises(TypeError, match="unknown keyword 'colour'"):
        daljice.dask.detect_files(client, files, colour=1)


def test_records_are_written_one_a_line(files, tmp_path):
    records = [daljice.dask.record(path, True) for path in files[24:28]]
    written = daljice.dask.write_records(records, tmp_path / "out.jsonl")
    with open(written, encoding="utf-8") as lines:
        assert [json.loads(line) for line in lines] == records
    try:
        import pyarrow.parquet
    except ImportError:
        with pytest.raises(ValueError, match="writing Parquet needs pyarrow"):
            daljice.dask.write_records(records, tmp_path / "out.parquet")
    else:
        daljice.dask.write_records(records, tmp_path / "out.parquet")
        assert pyarrow.parquet.read_table(tmp_path / "out.parquet").to_pylist() == records
