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

__all__ = ["detect", "detect_many", "Result", "SETTINGS", "__version__"]

# The project's version, as ``razpoznaj --version`` gives it.
__version__ = _daljice.version

# The six settings by their keyword names, each with its default (the command line's text).
SETTINGS = dict(_daljice.setting_defaults)

_INT32 = (-2147483648, 2147483647)


class Result:
    """What ``detect`` found in one picture.

    segments         (N, 4) float64: x1, y1, x2, y2 of each segment, as ``razpoznaj --json``
                     lists them in "segments" (under ``drawing=True`` the stroke engine's, to a
                     fraction of a pixel)
    pixel_segments   (N, 4) int32: the same rounded to the nearest pixel centres, as ``cv2.line``
                     takes them: ``cv2.line(img, (x1, y1), (x2, y2), colour)`` for each row
    listed_segments  (K, 4) float64: the segments as the segment list gives them (whole pixels)
    refined          (R, 4) float64 or None: the refined segments, when a drawing option ran
    widths           (N,) float64 or None: each segment's stroke width across, in pixels, when
                     ``drawing=True`` ran the stroke engine
    lines            (M, 2) float64: a, b of each averaged line (of every pass in a drawing run)
    votes            (M,) int64: the pairs each line gathered
    points, pairs    the counts of the run (of its first pass's points, all passes' pairs)
    passes           runs made (1 without the drawing options)
    width, height    the picture's size
    warnings         why the run found nothing, naming the keyword to change; [] otherwise
    seconds          the run's own time, without the conversion of the picture
    arcs             (A, 6) float64 or None: cx, cy, radius, start, end, width of each circular
                     arc, with ``arcs=True`` (angles in degrees counter-clockwise as seen, the arc
                     running counter-clockwise from start to end); None otherwise
    circles          (C, 4) float64 or None: cx, cy, radius, width of each circle, the same
    """

    __slots__ = ("segments", "listed_segments", "refined", "widths", "lines", "votes", "points", "pairs", "passes",
                 "width", "height", "warnings", "seconds", "arcs", "circles")

    def __init__(self, fields):
        for name in self.__slots__:
            setattr(self, name, fields[name])

    @property
    def pixel_segments(self):
        # OpenCV's drawing calls refuse reals ("Can't parse 'pt1'"): whole pixels, halves away
        # from zero as the segment list rounds them.
        rounded = np.sign(self.segments) * np.floor(np.abs(self.segments) + 0.5)
        return rounded.astype(np.int32)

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
        "arcs": _switch("arcs", settings.pop("arcs", False)),
    }
    texts = []
    for name in SETTINGS:
        value = settings.pop(name, None)
        texts.append("" if value is None else str(_whole_number(name, value)))
    options["settings"] = texts
    if settings:
        known = ", ".join(list(SETTINGS) + ["dark", "thin", "passes", "pair_distance", "refine", "exact", "arcs"])
        raise TypeError(f"detect() got an unknown keyword {next(iter(settings))!r} (known: {known})")
    return options


def _as_bytes(image):
    # scikit-image's forms, converted as its img_as_ubyte converts them: a boolean picture is
    # white where True, a real one runs from 0 (black) to 1 (white).
    if image.dtype == np.bool_:
        return np.where(image, np.uint8(255), np.uint8(0))
    if image.dtype.kind == "f":
        if not np.all(np.isfinite(image)) or image.min(initial=0) < 0 or image.max(initial=0) > 1:
            raise ValueError(f"image: {image.dtype} pixels must lie within 0..1 (0 black, 1 white)")
        return np.rint(image * 255).astype(np.uint8)
    if image.dtype != np.uint8:
        raise ValueError(f"image: expected uint8, bool or 0..1 float pixels, got {image.dtype}")
    return image


def _masked(image, mask):
    # Outside the mask the picture is white paper, so no ink there counts as a point or a stroke.
    mask = np.asarray(mask)
    if mask.shape != image.shape[:2]:
        raise ValueError(f"mask: expected the picture's shape {image.shape[:2]}, got {mask.shape}")
    image = image.copy()
    image[~mask.astype(bool)] = 255
    return image


def _pixels(image, mask=None):
    if image is None:
        raise ValueError("image: got None (cv2.imread gives None for a file it cannot read)")
    if not isinstance(image, np.ndarray):
        raise ValueError(f"image: expected a numpy array or a file name, got {type(image).__name__}")
    image = _as_bytes(image)
    if image.ndim not in (2, 3) or (image.ndim == 3 and image.shape[2] not in (3, 4)):
        raise ValueError(f"image: expected an H x W, H x W x 3 or H x W x 4 array, got shape {image.shape}")
    if image.shape[0] == 0 or image.shape[1] == 0:
        raise ValueError(f"image: the picture is empty (shape {image.shape})")
    if mask is not None:
        image = _masked(image, mask)
    # A view (a crop, a channel taken out) is read through a contiguous copy.
    return np.ascontiguousarray(image)


def detect(image, drawing=False, *, bgr=False, mask=None, **settings):
    """Finds the straight line segments of a picture.

    image     a numpy array, H x W (grey) or H x W x 3 / H x W x 4 (colour, alpha composited over
              white): uint8, as ``imageio`` and ``cv2.imread`` give them; bool (True white) or
              float from 0 (black) to 1 (white), as scikit-image gives them (``rgb2gray``); or a
              BMP, PNG, TIFF or JPEG file name (str, bytes or os.PathLike; any bytes but NUL)
    drawing   for line drawings (floor plans, sketches, schematics, scans), as ``razpoznaj
              --drawing``: the stroke engine, which reads the picture's ink as strokes and gives
              their centre lines to a fraction of a pixel; min_length is its shortest segment and
              dark=N its ink level (255 - N). With passes or pair_distance beside it, the pass
              engine instead, with the rest of its preset (dark="auto", thin, refine, the settings)
    bgr       the colour channels are in OpenCV's order (only exact mark colours tell the orders
              apart: the run reads a point by its darkest channel)
    mask      an H x W array, True (non-zero) where the picture counts: only ink inside it is
              read, the rest is taken as white paper (with an array image only)
    settings  the command line's options with "_" for "-": angle_factor, offset_factor,
              angle_tolerance, offset_tolerance, search_width, min_length (whole numbers); dark
              (0..255 or "auto"), thin, passes, pair_distance, refine, exact; arcs (with
              drawing=True: circles and circular arcs as such, their chords left out of segments)

    drawing, bgr, thin, refine and exact are True or False (or 0 or 1); anything else is a
    ValueError naming the keyword.

    Returns a Result. Raises ValueError with the command line's message when the picture cannot
    be read or the run stops with an error ("Cannot open file plan.bmp: No such file or
    directory", "plan.bmp: Bitmap image is not valid (...)", "image: expected uint8, bool or 0..1
    float pixels, got int64"), MemoryError when memory runs out. The interpreter lock is released
    while the run goes on; Ctrl+C stops it within a fraction of a second (KeyboardInterrupt).

    >>> import numpy as np, daljice
    >>> picture = np.full((50, 80, 3), 255, np.uint8)
    >>> picture[10, 5:70] = 0
    >>> daljice.detect(picture, min_length=20).segments
    array([[ 5., 10., 68., 10.]])
    """
    options = _options(drawing, dict(settings))
    bgr = _switch("bgr", bgr)
    if isinstance(image, (str, bytes, os.PathLike)):
        if mask is not None:
            raise ValueError("mask: give the picture as an array (cv2.imread, imageio) to mask it")
        # The name as the system has it: bytes, whatever they decode to.
        return Result(_daljice.detect_file(os.fsencode(image), options))
    return Result(_daljice.detect_array(_pixels(image, mask), bgr, options))


_ERRORS = {"ValueError": ValueError, "MemoryError": MemoryError, "RuntimeError": RuntimeError}


def detect_many(pictures, drawing=False, *, threads=None, bgr=False, errors="raise", **settings):
    """Finds the segments of many pictures at once, as ``detect`` finds them one by one.

    pictures  file names and numpy arrays, as ``detect`` takes them, mixed if need be
    threads   pictures recognised at once (default: the machine's cores); each thread takes the
              next picture when it finishes one and keeps its working tables for the next
    errors    "raise": when a picture fails, the error of the first one that failed (in the
              order given) is raised once every picture has run, its message led by its place
              ("pictures[3]: Cannot open file plan.bmp"); "keep": the list holds that picture's
              exception (a ValueError or MemoryError) in place of its Result, and nothing is raised
    drawing, bgr, settings   as ``detect``, the same for every picture

    Returns a list of Results in the order of `pictures`. The interpreter lock is released while
    the pictures run; a picture's result is the same whichever thread ran it and whatever ran
    beside it. A bad keyword raises at once, before any picture runs.

    >>> import numpy as np, daljice
    >>> sheet = np.full((50, 80), 255, np.uint8)
    >>> sheet[10, 5:70] = 0
    >>> [found.segments.tolist() for found in daljice.detect_many([sheet, sheet.T.copy()], min_length=20)]
    [[[5.0, 10.0, 68.0, 10.0]], [[10.0, 5.0, 10.0, 68.0]]]
    """
    if errors not in ("raise", "keep"):
        raise ValueError(f'errors: must be "raise" or "keep", got {errors!r}')
    if threads is None:
        threads = os.cpu_count() or 1
    threads = _whole_number("threads", threads, 1)
    options = _options(drawing, dict(settings))
    pictures = list(pictures)
    items, outcomes = [], [None] * len(pictures)
    for i, image in enumerate(pictures):
        try:
            items.append(os.fspath(image) if isinstance(image, (str, os.PathLike)) else _pixels(image))
        except ValueError as error:
            outcomes[i] = error
    ran = iter(_daljice.detect_many([item for item in items], _switch("bgr", bgr), options, threads))
    for i in range(len(pictures)):
        if outcomes[i] is None:
            outcome = next(ran)
            outcomes[i] = _ERRORS[outcome[0]](outcome[1]) if isinstance(outcome, tuple) else Result(outcome)
    if errors == "raise":
        for i, outcome in enumerate(outcomes):
            if isinstance(outcome, Exception):
                raise type(outcome)(f"pictures[{i}]: {outcome}") from None
    return outcomes
