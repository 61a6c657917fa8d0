#!/usr/bin/python3
"""Line drawings with ground truth, of the kinds that stress a drawing line detector.

    /usr/bin/python3 bench/drawings/generate.py [OUT] [--seed N] [--only KIND,...]

Writes NAME.bmp (24-bit), NAME.truth.json (the strokes' centre lines, [[x0, y0, x1, y1], ...])
and manifest.json (kind, style, size per picture) into OUT (default: a fresh folder under the
system's temporary folder, printed). The same seed gives the same pictures; a different seed gives
other drawings of the same kinds, for checking that a rule is not tuned to one picture.

Kinds (each in one or more styles of sheet.py):
  hatch      convex shapes filled with hatching 5, 8 and 12 px apart at several angles
  shallow    long lines 0.5-5 degrees off the axes, 1 and 3 px wide
  graph      graph paper: 41 x 31 equal lines 20 px apart
  table      a ruled table of 1 px rules with text in its cells
  dashed     dashed and dot-dashed lines at many angles (each dash and dot is a truth segment)
  schematic  wires, component symbols, text labels and junction dots (dots and text: clutter)
  textlines  dimension lines and leaders with text a few pixels beside them
  plan       floor plan: thick walls with door openings, door leaves (truth) and swings
             (arcs, clutter), two flights of stairs with 20 treads each
  curves     holes (radius from 3 px), plates with filleted corners, slots, door swings,
             concentric rings 2-3 px apart, dashed circles, circles and arcs crossed by lines,
             large circles: their lines are truth, their arcs and circles arc truth
             (NAME.arcs.json, scored by arc_score.py)
"""
import argparse
import math
import pathlib
import sys
import tempfile

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from sheet import Sheet, write_manifest  # noqa: E402


def clip_to_convex(p0, p1, poly):
    """The part of segment p0-p1 inside the convex polygon (counter-clockwise or not), or None."""
    p0, p1 = np.asarray(p0, float), np.asarray(p1, float)
    d = p1 - p0
    t0, t1 = 0.0, 1.0
    n = len(poly)
    area = sum(poly[i][0] * poly[(i + 1) % n][1] - poly[(i + 1) % n][0] * poly[i][1]
               for i in range(n))
    sign = 1.0 if area > 0 else -1.0
    for i in range(n):
        a, b = np.asarray(poly[i], float), np.asarray(poly[(i + 1) % n], float)
        e = b - a
        # inside when cross(e, p - a) has the sign of the polygon's orientation
        num = sign * (e[0] * (p0 - a)[1] - e[1] * (p0 - a)[0])
        den = sign * (e[0] * d[1] - e[1] * d[0])
        if abs(den) < 1e-12:
            if num < 0:
                return None
            continue
        t = -num / den
        if den > 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 >= t1:
            return None
    return tuple(p0 + t0 * d), tuple(p0 + t1 * d)


def hatch(sheet, poly, spacing, angle_deg, width=1):
    """Parallel lines `spacing` apart across a convex polygon, plus its outline."""
    sheet.polygon(poly, width)
    a = math.radians(angle_deg)
    u = np.array([math.cos(a), -math.sin(a)])
    n = np.array([-u[1], u[0]])
    pts = np.asarray(poly, float)
    c = pts.mean(axis=0)
    reach = np.abs((pts - c) @ n).max()
    span = np.abs((pts - c) @ u).max() + 10
    k = math.floor(reach / spacing)
    for i in range(-k, k + 1):
        m = c + i * spacing * n
        piece = clip_to_convex(m - span * u, m + span * u, poly)
        if piece and math.dist(*piece) > 3 * width:
            sheet.line(piece[0], piece[1], width)


def random_convex(rng, cx, cy, rx, ry, corners):
    # Corners spread round the ellipse (each within a third of its share of the turn), so the
    # shapes stay roomy enough to hold their hatching.
    share = 2 * math.pi / corners
    ang = rng.uniform(0, share) + share * np.arange(corners) + rng.uniform(-share / 3, share / 3, corners)
    return [(cx + rx * math.cos(t), cy + ry * math.sin(t)) for t in ang]


def kind_hatch(rng, spacing):
    s = Sheet(1000, 760)
    angles = [45, 135, 30, 0, 60, 90, 120, 15]
    rng.shuffle(angles)
    cells = [(250, 190), (750, 190), (250, 570), (750, 570)]
    for (cx, cy), ang in zip(cells, angles):
        corners = int(rng.integers(4, 7))
        hatch(s, random_convex(rng, cx, cy, rng.uniform(170, 220), rng.uniform(130, 160), corners),
              spacing, ang)
    return s


def segment_distance(a, b):
    """Shortest distance between segments a and b ([x0, y0, x1, y1])."""
    def point_seg(p, s):
        p, q0, q1 = np.asarray(p), np.asarray(s[:2]), np.asarray(s[2:])
        d = q1 - q0
        t = np.clip(np.dot(p - q0, d) / max(np.dot(d, d), 1e-12), 0, 1)
        return float(np.linalg.norm(p - (q0 + t * d)))
    (x1, y1, x2, y2), (x3, y3, x4, y4) = a, b

    def ccw(p, q, r):
        return (r[1] - p[1]) * (q[0] - p[0]) - (q[1] - p[1]) * (r[0] - p[0])
    P, Q, R, S = (x1, y1), (x2, y2), (x3, y3), (x4, y4)
    if ccw(P, Q, R) * ccw(P, Q, S) < 0 and ccw(R, S, P) * ccw(R, S, Q) < 0:
        return 0.0
    return min(point_seg(a[:2], b), point_seg(a[2:], b), point_seg(b[:2], a), point_seg(b[2:], a))


def kind_shallow(rng, width):
    s = Sheet(1200, 900)
    placed = []
    for axis, count in (("h", 7), ("v", 7)):
        tries = 0
        own = []
        while len(own) < count and tries < 2000:
            tries += 1
            off = rng.uniform(0.5, 5.0) * rng.choice([-1, 1])
            length = rng.uniform(500, 1050) if axis == "h" else rng.uniform(400, 800)
            t = math.radians(off)
            if axis == "h":
                x0 = rng.uniform(40, 1160 - length)
                y0 = rng.uniform(60, 840)
                seg = [x0, y0, x0 + length * math.cos(t), y0 + length * math.sin(t)]
            else:
                y0 = rng.uniform(40, 860 - length)
                x0 = rng.uniform(60, 1140)
                seg = [x0, y0, x0 + length * math.sin(t), y0 + length * math.cos(t)]
            if not (20 <= min(seg[0], seg[2]) and max(seg[0], seg[2]) <= 1180
                    and 20 <= min(seg[1], seg[3]) and max(seg[1], seg[3]) <= 880):
                continue
            # Lines of one direction keep apart; the other direction may cross them.
            if all(segment_distance(seg, o) > 25 for o in own):
                own.append(seg)
        placed += own
    for seg in placed:
        s.line(seg[:2], seg[2:], width)
    return s


def kind_graph():
    s = Sheet(860, 660)
    x0, y0, step = 30, 30, 20
    for i in range(41):
        s.line((x0 + i * step, y0), (x0 + i * step, y0 + 30 * step))
    for j in range(31):
        s.line((x0, y0 + j * step), (x0 + 40 * step, y0 + j * step))
    return s


WORDS = ["steel", "oak", "pine", "M8", "bolt", "A4", "total", "42", "3.5", "door", "frame",
         "glass", "item", "qty", "12", "note", "east", "west", "pipe", "valve", "1:50", "rev B"]


def kind_table(rng):
    s = Sheet(900, 700)
    cols = [40]
    while cols[-1] < 800:
        cols.append(cols[-1] + int(rng.integers(90, 180)))
    cols[-1] = min(cols[-1], 860)
    rows = [40 + 26 * j for j in range(24)]
    for x in cols:
        s.line((x, rows[0]), (x, rows[-1]))
    for y in rows:
        s.line((cols[0], y), (cols[-1], y))
    for j in range(len(rows) - 1):
        for i in range(len(cols) - 1):
            if rng.uniform() < 0.8:
                word = " ".join(rng.choice(WORDS, int(rng.integers(1, 3))))
                if s.text_width(word, 11) < cols[i + 1] - cols[i] - 12:
                    s.text(word, (cols[i] + 6, rows[j] + 19), 11)
    return s


def kind_dashed(rng):
    s = Sheet(1000, 760)
    placed = []
    patterns = {"dash": [(12, True), (5, False)],
                "dotdash": [(16, True), (5, False), (1.5, True), (5, False)]}
    tries = 0
    while len(placed) < 22 and tries < 3000:
        tries += 1
        ang = rng.uniform(0, math.pi)
        length = rng.uniform(250, 700)
        cx, cy = rng.uniform(60, 940), rng.uniform(60, 700)
        d = np.array([math.cos(ang), math.sin(ang)]) * length / 2
        seg = [cx - d[0], cy - d[1], cx + d[0], cy + d[1]]
        if min(seg[0], seg[2]) < 20 or max(seg[0], seg[2]) > 980 or \
           min(seg[1], seg[3]) < 20 or max(seg[1], seg[3]) > 740:
            continue
        if all(segment_distance(seg, o) > 14 for o in placed):
            placed.append(seg)
    for k, seg in enumerate(placed):
        width = 1 if k % 3 else 2
        pattern = patterns["dotdash" if k % 2 else "dash"]
        p0, p1 = np.array(seg[:2]), np.array(seg[2:])
        total = float(np.linalg.norm(p1 - p0))
        u = (p1 - p0) / total
        pos, i = 0.0, 0
        while pos < total:
            run, ink = pattern[i % len(pattern)]
            end = min(total, pos + run)
            if ink and end - pos >= 1.0:
                s.line(tuple(p0 + pos * u), tuple(p0 + end * u), width)
            pos, i = end, i + 1
    return s


def resistor(s, x, y, horizontal, label):
    """A resistor box 30 x 10 on a wire at (x, y): returns the two wire ends it leaves."""
    if horizontal:
        s.polygon([(x - 15, y - 5), (x + 15, y - 5), (x + 15, y + 5), (x - 15, y + 5)])
        s.text(label, (x - 12, y - 10), 10)
        return (x - 15, y), (x + 15, y)
    s.polygon([(x - 5, y - 15), (x + 5, y - 15), (x + 5, y + 15), (x - 5, y + 15)])
    s.text(label, (x + 10, y + 4), 10)
    return (x, y - 15), (x, y + 15)


def capacitor(s, x, y, horizontal, label):
    if horizontal:
        s.line((x - 3, y - 10), (x - 3, y + 10))
        s.line((x + 3, y - 10), (x + 3, y + 10))
        s.text(label, (x - 10, y - 15), 10)
        return (x - 3, y), (x + 3, y)
    s.line((x - 10, y - 3), (x + 10, y - 3))
    s.line((x - 10, y + 3), (x + 10, y + 3))
    s.text(label, (x + 14, y + 4), 10)
    return (x, y - 3), (x, y + 3)


def kind_schematic(rng):
    s = Sheet(1000, 700)
    top, bottom = 80, 620
    left, right = 60, 940
    s.line((left, top), (right, top))
    s.line((left, bottom), (right, bottom))
    s.text("+12V", (left, top - 12), 12)
    s.text("GND", (left, bottom + 24), 12)
    xs = list(range(140, 900, 80))
    for k, x in enumerate(xs):
        mid = int(rng.integers(250, 450))
        parts = [resistor, capacitor]
        a = parts[int(rng.integers(0, 2))](s, x, mid - 60, False, f"{'R' if k % 2 else 'C'}{k + 1}")
        b = resistor(s, x, mid + 60, False, f"R{k + 20}")
        s.line((x, top), a[0])
        s.line(a[1], b[0])
        s.line(b[1], (x, bottom))
        s.disc((x, top), 3)
        s.disc((x, bottom), 3)
        if k + 1 < len(xs) and rng.uniform() < 0.6:
            # A horizontal link to the next branch, through a resistor, with its own junctions.
            y = mid
            r0, r1 = resistor(s, x + 40, y, True, f"R{k + 40}")
            s.line((x, y), r0)
            s.line(r1, (x + 80, y))
            s.disc((x, y), 3)
            s.disc((x + 80, y), 3)
            s.text(f"N{k}", (x + 45, y + 22), 9)
    s.text("AMPLIFIER BOARD REV 2", (620, 680), 12)
    return s


def kind_textlines(rng):
    s = Sheet(1000, 760)
    y = 50
    while y < 720:
        x0 = rng.uniform(40, 200)
        length = rng.uniform(300, 760)
        x1 = min(960, x0 + length)
        s.line((x0, y), (x1, y))
        # dimension ticks at both ends, and the measure above the line, 3-4 px clear of it
        s.line((x0, y - 6), (x0, y + 6))
        s.line((x1, y - 6), (x1, y + 6))
        label = f"{(x1 - x0) * 10:.0f}"
        tw = s.text_width(label, 12)
        s.text(label, ((x0 + x1 - tw) / 2, y - 4), 12)
        # a note to the right or below, and a leader
        if rng.uniform() < 0.5:
            note = " ".join(rng.choice(WORDS, 3))
            lx = rng.uniform(x0 + 20, x1 - 40)
            s.line((lx, y + 3), (lx + 30, y + 28))
            s.line((lx + 30, y + 28), (lx + 30 + s.text_width(note, 11) + 4, y + 28))
            s.text(note, (lx + 32, y + 25), 11)
            y += 40
        y += int(rng.integers(45, 70))
    return s


def kind_plan(rng):
    s = Sheet(1200, 900)
    W = 5  # outer walls
    w = 3  # partitions
    x0, y0, x1, y1 = 60, 60, 1140, 840
    xm = int(rng.integers(420, 560))
    ym = int(rng.integers(380, 480))
    door = 36

    def wall(p, q, width, doors=()):
        """A wall from p to q (axis-parallel) with door openings centred at the given distances."""
        p, q = np.asarray(p, float), np.asarray(q, float)
        L = float(np.linalg.norm(q - p))
        u = (q - p) / L
        pos = 0.0
        for c in sorted(doors):
            a, b = c - door / 2, c + door / 2
            s.line(tuple(p + pos * u), tuple(p + a * u), width)
            # The leaf stands open at right angles from the hinge; its swing is an arc (clutter).
            hinge = p + a * u
            n = np.array([-u[1], u[0]])
            leaf_end = hinge + door * n
            s.line(tuple(hinge), tuple(leaf_end), 1)
            start = math.degrees(math.atan2(-n[1], n[0]))
            end = math.degrees(math.atan2(-u[1], u[0]))
            if end - start > 180:
                end -= 360
            if start - end > 180:
                end += 360
            s.arc(tuple(hinge), door, start, end, 1)
            pos = b
        s.line(tuple(p + pos * u), tuple(q), width)

    wall((x0, y0), (x1, y0), W)
    wall((x1, y0), (x1, y1), W, [rng.uniform(100, 300)])
    wall((x1, y1), (x0, y1), W)
    wall((x0, y1), (x0, y0), W)
    wall((xm, y0), (xm, y1), w, [rng.uniform(80, ym - y0 - 60), rng.uniform(ym - y0 + 60, 700)])
    wall((x0, ym), (xm, ym), w, [rng.uniform(60, xm - x0 - 60)])
    xr = int(rng.integers(xm + 250, x1 - 250))
    wall((xm, ym + 60), (xr, ym + 60), w, [rng.uniform(60, xr - xm - 60)])
    wall((xr, ym + 60), (xr, y1), w, [rng.uniform(60, 250)])
    # Two flights of stairs, 20 treads each, 9 px apart, with the well between them.
    sx, sy = xr + 40, ym + 90
    run = 20 * 9
    width = 60
    s.polygon([(sx, sy), (sx + 2 * width + 10, sy), (sx + 2 * width + 10, sy + run),
               (sx, sy + run)])
    s.line((sx + width + 5, sy), (sx + width + 5, sy + run))
    for k in range(1, 20):
        y = sy + 9 * k
        s.line((sx, y), (sx + width, y))
        s.line((sx + width + 10, y), (sx + 2 * width + 10, y))
    s.text("UP", (sx + 12, sy + run + 18), 12)
    # Room names.
    for (cx, cy), name in zip([((x0 + xm) / 2, (y0 + ym) / 2), ((x0 + xm) / 2, (ym + y1) / 2),
                               ((xm + x1) / 2, (y0 + ym) / 2), ((xm + xr) / 2, (ym + y1) / 2)],
                              ["KITCHEN", "BEDROOM", "LIVING", "BATH"]):
        s.text(name, (cx - s.text_width(name, 14) / 2, cy), 14)
    return s


def kind_curves(rng, width=1):
    """Twelve cells of 300 x 300 px, each one of the curves a drawing is made of."""
    s = Sheet(1200, 900)
    w = width
    cells = ["holes", "plate", "slots", "swing", "rings", "dashed", "crossed", "large",
             "holes", "plate", "rings", "crossed"]
    order = rng.permutation(len(cells))
    for k, c in enumerate(order):
        ox, oy = 300 * (k % 4), 300 * (k // 4)
        cx, cy = ox + 150 + rng.uniform(-10, 10), oy + 150 + rng.uniform(-10, 10)
        kind = cells[c]
        if kind == "holes":  # a bolt pattern of small holes round a bore
            r = rng.uniform(3, 8)
            pitch = rng.uniform(60, 100)
            n = int(rng.integers(4, 9))
            s.circle((cx, cy), rng.uniform(15, 35), w)
            for i in range(n):
                a = 2 * math.pi * i / n + rng.uniform(0, 0.3)
                s.circle((cx + pitch * math.cos(a), cy + pitch * math.sin(a)), r, w)
        elif kind == "plate":  # a rectangle with filleted corners and a hole
            hw, hh = rng.uniform(90, 130), rng.uniform(70, 120)
            f = rng.uniform(8, 40)
            x0, y0, x1, y1 = cx - hw, cy - hh, cx + hw, cy + hh
            s.line((x0 + f, y0), (x1 - f, y0), w)
            s.line((x1, y0 + f), (x1, y1 - f), w)
            s.line((x1 - f, y1), (x0 + f, y1), w)
            s.line((x0, y1 - f), (x0, y0 + f), w)
            s.arc((x1 - f, y0 + f), f, 0, 90, w)
            s.arc((x0 + f, y0 + f), f, 90, 180, w)
            s.arc((x0 + f, y1 - f), f, 180, 270, w)
            s.arc((x1 - f, y1 - f), f, 270, 360, w)
            s.circle((cx, cy), rng.uniform(10, 40), w)
        elif kind == "slots":  # three slots: two lines and two half circles each
            for i in range(3):
                r = rng.uniform(5, 14)
                L = rng.uniform(60, 140)
                a = rng.uniform(0, math.pi)
                ux, uy = math.cos(a), math.sin(a)
                mx, my = cx, cy + (i - 1) * 85
                px, py = mx - ux * L / 2, my - uy * L / 2
                qx, qy = mx + ux * L / 2, my + uy * L / 2
                nx, ny = -uy * r, ux * r
                s.line((px + nx, py + ny), (qx + nx, qy + ny), w)
                s.line((px - nx, py - ny), (qx - nx, qy - ny), w)
                d = math.degrees(math.atan2(-uy, ux))  # the slot's direction on the page, y up
                s.arc((qx, qy), r, d - 90, d + 90, w)
                s.arc((px, py), r, d + 90, d + 270, w)
        elif kind == "swing":  # a door: wall, leaf at right angles, quarter arc from the hinge
            door = rng.uniform(60, 110)
            hx, hy = cx - door / 2, cy + door / 2
            s.line((ox + 20, hy), (hx, hy), max(w, 3))
            s.line((hx + door, hy), (ox + 280, hy), max(w, 3))
            s.line((hx, hy), (hx, hy - door), w)
            s.arc((hx, hy), door, 0, 90, w)
        elif kind == "rings":  # concentric circles 2-3 px apart
            r = rng.uniform(20, 60)
            gap = rng.uniform(2, 3) + (w - 1)
            for i in range(int(rng.integers(2, 4))):
                s.circle((cx, cy), r + i * gap, w)
            s.circle((cx, cy), r + 60, w)
        elif kind == "dashed":  # centre-line circles: dashes 12 px on, 5 px off
            for r in (rng.uniform(40, 60), rng.uniform(90, 120)):
                on, off = math.degrees(12 / r), math.degrees(5 / r)
                n = int(360 // (on + off))
                step = 360 / n
                s.circle((cx, cy), r, w, dashes=[(i * step, i * step + on) for i in range(n)])
        elif kind == "crossed":  # a circle and an arc crossed by lines, as hatching or leaders do
            r = rng.uniform(50, 110)
            s.circle((cx, cy), r, w)
            a0 = rng.uniform(0, 360)
            s.arc((cx, cy), r + rng.uniform(12, 25), a0, a0 + rng.uniform(90, 200), w)
            for i in range(int(rng.integers(3, 7))):
                a = rng.uniform(0, math.pi)
                off = rng.uniform(-0.7, 0.7) * r
                ux, uy = math.cos(a), math.sin(a)
                bx, by = cx - uy * off, cy + ux * off
                piece = clip_to_convex((bx - 140 * ux, by - 140 * uy), (bx + 140 * ux, by + 140 * uy),
                                       [(2, 2), (1197, 2), (1197, 897), (2, 897)])
                if piece:
                    s.line(piece[0], piece[1], 1)
        else:  # large circles and a half circle on a centre line
            s.circle((cx, cy), rng.uniform(100, 135), w)
            r = rng.uniform(40, 80)
            s.arc((cx, cy), r, 0, 180, w)
            s.line((cx - r, cy), (cx + r, cy), w)
    return s


# name: (kind, style, builder taking rng)
PICTURES = {
    "hatch_5_clean": ("hatch", "clean", lambda r: kind_hatch(r, 5)),
    "hatch_8_clean": ("hatch", "clean", lambda r: kind_hatch(r, 8)),
    "hatch_12_clean": ("hatch", "clean", lambda r: kind_hatch(r, 12)),
    "hatch_8_aa": ("hatch", "aa", lambda r: kind_hatch(r, 8)),
    "hatch_8_scan": ("hatch", "scan", lambda r: kind_hatch(r, 8)),
    "shallow_1px_clean": ("shallow", "clean", lambda r: kind_shallow(r, 1)),
    "shallow_1px_aa": ("shallow", "aa", lambda r: kind_shallow(r, 1)),
    "shallow_3px_clean": ("shallow", "clean", lambda r: kind_shallow(r, 3)),
    "shallow_3px_scan": ("shallow", "scan", lambda r: kind_shallow(r, 3)),
    "graph_clean": ("graph", "clean", lambda r: kind_graph()),
    "graph_aa": ("graph", "aa", lambda r: kind_graph()),
    "graph_scan": ("graph", "scan", lambda r: kind_graph()),
    "table_clean": ("table", "clean", kind_table),
    "table_scan": ("table", "scan", kind_table),
    "table_faint": ("table", "faint", kind_table),
    "dashed_clean": ("dashed", "clean", kind_dashed),
    "dashed_aa": ("dashed", "aa", kind_dashed),
    "schematic_clean": ("schematic", "clean", kind_schematic),
    "schematic_aa": ("schematic", "aa", kind_schematic),
    "schematic_scan": ("schematic", "scan", kind_schematic),
    "textlines_clean": ("textlines", "clean", kind_textlines),
    "textlines_aa": ("textlines", "aa", kind_textlines),
    "plan_clean": ("plan", "clean", kind_plan),
    "plan_aa": ("plan", "aa", kind_plan),
    "plan_scan": ("plan", "scan", kind_plan),
    "curves_clean": ("curves", "clean", kind_curves),
    "curves_aa": ("curves", "aa", kind_curves),
    "curves_3px_clean": ("curves", "clean", lambda r: kind_curves(r, 3)),
    "curves_scan": ("curves", "scan", kind_curves),
}


def generate(out, seed=1, only=None):
    entries = []
    for k, (name, (kind, style, build)) in enumerate(PICTURES.items()):
        if only and kind not in only and name not in only:
            continue
        # Each picture draws from its own stream, so adding a picture leaves the others as they were.
        rng = np.random.default_rng([seed, k])
        sheet = build(rng)
        entries.append(sheet.save(out, name, style, seed * 1000 + k, kind, generator_seed=seed))
    write_manifest(out, entries)
    return entries


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", nargs="?", help="folder for the pictures (default: a new temp folder)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--only", help="comma-separated kinds or picture names")
    args = parser.parse_args()
    out = pathlib.Path(args.out or tempfile.mkdtemp(prefix="daljice-drawings-"))
    only = set(args.only.split(",")) if args.only else None
    entries = generate(out, args.seed, only)
    print(f"{len(entries)} pictures in {out}")


if __name__ == "__main__":
    main()
