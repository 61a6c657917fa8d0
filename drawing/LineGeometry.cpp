#include "drawing/LineGeometry.h"

#include <numbers>

namespace daljice {

double RealSegment::Length() const { return std::hypot(x1 - x0, y1 - y0); }

LineGeometry GeometryOf(double inclinationDegrees, double offset) {
  const double radians = inclinationDegrees * std::numbers::pi / 180;
  const double px = offset >= 0 ? 0 : -offset, py = offset >= 0 ? offset : 0;
  return {px, py, std::cos(radians), -std::sin(radians)};
}

}  // namespace daljice
