#pragma once
// The line through a set of points, kept as their sums so that two sets join by adding.
#include <algorithm>
#include <cmath>

namespace daljice {

// The length of (dx, dy). A picture's distances are far from where the squares overflow, and
// std::hypot's guard against it costs more than many a test that asks for a length.
inline double Distance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

struct Moments {
  double n = 0, x = 0, y = 0, xx = 0, xy = 0, yy = 0;

  void Add(double px, double py) {
    n += 1;
    x += px;
    y += py;
    xx += px * px;
    xy += px * py;
    yy += py * py;
  }
  Moments& operator+=(const Moments& o) {
    n += o.n;
    x += o.x;
    y += o.y;
    xx += o.xx;
    xy += o.xy;
    yy += o.yy;
    return *this;
  }
};

// The line of least squared distances (across it, not along an axis) through the points.
struct FittedLine {
  double cx = 0, cy = 0;  // the points' centre
  double ux = 1, uy = 0;  // unit direction, ux > 0 or (ux == 0 and uy > 0)
  double spread = 0;      // mean squared distance of the points from the line

  double Along(double px, double py) const { return (px - cx) * ux + (py - cy) * uy; }
  double Across(double px, double py) const { return (py - cy) * ux - (px - cx) * uy; }
  double X(double t) const { return cx + t * ux; }
  double Y(double t) const { return cy + t * uy; }
};

inline FittedLine FitLine(const Moments& m) {
  FittedLine line;
  if (m.n <= 0) return line;
  line.cx = m.x / m.n;
  line.cy = m.y / m.n;
  const double sxx = m.xx / m.n - line.cx * line.cx;
  const double syy = m.yy / m.n - line.cy * line.cy;
  const double sxy = m.xy / m.n - line.cx * line.cy;
  const double half = 0.5 * (sxx + syy);
  const double root = std::sqrt(0.25 * (sxx - syy) * (sxx - syy) + sxy * sxy);
  line.spread = std::max(0.0, half - root);
  // The direction is the eigenvector of the larger eigenvalue, taken from the row of the
  // covariance that is further from zero so that it is not lost in rounding.
  const double larger = half + root;
  double dx = sxy, dy = larger - sxx;
  if (std::abs(larger - syy) > std::abs(dy)) {
    dx = larger - syy;
    dy = sxy;
  }
  const double length = Distance(dx, dy);
  if (length > 0) {
    line.ux = dx / length;
    line.uy = dy / length;
  }
  if (line.ux < 0 || (line.ux == 0 && line.uy < 0)) {
    line.ux = -line.ux;
    line.uy = -line.uy;
  }
  return line;
}

// std::floor and std::lround to an int, exactly, for values well within an int's range. On the
// baseline x86-64 both are calls into the maths library, and the ends' settling makes millions.
inline int FloorToInt(double v) {
  const int i = static_cast<int>(v);  // towards zero
  return v < i ? i - 1 : i;
}
inline int RoundToInt(double v) {
  const int i = static_cast<int>(v);
  const double rest = v - i;  // exact: i is v without its fraction
  return rest >= 0.5 ? i + 1 : rest <= -0.5 ? i - 1 : i;
}

// Whether the angle between two lines' directions, folded into 0..pi/2, is at most the angle
// whose tangent is `tangent`.
inline bool WithinAngle(const FittedLine& a, const FittedLine& b, double tangent) {
  const double cross = std::abs(a.ux * b.uy - a.uy * b.ux);
  const double dot = std::abs(a.ux * b.ux + a.uy * b.uy);
  return cross <= tangent * dot;
}

}  // namespace daljice
