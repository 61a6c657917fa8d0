#include "recognition/Tables.h"

#include "recognition/FastPairs.h"

#include <algorithm>
#include <utility>

namespace daljice {

FrequencyTable::FrequencyTable()
    : cells_(static_cast<std::size_t>(2 * kMinOffsetReach + 1) * kInclinations, 0) {}

void FrequencyTable::Prepare(long long reach) {
  reach = std::max<long long>(reach, kMinOffsetReach);
  constexpr long long kMaxBytes = 1LL << 30;
  const long long cells = (2 * reach + 1) * kInclinations;
  if (cells * static_cast<long long>(sizeof(std::int32_t)) > kMaxBytes) {
    throw Error("Picture too large for the frequency table (width + height above " +
                std::to_string(kMaxBytes / 4 / kInclinations / 2) + ")");
  }
  if (static_cast<std::size_t>(cells) > cells_.size()) cells_.resize(static_cast<std::size_t>(cells));
  reach_ = static_cast<int>(reach);
  Clear();
}

void FrequencyTable::Clear() {
  // Outside the dirty span every counter is already 0, whatever the reach was when it was written.
  if (dirtyBegin_ < dirtyEnd_) std::fill(cells_.begin() + dirtyBegin_, cells_.begin() + dirtyEnd_, 0);
  dirtyBegin_ = SIZE_MAX;
  dirtyEnd_ = 0;
}

void FrequencyTable::AbsorbAndSumColumns(std::span<FrequencyTable> others, std::int64_t sums[]) {
  for (FrequencyTable& other : others) {
    if (other.reach_ != reach_) throw Error("Frequency tables of different reach");
    if (other.dirtyBegin_ < other.dirtyEnd_) MarkDirtySpan(other.dirtyBegin_, other.dirtyEnd_);
  }
  if (dirtyBegin_ < dirtyEnd_) {
    // Outside the dirty spans every counter is 0, so whole rows around them can be read.
    const std::size_t firstRow = dirtyBegin_ / kInclinations;
    const std::size_t endRow = (dirtyEnd_ + kInclinations - 1) / kInclinations;
    for (std::size_t row = firstRow; row < endRow; ++row) {
      std::int32_t* cells = cells_.data() + row * kInclinations;
      for (FrequencyTable& other : others) {
        if (row * kInclinations + kInclinations <= other.dirtyBegin_ || row * kInclinations >= other.dirtyEnd_) continue;
        std::int32_t* theirs = other.cells_.data() + row * kInclinations;
        for (int g = 0; g < kInclinations; ++g) cells[g] += theirs[g], theirs[g] = 0;
      }
      for (int g = 0; g < kInclinations; ++g) sums[g] += cells[g];
    }
  }
  for (FrequencyTable& other : others) other.dirtyBegin_ = SIZE_MAX, other.dirtyEnd_ = 0;
}

void FrequencyTable::Swap(FrequencyTable& other) {
  if (other.reach_ != reach_) throw Error("Frequency tables of different reach");
  cells_.swap(other.cells_);
  std::swap(dirtyBegin_, other.dirtyBegin_);
  std::swap(dirtyEnd_, other.dirtyEnd_);
}

DeferredPairs::DeferredPairs()
    : points(std::make_unique<Point[]>(kMaxPoints)), counter(std::make_unique<PairCounter>()) {}

DeferredPairs::~DeferredPairs() = default;

WorkingTables::WorkingTables()
    : points(kMaxPoints, "Too many points (more than " + std::to_string(kMaxPoints) + " black pixels)"),
      pairs(kMaxPairs, "Too many pairs (more than " + std::to_string(kMaxPairs) + ")"),
      selectedAngles(kInclinations, "Too many inclinations (more than 181)"),
      candidates(kMaxCandidates, "Too many candidates (more than " + std::to_string(kMaxCandidates) + ")"),
      lines(kMaxLines, "Too many lines (more than " + std::to_string(kMaxLines) + ")") {}

}  // namespace daljice
