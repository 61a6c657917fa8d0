#pragma once
// Refined segments, for output beside the segment list (which keeps its own texts): each listed
// segment with its ends moved onto its averaged line and clipped to the points that support it,
// and cut at the gaps of its points. The geometry is LineGeometry.h's; the merging of the refined
// segments that lie on each other is in Merge.h.
#include <span>
#include <vector>

#include "drawing/LineGeometry.h"
#include "recognition/RunWindow.h"
#include "recognition/Tables.h"

namespace daljice {

// The listed segment `raw` of `line`, its ends on the line: the feet of the outermost points that
// lie within `width` of the line and whose feet fall within `width` of the feet of the raw ends
// (the raw ends are the last marks found in a search square, up to `width` + 1 pixels off). With
// no such point, the feet of the raw ends. The result runs in the raw segment's direction.
RealSegment EndsOnLine(const LineGeometry& line, const Segment& raw, std::span<const Point> points, double width);

// The listed segment `raw` as its supporting points draw it. The run's line is one of whole
// degrees and pixels, and may pass beside the stroke (averaging the cells of two near parallel
// strokes); the raw ends are points of the stroke, or at a corner of the strokes met there. So:
// the points within `width` of the run's line or of the line through the raw ends, whichever band
// holds more, whose feet fall within `width` of the raw ends' feet; a straight line
// fitted to them (least squares across it), refitted a few times to the points of its own band so
// that it follows a stroke a little off the first line to its ends; a last fit to the points
// within one pixel, so that a stroke meeting the segment's end does not tilt it; and the feet of
// the outermost of these on that line. With fewer than two supporting points, EndsOnLine's result.
// The result runs in the raw segment's direction.
RealSegment FittedEnds(const LineGeometry& line, const Segment& raw, std::span<const Point> points, double width);

// The pieces of `segment` that its points cover without a gap: the points within `width` of its
// line whose feet fall on it (or within `width` of its ends: its band, FootInBand), cut where two neighbouring feet lie
// more than `gap` apart; each piece spans its outermost feet and runs in the segment's direction.
// Pieces not longer than `minLength` are dropped. No point at all, or a segment of zero length
// (which has no band to test): the segment itself.
std::vector<RealSegment> SplitAtGaps(const RealSegment& segment, std::span<const Point> points, double width, double gap,
                                     double minLength);

}  // namespace daljice
