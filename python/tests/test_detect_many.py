"""daljice.detect_many: many pictures on worker threads give what detect gives them one by one."""
import numpy as np
import pytest

import daljice
from conftest import PICTURES, read_bmp24

FIELDS = ("segments", "listed_segments", "lines", "votes")


def assert_same(found, expected, what):
    for name in FIELDS:
        np.testing.assert_array_equal(getattr(found, name), getattr(expected, name), err_msg=f"{what}: {name}")
    for name in ("refined",):
        a, b = getattr(found, name), getattr(expected, name)
        assert (a is None) == (b is None), what
        if a is not None:
            np.testing.assert_array_equal(a, b, err_msg=f"{what}: {name}")
    for name in ("points", "pairs", "passes", "width", "height", "warnings"):
        assert getattr(found, name) == getattr(expected, name), f"{what}: {name}"


@pytest.mark.parametrize("drawing", [False, True], ids=["plain", "drawing"])
@pytest.mark.parametrize("threads", [1, 3, 8])
def test_each_picture_gets_what_detect_gives_it_in_the_order_given(pictures, drawing, threads):
    # Names and arrays mixed, each picture several times, so the workers share out unlike work.
    batch = []
    for picture in pictures:
        batch += [str(picture), read_bmp24(picture), read_bmp24(picture)[:, :, 0].copy()]
    batch = batch * 2
    expected = [daljice.detect(image, drawing) for image in batch]
    found = daljice.detect_many(batch, drawing, threads=threads)
    assert len(found) == len(batch)
    for i, (got, want) in enumerate(zip(found, expected)):
        assert_same(got, want, f"pictures[{i}]")


def test_a_failing_picture_is_raised_after_the_others_or_kept_in_its_place():
    good = read_bmp24(PICTURES / "b_cross.bmp")
    batch = [good, "missing.bmp", np.zeros((4, 4), np.int64), str(PICTURES / "a_vertical.bmp")]
    with pytest.raises(ValueError) as raised:
        daljice.detect_many(batch, threads=2)
    assert str(raised.value) == "pictures[1]: Cannot open file missing.bmp"

    kept = daljice.detect_many(batch, threads=2, errors="keep")
    assert [type(outcome).__name__ for outcome in kept] == ["Result", "ValueError", "ValueError", "Result"]
    assert [str(kept[1]), str(kept[2])] == ["Cannot open file missing.bmp", "image: expected uint8, bool or 0..1 float pixels, got int64"]
    np.testing.assert_array_equal(kept[3].segments, daljice.detect(batch[3]).segments)


BAD_CALLS = [
    (dict(threads=0), ValueError, "threads: must be a whole number of at least 1"),
    (dict(threads=2.0), ValueError, "threads: must be a whole number"),
    (dict(errors="ignore"), ValueError, 'errors: must be "raise" or "keep", got \'ignore\''),
    (dict(min_length=2.5), ValueError, "min_length: must be a whole number"),
    (dict(angle=3), TypeError, "detect() got an unknown keyword 'angle'"),
]


@pytest.mark.parametrize("options, kind, message", BAD_CALLS, ids=[m for _, _, m in BAD_CALLS])
def test_bad_arguments_raise_before_any_picture_runs(options, kind, message):
    with pytest.raises(kind) as raised:
        daljice.detect_many(["missing.bmp"], **options)
    assert str(raised.value).startswith(message)


def test_no_pictures_no_results():
    assert daljice.detect_many([], threads=4) == []
