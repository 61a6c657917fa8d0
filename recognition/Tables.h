#pragma once
// The working tables that the stages of a run pass their results through. WorkingTables lives as
// long as its front end and is reused by every run; its lists grow to what a run needs and keep
// their storage for the next. Lists are indexed from 1, as their counts are. The one limit that a
// picture can reach is the exact pair stage's (PairTable::kMaxKept); it is refused with a
// daljice::Error before the stage starts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "surface/Platform.h"
#include "recognition/CellIndex.h"
#include "recognition/Real6.h"
#include "surface/Error.h"

namespace daljice {

// A list indexed 1..Count() that grows as items are appended. Its storage never shrinks: Clear()
// only resets the count, so the items beyond the count keep what was stored there, as a fixed
// table's would; a run started inside an event pump may therefore shorten or refill a list while
// the run around it still reads it by index. Nobody keeps a reference into a list across a pump
// (an append may move the storage).
template <typename T>
class List {
 public:
  explicit List(std::string overflowMessage) : overflowMessage_(std::move(overflowMessage)) {}

  int Count() const { return count_; }
  const T& operator[](int i) const { return items_[static_cast<std::size_t>(i - 1)]; }
  T& operator[](int i) { return items_[static_cast<std::size_t>(i - 1)]; }
  void Clear() { count_ = 0; }
  // Throws the overflow message only when the count would pass what an int holds.
  void Append(const T& item) {
    if (count_ == INT32_MAX) throw Error(overflowMessage_);
    if (static_cast<std::size_t>(count_) == items_.size()) {
      items_.push_back(item);
    } else {
      items_[static_cast<std::size_t>(count_)] = item;
    }
    ++count_;
  }

 private:
  std::vector<T> items_;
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

// An averaged line: mean inclination a (degrees) and mean offset b (pixels); votes is the number
// of pairs counted in the cells merged into it, a measure of its strength.
struct Line {
  Real6 a;
  Real6 b;
  long long votes = 0;
};

inline constexpr int kMinOffsetReach = 2000;

// A block of `size` zeroed values whose pages the operating system supplies, already zero, when
// first touched (AllocateZeroed): memory a run never writes is never touched. Grow() replaces the
// block with a larger zeroed one; what the old one held is gone.
template <typename T>
class ZeroedBlock {
 public:
  explicit ZeroedBlock(std::size_t size) { Grow(size); }
  ~ZeroedBlock() { FreeZeroed(data_, size_ * sizeof(T)); }
  ZeroedBlock(const ZeroedBlock&) = delete;
  ZeroedBlock& operator=(const ZeroedBlock&) = delete;
  ZeroedBlock(ZeroedBlock&& other) noexcept { swap(other); }
  ZeroedBlock& operator=(ZeroedBlock&& other) noexcept {
    swap(other);
    return *this;
  }

  std::size_t size() const { return size_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  // Throws std::bad_alloc when the memory cannot be had; the old block is then kept.
  void Grow(std::size_t size) {
    if (size <= size_ && data_ != nullptr) return;
    T* grown = static_cast<T*>(AllocateZeroed(size * sizeof(T)));
    if (grown == nullptr) throw std::bad_alloc();
    FreeZeroed(data_, size_ * sizeof(T));
    data_ = grown;
    size_ = size;
    advised_ = false;
  }
  // See AdviseLargePages: for a block about to be written all over.
  void AdviseLargePages() {
    if (!advised_) daljice::AdviseLargePages(data_, size_ * sizeof(T));
    advised_ = true;
  }
  void swap(ZeroedBlock& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(advised_, other.advised_);
  }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
  bool advised_ = false;
};

// Counters by offset o (rows -Reach()..Reach()) and inclination g (columns 0..180), in one block.
// The reach is at least 2000 and is widened, when a run starts, to cover every offset its picture
// can produce: no offset can exceed width + height - 2 in magnitude.
//
// The run's table counts in 64 bits: one cell can hold every pair of 65,536 points on one line,
// which passes 2^31. The fast pair stage counts on each thread in 32 bits, where its tables stay
// half as large in cache, and carries into the wide table before a counter could overflow.
//
// The table remembers which span of its block may hold non-zero counters (every write through the
// Writable() or MarkDirtyRows() widens it), so Clear() zeroes only that span: a run that counted
// pairs of a few offsets clears only their rows, and a second Clear() costs nothing. The block
// comes zeroed from the operating system (ZeroedBlock), and a counter outside the span is read as
// 0 without touching its memory, so a run costs the rows its pairs reach, not the 5.8 MB of the
// smallest reach or the block of the largest picture seen.
template <typename Counter>
class BasicFrequencyTable {
 public:
  BasicFrequencyTable();

  int Reach() const { return reach_; }
  bool HoldsOffset(long long offset) const { return offset >= -reach_ && offset <= reach_; }
  // o must satisfy HoldsOffset, 0 <= g <= 180. Writable() marks the counter as written; reading
  // goes through At(), which does not, so that reading a whole column does not make Clear() zero
  // the whole table.
  Counter& Writable(int offset, int inclination) {
    const std::size_t index = Index(offset, inclination);
    MarkDirtySpan(index, index + 1);
    return cells_[index];
  }
  Counter At(int offset, int inclination) const {
    const std::size_t index = Index(offset, inclination);
    return index >= dirtyBegin_ && index < dirtyEnd_ ? cells_[index] : 0;
  }

  // Makes the reach max(2000, reach) and zeroes the counters. Allocates only when the block must
  // grow; throws a daljice::Error when the block would exceed 2 GiB.
  void Prepare(long long reach);
  // Zeroes every counter within the reach.
  void Clear();
  // Says that a run is about to write counters all over the table (the pairs of many points):
  // its untouched memory is then supplied in large pages (AdviseLargePages). Results do not
  // change; a table that only a few rows of are written is better left unadvised.
  void ExpectDenseWrites() { cells_.AdviseLargePages(); }

  // Bulk access for counting loops: row r = offset + Reach() starts at Row(r) and holds
  // kInclinations counters (CellIndex). A loop that writes through it reports the rows it touched.
  Counter* Row(int row) { return cells_.data() + CellIndex::FlatIndex(row, 0); }
  void MarkDirtyRows(int firstRow, int lastRow) {
    if (firstRow > lastRow) return;
    MarkDirtySpan(CellIndex::FlatIndex(firstRow, 0), CellIndex::FlatIndex(lastRow + 1, 0));
  }
  // Exchanges the contents of two tables of the same reach.
  void Swap(BasicFrequencyTable& other);
  // Adds the counters of `others` (each of the same reach) to this table and zeroes them there,
  // and adds what it added of each inclination to sums[inclination]: one pass over the rows any
  // of them wrote.
  void Absorb(std::span<BasicFrequencyTable<std::int32_t>> others, std::int64_t sums[]);

 private:
  template <typename>
  friend class BasicFrequencyTable;

  std::size_t Index(int offset, int inclination) const { return CellIndex::FlatIndex(offset + reach_, inclination); }
  void MarkDirtySpan(std::size_t begin, std::size_t end) {
    if (begin < dirtyBegin_) dirtyBegin_ = begin;
    if (end > dirtyEnd_) dirtyEnd_ = end;
  }
  int reach_ = kMinOffsetReach;
  ZeroedBlock<Counter> cells_;
  // Every counter outside [dirtyBegin_, dirtyEnd_) is 0; the span is empty when begin >= end.
  std::size_t dirtyBegin_ = SIZE_MAX, dirtyEnd_ = 0;
};

using FrequencyTable = BasicFrequencyTable<std::int64_t>;  // FrequencyTable
using CountingTable = BasicFrequencyTable<std::int32_t>;   // one thread's counts, carried into the above

// PairTable: records 1..Count(). The count passes what an int holds at about 65,536 points.
//
// Only real records are kept: those below DeferredPairs::firstVirtual. The fast pair stage sets
// the count without keeping any (SetCount); the exact one appends a record per pair, and refuses,
// before it starts, a run whose records would pass kMaxKept (1.2 GB of memory). Like List, the
// storage never shrinks, so the records beyond the count keep what was stored there.
class PairTable {
 public:
  static constexpr long long kMaxKept = 100'000'000;

  long long Count() const { return count_; }
  long long Kept() const { return static_cast<long long>(records_.size()); }
  // k must be within 1..Kept().
  const PairRecord& operator[](long long k) const { return records_[static_cast<std::size_t>(k - 1)]; }
  void Clear() { count_ = 0; }
  // Takes `count` records whose values are virtual (the fast stage).
  void SetCount(long long count) { count_ = count; }
  // Stores record Count() + 1; Count() must be at most Kept(), so the records stay contiguous.
  void Append(const PairRecord& record);

 private:
  std::vector<PairRecord> records_;
  long long count_ = 0;
};

// What the fast pair path leaves behind instead of filling PairTable (see BuildPairs): the point
// list its virtual records stand for, and its counts, offered to the frequency stage. The rules
// that read and keep these right when a run starts inside another run's event pump are in
// NestedRuns.h. The fast stage fills `points`, `counts` and `totals`; the protocol's own fields
// (firstVirtual, countsReady, generation, pairCount) are read and written only there.
class PairCounter;

// How the fast pair path decided its pairs: by the kernel's bounds, by the scalar families
// (vertical, horizontal, falling diagonal: fixed or shared cells) without an exact transform, by
// the exact transform; together every pair counted.
struct PairDecisions {
  long long kernelPairs = 0, familyPairs = 0, exactPairs = 0;
  long long firstTierPairs = 0;  // of kernelPairs, those the kernel's single-precision tier decided

  PairDecisions& operator+=(const PairDecisions& more) {
    kernelPairs += more.kernelPairs;
    familyPairs += more.familyPairs;
    exactPairs += more.exactPairs;
    firstTierPairs += more.firstTierPairs;
    return *this;
  }
};

struct DeferredPairs {
  DeferredPairs();
  ~DeferredPairs();

  long long firstVirtual = INT64_MAX;  // no virtual records
  std::vector<Point> points;  // the point list the virtual records were formed from

  // The counts of every pair, prepared for the frequency stage. Valid only while the tables have
  // not been touched by another stage since (generation), and for exactly `pairCount` pairs.
  bool countsReady = false;
  std::uint64_t generation = 0;
  long long pairCount = 0;
  FrequencyTable counts;
  std::int64_t totals[kInclinations] = {};  // the column sums of `counts`
  // The threads of the fast pair stage and their tables, kept from run to run.
  std::unique_ptr<PairCounter> counter;

  PairDecisions decided;  // how the pairs of the last fast stage were decided
};

struct WorkingTables {
  WorkingTables();

  // Counts one pair of this cell in the frequency table and the angle totals. The reach covers
  // every offset a picture allows, so an offset outside it cannot happen; it is refused rather
  // than written outside the table.
  void CountPair(Cell cell) {
    if (!frequency.HoldsOffset(cell.offset)) {
      throw Error("Offset " + std::to_string(cell.offset) + " outside the frequency table");
    }
    ++frequency.Writable(cell.offset, cell.inclination);
    ++angleTotals[cell.inclination];
  }

  List<Point> points;                 // PointList, in scan order
  PairTable pairs;                    // PairTable
  FrequencyTable frequency;           // FrequencyTable
  std::int64_t angleTotals[kInclinations] = {};  // AngleTotals, by inclination
  List<int> selectedAngles;           // SelectedAngles
  List<Cell> candidates;              // CandidateList, by inclination then offset
  List<Line> lines;                   // LineList, in the order of their seeds

  // Moved on by every run and every stage that writes the tables (BeginStage, NestedRuns.h), so
  // that a stage can tell whether an event pump ran another run on these tables in the meantime.
  std::uint64_t generation = 0;
  int activeRuns = 0;  // runs under way on these tables; a run started inside a pump sees 1 or more
  DeferredPairs deferred;
};

}  // namespace daljice
