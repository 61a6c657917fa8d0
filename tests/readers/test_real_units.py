"""A scan's own resolution makes the DXF's scale: razpoznaj --units mm without --scale writes
millimetres, as ezdxf reads them, for a TIFF, PNG or JPEG stating 300 dpi; --dpi overrides what the
file states; a picture stating none keeps one unit a pixel; the JSON's "dpi" is there only where a
resolution made the scale."""
import json
import os
import subprocess

import ezdxf
import pytest
from PIL import Image, ImageDraw

RAZPOZNAJ = os.environ.get("RAZPOZNAJ", "razpoznaj")
LINE_PX = round(100 / 25.4 * 300)  # a 100 mm line at 300 dpi


def scan(path, dpi):
    """A line 100 mm long at 300 dpi, four pixels thick, as the format at `path` holds it."""
    picture = Image.new("L", (LINE_PX + 200, 300), 255)
    ImageDraw.Draw(picture).rectangle([100, 140, 100 + LINE_PX - 1, 143], fill=0)
    options = {"dpi": (dpi, dpi)} if dpi else {}
    if path.suffix == ".tif":
        picture.convert("1").save(path, compression="group4", **options)
    else:
        picture.save(path, **options)


def segment_lengths(dxf):
    # Under --drawing a segment's layer is its pen's (THIN, MEDIUM, THICK).
    lines = ezdxf.readfile(dxf).modelspace().query("LINE")
    return [line.dxf.start.distance(line.dxf.end) for line in lines]


CASES = [
    # file, dpi it states, extra options, JSON "dpi", length of the line in the DXF
    ("scan.tif", 300, [], 300, 100),
    ("scan.png", 300, [], 299.9994, 100),  # pHYs holds whole dots per metre: 11,811
    ("scan.jpg", 300, [], 300, 100),
    ("scan.tif", 300, ["--dpi", "600"], 600, 50),
    ("plain.png", None, [], None, LINE_PX - 4),  # none stated: a unit a pixel, as before
]


@pytest.mark.parametrize("name, stated, options, dpi, length", CASES)
def test_millimetres_come_from_the_scans_resolution(tmp_path, name, stated, options, dpi, length):
    picture = tmp_path / name
    scan(picture, stated)
    out = subprocess.run([RAZPOZNAJ, "--drawing", "--units", "mm", "--json", "--dxf", tmp_path / "plan.dxf", *options,
                          picture], capture_output=True, text=True, check=True)
    result = json.loads(out.stdout)
    assert result.get("dpi") == (pytest.approx(dpi) if dpi else None)
    [found] = segment_lengths(tmp_path / "plan.dxf")
    assert found == pytest.approx(length, abs=0.5 * length / 100)


def test_a_run_without_units_states_no_resolution(tmp_path):
    scan(tmp_path / "scan.tif", 300)
    result = json.loads(subprocess.run([RAZPOZNAJ, "--json", tmp_path / "scan.tif"], capture_output=True, text=True,
                                       check=True).stdout)
    assert "dpi" not in result
    assert result["pages"] == 1
