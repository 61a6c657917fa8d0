#pragma once
// The working tables that the stages of a run pass their results through. They are allocated once
// (WorkingTables lives as long as its front end), reused by every run, and never grow while a run
// is under way. Lists are indexed from 1, as their counts are; a write past a capacity is refused
// with a daljice::Error naming the limit, keeping what was stored before.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "recognition/Real6.h"
#include "surface/Error.h"

namespace daljice {

// A list of fixed capacity, indexed 1..Count().
template <typename T>
class FixedList {
 public:
  FixedList(int capacity, std::string overflowMessage)
      : items_(std::make_unique_for_overwrite<T[]>(static_cast<std::size_t>(capacity))),
        capacity_(capacity), overflowMessage_(std::move(overflowMessage)) {}

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  const T& operator[](int i) const { return items_[static_cast<std::size_t>(i - 1)]; }
  T& operator[](int i) { return items_[static_cast<std::size_t>(i - 1)]; }
  void Clear() { count_ = 0; }
  // Takes the first `count` items as filled by their owner without Append (the pair table of the
  // fast path, whose records nothing reads); count must be within the capacity.
  void SetCount(int count) {
    if (count < 0 || count > capacity_) throw Error(overflowMessage_);
    count_ = count;
  }
  // Throws the overflow message when full.
  void Append(const T& item) {
    if (count_ == capacity_) throw Error(overflowMessage_);
    items_[static_cast<std::size_t>(count_++)] = item;
  }

 private:
  std::unique_ptr<T[]> items_;
  int capacity_;
  int count_ = 0;
  std::string overflowMessage_;
};

struct Point {
  int x, y;  // column, row
  friend bool operator==(const Point&, const Point&) = default;
};

// One pair of points: the direction angle (radians) and the offset (pixels: >= 0 the row where the
// line crosses column 0, < 0 minus the column where it crosses row 0).
struct PairRecord {
  Real6 angle;
  Real6 offset;
};

// A cell of the frequency table: inclination g in whole degrees (0 horizontal, 90 vertical, counted
// counter-clockwise on screen), offset o in whole pixels.
struct Cell {
  int inclination;
  int offset;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// An averaged line: mean inclination a (degrees) and mean offset b (pixels); votes is the number
// of pairs counted in the cells merged into it, a measure of its strength.
struct Line {
  Real6 a;
  Real6 b;
  long long votes = 0;
};

inline constexpr int kMaxPoints = 2000;
inline constexpr int kMaxPairs = kMaxPoints * (kMaxPoints - 1) / 2;  // every pair of a full list
inline constexpr int kMaxCandidates = 1000;
inline constexpr int kMaxLines = 100;
inline constexpr int kInclinations = 181;  // 0..180; counting never reaches 180
inline constexpr int kMinOffsetReach = 2000;

// Counters by offset o (rows -Reach()..Reach()) and inclination g (columns 0..180), in one block.
// The reach is at least 2000 and is widened, when a run starts, to cover every offset its picture
// can produce: no offset can exceed width + height - 2 in magnitude.
//
// The table remembers which span of its block may hold non-zero counters (every write through the
// non-const At() or MarkDirty() widens it), so Clear() zeroes only that span: a run that counted
// pairs of a few offsets clears only their rows, and a second Clear() costs nothing.
class FrequencyTable {
 public:
  FrequencyTable();

  int Reach() const { return reach_; }
  bool HoldsOffset(long long offset) const { return offset >= -reach_ && offset <= reach_; }
  // o must satisfy HoldsOffset, 0 <= g <= 180.
  std::int32_t& At(int offset, int inclination) {
    const std::size_t index = Index(offset, inclination);
    MarkDirtySpan(index, index + 1);
    return cells_[index];
  }
  std::int32_t At(int offset, int inclination) const { return cells_[Index(offset, inclination)]; }

  // Makes the reach max(2000, reach) and zeroes the counters. Allocates only when the block must
  // grow; throws a daljice::Error when the block would exceed 1 GiB.
  void Prepare(long long reach);
  // Zeroes every counter within the reach.
  void Clear();

  // Bulk access for counting loops: row r = offset + Reach() starts at Row(r) and holds
  // kInclinations counters. A loop that writes through it reports the rows it touched.
  std::int32_t* Row(int row) { return cells_.data() + FlatIndex(row, 0); }
  void MarkDirtyRows(int firstRow, int lastRow) {
    if (firstRow > lastRow) return;
    MarkDirtySpan(FlatIndex(firstRow, 0), FlatIndex(lastRow + 1, 0));
  }
  // Exchanges the contents of two tables of the same reach.
  void Swap(FrequencyTable& other);
  // Adds the counters of `others` (each of the same reach) to this table, zeroes them in `others`,
  // and adds each inclination's counters of the result (a column of the table) to
  // sums[inclination]; one pass over the rows any of them wrote.
  void AbsorbAndSumColumns(std::span<FrequencyTable> others, std::int64_t sums[]);

  // The place of row r = offset + Reach(), inclination g in the block: the one layout rule, also
  // followed by the vector kernels of the fast pair path.
  static std::size_t FlatIndex(int row, int inclination) {
    return static_cast<std::size_t>(row) * kInclinations + static_cast<std::size_t>(inclination);
  }

 private:
  std::size_t Index(int offset, int inclination) const { return FlatIndex(offset + reach_, inclination); }
  void MarkDirtySpan(std::size_t begin, std::size_t end) {
    if (begin < dirtyBegin_) dirtyBegin_ = begin;
    if (end > dirtyEnd_) dirtyEnd_ = end;
  }
  int reach_ = kMinOffsetReach;
  std::vector<std::int32_t> cells_;
  // Every counter outside [dirtyBegin_, dirtyEnd_) is 0; the span is empty when begin >= end.
  std::size_t dirtyBegin_ = SIZE_MAX, dirtyEnd_ = 0;
};

// What the fast pair path leaves behind instead of filling PairTable (see BuildPairs).
//
// Its pair records are "virtual": record k of PairTable, for k >= firstVirtual, is the k-th pair
// (in the order of the plain loop) of the point list as it was when the stage ran, kept in
// `points`; records below firstVirtual are real. An exact pair stage that runs afterwards (for
// instance a second run started inside an event pump) writes real records and moves firstVirtual
// past them, so that reading a record always gives what the plain path would have stored there.
// Nothing of the run's visible results reads the records; the frequency stage either takes the
// counts prepared here or recomputes a virtual record's cell.
class PairCounter;

struct DeferredPairs {
  DeferredPairs();
  ~DeferredPairs();

  int firstVirtual = INT32_MAX;  // no virtual records
  int pointCount = 0;
  std::unique_ptr<Point[]> points;  // the point list the virtual records were formed from

  // The counts of every pair, prepared for the frequency stage. Valid only while the tables have
  // not been touched by another stage since (generation), and for exactly `pairCount` pairs.
  bool countsReady = false;
  std::uint64_t generation = 0;
  int pairCount = 0;
  FrequencyTable counts;
  std::int32_t totals[kInclinations] = {};
  // The threads of the fast pair stage and their tables, kept from run to run.
  std::unique_ptr<PairCounter> counter;

  // How the pairs of the last fast stage were decided: by the kernel's bounds, by the scalar
  // families (vertical, horizontal, falling diagonal), by the exact transform.
  long long kernelPairs = 0, familyPairs = 0, exactPairs = 0;
};

struct WorkingTables {
  WorkingTables();

  FixedList<Point> points;            // PointList, in scan order
  FixedList<PairRecord> pairs;        // PairTable
  FrequencyTable frequency;           // FrequencyTable
  std::int32_t angleTotals[kInclinations] = {};  // AngleTotals, by inclination
  FixedList<int> selectedAngles;      // SelectedAngles
  FixedList<Cell> candidates;         // CandidateList, by inclination then offset
  FixedList<Line> lines;              // LineList, in the order of their seeds

  // Bumped by every run and every stage that writes the tables, so that a stage can tell whether
  // an event pump ran another run (or stage) on these tables in the meantime.
  std::uint64_t generation = 0;
  int activeRuns = 0;  // runs under way on these tables; a run started inside a pump sees 1 or more
  DeferredPairs deferred;
};

}  // namespace daljice
