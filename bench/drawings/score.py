#!/usr/bin/python3
"""Scores of detected line segments against the true ones of a drawing.

    /usr/bin/python3 bench/drawings/score.py NAME.truth.json DETECTIONS.json [--tol PX] [--angle DEG]

Both files hold [[x0, y0, x1, y1], ...]; DETECTIONS.json may instead be the JSON object that
`razpoznaj --json` prints (its "segments", each {"start": [x, y], "end": [x, y]}). Prints the
scores as JSON. Pixel coordinates: x the column, y the row, pixel (c, r) centred on (c, r).

The rule (r = 2 px, a = 5 degrees by default):
  direction    a detection is compatible with a truth segment when the angle between their lines,
               folded into 0..90 degrees, is at most a; a detection of length 0 has no direction
               and covers nothing.
  recall       each truth segment is cut into ceil(length / 0.5) equal pieces; a piece counts as
               found when its midpoint lies within r of the line of a compatible detection and its
               foot on that line falls between the detection's ends. recall = found length / truth
               length (a piece found twice counts once).
  precision    each detection is cut the same way; a piece is correct when its midpoint lies within
               r of some truth segment (distance to the segment, ends included, any direction).
               precision = correct length / detected length. Duplicates are not penalised.
  F1           2 P R / (P + R).
  end points   a truth segment is matched when the compatible detection that alone finds most of
               it finds at least half its length; its end-point error is the mean distance of its
               two ends to that detection's ends, taking the better of the two pairings. Reported:
               mean and median over matched segments.
  junctions    of the truth: a corner is an end of one segment within 0.5 px of an end of another
               (their lines more than a degrees apart: a straight run cut in two is no corner), a T an
               end within 0.5 px of another segment's inside (over 0.5 px from its ends). Where both
               segments are matched to two different detections, the corner is closed when the
               ends of the two detections nearest the truth's point lie within 0.01 px of each
               other ("exact") or 0.5 px, the T when the stem's end nearest the point lies within
               that of the bar's detection (distance to the segment). Reported: the counts of
               corners and T's with both found, and of those closed exactly and within 0.5 px.
A run with no detection has recall 0, F1 0 and no precision.
"""
import argparse
import json
import math
import sys

import numpy as np
from scipy.spatial import cKDTree

STEP = 0.5


def as_segments(data):
    """[[x0, y0, x1, y1], ...] from a list or from razpoznaj's JSON object."""
    if isinstance(data, dict):
        if "error" in data:
            raise ValueError(data["error"])
        data = [s["start"] + s["end"] for s in data.get("segments", [])]
    return np.asarray(data, dtype=float).reshape(-1, 4)


def pieces(segs):
    """Midpoints of the pieces (at most STEP long) of every segment, their lengths and owners."""
    d = segs[:, 2:4] - segs[:, 0:2]
    length = np.hypot(d[:, 0], d[:, 1])
    n = np.ceil(length / STEP).astype(int)
    owner = np.repeat(np.arange(len(segs)), n)
    # position of each piece's midpoint along its segment, as a share of the length
    first = np.repeat(np.cumsum(n) - n, n)
    k = np.arange(owner.size) - first
    share = (k + 0.5) / np.repeat(np.maximum(n, 1), n)
    mid = segs[owner, 0:2] + share[:, None] * d[owner]
    return mid, (length / np.maximum(n, 1))[owner], owner, length


def unit(segs):
    d = segs[:, 2:4] - segs[:, 0:2]
    length = np.hypot(d[:, 0], d[:, 1])
    return np.where(length[:, None] > 0, d / np.where(length > 0, length, 1)[:, None], 0.0), length


def fold_angle(u, v):
    """Angle between lines of unit directions u and v, degrees in 0..90."""
    cross = np.abs(u[..., 0] * v[..., 1] - u[..., 1] * v[..., 0])
    dot = np.abs(u[..., 0] * v[..., 0] + u[..., 1] * v[..., 1])
    return np.degrees(np.arctan2(cross, dot))


def near_pieces(tree, seg, length, reach):
    """Indices of piece midpoints within `reach` of segment seg (a superset of those within it)."""
    count = max(1, int(math.ceil(length / reach)))
    t = np.linspace(0.0, 1.0, count + 1)
    samples = seg[None, 0:2] + t[:, None] * (seg[2:4] - seg[0:2])[None, :]
    # Every point of the segment lies within half a sample spacing of a sample.
    hits = tree.query_ball_point(samples, reach + length / count / 2 + 1e-9)
    return np.unique(np.concatenate([np.asarray(h, dtype=int) for h in hits]))


def score(truth, detections, tol=2.0, angle=5.0):
    truth = as_segments(truth)
    det = as_segments(detections)
    t_unit, t_len = unit(truth)
    d_unit, d_len = unit(det)
    t_mid, t_piece, t_owner, _ = pieces(truth)
    total_truth = float(t_piece.sum())
    result = {"n_truth": len(truth), "n_det": len(det), "truth_length": total_truth,
              "det_length": float(d_len.sum())}
    if len(det) == 0 or d_len.sum() == 0:
        result.update(recall=0.0, precision=None, f1=0.0, matched=0,
                      endpoint_error_mean=None, endpoint_error_median=None)
        return result

    # Recall, and per truth segment the detection that alone finds most of it.
    found = np.zeros(len(t_mid), bool)
    best_cover = np.zeros(len(truth))
    best_det = np.full(len(truth), -1)
    t_tree = cKDTree(t_mid) if len(t_mid) else None
    for j in np.nonzero(d_len > 0)[0]:
        if t_tree is None:
            break
        cand = near_pieces(t_tree, det[j], d_len[j], tol)
        if cand.size == 0:
            continue
        rel = t_mid[cand] - det[j, 0:2]
        along = rel @ d_unit[j]
        off = np.abs(rel[:, 0] * d_unit[j, 1] - rel[:, 1] * d_unit[j, 0])
        ok = (along >= 0) & (along <= d_len[j]) & (off <= tol)
        ok &= fold_angle(t_unit[t_owner[cand]], d_unit[j][None, :]) <= angle
        hit = cand[ok]
        found[hit] = True
        if hit.size:
            cover = np.bincount(t_owner[hit], weights=t_piece[hit], minlength=len(truth))
            better = cover > best_cover
            best_cover[better] = cover[better]
            best_det[better] = j
    recall = float(t_piece[found].sum() / total_truth) if total_truth > 0 else 0.0

    # Precision: the detections' pieces near some truth segment (any direction).
    d_mid, d_piece, _, _ = pieces(det)
    correct = np.zeros(len(d_mid), bool)
    if len(t_mid):
        # A point within tol of a segment lies within tol + STEP/2 of one of its piece midpoints.
        hits = t_tree.query_ball_point(d_mid, tol + STEP / 2 + 1e-9)
        for i, h in enumerate(hits):
            if not h:
                continue
            owners = np.unique(t_owner[np.asarray(h, dtype=int)])
            p = d_mid[i]
            a, d = truth[owners, 0:2], truth[owners, 2:4] - truth[owners, 0:2]
            dd = np.maximum((d * d).sum(axis=1), 1e-24)
            t = np.clip(((p - a) * d).sum(axis=1) / dd, 0, 1)
            dist = np.hypot(*(a + t[:, None] * d - p).T)
            correct[i] = bool((dist <= tol).any())
    precision = float(d_piece[correct].sum() / d_piece.sum())
    f1 = 2 * precision * recall / (precision + recall) if precision + recall > 0 else 0.0

    matched = np.nonzero((best_det >= 0) & (best_cover >= 0.5 * t_len))[0]
    errors = []
    for i in matched:
        t0, t1 = truth[i, 0:2], truth[i, 2:4]
        d0, d1 = det[best_det[i], 0:2], det[best_det[i], 2:4]
        errors.append(min(np.hypot(*(t0 - d0)) + np.hypot(*(t1 - d1)),
                          np.hypot(*(t0 - d1)) + np.hypot(*(t1 - d0))) / 2)
    result.update(junction_counts(truth, det, best_det, best_cover >= 0.5 * t_len, angle))
    result.update(recall=recall, precision=precision, f1=f1, matched=int(len(matched)),
                  endpoint_error_mean=float(np.mean(errors)) if errors else None,
                  endpoint_error_median=float(np.median(errors)) if errors else None)
    return result


JUNCTION_REACH = 0.5
EXACT = 0.01
CLOSE = 0.5


def point_to_segment(p, seg):
    a, d = seg[0:2], seg[2:4] - seg[0:2]
    dd = float(d @ d)
    t = 0.0 if dd == 0 else min(1.0, max(0.0, float((p - a) @ d) / dd))
    return float(np.hypot(*(a + t * d - p))), t * math.sqrt(dd), math.sqrt(dd)


def truth_junctions(truth, angle):
    """[(kind, i, j, end of i, point)]: kind "corner" (an end of i on an end of j, i < j, once per
    pair) or "tee" (an end of i on the inside of j)."""
    t_unit, _ = unit(truth)
    ends = np.concatenate([truth[:, 0:2], truth[:, 2:4]])
    owner = np.concatenate([np.arange(len(truth))] * 2)
    tree = cKDTree(ends) if len(ends) else None
    out = []
    if tree is None:
        return out
    for a, b in tree.query_pairs(JUNCTION_REACH):
        i, j = sorted((owner[a], owner[b]))
        if i == j or fold_angle(t_unit[i], t_unit[j]) <= angle:
            continue
        out.append(("corner", i, j, a if owner[a] == i else b, ends[a]))
    seen = set((k[1], k[2]) for k in out)
    # The ends near each segment's inside: from the segment's own pieces, as score() cuts them.
    mid, _, mid_owner, _ = pieces(truth)
    m_tree = cKDTree(mid)
    for e, hits in enumerate(m_tree.query_ball_point(ends, JUNCTION_REACH + STEP / 2 + 1e-9)):
        i = owner[e]
        for j in np.unique(mid_owner[np.asarray(hits, dtype=int)]) if hits else []:
            if j == i or (min(i, j), max(i, j)) in seen or fold_angle(t_unit[i], t_unit[j]) <= angle:
                continue
            dist, along, length = point_to_segment(ends[e], truth[j])
            if dist <= JUNCTION_REACH and JUNCTION_REACH < along < length - JUNCTION_REACH:
                out.append(("tee", i, int(j), e, ends[e]))
    return out


def junction_counts(truth, det, best_det, found, angle):
    counts = {f"{k}_{w}": 0 for k in ("corners", "tees") for w in ("found", "exact", "close")}
    for kind, i, j, _, point in truth_junctions(truth, angle):
        di, dj = best_det[i], best_det[j]
        if not (found[i] and found[j]) or di == dj:
            continue
        ends_i = det[di].reshape(2, 2)
        near_i = ends_i[np.argmin(np.hypot(*(ends_i - point).T))]
        if kind == "corner":
            ends_j = det[dj].reshape(2, 2)
            miss = float(np.hypot(*(near_i - ends_j[np.argmin(np.hypot(*(ends_j - point).T))])))
        else:
            miss = point_to_segment(near_i, det[dj])[0]
        name = "corners" if kind == "corner" else "tees"
        counts[f"{name}_found"] += 1
        counts[f"{name}_exact"] += miss <= EXACT
        counts[f"{name}_close"] += miss <= CLOSE
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("truth")
    parser.add_argument("detections")
    parser.add_argument("--tol", type=float, default=2.0)
    parser.add_argument("--angle", type=float, default=5.0)
    args = parser.parse_args()
    with open(args.truth) as f:
        truth = json.load(f)
    with open(args.detections) as f:
        text = f.read().strip()
    try:
        detections = json.loads(text)
    except json.JSONDecodeError:
        detections = json.loads(text.splitlines()[0])
    try:
        print(json.dumps(score(truth, detections, args.tol, args.angle), indent=1))
    except ValueError as e:
        sys.exit(f"score.py: {args.detections}: {e}")


if __name__ == "__main__":
    main()
