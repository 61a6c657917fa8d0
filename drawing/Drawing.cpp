#include "drawing/Drawing.h"

#include <chrono>
#include <cmath>

#include "recognition/PointMask.h"

namespace daljice {
namespace {

// The front end as one pass of the drawing run sees it: the lists are emptied only by the first
// pass, and each listed segment is recorded and passed on with its line's index in the gathered
// line list.
class PassWindow : public RunWindow {
 public:
  PassWindow(RunWindow& inner, DrawingResult& result) : inner_(inner), result_(result) {}

  void StartPass(int pass) {
    pass_ = pass;
    lineOffset_ = static_cast<int>(result_.lines.size());
  }

  std::string FieldText(Setting setting) override { return inner_.FieldText(setting); }
  void SetCaption(std::string_view text) override { inner_.SetCaption(text); }
  void SetPointCounter(std::string_view text) override { inner_.SetPointCounter(text); }
  void SetPairCounter(std::string_view text) override { inner_.SetPairCounter(text); }
  void ClearLists() override {
    if (pass_ == 1) inner_.ClearLists();
  }
  void AppendCoefficientLine(std::string_view line) override { inner_.AppendCoefficientLine(line); }
  void AppendSegmentLine(std::string_view line) override { inner_.AppendSegmentLine(line); }
  void PumpEvents() override { inner_.PumpEvents(); }
  PictureSurface& Surface() override { return inner_.Surface(); }
  void SegmentListed(const Segment& segment) override {
    Segment gathered = segment;
    gathered.line += lineOffset_;
    result_.segments.push_back({gathered, pass_, {}});
    inner_.SegmentListed(gathered);
  }

 private:
  RunWindow& inner_;
  DrawingResult& result_;
  int pass_ = 1;
  int lineOffset_ = 0;
};

// The picture a pass runs on: the remaining points black, every other pixel as loaded, except that
// an exactly black pixel that is no point is made kNearBlack (ShownForRun).
void ShowRemainingPoints(PictureSurface& surface, const Picture& original, const PointMask& remaining) {
  Picture& picture = surface.picture();
  picture = original;
  ShowPointsForRun(picture, remaining);
  if (picture.Width() > 0 && picture.Height() > 0) surface.Damage(0, 0, picture.Width() - 1, picture.Height() - 1);
}

void AddTimings(StageTimings& sum, const StageTimings& pass) {
  sum.scan += pass.scan;
  sum.pairs += pass.pairs;
  sum.frequency += pass.frequency;
  sum.grouping += pass.grouping;
  sum.tracing += pass.tracing;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

bool Explains(const RealSegment& segment, Point p, double width) { return InBand(segment, p.x, p.y, width); }

void DrawingRun(RunWindow& window, WorkingTables& tables, const DrawingOptions& options, DrawingResult& result) {
  if (options.strokes) {
    StrokeRun(window, options.stroke, result, options.grey);
    return;
  }
  result = {};
  const auto started = std::chrono::steady_clock::now();
  const Picture original = window.Surface().picture();
  PointMask remaining = PointsOf(original, options.run.points);
  const int width = original.Width();
  PassWindow passWindow(window, result);
  RunOptions passOptions = options.run;
  passOptions.points = PointRule{};  // the rule was applied once, above
  StageTimings passTimings;
  std::vector<Point> allPoints;  // the first pass's: the refinement sees every stroke whole
  std::vector<RealSegment> pieces;
  passOptions.timings = &passTimings;
  result.timings.scan += Seconds(started);

  for (int pass = 1; pass <= options.passes; ++pass) {
    const auto passStarted = std::chrono::steady_clock::now();
    ShowRemainingPoints(window.Surface(), original, remaining);
    result.timings.scan += Seconds(passStarted);
    passWindow.StartPass(pass);
    const std::size_t firstSegment = result.segments.size();
    ++result.passes;
    RecognitionRun(passWindow, tables, passOptions);
    AddTimings(result.timings, passTimings);
    const int n = tables.points.Count();
    const std::span<const Point> points(n > 0 ? &tables.points[1] : nullptr, static_cast<std::size_t>(n));
    if (pass == 1) {
      result.points = n;
      allPoints.assign(points.begin(), points.end());
    }
    result.pairs += tables.pairs.Count();

    const auto refineStarted = std::chrono::steady_clock::now();
    for (int k = 1; k <= tables.lines.Count(); ++k) {
      const Line& line = tables.lines[k];
      result.lines.push_back({static_cast<double>(line.a.Load()), static_cast<double>(line.b.Load()), line.votes, pass});
    }
    // A negative search width lists nothing; the refinement then has nothing to do either.
    const double searchWidth = std::max(0, ReadIntSetting(window.FieldText(Setting::SearchWidth)));
    const double minLength = ReadIntSetting(window.FieldText(Setting::MinLength));
    std::vector<RealSegment> passPieces;
    for (std::size_t s = firstSegment; s < result.segments.size(); ++s) {
      DrawnSegment& segment = result.segments[s];
      const DrawnLine& line = result.lines[static_cast<std::size_t>(segment.raw.line - 1)];
      segment.onLine = FittedEnds(GeometryOf(line.a, line.b), segment.raw, allPoints, searchWidth);
      const std::vector<RealSegment> split =
          SplitAtGaps(segment.onLine, allPoints, searchWidth, options.splitGap, minLength);
      pieces.insert(pieces.end(), split.begin(), split.end());
      passPieces.insert(passPieces.end(), split.begin(), split.end());
    }
    long long explained = 0;
    for (const Point& p : points) {
      for (const RealSegment& piece : passPieces) {
        if (!Explains(piece, p, searchWidth)) continue;
        remaining[MaskIndex(p.x, p.y, width)] = 0;
        ++explained;
        break;
      }
    }
    result.timings.tracing += Seconds(refineStarted);
    // Nothing listed, or nothing taken out: a further pass would find the same again.
    if (result.segments.size() == firstSegment || explained == 0) break;
  }

  const auto mergeStarted = std::chrono::steady_clock::now();
  result.refined = MergeOverlapping(std::move(pieces), options.merge);
  result.timings.tracing += Seconds(mergeStarted);
}

}  // namespace daljice
