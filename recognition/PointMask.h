#pragma once
// Which pixels of a picture count as points, for the drawing options. By default a point is an
// exactly black pixel; with a darkness limit N a pixel is a point when each of its three channels
// is at most N (so N = 0 is the default rule, and the run's own red, yellow and blue marks, each
// with a channel at 255, are never points for any N below 255). Thinning reduces strokes several
// pixels wide to their one-pixel centre lines, so that a thick wall gives one line of points.
//
// Masks hold one byte per pixel, row by row from the top (MaskIndex: y * width + x): 1 for a point,
// 0 otherwise.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "surface/Picture.h"
#include "surface/PictureSurface.h"

namespace daljice {

struct PointRule {
  int darkness = 0;    // 0..255: the largest channel value of a point
  bool thin = false;   // reduce the points to centre lines
  // Above `darkness`: pixels at most this dark are points too where they join a point through
  // such pixels (before thinning), so that a faint stretch of a stroke does not break it while
  // faint specks on the paper stay out. At most `darkness`: no such pixels.
  int faint = 0;
  // The default rule: exactly black pixels, not thinned.
  bool IsDefault() const { return darkness == 0 && !thin && faint <= darkness; }
};

// What a pixel that is exactly black but no point under a rule becomes when the rule is applied:
// one step lighter, so the run's exactly-black test passes it by.
inline constexpr Colour kNearBlack = 0x00010101;

using PointMask = std::vector<std::uint8_t>;

// The index of pixel (x, y) in the mask of a picture `width` pixels wide, and back.
inline std::size_t MaskIndex(int x, int y, int width) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}
inline int MaskColumn(std::size_t index, int width) { return static_cast<int>(index % static_cast<std::size_t>(width)); }
inline int MaskRow(std::size_t index, int width) { return static_cast<int>(index / static_cast<std::size_t>(width)); }

// The colour a pixel of colour `c` shows for a run that takes exactly black pixels as points: a
// point black, any other exactly black pixel kNearBlack, every other pixel as it was.
constexpr Colour ShownForRun(bool point, Colour c) { return point ? kBlack : c == kBlack ? kNearBlack : c; }

// Whether a colour is a point under the darkness limit.
constexpr bool IsDark(Colour c, int darkness) {
  return RedOf(c) <= darkness && GreenOf(c) <= darkness && BlueOf(c) <= darkness;
}

// Shows the points of `mask` in `picture` for a run (ShownForRun at every pixel): the number of
// points and the box of the pixels that changed (empty when none did).
struct ShownPoints {
  long long points = 0;
  PixelRect changed;
};
ShownPoints ShowPointsForRun(Picture& picture, const PointMask& mask);

// The mask of the points of `picture` under `rule`.
PointMask PointsOf(const Picture& picture, const PointRule& rule);

// Makes the picture's points those of `rule` for a run that takes exactly black pixels as points:
// every point becomes black and every other black pixel kNearBlack; the changed box is marked as
// painted. The default rule changes nothing. Returns the number of points.
long long ApplyPointRule(PictureSurface& surface, const PointRule& rule);

// A darkness limit for a drawing of dark strokes on lighter paper, whatever their greys: halfway
// between the paper (the median of the pixels' largest channel) and the ink (the level that the
// darkest thousandth of the pixels reach), so that a pixel is a point when it is nearer the ink
// than the paper. A scan's grey paper and faint strokes move both levels. 0 (exactly black) for a
// picture without two levels.
int InkDarkness(const Picture& picture);
// The faint limit that goes with it: three quarters of the way from the ink to the paper.
int FaintInkDarkness(const Picture& picture);

// How many pixels are darker than `darkness` in every channel (strictly below it).
long long CountDarkerThan(const Picture& picture, int darkness);

// Thins a mask of width x height in place to one-pixel-wide, 8-connected centre lines that keep
// the mask's connectivity (Guo and Hall's parallel thinning, two sub-iterations per pass, until
// nothing changes). Isolated pixels and lines already one pixel wide stay as they are.
void ThinMask(PointMask& mask, int width, int height);

}  // namespace daljice
