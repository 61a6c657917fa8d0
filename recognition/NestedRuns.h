#pragma once
// A run started inside another run's event pump (the button pressed again while a run is under
// way) works on the same WorkingTables as the run around it, which afterwards goes on over
// whatever the tables then hold, exactly as the plain loops would. The fast pair stage counts
// ahead of its visible steps and keeps no pair records; these are the rules that keep both runs'
// view of the tables what the plain loops give:
//
//  - Stamps. Every run and every stage that writes the tables starts with BeginStage, which moves
//    the tables' generation on. A stage that finds it moved after a pump (TouchedSince) knows that
//    another run worked on the tables meanwhile, and goes on as the plain loop does from there.
//  - Virtual records. The fast stage sets PairTable's count without storing records
//    (MakeRecordsVirtual): record k then stands for the k-th pair of the point list the stage ran
//    on (DeferredPairs::points). AppendRecord stores a real record behind them, and RecordCells
//    reads any record, real or virtual, as the plain path would have stored it.
//  - Prepared counts. The fast stage offers its counts to the frequency stage (OfferCounts). The
//    frequency stage takes them only when no stage ran in between and they stand for exactly its
//    pairs (TakeCounts); a pump that then stops it at pair k leaves only the first k counted
//    (KeepOnlyCountedBefore), as the plain loop would.
#include <cstdint>

#include "recognition/Tables.h"

namespace daljice {

// Starts a stage (or a run) that writes the tables; returns its stamp.
inline std::uint64_t BeginStage(WorkingTables& tables) { return ++tables.generation; }
// Whether a stage began since the one of `stamp`: another run worked on the tables in a pump.
inline bool TouchedSince(const WorkingTables& tables, std::uint64_t stamp) { return tables.generation != stamp; }

// Records 1, 2, ... of PairTable become virtual: the pairs of tables.deferred.points in the plain
// loop's order. The count is set separately (PairTable::SetCount), as the stage forms them.
void MakeRecordsVirtual(WorkingTables& tables);

// Appends a real record to PairTable. Virtual records below it (a run inside a pump stopped before
// it formed pairs of its own) become real first, so that the kept records stay contiguous.
void AppendRecord(WorkingTables& tables, const PairRecord& record);

// Reads PairTable's records in order as the plain path stored them: real records as they are,
// virtual ones recomputed from the point list they were formed from. Reading k + 1 after k is
// cheap; any other k costs a walk over the first points.
class RecordCells {
 public:
  explicit RecordCells(const WorkingTables& tables) : tables_(tables) {}

  Cell At(long long k);

 private:
  const WorkingTables& tables_;
  long long index_ = 0, first_ = 0, second_ = 0;  // record index_ is the pair (first_, second_)
};

// Withdraws any counts offered before, at the start of a fast pair stage.
void WithdrawCounts(WorkingTables& tables);
// Offers tables.deferred.counts, the cells of the `pairs` pairs formed by the stage of `stamp`, to
// the frequency stage, with their per-inclination totals (tables.deferred.totals).
void OfferCounts(WorkingTables& tables, std::uint64_t stamp, long long pairs);
// For the frequency stage, whose frequency table is zero: when the offered counts are those of its
// `pairs` pairs and no stage began after the one of `previous` (the last stamp before its own), puts
// them into the frequency table and adds their totals to AngleTotals, and returns true. The offer
// is withdrawn either way.
bool TakeCounts(WorkingTables& tables, std::uint64_t previous, long long pairs);
// After TakeCounts, when a pump at pair k stops the frequency stage: the frequency table and
// AngleTotals keep only what counting records 1..k would have added.
void KeepOnlyCountedBefore(WorkingTables& tables, long long k);

}  // namespace daljice
