#pragma once
// Reading a stroke's ink along its line, between pixel centres: where its ends are, and what lies
// beyond them.
#include <algorithm>
#include <cstdint>

#include "strokes/Geometry.h"
#include "strokes/Ink.h"

namespace daljice {

// How far a stroke's ink goes on beyond its centre line's end, measured at half its darkness:
// where pixels are ink or paper, a round cap's radius and half a pixel; where strokes fade into
// the paper, little more than the fading itself, which the ink level partly cuts off.
inline double CapBack(double width, bool soft) { return soft ? 0.5 * std::max(0.0, width - 1.5) : 0.5 * width; }

// The darkness at (x, y), interpolated between the four pixels round it; outside the picture, paper.
inline double DarknessAt(const InkMap& ink, double x, double y) {
  const int x0 = FloorToInt(x), y0 = FloorToInt(y);
  const double fx = x - x0, fy = y - y0;
  int d00, d10, d01, d11;
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < ink.width && y0 + 1 < ink.height) {
    // Inside, as nearly always: the four pixels without a bounds check each.
    const std::uint8_t* p = ink.darkness.data() + ink.Index(x0, y0);
    d00 = p[0];
    d10 = p[1];
    d01 = p[ink.width];
    d11 = p[ink.width + 1];
  } else {
    const auto at = [&](int px, int py) { return ink.Contains(px, py) ? ink.Darkness(px, py) : 0; };
    d00 = at(x0, y0);
    d10 = at(x0 + 1, y0);
    d01 = at(x0, y0 + 1);
    d11 = at(x0 + 1, y0 + 1);
  }
  return (1 - fy) * ((1 - fx) * d00 + fx * d10) + fy * ((1 - fx) * d01 + fx * d11);
}

// Whether the darkness at (x, y) is above `level` for sure, told from the four pixels round it
// alone: interpolated between them, it is at least the lightest (the margin takes the rounding).
inline bool SurelyDarkerThan(const InkMap& ink, double x, double y, double level) {
  const int x0 = FloorToInt(x), y0 = FloorToInt(y);
  if (x0 < 0 || y0 < 0 || x0 + 1 >= ink.width || y0 + 1 >= ink.height) return false;
  const std::uint8_t* p = ink.darkness.data() + ink.Index(x0, y0);
  const int lightest = std::min({p[0], p[1], p[ink.width], p[ink.width + 1]});
  return lightest > level + 1e-9;
}

// The darkness of the stroke at a point of its centre line (unit direction ux, uy): the darkest
// within half a pixel across, since a one-pixel stroke's pixels step from one side of its line
// to the other.
inline double StrokeDarkness(const InkMap& ink, double x, double y, double ux, double uy) {
  double best = 0;
  for (const double side : {0.0, 0.5, -0.5}) best = std::max(best, DarknessAt(ink, x - side * uy, y + side * ux));
  return best;
}

// The darkness of a stroke's core at its end (x, y), (ux, uy) pointing out of it: the darkest over
// its last two pixels (all of it when shorter), every half pixel. Its half is where the end is.
inline double EndCoreDarkness(const InkMap& ink, double x, double y, double ux, double uy, double length) {
  double core = 0;
  for (double t = -std::min(2.0, length); t <= 0; t += 0.5)
    core = std::max(core, StrokeDarkness(ink, x + t * ux, y + t * uy, ux, uy));
  return core;
}

// The darkest of the nine pixels round pixel (cx, cy): at least the StrokeDarkness anywhere
// within half a pixel of its centre, in any direction, at a fraction of its cost, for telling
// paper from ink.
inline int DarkestAround(const InkMap& ink, int cx, int cy) {
  int darkest = 0;
  if (cx >= 1 && cy >= 1 && cx + 1 < ink.width && cy + 1 < ink.height) {
    const std::uint8_t* p = ink.darkness.data() + ink.Index(cx - 1, cy - 1);
    for (int row = 0; row < 3; ++row, p += ink.width) darkest = std::max({darkest, int{p[0]}, int{p[1]}, int{p[2]}});
    return darkest;
  }
  for (int py = std::max(0, cy - 1); py <= std::min(ink.height - 1, cy + 1); ++py)
    for (int px = std::max(0, cx - 1); px <= std::min(ink.width - 1, cx + 1); ++px)
      darkest = std::max(darkest, ink.Darkness(px, py));
  return darkest;
}

}  // namespace daljice
