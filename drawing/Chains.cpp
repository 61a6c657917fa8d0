#include "drawing/Chains.h"

#include <algorithm>
#include <map>
#include <utility>

namespace daljice {
namespace {

// An end: 2 * segment + 0 for (x0, y0), + 1 for (x1, y1).
ChainPoint EndPoint(const RealSegment& s, std::size_t end) {
  return end % 2 == 0 ? ChainPoint{s.x0, s.y0} : ChainPoint{s.x1, s.y1};
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

std::vector<Chain> ChainsOf(std::span<const RealSegment> segments) {
  const std::size_t ends = 2 * segments.size();
  std::map<std::pair<double, double>, std::vector<std::size_t>> at;
  for (std::size_t k = 0; k < ends; ++k) {
    const ChainPoint p = EndPoint(segments[k / 2], k);
    at[{p.x, p.y}].push_back(k);
  }
  // The end each end is linked to, if any.
  std::vector<std::size_t> partner(ends, kNone);
  for (const auto& [point, here] : at) {
    if (here.size() == 2 && here[0] / 2 != here[1] / 2) {
      partner[here[0]] = here[1];
      partner[here[1]] = here[0];
    }
  }
  std::vector<char> taken(segments.size(), 0);
  std::vector<Chain> chains;
  for (std::size_t first = 0; first < segments.size(); ++first) {
    if (taken[first]) continue;
    // Back from the first segment's start to where the chain begins (or round to itself).
    std::size_t start = 2 * first;  // the chain's first end, leaving into its first segment
    while (partner[start] != kNone) {
      const std::size_t previous = partner[start] ^ 1;  // the far end of the segment before
      if (previous / 2 == first) break;  // closed
      start = previous;
    }
    // Forward from there.
    Chain chain;
    std::size_t end = start;
    while (true) {
      const std::size_t segment = end / 2;
      if (taken[segment]) break;
      taken[segment] = 1;
      chain.segments.push_back(segment);
      chain.points.push_back(EndPoint(segments[segment], end));
      const std::size_t out = end ^ 1;
      if (partner[out] == kNone) {
        chain.points.push_back(EndPoint(segments[segment], out));
        break;
      }
      if (partner[out] / 2 == chain.segments.front() && partner[out] == start) {
        chain.closed = true;
        break;
      }
      end = partner[out];
    }
    if (chain.segments.size() >= 2) chains.push_back(std::move(chain));
  }
  std::sort(chains.begin(), chains.end(), [](const Chain& a, const Chain& b) {
    return *std::min_element(a.segments.begin(), a.segments.end()) < *std::min_element(b.segments.begin(), b.segments.end());
  });
  return chains;
}

}  // namespace daljice
