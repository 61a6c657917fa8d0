/*
 * Draws grey lines and then green segments over a copy of a picture, and encodes the result for a
 * file name. The overload for real segments rounds them and hands over to the integer one, which
 * makes the copy, so the original stays unchanged. Pixels are set through Paint, which drops
 * points outside the picture, so the loops need no clipping. Segments come last so that they lie
 * on top of the lines.
 */
#include "cli/Overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "cli/PictureFiles.h"

namespace daljice {
namespace {

// The coordinates stay long long until Contains has accepted them, and only then are narrowed to
// int. With overBlack false a black pixel is kept, so the grey lines do not cover black strokes.
void Paint(Picture& picture, long long x, long long y, Colour colour, bool overBlack) {
  if (!picture.Contains(x, y)) return;
  Colour& pixel = picture.At(static_cast<int>(x), static_cast<int>(y));
  if (overBlack || pixel != kBlack) pixel = colour;
}

// Steps along the longer axis so the line has no holes whatever its inclination.
void DrawInfiniteLine(Picture& picture, const OverlayLine& line) {
  const double radians = line.inclination * std::numbers::pi / 180;
  const double dx = std::cos(radians);
  const double dy = -std::sin(radians);  // rows grow downwards
  // The line starts on the left edge at (0, offset), or for a negative offset on the top edge: -5
  // gives (5, 0). With inclination 45 and offset 10, column 4 gets row 10 - 4 = 6.
  const double x0 = line.offset >= 0 ? 0 : -line.offset;
  const double y0 = line.offset >= 0 ? line.offset : 0;
  // The divisor is the larger of the two components, so it cannot be zero, even for a level or
  // upright line.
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
  for (long long i = 0; i <= steps; ++i) {
    // Both ends are painted: (0,0) to (4,2) takes 4 steps and 5 points. A segment of one point has
    // 0 steps, and t = 0 avoids dividing 0 by 0.
    const double t = steps == 0 ? 0 : static_cast<double>(i) / static_cast<double>(steps);
    Paint(picture, std::llround(s.startX + t * (s.endX - s.startX)),
          std::llround(s.startY + t * (s.endY - s.startY)), kOverlayGreen, true);
  }
}

}  // namespace

Picture DrawOverlay(const Picture& original, const std::vector<OverlayLine>& lines,
                    const std::vector<RealSegment>& segments) {
  std::vector<Segment> rounded;
  for (const RealSegment& s : segments) {
    // The limit of 1e9 keeps large values within int, and the difference of two ends, at most 2e9,
    // still fits the int subtraction in DrawSegment.
    const auto pixel = [](double v) { return static_cast<int>(std::clamp(std::round(v), -1e9, 1e9)); };
    rounded.push_back({pixel(s.x0), pixel(s.y0), pixel(s.x1), pixel(s.y1)});
  }
  return DrawOverlay(original, lines, rounded);
}

Picture DrawOverlay(const Picture& original, const std::vector<OverlayLine>& lines,
                    const std::vector<Segment>& segments) {
  Picture picture = original;
  for (const OverlayLine& line : lines) DrawInfiniteLine(picture, line);
  for (const Segment& segment : segments) DrawSegment(picture, segment);
  return picture;
}

std::string OverlayOutput(const OutputContext& context, std::string_view name) {
  const PictureRun& run = context.run;
  if (run.drawing) return PictureBytesFor(name, DrawOverlay(run.original, {}, run.drawing->refined));
  std::vector<OverlayLine> lines;
  for (const FoundLine& line : run.lines) lines.push_back({line.a, line.b});
  return PictureBytesFor(name, DrawOverlay(run.original, lines, run.window->segments));
}

}  // namespace daljice
