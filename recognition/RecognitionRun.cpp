#include "recognition/RecognitionRun.h"

#include <algorithm>
#include <chrono>

#include "recognition/NestedRuns.h"

namespace daljice {

namespace {

// Adds the time since the last lap to one of the timings, when they are kept.
class Laps {
 public:
  explicit Laps(StageTimings* timings) : timings_(timings), last_(Clock::now()) {}
  void Add(double StageTimings::*stage) {
    if (timings_ == nullptr) return;
    const Clock::time_point now = Clock::now();
    timings_->*stage += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }

 private:
  using Clock = std::chrono::steady_clock;
  StageTimings* timings_;
  Clock::time_point last_;
};

// Counts the run as under way on its tables for as long as it lasts, errors included.
class ActiveRun {
 public:
  explicit ActiveRun(WorkingTables& tables) : tables_(tables) { ++tables_.activeRuns; }
  ~ActiveRun() { --tables_.activeRuns; }
  ActiveRun(const ActiveRun&) = delete;
  ActiveRun& operator=(const ActiveRun&) = delete;

 private:
  WorkingTables& tables_;
};

}  // namespace

void RecognitionRun(RunWindow& window, WorkingTables& tables, const RunOptions& options) {
  const ActiveRun active(tables);
  RunContext run(window, tables);
  run.options = options;
  // A run inside another's event pump shares its tables with a fast pair stage that may be
  // waiting for them; it fills PairTable for real, so the interrupted stage can go on as the plain
  // loop would.
  if (tables.activeRuns > 1) run.options.pairs = PairPath::Exact;
  run.options.pairsPerSlice = std::max<long long>(options.pairsPerSlice, 1);
  if (options.timings != nullptr) *options.timings = {};
  Laps laps(options.timings);
  BeginStage(tables);
  window.ClearLists();
  const PictureSurface& surface = window.Surface();
  // No offset of a pair can exceed width + height - 2 in magnitude.
  tables.frequency.Prepare(static_cast<long long>(surface.Width()) + surface.Height() - 2);
  std::fill(std::begin(tables.angleTotals), std::end(tables.angleTotals), 0);
  tables.selectedAngles.Clear();

  tables.points.Clear();
  window.SetCaption("Pregledujem tocke");
  if (!options.points.IsDefault()) ApplyPointRule(window.Surface(), options.points);
  CollectPoints(run);
  laps.Add(&StageTimings::scan);

  window.SetCaption("Racunanje transformacije...");
  BuildPairs(run);
  laps.Add(&StageTimings::pairs);

  window.SetCaption("Graditev pogostostne tabele...");
  BuildFrequency(run);
  SelectPeaks(run);
  laps.Add(&StageTimings::frequency);

  GroupCandidates(run);
  laps.Add(&StageTimings::grouping);
  for (int k = 1; k <= tables.lines.Count(); ++k) TraceLine(run, tables.lines[k], k);
  laps.Add(&StageTimings::tracing);

  window.SetCaption("Program");
}

void RecognitionRun(RunWindow& window, WorkingTables& tables) { RecognitionRun(window, tables, RunOptions{}); }

}  // namespace daljice
