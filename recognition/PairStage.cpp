// The pair stage: every pair of points, by the exact transform or counted by the fast path.
#include <algorithm>
#include <iterator>

#include "recognition/FastPairs.h"
#include "recognition/NearPairs.h"
#include "recognition/NestedRuns.h"
#include "recognition/PairTransform.h"
#include "recognition/Stages.h"
#include "surface/Error.h"

namespace daljice {

namespace {

void AppendPairsOf(RunContext& run, int a, int n) {
  auto& points = run.tables.points;
  const Point first = points[a];
  for (int b = a + 1; b <= n; ++b) AppendRecord(run.tables, TransformPair(first, points[b]));
}

// The plain loop over the first points from..n - 1.
void FormPairsExactly(RunContext& run, PictureSurface& surface, int from, int n) {
  auto& points = run.tables.points;
  for (int a = from; a <= n - 1; ++a) {
    surface.SetPixel(points[a].x, points[a].y, kPointYellow);
    run.ShowPairCounter(run.tables.pairs.Count());
    run.window.PumpEvents();
    AppendPairsOf(run, a, n);
  }
}

// The fast stage: counts the pairs' cells for the frequency stage, a slice of first points ahead of
// their visible steps, which follow in the plain order. Returns false, before any visible step,
// when the points lie beyond the fast path's limit or an offset falls outside the table; the plain
// loop then runs.
//
// Counting ahead is invisible: at each pump the picture holds the same marks, the labels the same
// texts, and PairTable the same count as after the plain loop's steps. Only a run started inside a
// pump could see further, and it zeroes every table it reads; it is noticed by the tables'
// generation, and the stage then goes on exactly as the plain loop does from that point.
bool FormPairsFast(RunContext& run, PictureSurface& surface, std::uint64_t stamp, int n) {
  WorkingTables& tables = run.tables;
  DeferredPairs& deferred = tables.deferred;
  auto& points = tables.points;
  WithdrawCounts(tables);
  if (n < 2 || !FastPairsCover(&points[1], n)) return false;
  const PairKernel kernel = ResolveKernel(run.options.kernel);
  deferred.counts.Prepare(tables.frequency.Reach());
  std::fill(std::begin(deferred.totals), std::end(deferred.totals), 0);
  deferred.points.assign(&points[1], &points[1] + n);
  deferred.decided = {};
  int counted = 0;  // first points counted, 0-based
  const auto countSlice = [&] {
    const int end = FirstPointsWithin(counted, n, run.options.pairsPerSlice);
    const PairCountResult slice =
        deferred.counter->CountFirstPoints(deferred.points.data(), n, counted, end, kernel, deferred.counts,
                                           deferred.totals);
    deferred.decided += slice;
    counted = end;
    return slice.inReach;
  };
  if (!countSlice()) return false;
  MakeRecordsVirtual(tables);

  long long formed = 0;
  for (int a = 1; a <= n - 1; ++a) {
    // Cannot fail: the first slice's offsets were in reach, and the reach covers every offset.
    if (a - 1 == counted && !countSlice()) throw Error("Offset outside the frequency table");
    surface.SetPixel(points[a].x, points[a].y, kPointYellow);
    tables.pairs.SetCount(formed);
    run.ShowPairCounter(formed);
    run.window.PumpEvents();
    if (TouchedSince(tables, stamp)) {
      // Another run worked on the tables inside the pump; from here on the plain loop decides,
      // over whatever the tables now hold.
      AppendPairsOf(run, a, n);
      FormPairsExactly(run, surface, a + 1, n);
      return true;
    }
    formed += n - a;
  }
  tables.pairs.SetCount(formed);
  OfferCounts(tables, stamp, formed);
  return true;
}

// Points beyond the fast stage's coordinate limit are counted by the exact transform as long as
// their pairs take it under a second (about 1,400 points); more would take minutes and gigabytes
// (14,000 points: 40 s and 1.6 GB), so such a run is refused before its pairs are formed.
constexpr long long kMaxPairsBeyondFastLimit = 1'000'000;

// The refusal of a run whose points the fast stage cannot count: its bounds hold for coordinates up
// to kFastCoordinateLimit.
Error BeyondFastLimit(const Point* points, int count) {
  int column = 0, row = 0;
  for (int i = 0; i < count; ++i) {
    column = std::max(column, points[i].x);
    row = std::max(row, points[i].y);
  }
  const bool across = column > kFastCoordinateLimit;
  return Error("Points beyond the pair stage's limit: a point lies at " + std::string(across ? "column " : "row ") +
               GroupedDigits(static_cast<std::uint64_t>(across ? column : row)) + ", and every pair is counted only " +
               "within " + GroupedDigits(kFastCoordinateLimit) +
               " pixels of the picture's top left corner (beyond it, at most " + GroupedDigits(kMaxPairsBeyondFastLimit) +
               " pairs); count near pairs (--pair-distance N, or the drawing mode) or use --exact (at most " +
               GroupedDigits(PairTable::kMaxKept) + " pairs)");
}

}  // namespace

void BuildPairs(RunContext& run) {
  WorkingTables& tables = run.tables;
  const std::uint64_t stamp = BeginStage(tables);
  PictureSurface& surface = run.window.Surface();
  tables.pairs.Clear();
  const int n = tables.points.Count();
  if (run.options.maxPairDistance > 0) {
    FormNearPairs(run);
    return;
  }
  const long long pairs = static_cast<long long>(n) * (n - 1) / 2;
  if (run.options.pairs == PairPath::Fast && pairs > kMaxPairsBeyondFastLimit && !FastPairsCover(&tables.points[1], n)) {
    throw BeyondFastLimit(&tables.points[1], n);
  }
  if (run.options.pairs == PairPath::Fast && FormPairsFast(run, surface, stamp, n)) return;
  if (pairs > PairTable::kMaxKept) {
    throw Error("Too many pairs for the exact transform (" + IntText(pairs) + " pairs of " + IntText(n) +
                " points; it keeps at most " + IntText(PairTable::kMaxKept) + ")");
  }
  FormPairsExactly(run, surface, 1, n);
}

}  // namespace daljice
