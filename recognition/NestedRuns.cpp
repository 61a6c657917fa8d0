/*
 * Recomputes pair records from their numbers and hands prepared counts from one stage to another,
 * all through tables.deferred. Numbers below firstVirtual are stored records; from there on a
 * number is turned back into two points of deferred.points, so that list must stay unchanged while
 * virtual records are read. An offer of counts can be taken once, and KeepOnlyCountedBefore can
 * then cut it back to the first k pairs.
 */
#include "recognition/NestedRuns.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "recognition/FastPairs.h"
#include "recognition/PairTransform.h"

namespace daljice {

namespace {

// The 0-based points of the k-th pair (from 1) of the plain loop over n points: first point i has
// n - 1 - i pairs.
std::pair<long long, long long> PairNumber(long long n, long long k) {
  // With n = 4 and k = 5, point 0 accounts for 3 pairs, leaving the second pair of point 1: (1,
  // 3).
  long long first = 0, before = 0;
  while (before + (n - 1 - first) < k) before += n - 1 - first++;
  return {first, first + 1 + (k - before - 1)};
}

// The record a virtual record k stands for.
PairRecord VirtualRecord(const DeferredPairs& deferred, long long k) {
  const auto [first, second] = PairNumber(static_cast<long long>(deferred.points.size()), k);
  return TransformPair(deferred.points[static_cast<std::size_t>(first)], deferred.points[static_cast<std::size_t>(second)]);
}

}  // namespace

void MakeRecordsVirtual(WorkingTables& tables) { tables.deferred.firstVirtual = 1; }

void AppendRecord(WorkingTables& tables, const PairRecord& record) {
  DeferredPairs& deferred = tables.deferred;
  const long long k = tables.pairs.Count() + 1;
  // At k == firstVirtual no virtual record lies below, so nothing needs storing first.
  if (k > deferred.firstVirtual) {
    const long long count = tables.pairs.Count();
    tables.pairs.SetCount(deferred.firstVirtual - 1);
    for (long long j = deferred.firstVirtual; j <= count; ++j) tables.pairs.Append(VirtualRecord(deferred, j));
  }
  tables.pairs.Append(record);
  if (k >= deferred.firstVirtual) deferred.firstVirtual = k + 1;
}

Cell RecordCells::At(long long k) {
  if (k < tables_.deferred.firstVirtual) return CellOf(tables_.pairs[k]);
  const DeferredPairs& deferred = tables_.deferred;
  const auto n = static_cast<long long>(deferred.points.size());
  // index_ is 0 before the first read, when no pair is held to step on from.
  if (k == index_ + 1 && index_ > 0) {
    // With n = 4, (0, 3) is followed by (1, 2).
    if (++second_ == n) second_ = ++first_ + 1;
  } else {
    std::tie(first_, second_) = PairNumber(n, k);
  }
  index_ = k;
  Cell cell;
  FastCells(PairKernel::Plain, deferred.points[static_cast<std::size_t>(first_)],
            &deferred.points[static_cast<std::size_t>(second_)], 1, &cell);
  return cell;
}

void WithdrawCounts(WorkingTables& tables) { tables.deferred.countsReady = false; }

void OfferCounts(WorkingTables& tables, std::uint64_t stamp, long long pairs) {
  DeferredPairs& deferred = tables.deferred;
  deferred.countsReady = true;
  deferred.generation = stamp;
  deferred.pairCount = pairs;
}

bool TakeCounts(WorkingTables& tables, std::uint64_t previous, long long pairs) {
  DeferredPairs& deferred = tables.deferred;
  const bool offered = deferred.countsReady && deferred.generation == previous && deferred.pairCount == pairs &&
                       deferred.counts.Reach() == tables.frequency.Reach();
  // Cleared even on refusal, so a stale offer cannot match later.
  deferred.countsReady = false;
  if (!offered) return false;
  tables.frequency.Swap(deferred.counts);
  for (int g = 0; g < kInclinations; ++g) tables.angleTotals[g] += deferred.totals[g];
  return true;
}

void KeepOnlyCountedBefore(WorkingTables& tables, long long k) {
  // Subtracting the totals, instead of zeroing, keeps whatever angleTotals held before TakeCounts
  // added them.
  for (int g = 0; g < kInclinations; ++g) tables.angleTotals[g] -= tables.deferred.totals[g];
  tables.frequency.Clear();
  RecordCells records(tables);
  // Pair k itself is included.
  for (long long j = 1; j <= k; ++j) tables.CountPair(records.At(j));
}

}  // namespace daljice
