#include "cli/VectorDrawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace daljice {

std::vector<RealSegment> ClippedLine(double a, double b, int width, int height) {
  const LineGeometry line = GeometryOf(a, b);
  // Liang and Barsky: the parameter range along the line inside each pair of picture edges.
  double enter = -INFINITY, leave = INFINITY;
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
  return {line.Between(enter, leave)};
}

VectorDrawing VectorDrawingOf(const OutputContext& context) {
  const PictureRun& run = context.run;
  VectorDrawing drawing{run.window->picture.Width(), run.window->picture.Height(), run.Segments(context.options.preset), {}};
  if (!context.options.withLines) return drawing;
  const auto add = [&](double a, double b) {
    for (const RealSegment& s : ClippedLine(a, b, drawing.width, drawing.height)) drawing.lines.push_back(s);
  };
  if (run.drawing) {
    for (const DrawnLine& line : run.drawing->lines) add(line.a, line.b);
  } else {
    for (const FoundLine& line : run.lines) add(line.a, line.b);
  }
  return drawing;
}

std::string NumberText(double value) {
  if (value == 0) return "0";
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace daljice
