/*
 * Joins segments that run along one stroke into longer ones. Each pair is ordered by length,
 * tested against the longer one's line and, if it passes, replaced by one segment there. The
 * search then starts over, since a grown segment may reach others it missed before.
 */
#include "drawing/Merge.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace daljice {
namespace {

// The angle between the lines of two directions, folded into 0..90 degrees.
double AngleBetween(const LineGeometry& a, const LineGeometry& b) {
  // The absolute value makes opposite directions equal, so 179 degrees counts as 1. Rounding can
  // lift the product above 1, where acos gives NaN, which would pass the caller's angle test.
  const double cosine = std::min(1.0, std::abs(a.dx * b.dx + a.dy * b.dy));
  return std::acos(cosine) * 180 / std::numbers::pi;
}

bool LieOnEachOther(const RealSegment& longer, const RealSegment& shorter, const MergeRules& rules) {
  const LineGeometry line = LineOf(longer);
  if (AngleBetween(line, LineOf(shorter)) > rules.angleDegrees) return false;
  if (std::abs(line.Across(shorter.x0, shorter.y0)) > rules.distance) return false;
  if (std::abs(line.Across(shorter.x1, shorter.y1)) > rules.distance) return false;
  const double t0 = line.Along(shorter.x0, shorter.y0), t1 = line.Along(shorter.x1, shorter.y1);
  // With length 10 and gap 2, feet at 12 and 20 still join; at 12.5 and 20 they don't.
  return std::max(t0, t1) >= -rules.gap && std::min(t0, t1) <= longer.Length() + rules.gap;
}

RealSegment Merged(const RealSegment& longer, const RealSegment& shorter) {
  const LineGeometry line = LineOf(longer);
  const double ts[] = {0, longer.Length(), line.Along(shorter.x0, shorter.y0), line.Along(shorter.x1, shorter.y1)};
  const auto [low, high] = std::minmax_element(std::begin(ts), std::end(ts));
  return line.Between(*low, *high);
}

}  // namespace

std::vector<RealSegment> MergeOverlapping(std::vector<RealSegment> segments, const MergeRules& rules) {
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < segments.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < segments.size() && !merged; ++j) {
        const bool iLonger = segments[i].Length() >= segments[j].Length();
        const RealSegment& longer = iLonger ? segments[i] : segments[j];
        const RealSegment& shorter = iLonger ? segments[j] : segments[i];
        if (!LieOnEachOther(longer, shorter, rules)) continue;
        // Both references point into the vector, so the erase must follow this; as j > i, slot i
        // stays put.
        segments[i] = Merged(longer, shorter);
        segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
    }
  }
  return segments;
}

}  // namespace daljice
