// The grouping of the candidate cells into averaged lines, with the index that finds a seed's
// neighbours.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "recognition/NestedRuns.h"
#include "recognition/Stages.h"

namespace daljice {

namespace {

constexpr int kMerged = -999;  // the inclination of a candidate taken into an earlier seed

std::string CoefficientText(const Line& line) {
  return CoefficientLineText(RoundToInt(line.a.Load()), RoundToInt(line.b.Load()));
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
  for (int k = 1; k <= lines.Count(); ++k) run.window.AppendCoefficientLine(CoefficientText(lines[k]));
}

}  // namespace daljice
