#!/usr/bin/python3
"""Pictures with ground truth rendered from real CAD drawings (DXF files).

    /usr/bin/python3 bench/drawings/render_dxf.py FILE.dxf ... [--out DIR] [--size PX]
        [--fit X0,Y0,X1,Y1] [--styles clean,aa,thick,scan]

For each drawing and style writes cad_STEM_STYLE.bmp, its .truth.json and an entry in
DIR/manifest.json (DIR default: a fresh folder under the system's temporary folder, printed).

What is truth and what is clutter, in model space with block references, dimensions and leaders
exploded into what a viewer draws:
  truth    LINE entities and the straight edges of 2-D polylines (closing edges included), as
           their centre lines in the picture;
  clutter  arcs, circles, ellipses, splines and bulged polyline edges (drawn as fine polylines),
           and texts (TEXT, MTEXT, ATTRIB; drawn upright in a stroke font at their height, letters
           the font lacks as '#'; their rotation is ignored);
  left out hatches, filled solids, points and entities on layers that are off or frozen;
           linetypes (every line is drawn solid).
Arc truth (cad_STEM_STYLE.arcs.json, scored by arc_score.py): the arcs, circles and bulged
polyline edges among the clutter, in pixel coordinates, angles counter-clockwise on the page
(y up) as DXF has them; those under 3 px in radius are left out (a dot, not a curve).
The picture is fitted to the extent of the truth segments (or to --fit, in drawing units), its
longer side --size pixels, with a 20 px margin; truth is clipped to the picture.

Styles: clean (1 px, exactly black), aa (1 px, anti-aliased), thick (3 px, exactly black),
scan (1 px, anti-aliased and scanned: see sheet.py).
"""
import argparse
import json
import math
import pathlib
import sys
import tempfile

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from generate import clip_to_convex  # noqa: E402
from sheet import Sheet, write_manifest  # noqa: E402

STYLES = {"clean": ("clean", 1), "aa": ("aa", 1), "thick": ("clean", 3), "scan": ("scan", 1)}
MARGIN = 20


def read_drawing(path):
    import ezdxf
    from ezdxf import recover
    try:
        return ezdxf.readfile(path)
    except ezdxf.DXFStructureError:
        # Some files in circulation need the tolerant reader (misplaced section tags and the like).
        doc, _auditor = recover.readfile(path)
        return doc


def collect(doc):
    """(truth segments, clutter curves as entities, texts) in drawing units, y up."""
    from ezdxf import disassemble
    hidden = {layer.dxf.name.lower() for layer in doc.layers if layer.is_off() or layer.is_frozen()}
    truth, curves, texts = [], [], []

    def add(e):
        kind = e.dxftype()
        if kind == "LINE":
            s, t = e.dxf.start, e.dxf.end
            truth.append((s.x, s.y, t.x, t.y))
        elif kind in ("LWPOLYLINE", "POLYLINE"):
            for sub in e.virtual_entities():  # straight edges as LINE, bulged ones as ARC
                add(sub)
        elif kind in ("ARC", "CIRCLE", "ELLIPSE", "SPLINE"):
            curves.append(e)
        elif kind in ("TEXT", "ATTRIB"):
            texts.append((e.dxf.insert.x, e.dxf.insert.y, e.dxf.height, e.plain_text()))
        elif kind == "MTEXT":
            texts.append((e.dxf.insert.x, e.dxf.insert.y, e.dxf.char_height, e.plain_text()))

    for e in disassemble.recursive_decompose(doc.modelspace()):
        if not (e.dxf.hasattr("layer") and e.dxf.layer.lower() in hidden):
            add(e)
    return truth, curves, texts


def flatten(curve, tolerance):
    """A curve entity as a list of points no further than `tolerance` from it."""
    from ezdxf import path as dxfpath
    try:
        return [(v.x, v.y) for v in dxfpath.make_path(curve).flattening(tolerance)]
    except Exception:  # a degenerate curve (zero radius, no control points): nothing to draw
        return []


def arc_truth(curves, px, k):
    """{"arcs": [[cx, cy, r, start, end], ...], "circles": [[cx, cy, r], ...]} in pixels."""
    arcs, circles = [], []
    for e in curves:
        kind = e.dxftype()
        if kind not in ("ARC", "CIRCLE"):
            continue
        centre = e.ocs().to_wcs(e.dxf.center)
        r = e.dxf.radius * k
        if r < 3:
            continue
        cx, cy = px(centre.x, centre.y)
        if kind == "CIRCLE":
            circles.append([round(cx, 3), round(cy, 3), round(r, 3)])
            continue
        a, b = (math.degrees(math.atan2(p.y - centre.y, p.x - centre.x))
                for p in (e.start_point, e.end_point))
        if e.dxf.extrusion.z < 0:  # seen from below: the arc runs clockwise from start to end
            a, b = b, a
        while b <= a:
            b += 360
        arcs.append([round(cx, 3), round(cy, 3), round(r, 3), round(a, 3), round(b, 3)])
    return {"arcs": arcs, "circles": circles}


def render(path, out, size=2000, fit=None, styles=("clean", "aa", "thick", "scan"), seed=1):
    doc = read_drawing(str(path))
    truth, curves, texts = collect(doc)
    if not truth:
        raise ValueError(f"{path}: no LINE or straight polyline edge in model space")
    t = np.asarray(truth, float)
    if fit:
        x0, y0, x1, y1 = fit
    else:
        x0, x1 = min(t[:, 0].min(), t[:, 2].min()), max(t[:, 0].max(), t[:, 2].max())
        y0, y1 = min(t[:, 1].min(), t[:, 3].min()), max(t[:, 1].max(), t[:, 3].max())
    k = (size - 2 * MARGIN) / max(x1 - x0, y1 - y0)
    width = int(math.ceil((x1 - x0) * k)) + 2 * MARGIN
    height = int(math.ceil((y1 - y0) * k)) + 2 * MARGIN

    def px(x, y):
        return (MARGIN + (x - x0) * k, MARGIN + (y1 - y) * k)

    box = [(0, 0), (width - 1, 0), (width - 1, height - 1), (0, height - 1)]
    # A fifth of a pixel from the true curve: arcs look round, not like chains of chords.
    curve_truth = arc_truth(curves, px, k)
    curve_truth.update(width=width, height=height)
    curves = [pts for pts in (flatten(c, 0.2 / k) for c in curves) if len(pts) > 1]
    entries = []
    for style in styles:
        ink, stroke = STYLES[style]
        sheet = Sheet(width, height)
        for x_a, y_a, x_b, y_b in truth:
            piece = clip_to_convex(px(x_a, y_a), px(x_b, y_b), box)
            if piece:
                sheet.line(piece[0], piece[1], stroke)
        for pts in curves:
            sheet.curve([px(x, y) for x, y in pts], stroke)
        for x, y, h, text in texts:
            hp = h * k
            if hp < 2 or not text.strip():
                continue
            for i, row in enumerate(text.splitlines()[:20]):
                row = "".join(c if 32 <= ord(c) < 127 else "#" for c in row)
                ox, oy = px(x, y)
                sheet.text(row, (ox, oy + i * 1.6 * hp), hp, weight=max(1, stroke * 0.7))
        name = f"cad_{pathlib.Path(path).stem}_{style}"
        (pathlib.Path(out) / f"{name}.arcs.json").parent.mkdir(parents=True, exist_ok=True)
        (pathlib.Path(out) / f"{name}.arcs.json").write_text(json.dumps(curve_truth))
        entries.append(sheet.save(out, name, ink, seed, "cad", source=pathlib.Path(path).name,
                                  stroke=stroke, variant=style))
        print(f"{name}: {width} x {height}, {len(sheet.truth)} truth segments", file=sys.stderr,
              flush=True)
    write_manifest(out, entries)
    return entries


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dxf", nargs="+")
    parser.add_argument("--out")
    parser.add_argument("--size", type=int, default=2000)
    parser.add_argument("--fit", help="X0,Y0,X1,Y1 in drawing units (one drawing only)")
    parser.add_argument("--styles", default="clean,aa,thick,scan")
    args = parser.parse_args()
    out = pathlib.Path(args.out or tempfile.mkdtemp(prefix="daljice-cad-"))
    fit = [float(v) for v in args.fit.split(",")] if args.fit else None
    for path in args.dxf:
        render(path, out, args.size, fit, args.styles.split(","))
    print(f"pictures in {out}")


if __name__ == "__main__":
    main()
