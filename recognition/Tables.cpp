#include "recognition/Tables.h"

#include <algorithm>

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
  std::fill_n(cells_.begin(), static_cast<std::size_t>(2 * reach_ + 1) * kInclinations, 0);
}

WorkingTables::WorkingTables()
    : points(kMaxPoints, "Too many points (more than " + std::to_string(kMaxPoints) + " black pixels)"),
      pairs(kMaxPairs, "Too many pairs (more than " + std::to_string(kMaxPairs) + ")"),
      selectedAngles(kInclinations, "Too many inclinations (more than 181)"),
      candidates(kMaxCandidates, "Too many candidates (more than " + std::to_string(kMaxCandidates) + ")"),
      lines(kMaxLines, "Too many lines (more than " + std::to_string(kMaxLines) + ")") {}

}  // namespace daljice
