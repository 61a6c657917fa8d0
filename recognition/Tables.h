#pragma once
// The working tables that the stages of a run pass their results through. They are allocated once
// (WorkingTables lives as long as its front end), reused by every run, and never grow while a run
// is under way. Lists are indexed from 1, as their counts are; a write past a capacity is refused
// with a daljice::Error naming the limit, keeping what was stored before.
#include <cstdint>
#include <memory>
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
class FrequencyTable {
 public:
  FrequencyTable();

  int Reach() const { return reach_; }
  bool HoldsOffset(long long offset) const { return offset >= -reach_ && offset <= reach_; }
  // o must satisfy HoldsOffset, 0 <= g <= 180.
  std::int32_t& At(int offset, int inclination) { return cells_[Index(offset, inclination)]; }
  std::int32_t At(int offset, int inclination) const { return cells_[Index(offset, inclination)]; }

  // Makes the reach max(2000, reach) and zeroes the counters. Allocates only when the block must
  // grow; throws a daljice::Error when the block would exceed 1 GiB.
  void Prepare(long long reach);
  // Zeroes every counter within the reach.
  void Clear();

 private:
  std::size_t Index(int offset, int inclination) const {
    return static_cast<std::size_t>(offset + reach_) * kInclinations + static_cast<std::size_t>(inclination);
  }
  int reach_ = kMinOffsetReach;
  std::vector<std::int32_t> cells_;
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
};

}  // namespace daljice
