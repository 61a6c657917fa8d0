#include "recognition/Tables.h"

#include "recognition/FastPairs.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace daljice {

template <typename Counter>
BasicFrequencyTable<Counter>::BasicFrequencyTable()
    : cells_(static_cast<std::size_t>(2 * kMinOffsetReach + 1) * kInclinations) {}

template <typename Counter>
void BasicFrequencyTable<Counter>::Prepare(long long reach) {
  reach = std::max<long long>(reach, kMinOffsetReach);
  constexpr long long kMaxBytes = 1LL << 31;
  const long long cells = (2 * reach + 1) * kInclinations;
  if (cells * static_cast<long long>(sizeof(Counter)) > kMaxBytes) {
    throw Error("Picture too large for the frequency table (width + height above " +
                std::to_string(kMaxBytes / static_cast<long long>(sizeof(Counter)) / kInclinations / 2) + ")");
  }
  if (static_cast<std::size_t>(cells) > cells_.size()) {
    // A fresh block is zero throughout: nothing to clear, and the old one's memory goes back whole.
    cells_.Grow(static_cast<std::size_t>(cells));
    dirtyBegin_ = SIZE_MAX;
    dirtyEnd_ = 0;
  }
  reach_ = static_cast<int>(reach);
  Clear();
}

template <typename Counter>
void BasicFrequencyTable<Counter>::Clear() {
  // Outside the dirty span every counter is already 0, whatever the reach was when it was written.
  if (dirtyBegin_ < dirtyEnd_) std::fill(cells_.data() + dirtyBegin_, cells_.data() + dirtyEnd_, 0);
  dirtyBegin_ = SIZE_MAX;
  dirtyEnd_ = 0;
}

template <typename Counter>
void BasicFrequencyTable<Counter>::Absorb(std::span<CountingTable> others, std::int64_t sums[]) {
  std::size_t begin = SIZE_MAX, end = 0;
  for (const CountingTable& other : others) {
    if (other.reach_ != reach_) throw Error("Frequency tables of different reach");
    begin = std::min(begin, other.dirtyBegin_);
    end = std::max(end, other.dirtyEnd_);
  }
  if (begin >= end) return;
  MarkDirtySpan(begin, end);
  // Outside its dirty span every counter of a table is 0, so each table gives the rows of the
  // joint span that its own span reaches and the rest are left untouched (their memory may never
  // have been supplied). A row at a time: each table's row is read once, and this table's row and
  // the sums are written once, however many tables there are (the wide table is the big one).
  const auto rowOf = [](std::size_t index) { return CellIndex::RowOf(index); };
  const auto endRowOf = [](std::size_t index) { return CellIndex::RowsUpTo(index); };
  const std::size_t firstRow = rowOf(begin);
  const std::size_t endRow = endRowOf(end);
  std::int64_t added[kInclinations];
  for (std::size_t row = firstRow; row < endRow; ++row) {
    const std::size_t at = CellIndex::RowStart(row);
    std::fill(std::begin(added), std::end(added), 0);
    bool given = false;
    for (CountingTable& other : others) {
      if (other.dirtyBegin_ >= other.dirtyEnd_ || row < rowOf(other.dirtyBegin_) || row >= endRowOf(other.dirtyEnd_)) {
        continue;
      }
      given = true;
      std::int32_t* theirs = other.cells_.data() + at;
      for (int g = 0; g < kInclinations; ++g) added[g] += theirs[g], theirs[g] = 0;
    }
    if (!given) continue;
    Counter* cells = cells_.data() + at;
    for (int g = 0; g < kInclinations; ++g) cells[g] += added[g], sums[g] += added[g];
  }
  for (CountingTable& other : others) other.dirtyBegin_ = SIZE_MAX, other.dirtyEnd_ = 0;
}

template <typename Counter>
void BasicFrequencyTable<Counter>::Swap(BasicFrequencyTable& other) {
  if (other.reach_ != reach_) throw Error("Frequency tables of different reach");
  cells_.swap(other.cells_);
  std::swap(dirtyBegin_, other.dirtyBegin_);
  std::swap(dirtyEnd_, other.dirtyEnd_);
}

template class BasicFrequencyTable<std::int64_t>;
template class BasicFrequencyTable<std::int32_t>;

void PairTable::Append(const PairRecord& record) {
  if (count_ < Kept()) {
    records_[static_cast<std::size_t>(count_)] = record;
  } else {
    if (count_ > Kept()) throw Error("Pair record " + std::to_string(count_ + 1) + " would leave a gap");
    if (Kept() == kMaxKept) throw Error("Too many pairs to keep (more than " + std::to_string(kMaxKept) + ")");
    records_.push_back(record);
  }
  ++count_;
}

DeferredPairs::DeferredPairs() : counter(std::make_unique<PairCounter>()) {}

DeferredPairs::~DeferredPairs() = default;

WorkingTables::WorkingTables()
    : points("Too many points (more than 2147483647)"),
      selectedAngles("Too many inclinations"),
      candidates("Too many candidates (more than 2147483647)"),
      lines("Too many lines (more than 2147483647)") {}

}  // namespace daljice
