"""daljice.detect as a user calls it: on arrays and file names, against razpoznaj --json."""
import doctest
import os
import pathlib
import signal
import subprocess
import sys
import textwrap
import threading
import time

import numpy as np
import pytest

import daljice
from conftest import PICTURES, assert_same_segments, razpoznaj, read_bmp24, razpoznaj_failure

RAZPOZNAJ = os.environ.get("RAZPOZNAJ", "razpoznaj")


def test_the_worked_examples_run_as_written():
    failures, tried = doctest.testmod(daljice, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert tried > 0 and failures == 0


@pytest.mark.parametrize("drawing", [False, True], ids=["plain", "drawing"])
def test_same_segments_as_the_command_line(pictures, drawing):
    for picture in pictures:
        expected = razpoznaj(*(["--drawing"] if drawing else []), picture)
        pixels = read_bmp24(picture)
        for image, how in ((pixels, "RGB array"), (pixels[:, :, ::-1], "BGR view"), (str(picture), "file name")):
            found = daljice.detect(image, drawing=drawing, bgr=how == "BGR view")
            assert_same_segments(found.segments, expected, err_msg=f"{picture.name}, {how}")
            assert (found.points, found.pairs) == (expected["points"], expected["pairs"])
            assert len(found.lines) == len(expected["lines"])
            if drawing:
                np.testing.assert_allclose(found.widths, [s["width"] for s in expected["segments"]],
                                           rtol=0, atol=0.005 + 1e-9, err_msg=f"{picture.name}, {how}")
            else:
                assert found.widths is None


def test_arcs_come_as_arrays_as_the_command_line_lists_them():
    picture = np.full((200, 200), 255, np.uint8)
    y, x = np.mgrid[0:200, 0:200]
    picture[np.abs(np.hypot(x - 100, y - 100) - 60) <= 0.5] = 0
    picture[(np.abs(np.hypot(x - 100, y - 100) - 30) <= 0.5) & (y <= 100)] = 0  # a half circle
    plain = daljice.detect(picture, drawing=True)
    assert plain.arcs is None and plain.circles is None
    found = daljice.detect(picture, drawing=True, arcs=True)
    assert found.arcs.shape[1] == 6 and found.circles.shape == (1, 4)
    np.testing.assert_allclose(found.circles[0, :3], [100, 100, 60], atol=0.5)
    assert len(found.segments) < len(plain.segments)


def test_settings_and_drawing_options_take_the_command_line_names():
    plan = PICTURES / "e_floorplan.bmp"
    expected = razpoznaj("--drawing", "--passes", "2", "--min-length", "12", plan)
    found = daljice.detect(read_bmp24(plan), drawing=True, passes=2, min_length=12)
    assert_same_segments(found.segments, expected)
    assert found.passes == expected["passes"] == 2
    expected = razpoznaj("--dark", "auto", "--thin", "--refine", "--angle-factor", "80", plan)
    found = daljice.detect(str(plan), dark="auto", thin=True, refine=True, angle_factor=80)
    assert_same_segments(found.segments, expected)
    assert len(found.refined) == len(expected["refined"])


def test_grey_and_transparent_pixels():
    grey = np.full((60, 90), 255, np.uint8)
    grey[20, 10:80] = 0
    found = daljice.detect(grey, min_length=20)
    np.testing.assert_array_equal(found.segments, [[10, 20, 78, 20]])
    rgba = np.zeros((60, 90, 4), np.uint8)  # black, but wholly transparent: white paper
    rgba[20, 10:80, 3] = 255
    np.testing.assert_array_equal(daljice.detect(rgba, min_length=20).segments, found.segments)


def test_scikit_images_forms_read_as_their_bytes():
    # Its boolean pictures are white where True, its real ones run from 0 to 1 (rgb2gray).
    grey = np.full((60, 90), 255, np.uint8)
    grey[20, 10:80] = 0
    grey[35:50, 40] = 0
    expected = daljice.detect(grey, min_length=10)
    for image, how in ((grey > 127, "bool"), (grey / 255.0, "float64"), ((grey / 255.0).astype(np.float32), "float32"),
                       (np.dstack([grey / 255.0] * 3), "float64 colour")):
        np.testing.assert_array_equal(daljice.detect(image, min_length=10).segments, expected.segments, err_msg=how)
        np.testing.assert_array_equal(daljice.detect(image, drawing=True).segments,
                                      daljice.detect(grey, drawing=True).segments, err_msg=how)


def test_only_ink_inside_the_mask_counts():
    plan = read_bmp24(PICTURES / "e_floorplan.bmp")
    height, width = plan.shape[:2]
    mask = np.zeros((height, width), bool)
    mask[:, : width // 2] = True
    for drawing in (False, True):
        found = daljice.detect(plan, drawing=drawing, mask=mask)
        # The same as the picture with its right half painted white, and nothing from that half.
        whitened = plan.copy()
        whitened[:, width // 2:] = 255
        np.testing.assert_array_equal(found.segments, daljice.detect(whitened, drawing=drawing).segments)
        assert len(found.segments) > 0 and found.segments[:, [0, 2]].max() < width // 2
    # A mask of 0 and 1 reads as one of False and True.
    np.testing.assert_array_equal(daljice.detect(plan, mask=mask.astype(np.uint8)).segments,
                                  daljice.detect(plan, mask=mask).segments)
    for image, bad, message in ((plan, mask[:10], "mask: expected the picture's shape"),
                                (str(PICTURES / "e_floorplan.bmp"), mask, "mask: give the picture as an array")):
        with pytest.raises(ValueError, match=message):
            daljice.detect(image, mask=bad)


def test_pixel_segments_are_what_opencv_draws():
    found = daljice.detect(str(PICTURES / "e_floorplan.bmp"), drawing=True)
    pixels = found.pixel_segments
    assert pixels.dtype == np.int32 and pixels.shape == found.segments.shape
    assert np.abs(pixels - found.segments).max() <= 0.5
    cv2 = pytest.importorskip("cv2")
    canvas = np.zeros((found.height, found.width, 3), np.uint8)
    for x1, y1, x2, y2 in pixels:
        cv2.line(canvas, (x1, y1), (x2, y2), (0, 255, 0), 1)
    assert canvas[..., 1].any()


def test_the_version_is_the_command_lines():
    out = subprocess.run([RAZPOZNAJ, "--version"], capture_output=True, text=True, check=True).stdout
    assert daljice.__version__ and daljice.__version__ in out


def test_a_run_that_finds_nothing_says_which_keyword_to_change():
    faint = np.full((60, 90), 255, np.uint8)
    faint[20, 10:80] = 90
    found = daljice.detect(faint)
    assert found.segments.shape == (0, 4)
    assert found.warnings == ["no pixel is exactly black; 70 pixels are darker than 128: for a drawing try drawing=True (or dark=128)"]
    assert daljice.detect(faint, dark=128, min_length=20).warnings == []


BAD_IMAGES = [
    (np.zeros((5, 5), np.int16), "image: expected uint8, bool or 0..1 float pixels, got int16"),
    (np.full((5, 5), 1.5), "image: float64 pixels must lie within 0..1 (0 black, 1 white)"),
    (np.full((5, 5), np.nan, np.float32), "image: float32 pixels must lie within 0..1 (0 black, 1 white)"),
    (np.zeros(5, np.uint8), "image: expected an H x W, H x W x 3 or H x W x 4 array, got shape (5,)"),
    (np.zeros((4, 4, 2), np.uint8), "image: expected an H x W, H x W x 3 or H x W x 4 array, got shape (4, 4, 2)"),
    (np.zeros((0, 5), np.uint8), "image: the picture is empty (shape (0, 5))"),
    ([[0, 255]], "image: expected a numpy array or a file name, got list"),
    (None, "image: got None (cv2.imread gives None for a file it cannot read)"),
    ("missing.bmp", "Cannot open file missing.bmp: No such file or directory"),
    ("plan.gif", "plan.gif: Unknown picture file extension (.gif)"),
    ("plan.jpg", "Cannot open file plan.jpg: No such file or directory"),
]


@pytest.mark.parametrize("image, message", BAD_IMAGES, ids=[m for _, m in BAD_IMAGES])
def test_bad_images_raise_value_errors_with_the_reason(image, message):
    with pytest.raises(ValueError) as raised:
        daljice.detect(image)
    assert str(raised.value) == message


BAD_OPTIONS = [
    (dict(angle_factor=2**40), "angle_factor: must be a whole number within -2147483648..2147483647"),
    (dict(search_width=2.5), "search_width: must be a whole number"),
    (dict(passes=0), "passes: must be a whole number of at least 1"),
    (dict(pair_distance=-1), "pair_distance: must be a whole number of at least 0"),
    (dict(dark=256), "dark: must be a whole number from 0 to 255, or auto"),
    (dict(dark="dark"), "dark: must be a whole number from 0 to 255, or auto"),
]


@pytest.mark.parametrize("options, message", BAD_OPTIONS, ids=[m for _, m in BAD_OPTIONS])
def test_bad_options_raise_value_errors_in_the_command_lines_words(options, message):
    with pytest.raises(ValueError) as raised:
        daljice.detect(np.full((5, 5), 255, np.uint8), **options)
    assert str(raised.value) == message


def test_an_unknown_keyword_is_a_type_error():
    with pytest.raises(TypeError, match="'angle'"):
        daljice.detect(np.full((5, 5), 255, np.uint8), angle=3)


def test_a_view_is_read_as_its_copy():
    pixels = read_bmp24(PICTURES / "b_cross.bmp")
    view = pixels[10:190:1, ::-1]  # a crop, mirrored: not contiguous
    assert not view.flags.c_contiguous
    np.testing.assert_array_equal(daljice.detect(view).segments, daljice.detect(view.copy()).segments)


def test_threads_run_at_once_with_their_own_tables():
    pixels = read_bmp24(PICTURES / "c_eight.bmp")
    expected = daljice.detect(pixels).segments
    results = [None] * 4

    def run(i):
        results[i] = daljice.detect(pixels).segments

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(results))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for found in results:
        np.testing.assert_array_equal(found, expected)


def test_file_failures_are_the_command_lines_words(tmp_path):
    (tmp_path / "folder.bmp").mkdir()
    bmp = bytearray((PICTURES / "b_cross.bmp").read_bytes())
    bmp[28:30] = (30000).to_bytes(2, "little")  # the bit count
    (tmp_path / "bits.bmp").write_bytes(bytes(bmp))
    (tmp_path / "short.bmp").write_bytes(b"BM")
    for name in ("folder.bmp", "bits.bmp", "short.bmp", "missing.bmp"):
        path = tmp_path / name
        with pytest.raises(ValueError) as raised:
            daljice.detect(path)
        assert str(raised.value) == razpoznaj_failure(path), name
    assert str(raised.value).endswith(": No such file or directory")


def test_file_names_are_taken_as_the_system_has_them(tmp_path):
    picture = (PICTURES / "b_cross.bmp").read_bytes()
    expected = daljice.detect(str(PICTURES / "b_cross.bmp")).segments
    odd = os.fsencode(tmp_path) + b"/\xff\xfe \x1b.bmp"  # not UTF-8
    with open(odd, "wb") as out:
        out.write(picture)
    for name in (odd, os.fsdecode(odd), pathlib.Path(os.fsdecode(odd))):
        np.testing.assert_array_equal(daljice.detect(name).segments, expected, err_msg=repr(name))
    gone = os.fsencode(tmp_path) + b"/\xff\xfe \x1b-gone.bmp"
    with pytest.raises(ValueError) as raised:
        daljice.detect(gone)
    shown = os.fsencode(tmp_path) + b"/\xff\xfe \\x1b-gone.bmp"  # the escape escaped, as razpoznaj writes it
    assert os.fsencode(str(raised.value)) == b"Cannot open file " + shown + b": No such file or directory"
    with pytest.raises(ValueError) as raised:
        daljice.detect(b"plan\x00.bmp")
    assert str(raised.value) == "Cannot open file plan\\x00.bmp: the name holds a NUL byte"


SWITCHES = ["drawing", "bgr", "thin", "refine", "exact"]


@pytest.mark.parametrize("keyword", SWITCHES)
def test_on_off_keywords_take_only_true_or_false(keyword):
    white = np.full((5, 5), 255, np.uint8)
    for value in (True, False, 0, 1, np.bool_(True)):
        daljice.detect(white, **{keyword: value})
    for value in ("no", "False", 2, -1, None, 0.0, [1]):
        with pytest.raises(ValueError) as raised:
            daljice.detect(white, **{keyword: value})
        assert str(raised.value) == f"{keyword}: must be True or False, got {value!r}"


def test_ctrl_c_stops_a_long_run():
    # An exact run over 10,000 points takes some 18 s; SIGINT, sent once it is under way, ends it at
    # its next poll for signals, with KeyboardInterrupt.
    script = textwrap.dedent("""
        import sys, time, numpy as np, daljice
        picture = np.full((400, 400), 255, np.uint8)
        picture.flat[np.random.default_rng(1).choice(400 * 400, 10000, replace=False)] = 0
        print("running", flush=True)
        try:
            daljice.detect(picture, exact=True)
        except KeyboardInterrupt:
            print("interrupted", time.monotonic(), flush=True)
            sys.exit(3)
        print("finished", flush=True)
    """)
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "running\n"
        time.sleep(1.0)  # well into the run's pair stage
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        line = child.stdout.readline().split()
        assert child.wait(timeout=60) == 3
    finally:
        child.kill()
    assert line[0] == "interrupted"
    # Far sooner than the run's end; the delay itself is measured in scripts/benchmarks.
    assert float(line[1]) - sent < 5
