#include "drawing/LineGeometry.h"

#include <numbers>

namespace daljice {

double RealSegment::Length() const { return std::hypot(x1 - x0, y1 - y0); }

LineGeometry GeometryOf(double inclinationDegrees, double offset) {
  const double radians = inclinationDegrees * std::numbers::pi / 180;
  const double px = offset >= 0 ? 0 : -offset, py = offset >= 0 ? offset : 0;
  return {px, py, std::cos(radians), -std::sin(radians)};
}

InclinationOffset InclinationOffsetOf(const RealSegment& s, bool wholeDegrees) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  double a = (dx == 0 && dy == 0) ? 0 : std::atan2(-dy, dx) * 180 / std::numbers::pi;
  if (wholeDegrees) a = std::round(a);
  if (a < 0) a += 180;
  if (a >= 180) a -= 180;
  const double radians = a * std::numbers::pi / 180;
  // Whole degrees give exact axes; the cosine of 90 degrees is not quite 0.
  const double ux = wholeDegrees && a == 90 ? 0 : std::cos(radians), uy = -std::sin(radians);
  const double mx = 0.5 * (s.x0 + s.x1), my = 0.5 * (s.y0 + s.y1);
  // b names the nearer of the two edges the line meets: the left edge (x = 0) at row b >= 0 for
  // a line nearer the horizontal, the top edge (y = 0) at column -b for a steeper one; the
  // other where the nearer is met outside the picture's side of it.
  const auto atTop = [&] { return std::abs(uy) > 1e-12 ? mx - my * ux / uy : mx; };
  const auto atLeft = [&] { return my - mx * uy / ux; };
  if (std::abs(uy) >= std::abs(ux)) {
    const double x = atTop();
    if (x > 0 || std::abs(ux) <= 1e-12) return {a, -x};
    return {a, atLeft()};
  }
  const double y = atLeft();
  if (y >= 0) return {a, y};
  return {a, -atTop()};
}

}  // namespace daljice
