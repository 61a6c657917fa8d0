#include "drawing/SegmentLines.h"

#include <algorithm>
#include <cmath>

#include "recognition/Settings.h"

namespace daljice {
namespace {

// Refined ends lie within a pixel or two of the picture; the clamp only keeps a far-off end of a
// degenerate fit from overflowing the conversion.
long long Pixel(double value) { return std::llround(std::clamp(value, -1e9, 1e9)); }

}  // namespace

std::vector<std::string> SegmentListLines(std::span<const RealSegment> segments) {
  std::vector<std::string> lines;
  lines.reserve(2 * segments.size());
  for (const RealSegment& s : segments) {
    lines.push_back("Z: X=" + IntText(Pixel(s.x0)) + ",Y=" + IntText(Pixel(s.y0)));
    lines.push_back("K: X=" + IntText(Pixel(s.x1)) + ",Y= " + IntText(Pixel(s.y1)));
  }
  return lines;
}

Segment ListedSegment(const RealSegment& s, int line) {
  const auto pixel = [](double v) { return static_cast<int>(Pixel(v)); };
  return {pixel(s.x0), pixel(s.y0), pixel(s.x1), pixel(s.y1), line};
}

double Hundredths(double value) {
  // A value just below zero rounds to minus zero, which a reader would print as "-0".
  const double rounded = std::round(value * 100) / 100;
  return rounded == 0 ? 0.0 : rounded;
}

}  // namespace daljice
