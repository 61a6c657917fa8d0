#include "recognition/Stages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/FastPairs.h"
#include "recognition/NearPairs.h"
#include "recognition/NestedRuns.h"
#include "surface/Platform.h"
#include "recognition/PairTransform.h"

namespace daljice {

namespace {

// How often the stages pump events: the front end stays responsive, and the pumps fall at the
// same points on every path (the fast pair path replays them).
constexpr int kRowsPerPump = 10;     // the scan, before every 10th row
constexpr int kPairsPerPump = 1000;  // the counting, after every 1000th pair (Label1 follows)
constexpr int kStepsPerPump = 100;   // the tracing, after every 100th step

}  // namespace

int RunContext::ReadSetting(Setting setting) { return ReadIntSetting(window.FieldText(setting)); }

void RunContext::ShowLabel1(long long count) {
  if (label1Known_ && label1_ == count) return;
  label1Known_ = true;
  label1_ = count;
  window.SetLabel1(IntText(count));
}

void RunContext::ShowLabel2(long long count) {
  if (label2Known_ && label2_ == count) return;
  label2Known_ = true;
  label2_ = count;
  window.SetLabel2(IntText(count));
}

// ---------------------------------------------------------------------------------------------
// Point collection

namespace {

// One pixel of the scan: read it, paint it red whatever it was, collect it when it was black.
inline void ScanPixel(RunContext& run, Colour colour, int x, int y) {
  if (colour == kBlack) run.tables.points.Append({x, y});
  run.ShowLabel1(run.tables.points.Count());
}

// Paints row[from..) red up to its first black pixel and returns that pixel's column, or width
// when there is none. Blocks of 16 pixels are tested and painted whole: the scan's cost is its
// writes, so they go out as full vector stores (a plain fill over a run of unknown length stays a
// store per pixel at this optimisation level).
int PaintUpToBlack(Colour* row, int from, int width) {
  int x = from;
  for (; x + 16 <= width; x += 16) {
    unsigned any = 0;
    for (int i = 0; i < 16; ++i) any |= row[x + i] == kBlack ? 1u : 0u;
    if (any != 0) break;
    for (int i = 0; i < 16; ++i) row[x + i] = kScanRed;
  }
  for (; x < width && row[x] != kBlack; ++x) row[x] = kScanRed;
  return x;
}

}  // namespace

void CollectPoints(RunContext& run) {
  BeginStage(run.tables);
  PictureSurface& surface = run.window.Surface();
  const int height = surface.Height();
  const int width = surface.Width();
  for (int y = 0; y < height; ++y) {
    if (y % kRowsPerPump == 0) run.window.PumpEvents();
    Picture& picture = surface.picture();
    if (picture.Width() == width && y < picture.Height()) {
      // The common case: the picture is the one the scan started on, so its row can be walked
      // directly. Painting before collecting keeps the pixel red even if the point list is full.
      Colour* row = picture.Row(y);
      if (width == 0) continue;
      surface.Damage(0, y, width - 1, y);
      // The first pixel as the general case (it shows the count even when it is no point); after
      // it, Label1 already shows the count, so only black pixels can change it and the pixels
      // between them are painted in runs.
      const Colour first = row[0];
      row[0] = kScanRed;
      ScanPixel(run, first, 0, y);
      for (int x = 1; x < width;) {
        const int black = PaintUpToBlack(row, x, width);
        if (black == width) break;
        row[black] = kScanRed;
        ScanPixel(run, kBlack, black, y);
        x = black + 1;
      }
    } else {
      // The picture was replaced inside an event pump: go on pixel by pixel over whatever is shown.
      for (int x = 0; x < width; ++x) {
        const Colour colour = surface.GetPixel(x, y);
        surface.SetPixel(x, y, kScanRed);
        ScanPixel(run, colour, x, y);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Pair transform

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
    run.ShowLabel2(run.tables.pairs.Count());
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
  const PairKernel kernel = ResolveKernel(run.pairKernel);
  deferred.counts.Prepare(tables.frequency.Reach());
  std::fill(std::begin(deferred.totals), std::end(deferred.totals), 0);
  deferred.points.assign(&points[1], &points[1] + n);
  deferred.kernelPairs = deferred.familyPairs = deferred.exactPairs = deferred.firstTierPairs = 0;
  int counted = 0;  // first points counted, 0-based
  const auto countSlice = [&] {
    const int end = FirstPointsWithin(counted, n, run.pairsPerSlice);
    const PairCountResult slice =
        deferred.counter->CountFirstPoints(deferred.points.data(), n, counted, end, kernel, deferred.counts,
                                           deferred.totals);
    deferred.kernelPairs += slice.kernelPairs;
    deferred.familyPairs += slice.familyPairs;
    deferred.exactPairs += slice.exactPairs;
    deferred.firstTierPairs += slice.firstTierPairs;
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
    run.ShowLabel2(formed);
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

}  // namespace

void BuildPairs(RunContext& run) {
  WorkingTables& tables = run.tables;
  const std::uint64_t stamp = BeginStage(tables);
  PictureSurface& surface = run.window.Surface();
  tables.pairs.Clear();
  const int n = tables.points.Count();
  if (run.maxPairDistance > 0) {
    FormNearPairs(run);
    return;
  }
  if (run.pairPath == PairPath::Fast && FormPairsFast(run, surface, stamp, n)) return;
  const long long pairs = static_cast<long long>(n) * (n - 1) / 2;
  if (pairs > PairTable::kMaxKept) {
    throw Error("Too many pairs for the exact transform (" + IntText(pairs) + " pairs of " + IntText(n) +
                " points; it keeps at most " + IntText(PairTable::kMaxKept) + ")");
  }
  FormPairsExactly(run, surface, 1, n);
}

// ---------------------------------------------------------------------------------------------
// Frequency table and peak selection

namespace {

// The plain counting loop over the records from..m.
void CountRecords(RunContext& run, long long from, long long m) {
  auto& tables = run.tables;
  RecordCells records(tables);
  for (long long k = from; k <= m; ++k) {
    tables.CountPair(records.At(k));
    if (k % kPairsPerPump == 0) {
      run.window.PumpEvents();
      run.ShowLabel1(k);
    }
  }
}

}  // namespace

void BuildFrequency(RunContext& run) {
  auto& tables = run.tables;
  const std::uint64_t previous = tables.generation;
  const std::uint64_t stamp = BeginStage(tables);
  // The near pairs were counted into the table by the pair stage itself.
  if (run.maxPairDistance > 0) return;
  tables.frequency.Clear();
  const long long m = tables.pairs.Count();
  // The frequency table is zero; prepared counts are what the loop would add to it.
  if (!TakeCounts(tables, previous, m)) {
    CountRecords(run, 1, m);
    return;
  }
  for (long long k = kPairsPerPump; k <= m; k += kPairsPerPump) {
    try {
      run.window.PumpEvents();
    } catch (...) {
      if (!TouchedSince(tables, stamp)) KeepOnlyCountedBefore(tables, k);
      throw;
    }
    if (TouchedSince(tables, stamp)) {
      // Another run reset the tables inside the pump: count the remaining records over them.
      run.ShowLabel1(k);
      CountRecords(run, k + 1, m);
      return;
    }
    run.ShowLabel1(k);
  }
}

void SelectPeaks(RunContext& run) {
  auto& tables = run.tables;
  BeginStage(tables);
  const Extended mean = Stored(static_cast<Extended>(tables.pairs.Count()) * kOneOver180);
  const Extended angleFactor = Stored(run.ReadSetting(Setting::AngleFactor) * kOneHundredth);
  const Extended angleThreshold = mean * angleFactor;
  tables.selectedAngles.Clear();
  for (int g = 0; g < kInclinations; ++g) {
    if (tables.angleTotals[g] > angleThreshold) tables.selectedAngles.Append(g);
  }

  const Extended offsetFactor = Stored(run.ReadSetting(Setting::OffsetFactor) * kOneHundredth);
  const int reach = tables.frequency.Reach();
  tables.candidates.Clear();
  for (int i = 1; i <= tables.selectedAngles.Count(); ++i) {
    const int g = tables.selectedAngles[i];
    const Extended hundredth = Stored(tables.angleTotals[g] * kOneHundredth);
    const Extended cellThreshold = hundredth * offsetFactor;
    for (int o = -reach; o <= reach; ++o) {
      if (tables.frequency.At(o, g) > cellThreshold) tables.candidates.Append({g, o});
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Grouping

namespace {

constexpr int kMerged = -999;  // the inclination of a candidate taken into an earlier seed

std::string CoefficientText(const Line& line) {
  return "a=" + IntText(RoundToInt(line.a.Load())) + ", b=" + IntText(RoundToInt(line.b.Load()));
}

// Where each inclination's candidates lie in a list sorted by inclination, then offset (as
// SelectPeaks leaves it): the candidates a seed can take are then found by inclination and by a
// binary search of offsets, instead of by a walk over every later candidate, which made a list of
// hundreds of thousands of candidates (a factor at or below 0) a matter of hours.
class CandidateIndex {
 public:
  // Returns false, leaving the index unusable, when the list is not sorted.
  bool Build(const List<Cell>& candidates) {
    std::fill(std::begin(begin_), std::end(begin_), 0);
    std::fill(std::begin(end_), std::end(end_), 0);
    for (int c = 1; c <= candidates.Count(); ++c) {
      const Cell cell = candidates[c];
      if (cell.inclination < 0 || cell.inclination >= kInclinations) return false;
      if (c > 1) {
        const Cell before = candidates[c - 1];
        if (before.inclination > cell.inclination ||
            (before.inclination == cell.inclination && before.offset >= cell.offset)) {
          return false;
        }
      }
      if (end_[cell.inclination] == 0) begin_[cell.inclination] = c;
      end_[cell.inclination] = c + 1;
    }
    return true;
  }

  // Calls take(d) for every d > c, in ascending order, whose candidate lies within the tolerances
  // of candidate c, merged ones included.
  template <typename Take>
  void ForEachWithin(const List<Cell>& candidates, int c, long long angleTolerance, long long offsetTolerance,
                     Take take) const {
    if (angleTolerance < 0 || offsetTolerance < 0) return;
    const Cell seed = candidates[c];
    const long long lastInclination = std::min<long long>(seed.inclination + angleTolerance, kInclinations - 1);
    for (int g = seed.inclination; g <= lastInclination; ++g) {
      int from = std::max(begin_[g], c + 1);
      int to = end_[g];
      if (from >= to) continue;
      // Offsets ascend within an inclination: the first at or above seed - tolerance.
      int low = from, high = to;
      while (low < high) {
        const int mid = low + (high - low) / 2;
        if (candidates[mid].offset < seed.offset - offsetTolerance) low = mid + 1; else high = mid;
      }
      for (int d = low; d < to && candidates[d].offset <= seed.offset + offsetTolerance; ++d) take(d);
    }
  }

 private:
  int begin_[kInclinations], end_[kInclinations];  // candidates begin_[g]..end_[g] - 1; none when end_ is 0
};

}  // namespace

void GroupCandidates(RunContext& run) {
  BeginStage(run.tables);
  auto& candidates = run.tables.candidates;
  auto& lines = run.tables.lines;
  lines.Clear();
  const int count = candidates.Count();
  CandidateIndex index;
  const bool indexed = index.Build(candidates);
  for (int c = 1; c <= count; ++c) {
    if (candidates[c].inclination == kMerged) continue;
    const long long angleTolerance = run.ReadSetting(Setting::AngleTolerance);
    const long long offsetTolerance = run.ReadSetting(Setting::OffsetTolerance);
    const Cell seed = candidates[c];
    long long sumA = seed.inclination;
    long long sumB = seed.offset;
    long long members = 1;
    long long votes = run.tables.frequency.At(seed.offset, seed.inclination);
    const auto take = [&](int d) {
      Cell& other = candidates[d];
      if (other.inclination == kMerged) return;
      if (std::llabs(static_cast<long long>(other.inclination) - seed.inclination) <= angleTolerance &&
          std::llabs(static_cast<long long>(other.offset) - seed.offset) <= offsetTolerance) {
        ++members;
        sumA += other.inclination;
        sumB += other.offset;
        votes += run.tables.frequency.At(other.offset, other.inclination);
        other.inclination = kMerged;
      }
    };
    if (indexed) {
      index.ForEachWithin(candidates, c, angleTolerance, offsetTolerance, take);
    } else {
      for (int d = c + 1; d <= count; ++d) take(d);
    }
    lines.Append({Real6::Store(static_cast<Extended>(sumA) / members),
                  Real6::Store(static_cast<Extended>(sumB) / members), votes});
  }
  for (int k = 1; k <= lines.Count(); ++k) run.window.AppendMemo1(CoefficientText(lines[k]));
}

// ---------------------------------------------------------------------------------------------
// Tracing

namespace {

// The square searched around a step (X, Y) with half-size w spans columns X - w + 1 .. X + w + 1
// and rows Y - w + 1 .. Y + w + 1: the loops of the search run i, j = 1 .. 2w + 1 from X - w and
// Y - w, so the square reaches one pixel further right and down than left and up. The last yellow
// pixel in scan order (columns outer, rows inner, both ascending) is the one kept. Pixels outside
// the picture read as no colour, so only the part inside the picture is searched: a huge search
// width costs no more than the picture's size. Returns whether a mark was found; (fx, fy) is left
// alone when none was.
bool SearchSquare(const PictureSurface& surface, int x, int y, long long w, int& fx, int& fy) {
  if (w < 0) return false;  // 2w + 1 <= 0: the square is empty
  const long long left = std::max<long long>(x - w + 1, 0);
  const long long right = std::min<long long>(x + w + 1, surface.Width() - 1LL);
  const int top = static_cast<int>(std::max<long long>(y - w + 1, 0));
  const int bottom = static_cast<int>(std::min<long long>(y + w + 1, surface.Height() - 1LL));
  const Picture& picture = surface.picture();
  // Searching backwards, the first mark met is the last one in scan order.
  for (long long cx = right; cx >= left; --cx) {
    for (int cy = bottom; cy >= top; --cy) {
      if (picture.At(static_cast<int>(cx), cy) == kPointYellow) {
        fx = static_cast<int>(cx);
        fy = cy;
        return true;
      }
    }
  }
  return false;
}

// A hint to the memory system only: the rows of the square a later step will search. The walk
// crosses a picture far larger than the caches, a new row or two every step, and without the hint
// each step waits for them; the hint needs no exactness, so it is reckoned in doubles. Squares
// wider than kWidestPrefetched are left alone, so that the hint stays a few instructions.
void PrefetchSquare(const Picture& picture, double x, double y, long long w) {
  constexpr long long kWidestPrefetched = 8;
  if (w < 0 || w > kWidestPrefetched) return;
  if (!(x >= 0 && y >= 0 && x < picture.Width() && y < picture.Height())) return;
  const int column = std::max(static_cast<int>(x) - static_cast<int>(w) + 1, 0);
  const int top = std::max(static_cast<int>(y) - static_cast<int>(w) + 1, 0);
  const int bottom = std::min(static_cast<int>(y) + static_cast<int>(w) + 1, picture.Height() - 1);
  const Colour* at = picture.Row(top) + column;
  for (int cy = top; cy <= bottom; ++cy, at += picture.Width()) PrefetchLine(at);
}

struct Walk {
  Extended x0, y0;     // start position, stored values
  Extended direction;  // degrees on screen, 0 rightwards, 90 downwards; a stored value
};

// A line with b >= 0 enters through the left edge at row b, one with b < 0 through the top edge
// at column -b.
Walk StartOf(const Line& line) {
  const Extended a = line.a.Load();
  const Extended b = line.b.Load();
  if (b >= 0) return {Stored(1), b, a < 90 ? Stored(-a) : Stored(180 - a)};
  Extended direction = Stored(180 - a);
  if (direction < 0) direction = Stored(direction + 180);
  if (direction > 180) direction = Stored(direction - 180);
  return {Stored(-b), Stored(1), direction};
}

}  // namespace

void TraceLine(RunContext& run, const Line& line, int index) {
  const Walk walk = StartOf(line);
  const long long searchWidth = run.ReadSetting(Setting::SearchWidth);
  const int minLength = run.ReadSetting(Setting::MinLength);
  const Extended radians = DegreesToRadians(walk.direction);
  const Extended cosine = Cos(radians);
  const Extended sine = Sin(radians);
  PictureSurface& surface = run.window.Surface();

  bool inSegment = false;
  int sx = 0, sy = 0, fx = 0, fy = 0;
  // The walk starts where the line crosses column 0 or row 0, which may lie beyond the picture's
  // far edge; the plain trace then ends at its first step. With traceFromEntry the steps before
  // the walk enters the picture are skipped instead (a line crosses it within a few times the
  // picture's size, or never).
  bool entered = !run.traceFromEntry;
  const long long entryLimit = 4 * (static_cast<long long>(surface.Width()) + surface.Height()) + 4;
  constexpr int kPrefetchSteps = 8;
  const double x0 = static_cast<double>(walk.x0), y0 = static_cast<double>(walk.y0);
  const double cosineAhead = static_cast<double>(cosine), sineAhead = static_cast<double>(sine);
  for (long long k = 1;; ++k) {
    const double ahead = static_cast<double>(k + kPrefetchSteps);
    PrefetchSquare(surface.picture(), x0 + ahead * cosineAhead, y0 + ahead * sineAhead, searchWidth);
    const int x = RoundToInt(walk.x0 + static_cast<Extended>(k) * cosine);
    const int y = RoundToInt(walk.y0 + static_cast<Extended>(k) * sine);
    if (!entered) {
      if (x <= surface.Width() && y <= surface.Height() && x >= 0 && y >= 0) {
        entered = true;
      } else if (k > entryLimit) {
        break;
      } else {
        continue;
      }
    }
    // A run that starts at this step is tested for its end at once, with the same square: the
    // second search repeats the first, so one search decides both.
    const bool found = SearchSquare(surface, x, y, searchWidth, fx, fy);
    if (!inSegment && found) {
      inSegment = true;
      sx = fx;
      sy = fy;
    }
    if (inSegment && !found) {
      inSegment = false;
      const long long dx = static_cast<long long>(fx) - sx;
      const long long dy = static_cast<long long>(fy) - sy;
      const Extended length = std::sqrt(static_cast<Extended>(dx * dx + dy * dy));
      if (length > minLength) {
        run.window.AppendMemo2("Z: X=" + IntText(sx) + ",Y=" + IntText(sy));
        run.window.AppendMemo2("K: X=" + IntText(fx) + ",Y= " + IntText(fy));
        run.window.SegmentListed({sx, sy, fx, fy, index});
      }
    }
    if (k % kStepsPerPump == 0) run.window.PumpEvents();
    // The step at which a run closes is painted too.
    if (!inSegment) surface.SetPixel(x, y, kTraceBlue);
    if (!(x <= surface.Width() && y <= surface.Height() && x >= 0 && y >= 0)) break;
  }
}

}  // namespace daljice
