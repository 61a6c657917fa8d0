#include <algorithm>
#include <cmath>
#include <utility>

#include "drawing/Drawing.h"
#include "drawing/SegmentLines.h"

namespace daljice {
namespace {

// The coefficient list's line of a line given in whole degrees.
std::string WholeDegreesLine(const InclinationOffset& line) {
  return CoefficientLineText(std::lround(line.a), std::lround(line.b));
}

}  // namespace

void StrokeRun(RunWindow& window, const StrokeOptions& given, DrawingResult& result, GreyPlane* grey) {
  result = {};
  window.ClearLists();
  // The shortest segment is the one setting both engines share: "Toleranca dolzine".
  StrokeOptions options = given;
  options.minLength = std::max(1, ReadIntSetting(window.FieldText(Setting::MinLength)));
  const StrokeResult found =
      grey != nullptr ? FindStrokes(std::move(*grey), options) : FindStrokes(window.Surface().picture(), options);
  result.passes = 1;
  result.strokes = true;
  result.inkLevel = found.inkLevel;
  result.points = found.inkPixels;
  result.arcsListed = options.arcs;
  result.arcs = found.arcs;
  result.circles = found.circles;
  window.SetPointCounter(IntText(found.inkPixels));
  for (const StrokeSegment& s : found.segments) {
    const RealSegment segment{s.x0, s.y0, s.x1, s.y1};
    const InclinationOffset line = InclinationOffsetOf(segment);
    result.lines.push_back({line.a, line.b, 0, 1});
    const Segment listed = ListedSegment(segment, static_cast<int>(result.lines.size()));
    result.segments.push_back({listed, 1, segment});
    result.refined.push_back(segment);
    result.widths.push_back(s.width);
    window.AppendCoefficientLine(WholeDegreesLine(InclinationOffsetOf(segment, true)));
  }
  const std::vector<std::string> lines = SegmentListLines(result.refined);
  for (std::size_t k = 0; k < result.segments.size(); ++k) {
    window.AppendSegmentLine(lines[2 * k]);
    window.AppendSegmentLine(lines[2 * k + 1]);
    window.SegmentListed(result.segments[k].raw);
  }
  // The engine's stages in the run's own: reading the ink as the scan, the rest as tracing.
  result.timings.scan = found.timings.ink / 1000;
  result.timings.tracing = (found.timings.total - found.timings.ink) / 1000;
  result.strokeTimings = found.timings;
  // Done, as a plain run's caption says at its end.
  window.SetCaption("Program");
  window.PumpEvents();
}

}  // namespace daljice
