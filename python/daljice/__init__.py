"""Straight line segments in raster pictures, the recognition of ``razpoznaj`` as a Python call.

    >>> import numpy as np, daljice
    >>> picture = np.full((300, 400), 255, np.uint8)   # white, 400 wide and 300 high
    >>> picture[30:259, 184] = 0                        # a black vertical stroke
    >>> found = daljice.detect(picture)
    >>> found.segments                                  # x1, y1, x2, y2 per segment
    array([[184.,  30., 184., 257.]])
    >>> found.lines, found.points
    (array([[  90., -184.]]), 229)

Conventions (those of ``razpoznaj --json``): x is the column from 0 at the left, y the row from 0
at the top, pixel centres at whole numbers. An averaged line ``(a, b)`` has the inclination ``a``
in degrees (0 horizontal, 90 vertical, counter-clockwise on screen) and crosses column 0 at row
``b`` when ``b >= 0``, row 0 at column ``-b`` otherwise.
"""
import os

import numpy as np

from . import _daljice

__all__ = ["detect", "Result", "SETTINGS"]

# The six settings by their keyword names, each with its default (the command line's text).
SETTINGS = dict(_daljice.setting_defaults)

_INT32 = (-2147483648, 2147483647)


class Result:
    """What ``detect`` found in one picture.

    segments         (N, 4) float64: x1, y1, x2, y2 of each segment, as ``razpoznaj --json``
                     lists them in "segments" (under ``drawing=True`` the refined segments)
    listed_segments  (K, 4) float64: the segments as the segment list gives them (whole pixels)
    refined          (R, 4) float64 or None: the refined segments, when a drawing option ran
    lines            (M, 2) float64: a, b of each averaged line (of every pass in a drawing run)
    votes            (M,) int64: the pairs each line gathered
    points, pairs    the counts of the run (of its first pass's points, all passes' pairs)
    passes           runs made (1 without the drawing options)
    width, height    the picture's size
    warnings         why the run found nothing, naming the keyword to change; [] otherwise
    seconds          the run's own time, without the conversion of the picture
    """

    __slots__ = ("segments", "listed_segments", "refined", "lines", "votes", "points", "pairs", "passes",
                 "width", "height", "warnings", "seconds")

    def __init__(self, fields):
        for name in self.__slots__:
            setattr(self, name, fields[name])

    def __repr__(self):
        return (f"Result({len(self.segments)} segments, {len(self.lines)} lines, {self.points} points, "
                f"{self.width} x {self.height})")


def _whole_number(name, value, least=_INT32[0]):
    # The command line's words for the same faults (its option checks).
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise ValueError(f"{name}: must be a whole number")
    if value < least or value > _INT32[1]:
        if least == _INT32[0]:
            raise ValueError(f"{name}: must be a whole number within -2147483648..2147483647")
        raise ValueError(f"{name}: must be a whole number of at least {least}")
    return int(value)


def _switch(name, value):
    # An on/off keyword is a bool (or 0/1): a string such as "no" is true by Python's rules, and
    # would turn on what it names off.
    if isinstance(value, (bool, np.bool_)) or (isinstance(value, (int, np.integer)) and value in (0, 1)):
        return bool(value)
    raise ValueError(f"{name}: must be True or False, got {value!r}")


def _options(drawing, settings):
    dark = settings.pop("dark", None)
    if dark is not None and dark != "auto":
        if isinstance(dark, bool) or not isinstance(dark, (int, np.integer)) or not 0 <= dark <= 255:
            raise ValueError("dark: must be a whole number from 0 to 255, or auto")
        dark = int(dark)
    passes = settings.pop("passes", None)
    pair_distance = settings.pop("pair_distance", None)
    options = {
        "dark": dark,
        "thin": _switch("thin", settings.pop("thin", False)),
        "passes": None if passes is None else _whole_number("passes", passes, 1),
        "pair_distance": None if pair_distance is None else _whole_number("pair_distance", pair_distance, 0),
        "refine": _switch("refine", settings.pop("refine", False)),
        "exact": _switch("exact", settings.pop("exact", False)),
        "drawing": _switch("drawing", drawing),
    }
    texts = []
    for name in SETTINGS:
        value = settings.pop(name, None)
        texts.append("" if value is None else str(_whole_number(name, value)))
    options["settings"] = texts
    if settings:
        known = ", ".join(list(SETTINGS) + ["dark", "thin", "passes", "pair_distance", "refine", "exact"])
        raise TypeError(f"detect() got an unknown keyword {next(iter(settings))!r} (known: {known})")
    return options


def _pixels(image):
    if not isinstance(image, np.ndarray):
        raise ValueError(f"image: expected a numpy array or a file name, got {type(image).__name__}")
    if image.dtype != np.uint8:
        raise ValueError(f"image: expected uint8 pixels, got {image.dtype}")
    if image.ndim not in (2, 3) or (image.ndim == 3 and image.shape[2] not in (3, 4)):
        raise ValueError(f"image: expected an H x W, H x W x 3 or H x W x 4 array, got shape {image.shape}")
    if image.shape[0] == 0 or image.shape[1] == 0:
        raise ValueError(f"image: the picture is empty (shape {image.shape})")
    # A view (a crop, a channel taken out) is read through a contiguous copy.
    return np.ascontiguousarray(image)


def detect(image, drawing=False, *, bgr=False, **settings):
    """Finds the straight line segments of a picture.

    image     a numpy uint8 array, H x W (grey) or H x W x 3 / H x W x 4 (colour, alpha composited
              over white), as ``imageio`` and ``cv2.imread`` give them; or a .bmp or .png file name
              (str, bytes or os.PathLike; any bytes but NUL)
    drawing   the preset for line drawings (floor plans, sketches, scans), as ``razpoznaj
              --drawing``: dark="auto", thin, 8 passes, pair_distance=20, refine and its settings;
              keywords given beside it win
    bgr       the colour channels are in OpenCV's order (only exact mark colours tell the orders
              apart: the run reads a point by its darkest channel)
    settings  the command line's options with "_" for "-": angle_factor, offset_factor,
              angle_tolerance, offset_tolerance, search_width, min_length (whole numbers); dark
              (0..255 or "auto"), thin, passes, pair_distance, refine, exact

    drawing, bgr, thin, refine and exact are True or False (or 0 or 1); anything else is a
    ValueError naming the keyword.

    Returns a Result. Raises ValueError with the command line's message when the picture cannot
    be read or the run stops with an error ("Cannot open file plan.bmp: No such file or
    directory", "plan.bmp: Bitmap image is not valid (...)", "image: expected uint8 pixels, got
    float64"), MemoryError when memory runs out. The interpreter lock is released while the run
    goes on; Ctrl+C stops it within a fraction of a second (KeyboardInterrupt).

    >>> import numpy as np, daljice
    >>> picture = np.full((50, 80, 3), 255, np.uint8)
    >>> picture[10, 5:70] = 0
    >>> daljice.detect(picture, min_length=20).segments
    array([[ 5., 10., 68., 10.]])
    """
    options = _options(drawing, dict(settings))
    bgr = _switch("bgr", bgr)
    if isinstance(image, (str, bytes, os.PathLike)):
        # The name as the system has it: bytes, whatever they decode to.
        return Result(_daljice.detect_file(os.fsencode(image), options))
    return Result(_daljice.detect_array(_pixels(image), bgr, options))
