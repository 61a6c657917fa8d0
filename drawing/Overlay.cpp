/*
 * Draws a run's lines and segments onto a copy of the picture, leaving the original untouched.
 * Lines go first and segments after them, so green covers grey where they cross. Real ends are
 * rounded to pixels and passed on to the integer version, while segments with widths take a
 * separate path that fills every pixel near enough to the segment.
 */
#include "drawing/Overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace daljice {
namespace {

// Coordinates stay long long until the bounds check, so a line's far-off row or column is rejected
// before it is narrowed to int.
void Paint(Picture& picture, long long x, long long y, Colour colour, bool overBlack) {
  if (!picture.Contains(x, y)) return;
  Colour& pixel = picture.At(static_cast<int>(x), static_cast<int>(y));
  if (overBlack || pixel != kBlack) pixel = colour;
}

// Steps along the longer axis so the line has no holes whatever its inclination.
void DrawInfiniteLine(Picture& picture, const OverlayLine& line) {
  const LineGeometry geometry = GeometryOf(line.inclination, line.offset);
  const double dx = geometry.dx, dy = geometry.dy, x0 = geometry.px, y0 = geometry.py;
  // The divisor is the larger part of a unit direction, at least about 0.7, so it can't be zero
  // and the other coordinate moves by at most one pixel a step.
  if (std::fabs(dx) >= std::fabs(dy)) {
    for (int x = 0; x < picture.Width(); ++x) {
      Paint(picture, x, std::llround(y0 + (x - x0) / dx * dy), kOverlayGrey, false);
    }
  } else {
    for (int y = 0; y < picture.Height(); ++y) {
      Paint(picture, std::llround(x0 + (y - y0) / dy * dx), y, kOverlayGrey, false);
    }
  }
}

void DrawSegment(Picture& picture, const Segment& s) {
  const long long steps = std::max(std::llabs(static_cast<long long>(s.endX) - s.startX),
                                   std::llabs(static_cast<long long>(s.endY) - s.startY));
  // Both ends are included; a segment of zero length has no steps and paints its single pixel.
  for (long long i = 0; i <= steps; ++i) {
    const double t = steps == 0 ? 0 : static_cast<double>(i) / static_cast<double>(steps);
    Paint(picture, std::llround(s.startX + t * (s.endX - s.startX)),
          std::llround(s.startY + t * (s.endY - s.startY)), kOverlayGreen, true);
  }
}

}  // namespace

std::vector<OverlayLine> OverlayLinesOf(const WorkingTables& tables) {
  std::vector<OverlayLine> lines;
  for (int k = 1; k <= tables.lines.Count(); ++k) {
    lines.push_back({static_cast<double>(tables.lines[k].a.Load()), static_cast<double>(tables.lines[k].b.Load())});
  }
  return lines;
}

Picture DrawOverlay(const Picture& original, const std::vector<OverlayLine>& lines,
                    const std::vector<RealSegment>& segments) {
  std::vector<Segment> rounded;
  for (const RealSegment& s : segments) {
    // The clamp keeps the cast within int, and the difference of two ends, at most 2e9, still fits
    // one too.
    const auto pixel = [](double v) { return static_cast<int>(std::clamp(std::round(v), -1e9, 1e9)); };
    rounded.push_back({pixel(s.x0), pixel(s.y0), pixel(s.x1), pixel(s.y1)});
  }
  return DrawOverlay(original, lines, rounded);
}

Picture DrawOverlay(const Picture& original, const std::vector<RealSegment>& segments,
                    const std::vector<double>& widths) {
  Picture picture = original;
  for (std::size_t k = 0; k < segments.size() && k < widths.size(); ++k) {
    const RealSegment& s = segments[k];
    // Width 5 gives half 2.5, so a horizontal segment on row 10 fills rows 8 to 12. The floor of
    // 0.5 keeps a very thin one from slipping between pixel centres.
    const double half = std::max(0.5, widths[k] / 2);
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, length2 = dx * dx + dy * dy;
    // The box is clipped to the picture, so a segment wholly outside it gives an empty loop.
    const int left = std::max(0, static_cast<int>(std::floor(std::min(s.x0, s.x1) - half)));
    const int right = std::min(picture.Width() - 1, static_cast<int>(std::ceil(std::max(s.x0, s.x1) + half)));
    const int top = std::max(0, static_cast<int>(std::floor(std::min(s.y0, s.y1) - half)));
    const int bottom = std::min(picture.Height() - 1, static_cast<int>(std::ceil(std::max(s.y0, s.y1) + half)));
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        // Clamping t measures the distance to the nearest end beyond the segment, which rounds its
        // ends; zero length gives a disc.
        const double t = length2 > 0 ? std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / length2, 0.0, 1.0) : 0.0;
        if (std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy)) <= half) picture.At(x, y) = kOverlayGreen;
      }
    }
  }
  return picture;
}

Picture DrawOverlay(const Picture& original, const std::vector<OverlayLine>& lines,
                    const std::vector<Segment>& segments) {
  Picture picture = original;
  for (const OverlayLine& line : lines) DrawInfiniteLine(picture, line);
  for (const Segment& segment : segments) DrawSegment(picture, segment);
  return picture;
}

}  // namespace daljice
