"""daljice.detect takes TIFF and JPEG file names as it takes PNG ones: each scan of tests/data/scans
gives the segments of the pixels its library's own decoder gives (its reference PNG)."""
import pathlib

import numpy as np
import pytest

import daljice
from conftest import ROOT

SCANS = ROOT / "tests" / "data" / "scans"


@pytest.mark.parametrize("name", ["bilevel-g4.tif", "grey-8-tiles-bigendian.tif", "baseline.jpg",
                                  "exif-orientation-6.jpg"])
def test_a_scan_by_name_reads_as_its_reference(name):
    scan = SCANS / name
    found = daljice.detect(str(scan), drawing=True)
    expected = daljice.detect(str(scan.with_suffix(".png")), drawing=True)
    np.testing.assert_array_equal(found.segments, expected.segments)
    assert (found.points, found.pairs) == (expected.points, expected.pairs)


def test_a_file_of_another_kind_says_what_it_is(tmp_path):
    gif = tmp_path / "plan.gif"
    gif.write_bytes(b"GIF89a\x01\x00\x01\x00")
    # The command line's words: the file, then what it holds.
    with pytest.raises(ValueError, match=": a GIF picture: not read; convert it to PNG$") as raised:
        daljice.detect(str(gif))
    assert str(raised.value).startswith(str(gif))
