#include "drawing/LineGeometry.h"

#include <numbers>

namespace daljice {

double RealSegment::Length() const { return std::hypot(x1 - x0, y1 - y0); }

LineGeometry GeometryOf(double inclinationDegrees, double offset) {
  const double radians = inclinationDegrees * std::numbers::pi / 180;
  const double px = offset >= 0 ? 0 : -offset, py = offset >= 0 ? offset : 0;
  return {px, py, std::cos(radians), -std::sin(radians)};
}

InclinationOffset InclinationOffsetOf(const RealSegment& s) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  double a = (dx == 0 && dy == 0) ? 0 : std::atan2(-dy, dx) * 180 / std::numbers::pi;
  if (a < 0) a += 180;
  if (a >= 180) a -= 180;
  const double radians = a * std::numbers::pi / 180;
  const double ux = std::cos(radians), uy = -std::sin(radians);
  // Where the line meets the left edge (x = 0) at or below the top, b is that row; otherwise it
  // meets the top edge (y = 0) at column -b.
  if (std::abs(ux) > 1e-12) {
    const double y = s.y0 - s.x0 * uy / ux;
    if (y >= 0) return {a, y};
  }
  const double x = std::abs(uy) > 1e-12 ? s.x0 - s.y0 * ux / uy : s.x0;
  return {a, -x};
}

}  // namespace daljice
