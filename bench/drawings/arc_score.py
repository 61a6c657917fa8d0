#!/usr/bin/python3
"""Scores of detected circles and circular arcs against the true ones of a drawing.

    /usr/bin/python3 bench/drawings/arc_score.py NAME.arcs.json DETECTIONS.json [--tol PX]

NAME.arcs.json (generate.py, render_dxf.py) holds {"arcs": [[cx, cy, r, start, end], ...],
"circles": [[cx, cy, r], ...], "width": W, "height": H}: pixel coordinates (x the column, y the
row), angles in degrees counter-clockwise as seen on the page (from +x towards the top), each arc
running counter-clockwise from start to end. DETECTIONS.json is the same form or the JSON object
`razpoznaj --drawing --json` prints (its "arcs" and "circles").

The rule (tol = 1.5 px):
  recall     every truth arc and circle is sampled every pixel along it (samples outside the
             picture left out); a sample is found when it lies within tol of a found arc or
             circle (its distance to the nearest point of the curve, ends included).
             recall = found samples / samples.
  precision  the found arcs and circles are sampled the same way; a sample is correct when it lies
             within tol of a truth arc or circle. precision = correct samples / samples.
  circles    a truth circle is found whole when a found circle's centre and radius are each
             within tol or 2 % of its radius, whichever is more. Reported: the share found whole
             and, over those, the median centre and radius errors.
A run with no found curve has recall 0 and no precision.
"""
import argparse
import json
import math

import numpy as np
from scipy.spatial import cKDTree


def as_curves(data):
    """(arcs as an N x 5 array, circles as an M x 3 array) from either form."""
    arcs, circles = data.get("arcs", []), data.get("circles", [])
    if arcs and isinstance(arcs[0], dict):
        arcs = [a["centre"] + [a["radius"], a["start"], a["end"]] for a in arcs]
    if circles and isinstance(circles[0], dict):
        circles = [c["centre"] + [c["radius"]] for c in circles]
    arcs = np.asarray(arcs, float).reshape(-1, 5)
    circles = np.asarray(circles, float).reshape(-1, 3)
    return arcs, circles


def as_arcs(arcs, circles):
    """Circles as arcs of 0..360 degrees beside the arcs, the spans counter-clockwise and >= 0."""
    whole = np.column_stack([circles, np.zeros(len(circles)), np.full(len(circles), 360.0)])
    out = np.vstack([arcs, whole]) if len(whole) else arcs.copy()
    span = np.where(out[:, 4] - out[:, 3] >= 360, 360, np.mod(out[:, 4] - out[:, 3], 360))
    out[:, 4] = out[:, 3] + span
    return out


def samples(curves, width=None, height=None):
    """Points every pixel (at most) along each curve, and their owners."""
    pts, owner = [], []
    for i, (cx, cy, r, a, b) in enumerate(curves):
        n = max(2, int(math.ceil(math.radians(b - a) * r)))
        t = np.radians(a + (np.arange(n) + 0.5) / n * (b - a))
        p = np.column_stack([cx + r * np.cos(t), cy - r * np.sin(t)])
        pts.append(p)
        owner.append(np.full(n, i))
    if not pts:
        return np.zeros((0, 2)), np.zeros(0, int)
    pts, owner = np.vstack(pts), np.concatenate(owner)
    if width is not None and height is not None:
        inside = (pts[:, 0] >= -0.5) & (pts[:, 1] >= -0.5) & (pts[:, 0] <= width - 0.5) & (pts[:, 1] <= height - 0.5)
        pts, owner = pts[inside], owner[inside]
    return pts, owner


def near_curve(curves, pts, tol):
    """Whether each point lies within tol of some curve."""
    hit = np.zeros(len(pts), bool)
    if not len(pts) or not len(curves):
        return hit
    tree = cKDTree(pts)
    for cx, cy, r, a, b in curves:
        idx = np.asarray(tree.query_ball_point((cx, cy), r + tol), int)
        if not idx.size:
            continue
        p = pts[idx]
        dx, dy = p[:, 0] - cx, cy - p[:, 1]
        dist = np.hypot(dx, dy)
        ang = np.degrees(np.arctan2(dy, dx))
        inside = (b - a >= 360) | (np.mod(ang - a, 360) <= b - a)
        d = np.where(inside, np.abs(dist - r), np.inf)
        for e in (a, b):  # the ends
            ex, ey = cx + r * math.cos(math.radians(e)), cy - r * math.sin(math.radians(e))
            d = np.minimum(d, np.hypot(p[:, 0] - ex, p[:, 1] - ey))
        hit[idx[d <= tol]] = True
    return hit


def score(truth, found, tol=1.5):
    t_arcs, t_circles = as_curves(truth)
    f_arcs, f_circles = as_curves(found)
    w, h = truth.get("width"), truth.get("height")
    t_all, f_all = as_arcs(t_arcs, t_circles), as_arcs(f_arcs, f_circles)
    t_pts, _ = samples(t_all, w, h)
    f_pts, _ = samples(f_all, w, h)
    result = {"truth_arcs": len(t_arcs), "truth_circles": len(t_circles), "found_arcs": len(f_arcs),
              "found_circles": len(f_circles), "truth_samples": len(t_pts), "found_samples": len(f_pts)}
    recall = float(near_curve(f_all, t_pts, tol).mean()) if len(t_pts) else None
    precision = float(near_curve(t_all, f_pts, tol).mean()) if len(f_pts) else None
    if not len(f_pts) and len(t_pts):
        recall = 0.0
    f1 = (2 * precision * recall / (precision + recall)
          if precision is not None and recall is not None and precision + recall > 0 else (0.0 if recall is not None else None))
    centre_err, radius_err, whole = [], [], 0
    for cx, cy, r in t_circles:
        if not len(f_circles):
            break
        dc = np.hypot(f_circles[:, 0] - cx, f_circles[:, 1] - cy)
        dr = np.abs(f_circles[:, 2] - r)
        limit = max(tol, 0.02 * r)
        ok = (dc <= limit) & (dr <= limit)
        if ok.any():
            k = np.nonzero(ok)[0][np.argmin((dc + dr)[ok])]
            whole += 1
            centre_err.append(float(dc[k]))
            radius_err.append(float(dr[k]))
    result.update(recall=recall, precision=precision, f1=f1,
                  circles_whole=(whole / len(t_circles)) if len(t_circles) else None,
                  centre_error_median=float(np.median(centre_err)) if centre_err else None,
                  radius_error_median=float(np.median(radius_err)) if radius_err else None)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("truth")
    parser.add_argument("detections")
    parser.add_argument("--tol", type=float, default=1.5)
    args = parser.parse_args()
    with open(args.truth) as f:
        truth = json.load(f)
    with open(args.detections) as f:
        found = json.loads(f.read().strip().splitlines()[0])
    print(json.dumps(score(truth, found, args.tol), indent=1))


if __name__ == "__main__":
    main()
