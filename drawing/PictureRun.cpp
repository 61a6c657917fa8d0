#include "drawing/PictureRun.h"

#include <new>
#include <span>
#include <utility>

#include "drawing/DrawingPreset.h"
#include "drawing/Hints.h"
#include "drawing/SegmentLines.h"
#include "surface/Error.h"

namespace daljice {

void ApplyDrawingPreset(RunRequest& request, const GivenOptions& given) {
  const DrawingChoices choices = WithDrawingPreset(request.Choices(), given);
  request.points = choices.points;
  request.darkAuto = choices.darkAuto;
  request.passes = choices.passes;
  request.pairDistance = choices.pairDistance;
  request.refine = choices.refine;
  request.strokes = choices.strokes;
  for (const PresetSetting& setting : DrawingPreset().settings) {
    std::string& text = request.settings[static_cast<int>(setting.setting)];
    if (text.empty()) text = setting.text;
  }
  request.preset = true;
}

std::vector<RealSegment> PictureRun::Segments(bool preset) const {
  if (preset && drawing) return drawing->refined;
  std::vector<RealSegment> segments;
  const auto real = [](const Segment& s) {
    return RealSegment{static_cast<double>(s.startX), static_cast<double>(s.startY), static_cast<double>(s.endX),
                       static_cast<double>(s.endY)};
  };
  if (drawing) {
    for (const DrawnSegment& s : drawing->segments) segments.push_back(real(s.raw));
  } else {
    for (const Segment& s : window->segments) segments.push_back(real(s));
  }
  return segments;
}

namespace {

// The run over `picture`, or, with `grey`, over that plane (the picture then empty).
PictureRun RunPictureOf(Picture picture, GreyPlane* grey, const RunRequest& request, WorkingTables& tables,
                        bool keepOriginal, const std::function<void(const MemoryWindow&)>& onPump) {
  PictureRun run;
  run.width = grey != nullptr ? grey->width : picture.Width();
  run.height = grey != nullptr ? grey->height : picture.Height();
  if (keepOriginal) run.original = picture;
  run.window = std::make_unique<MemoryWindow>(std::move(picture));
  MemoryWindow& window = *run.window;
  for (const auto& info : kSettings) {
    const std::string& text = request.settings[static_cast<int>(info.setting)];
    if (!text.empty()) window.Field(info.setting) = text;
  }
  RunOptions options;
  options.pairs = request.exact ? PairPath::Exact : PairPath::Fast;
  options.timings = &run.timings;
  options.points = request.darkAuto && !request.strokes ? AutoPointRule(window.picture, request.points) : request.points;
  options.maxPairDistance = request.pairDistance;
  options.traceFromEntry = request.DrawingMode();
  run.rule = options.points;
  // The count serves the hint for a run over points that found none; the stroke engine, which
  // gives hints of its own, would pay a pass over the picture for nothing.
  if (!(request.DrawingMode() && request.strokes)) run.darkPixels = CountDarkerThan(window.picture, kHintDarkness);
  if (onPump) window.onPump = [&] { onPump(window); };

  const auto step = [&](const std::function<void()>& body) {
    try {
      body();
    } catch (const Error& error) {
      run.error = error.Detailed();
    } catch (const std::bad_alloc&) {
      // The memory is free again once the run has unwound: the picture fails, not the program.
      run.error = "Out of memory";
      run.outOfMemory = true;
    } catch (const std::exception& error) {
      run.error = error.what();
    }
  };
  if (request.DrawingMode()) {
    DrawingOptions drawing;
    drawing.run = options;
    drawing.passes = request.passes;
    drawing.strokes = request.strokes;
    drawing.stroke = StrokeOptionsFor(request.Choices());
    drawing.grey = grey;
    run.drawing.emplace();
    step([&] { DrawingRun(window, tables, drawing, *run.drawing); });
    run.timings = run.drawing->timings;
  } else {
    step([&] { RecognitionRun(window, tables, options); });
  }
  window.onPump = nullptr;
  // With refining on, the segment list gives the refined segments: ends on the strokes.
  if (run.drawing && request.refine && !run.error) window.segmentLines = SegmentListLines(run.drawing->refined);

  run.points = tables.points.Count();
  // Only what the little-ink hint can speak of is counted: a point against every segment is the
  // costliest step after the run itself on a large picture.
  if (!run.drawing && !run.error && tables.points.Count() >= kLittleInkPoints && !window.segments.empty()) {
    const int n = tables.points.Count();
    const std::span<const Point> found(n > 0 ? &tables.points[1] : nullptr, static_cast<std::size_t>(n));
    run.pointsPassedBy = PointsPassedBy(found, window.segments, ReadIntSetting(window.Field(Setting::SearchWidth)));
  }
  run.pairs = tables.pairs.Count();
  run.selectedAngles = tables.selectedAngles.Count();
  run.lineCount = tables.lines.Count();
  for (int k = 1; k <= tables.lines.Count(); ++k) {
    const Line& line = tables.lines[k];
    run.lines.push_back({static_cast<double>(line.a.Load()), static_cast<double>(line.b.Load()), line.votes});
  }
  return run;
}

}  // namespace

PictureRun RunPicture(Picture picture, const RunRequest& request, WorkingTables& tables, bool keepOriginal,
                      const std::function<void(const MemoryWindow&)>& onPump) {
  return RunPictureOf(std::move(picture), nullptr, request, tables, keepOriginal, onPump);
}

bool ReadsGreyOnly(const RunRequest& request) { return request.DrawingMode() && request.strokes; }

PictureRun RunPicture(GreyPlane grey, const RunRequest& request, WorkingTables& tables,
                      const std::function<void(const MemoryWindow&)>& onPump) {
  return RunPictureOf(Picture(), &grey, request, tables, false, onPump);
}

}  // namespace daljice
