#pragma once
// Refined segments, for output beside the segment list (which keeps its own texts): each listed
// segment with its ends moved onto its averaged line and clipped to the points that support it,
// and segments of different lines that lie on each other merged into one.
//
// Geometry here is in real pixel coordinates (x the column, y the row, pixel centres at whole
// numbers). An averaged line (a, b) has the inclination a in degrees (0 horizontal, 90 vertical,
// counter-clockwise as seen on the screen, so its direction is (cos a, -sin a) with rows growing
// downwards) and passes through (0, b) when b >= 0, through (-b, 0) otherwise.
#include <span>
#include <vector>

#include "recognition/RunWindow.h"
#include "recognition/Tables.h"

namespace daljice {

// A straight line as a point on it and its unit direction.
struct LineGeometry {
  double px, py;  // a point of the line
  double dx, dy;  // unit direction
  // The position of the foot of (x, y) along the line, and its distance from the line.
  double Along(double x, double y) const { return (x - px) * dx + (y - py) * dy; }
  double Across(double x, double y) const { return (x - px) * dy - (y - py) * dx; }
};

LineGeometry GeometryOf(double inclinationDegrees, double offset);

struct RealSegment {
  double x0, y0, x1, y1;
  double Length() const;
  friend bool operator==(const RealSegment&, const RealSegment&) = default;
};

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
// line whose feet fall on it (or within `width` of its ends), cut where two neighbouring feet lie
// more than `gap` apart; each piece spans its outermost feet and runs in the segment's direction.
// Pieces not longer than `minLength` are dropped. No point at all: the segment itself.
std::vector<RealSegment> SplitAtGaps(const RealSegment& segment, std::span<const Point> points, double width, double gap,
                                     double minLength);

// Merges segments that lie on each other: directions within `angleDegrees`, the shorter one's ends
// within `distance` of the longer one's line, and overlapping or apart by at most `distance` along
// it. A merged segment lies on the longer one's line and spans the feet of all four ends. Repeats
// until no two segments merge; the survivors keep the order of their first members.
std::vector<RealSegment> MergeOverlapping(std::vector<RealSegment> segments, double angleDegrees, double distance);
// The same, with segments apart along the longer one's line by at most `gap` merged as well.
std::vector<RealSegment> MergeOverlapping(std::vector<RealSegment> segments, double angleDegrees, double distance,
                                          double gap);

}  // namespace daljice
