#pragma once
// Which pixels of a picture count as points, for the drawing options. By default a point is an
// exactly black pixel; with a darkness limit N a pixel is a point when each of its three channels
// is at most N (so N = 0 is the default rule, and the run's own red, yellow and blue marks, each
// with a channel at 255, are never points for any N below 255). Thinning reduces strokes several
// pixels wide to their one-pixel centre lines, so that a thick wall gives one line of points.
//
// Masks hold one byte per pixel, row by row from the top (index y * width + x): 1 for a point,
// 0 otherwise.
#include <cstdint>
#include <vector>

#include "surface/Picture.h"

namespace daljice {

struct PointRule {
  int darkness = 0;    // 0..255: the largest channel value of a point
  bool thin = false;   // reduce the points to centre lines
};

using PointMask = std::vector<std::uint8_t>;

// Whether a colour is a point under the darkness limit.
constexpr bool IsDark(Colour c, int darkness) {
  return RedOf(c) <= darkness && GreenOf(c) <= darkness && BlueOf(c) <= darkness;
}

// The mask of the points of `picture` under `rule`.
PointMask PointsOf(const Picture& picture, const PointRule& rule);

// Thins a mask of width x height in place to one-pixel-wide, 8-connected centre lines that keep
// the mask's connectivity (Guo and Hall's parallel thinning, two sub-iterations per pass, until
// nothing changes). Isolated pixels and lines already one pixel wide stay as they are.
void ThinMask(PointMask& mask, int width, int height);

}  // namespace daljice
