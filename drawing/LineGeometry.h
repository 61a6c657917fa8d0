#pragma once
// Lines and segments in real pixel coordinates (x the column, y the row, pixel centres at whole
// numbers), and the rules every caller shares: the line of an averaged line (a, b), the line of a
// segment, the band around a segment, the points along a line.
//
// An averaged line (a, b) has the inclination a in degrees (0 horizontal, 90 vertical,
// counter-clockwise as seen on the screen, so its direction is (cos a, -sin a) with rows growing
// downwards) and passes through (0, b) when b >= 0, through (-b, 0) otherwise.
#include <cmath>
#include <optional>

namespace daljice {

struct RealSegment {
  double x0, y0, x1, y1;
  double Length() const;
  friend bool operator==(const RealSegment&, const RealSegment&) = default;
};

// A straight line as a point on it and its unit direction.
struct LineGeometry {
  double px, py;  // a point of the line
  double dx, dy;  // unit direction
  // The position of the foot of (x, y) along the line, and its distance from the line.
  double Along(double x, double y) const { return (x - px) * dx + (y - py) * dy; }
  double Across(double x, double y) const { return (x - px) * dy - (y - py) * dx; }
  // The segment from the point `first` along the line to the point `last` along it.
  RealSegment Between(double first, double last) const {
    return {px + first * dx, py + first * dy, px + last * dx, py + last * dy};
  }
};

// The line of the averaged line (a, b).
LineGeometry GeometryOf(double inclinationDegrees, double offset);

// The averaged line (a, b) a segment lies on, a in [0, 180): GeometryOf's inverse. A segment of
// zero length is taken as horizontal. With `wholeDegrees` a is rounded to whole degrees first
// (180 being 0) and b is the offset of the line of that inclination through the segment's
// middle, as the coefficient list shows a line: a nearly vertical segment is then "a=90" with
// the column it stands on, not a row millions of pixels away.
struct InclinationOffset {
  double a, b;
};
InclinationOffset InclinationOffsetOf(const RealSegment& segment, bool wholeDegrees = false);

// The line of a segment: through its first end towards its second. A segment of zero length has
// no direction; it is given the horizontal one, (1, 0).
inline LineGeometry LineOf(const RealSegment& s) {
  const double length = s.Length();
  if (length == 0) return {s.x0, s.y0, 1, 0};
  return {s.x0, s.y0, (s.x1 - s.x0) / length, (s.y1 - s.y0) / length};
}

// The band of a segment on `line` (its line, LineOf) of length `length`: the points within `width`
// of the line whose feet fall on the segment or within `width` of its ends. Gives the foot of
// (x, y) along the line when the point is in the band.
inline std::optional<double> FootInBand(const LineGeometry& line, double length, double x, double y, double width) {
  const double along = line.Along(x, y);
  if (std::abs(line.Across(x, y)) <= width && along >= -width && along <= length + width) return along;
  return std::nullopt;
}

// Whether (x, y) lies in the band of `segment` (FootInBand). The band of a segment of zero length
// is the disc of radius `width` around its point (not the square its horizontal LineOf would give).
inline bool InBand(const RealSegment& segment, double x, double y, double width) {
  const double length = segment.Length();
  if (length == 0) return std::hypot(x - segment.x0, y - segment.y0) <= width;
  return FootInBand(LineOf(segment), length, x, y, width).has_value();
}

}  // namespace daljice
