/*
 * Assembles a drawing in steps: MakeVectorDrawing sets the size, segments and clipped lines, and
 * AddStrokes can then attach widths and inks, which it checks against the segments already there.
 * NumberText supplies the number format for writing it out.
 */
#include "drawing/VectorDrawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "drawing/Inks.h"

namespace daljice {

VectorDrawing MakeVectorDrawing(int width, int height, std::vector<RealSegment> segments,
                                std::span<const OverlayLine> lines) {
  VectorDrawing drawing;
  drawing.width = width;
  drawing.height = height;
  drawing.segments = std::move(segments);
  for (const OverlayLine& line : lines) {
    // ClippedLine gives one segment or none, so this loop also skips a line beside the picture.
    for (const RealSegment& s : ClippedLine(line.inclination, line.offset, width, height)) drawing.lines.push_back(s);
  }
  return drawing;
}

void AddStrokes(VectorDrawing& drawing, const std::vector<double>& widths, const Picture& picture) {
  if (widths.empty() || widths.size() != drawing.segments.size()) return;
  drawing.widths = widths;
  drawing.inks.clear();
  for (const RealSegment& s : drawing.segments) drawing.inks.push_back(InkOf(picture, s));
}

RealSegment RealSegmentOf(const Segment& segment) {
  return {static_cast<double>(segment.startX), static_cast<double>(segment.startY), static_cast<double>(segment.endX),
          static_cast<double>(segment.endY)};
}

std::vector<RealSegment> ClippedLine(double a, double b, int width, int height) {
  const LineGeometry line = GeometryOf(a, b);
  // Liang and Barsky: the parameter range along the line inside each pair of picture edges.
  double enter = -INFINITY, leave = INFINITY;
  // Narrows the shared range by one axis: start 10, step -0.5 and bounds 0 to 99 give 20 and -178,
  // swapped to run from -178 to 20. A zero step never crosses these edges, so the start alone
  // decides and nothing is divided by zero.
  const auto keep = [&](double start, double step, double low, double high) {
    if (step == 0) return start >= low && start <= high;
    double t0 = (low - start) / step, t1 = (high - start) / step;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    return enter <= leave;
  };
  if (width <= 0 || height <= 0 || !keep(line.px, line.dx, 0, width - 1) || !keep(line.py, line.dy, 0, height - 1)) {
    return {};
  }
  return {{line.px + enter * line.dx, line.py + enter * line.dy, line.px + leave * line.dx, line.py + leave * line.dy}};
}

std::string NumberText(double value) {
  // Negative zero also compares equal to 0; to_chars would write it as "-0".
  if (value == 0) return "0";
  // The shortest form of a double needs at most 24 characters, so the conversion cannot run out of
  // room.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace daljice
