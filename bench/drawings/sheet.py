"""A sheet to draw line drawings on, with the ground truth kept beside the strokes.

Coordinates are pixel coordinates of the finished picture: x the column, y the row from the
top-left, the centre of pixel (c, r) being the point (c, r). The truth of a stroke is its centre
line; clutter (arcs, discs, text) is drawn but never counted as truth.

Three ways to put the ink on paper (the `style`):
  clean  exactly black on white, drawn at the picture's own resolution (OpenCV's 8-connected
         lines, 1/16-pixel end points), so a 1 px line is one pixel per row or column;
  aa     anti-aliased: drawn four times larger and box-averaged down, so edges carry the grey of
         the pixel's covered share;
  scan   the anti-aliased picture as a scanner returns it: grey ink, a blur, paper whose
         brightness drifts across the sheet, sensor noise and JPEG compression;
  faint  like scan, with pale ink and a wider blur (thin rules that almost vanish).
"""
import json
import math
import pathlib

import cv2
import numpy as np

STYLES = ("clean", "aa", "scan", "faint")
SUPERSAMPLE = 4
FONT = cv2.FONT_HERSHEY_SIMPLEX
SHIFT = 4  # OpenCV's fixed-point end points: 1/16 px
# Hershey glyph height at font scale 1 for a capital letter (pixels); text heights scale from it.
FONT_CAP = cv2.getTextSize("X", FONT, 1.0, 1)[0][1]


class Sheet:
    def __init__(self, width, height):
        self.width, self.height = int(width), int(height)
        self.truth = []
        self.arcs = []  # [cx, cy, r, start, end]: degrees counter-clockwise on the page (y up)
        self.circles = []  # [cx, cy, r]
        self._ops = []

    # Strokes. A stroke of width w is drawn with round caps, as a pen draws it.
    def line(self, p0, p1, width=1, truth=True):
        self._ops.append(("polyline", [tuple(p0), tuple(p1)], width, False))
        if truth:
            self.truth.append([float(p0[0]), float(p0[1]), float(p1[0]), float(p1[1])])

    def polygon(self, points, width=1, truth=True):
        for a, b in zip(points, points[1:] + points[:1]):
            self.line(a, b, width, truth)

    def arc(self, centre, radius, start_deg, end_deg, width=1):
        """A circular arc, angles counter-clockwise on the page (y up) in degrees: clutter for
        the line scores, truth for the arc scores (arc_score.py)."""
        steps = max(8, int(abs(end_deg - start_deg) / 2))
        a = np.radians(np.linspace(start_deg, end_deg, steps + 1))
        pts = [(centre[0] + radius * np.cos(t), centre[1] - radius * np.sin(t)) for t in a]
        self._ops.append(("polyline", pts, width, False))
        lo, hi = sorted((float(start_deg), float(end_deg)))
        self.arcs.append([float(centre[0]), float(centre[1]), float(radius), lo, hi])

    def circle(self, centre, radius, width=1, dashes=None):
        """A whole circle as a fine polyline (or its dashes: [(start, end), ...] in degrees)."""
        steps = max(24, int(2 * math.pi * radius / 1.5))
        for lo, hi in dashes or [(0.0, 360.0)]:
            k = max(2, int(steps * (hi - lo) / 360.0))
            a = np.radians(np.linspace(lo, hi, k + 1))
            pts = [(centre[0] + radius * np.cos(t), centre[1] - radius * np.sin(t)) for t in a]
            self._ops.append(("polyline", pts, width, False))
            if dashes:
                self.arcs.append([float(centre[0]), float(centre[1]), float(radius), lo, hi])
        if not dashes:
            self.circles.append([float(centre[0]), float(centre[1]), float(radius)])

    def curve(self, points, width=1, closed=False):
        """Clutter: a polyline that stands for a curve (its pieces are not truth)."""
        self._ops.append(("polyline", [tuple(p) for p in points], width, closed))

    def disc(self, centre, radius):
        self._ops.append(("disc", tuple(centre), radius))

    def text(self, text, origin, height, weight=1):
        """Clutter: text whose baseline starts at `origin`, capitals `height` px tall."""
        self._ops.append(("text", text, tuple(origin), height, weight))

    def text_width(self, text, height):
        return cv2.getTextSize(text, FONT, height / FONT_CAP, 1)[0][0]

    # Rendering
    def picture(self, style, seed=0):
        """The picture as a grey uint8 array (paper light, ink dark)."""
        if style not in STYLES:
            raise ValueError(f"unknown style {style!r}; choose one of {', '.join(STYLES)}")
        if style == "clean":
            return self._draw(1, cv2.LINE_8)
        big = self._draw(SUPERSAMPLE, cv2.LINE_8)
        grey = cv2.resize(big, (self.width, self.height), interpolation=cv2.INTER_AREA)
        if style == "aa":
            return grey
        return scanned(grey, np.random.default_rng(seed), faint=(style == "faint"))

    def _draw(self, scale, line_type):
        img = np.full((self.height * scale, self.width * scale), 255, np.uint8)
        # A picture pixel c covers the big pixels scale*c .. scale*c+scale-1, whose centre is
        # scale*c + (scale-1)/2: map every point that way so the box average lands where drawn.
        off = (scale - 1) / 2.0
        fix = float(1 << SHIFT)

        def pt(p):
            return (int(round((p[0] * scale + off) * fix)), int(round((p[1] * scale + off) * fix)))

        for op in self._ops:
            if op[0] == "polyline":
                _, pts, width, closed = op
                if closed:
                    pts = list(pts) + [pts[0]]
                big = [(p[0] * scale + off, p[1] * scale + off) for p in pts]
                stroke(img, big, width * scale)
            elif op[0] == "disc":
                _, c, r = op
                cv2.circle(img, pt(c), int(round(r * scale * fix)), 0, thickness=-1,
                           lineType=line_type, shift=SHIFT)
            else:
                _, text, org, height, weight = op
                o = (int(round(org[0] * scale + off)), int(round(org[1] * scale + off)))
                cv2.putText(img, text, o, FONT, height * scale / FONT_CAP, 0,
                            max(1, int(round(weight * scale))), line_type)
        return img

    def save(self, folder, name, style, seed, kind, **extra):
        """Write NAME.bmp (24-bit) and NAME.truth.json; returns the manifest entry."""
        folder = pathlib.Path(folder)
        folder.mkdir(parents=True, exist_ok=True)
        grey = self.picture(style, seed)
        cv2.imwrite(str(folder / f"{name}.bmp"), cv2.cvtColor(grey, cv2.COLOR_GRAY2BGR))
        truth = [[round(v, 3) for v in s] for s in self.truth if s[0:2] != s[2:4]]
        (folder / f"{name}.truth.json").write_text(json.dumps(truth))
        if self.arcs or self.circles:
            curves = {"arcs": [[round(v, 3) for v in a] for a in self.arcs],
                      "circles": [[round(v, 3) for v in c] for c in self.circles],
                      "width": self.width, "height": self.height}
            (folder / f"{name}.arcs.json").write_text(json.dumps(curves))
        entry = {"name": name, "kind": kind, "style": style, "width": self.width,
                 "height": self.height, "truth_segments": len(truth),
                 "ink_pixels": int((grey < 128).sum())}
        entry.update(extra)
        return entry


def capsule(p, q, radius, sides=8):
    """Corners of the convex outline of points within `radius` of segment p-q (round caps)."""
    dx, dy = q[0] - p[0], q[1] - p[1]
    base = np.arctan2(dy, dx) if (dx or dy) else 0.0
    # half a circle round each end, from one side of the segment to the other
    a = base + np.pi / 2 + np.linspace(0, np.pi, sides + 1)
    ring = np.concatenate([np.stack([q[0] - radius * np.cos(a + np.pi), q[1] - radius * np.sin(a + np.pi)], 1),
                           np.stack([p[0] - radius * np.cos(a), p[1] - radius * np.sin(a)], 1)])
    return ring


def stroke(img, pts, width):
    """Ink every pixel whose centre lies within width/2 of the polyline through pts.

    OpenCV widens a thick line by about two pixels and fills every pixel a polygon touches
    (about half a pixel round it), so a stroke w wide is filled as the outline of radius
    (w - 1) / 2; a 1-pixel stroke is OpenCV's 8-connected line, one pixel per row or column."""
    fix = float(1 << SHIFT)
    if width <= 1.0:
        q = np.array([(int(round(x * fix)), int(round(y * fix))) for x, y in pts], np.int32)
        cv2.polylines(img, [q], False, 0, thickness=1, lineType=cv2.LINE_8, shift=SHIFT)
        return
    radius = (width - 1.0) / 2.0
    for p, q in zip(pts, pts[1:]):
        ring = np.rint(capsule(p, q, radius) * fix).astype(np.int32)
        cv2.fillConvexPoly(img, ring, 0, lineType=cv2.LINE_8, shift=SHIFT)


def scanned(grey, rng, faint=False):
    """A scanner's view of an anti-aliased picture (grey: 255 paper, 0 full ink)."""
    h, w = grey.shape
    cover = 1.0 - grey.astype(np.float64) / 255.0
    cover = cv2.GaussianBlur(cover, (0, 0), 1.0 if faint else 0.7)
    # Paper brightness drifts smoothly: a coarse random field, enlarged.
    field = rng.uniform(-1, 1, (4, 5))
    field = cv2.resize(field, (w, h), interpolation=cv2.INTER_CUBIC)
    paper = rng.uniform(222, 238) + 12.0 * field
    ink = rng.uniform(120, 140) if faint else rng.uniform(35, 70)
    img = paper - (paper - ink) * cover
    img += rng.normal(0, 5.0, img.shape)
    img = np.clip(np.rint(img), 0, 255).astype(np.uint8)
    ok, jpeg = cv2.imencode(".jpg", img, [cv2.IMWRITE_JPEG_QUALITY, 80])
    return cv2.imdecode(jpeg, cv2.IMREAD_GRAYSCALE)


def write_manifest(folder, entries):
    path = pathlib.Path(folder) / "manifest.json"
    old = json.loads(path.read_text()) if path.exists() else []
    names = {e["name"] for e in entries}
    merged = [e for e in old if e["name"] not in names] + entries
    path.write_text(json.dumps(merged, indent=1))
    return path
