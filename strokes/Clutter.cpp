#include "strokes/Clutter.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace daljice {
namespace {

// An ink pixel within a pixel of (x, y), or -1.
long long InkNear(const InkMap& ink, double x, double y) {
  const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
  for (int r = 0; r <= 1; ++r) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        if (ink.Ink(cx + dx, cy + dy)) return static_cast<long long>(ink.Index(cx + dx, cy + dy));
      }
    }
  }
  return -1;
}

struct Patch {
  double ink = 0;  // the patch's darkness in pixels of full ink
  double covered = 0;
  bool small = true;
};

}  // namespace

void DropLetters(std::vector<StrokeSegment>& segments, const InkMap& ink, const StrokeOptions& options) {
  const int size = options.textSize;
  if (size <= 0) return;
  std::unordered_map<long long, int> patchOf;  // pixel index -> patch, for the small patches' pixels
  std::vector<Patch> patches;
  std::vector<int> segmentPatch(segments.size(), -1);
  std::vector<long long> stack;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const StrokeSegment& s = segments[i];
    const double length = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    if (length > size * 1.5) continue;
    const long long seed = InkNear(ink, 0.5 * (s.x0 + s.x1), 0.5 * (s.y0 + s.y1));
    if (seed < 0) continue;
    if (const auto known = patchOf.find(seed); known != patchOf.end()) {
      segmentPatch[i] = known->second;
      continue;
    }
    // The patch, filled until it outgrows the square: then it is no letter.
    const int id = static_cast<int>(patches.size());
    Patch patch;
    int minX = ink.width, maxX = -1, minY = ink.height, maxY = -1;
    std::vector<long long> filled;
    stack.assign(1, seed);
    patchOf[seed] = id;
    while (!stack.empty() && patch.small) {
      const long long p = stack.back();
      stack.pop_back();
      filled.push_back(p);
      const int x = static_cast<int>(p % ink.width), y = static_cast<int>(p / ink.width);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
      if (maxX - minX >= size || maxY - minY >= size) {
        patch.small = false;
        break;
      }
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (!ink.Ink(x + dx, y + dy)) continue;
          const long long q = static_cast<long long>(ink.Index(x + dx, y + dy));
          if (patchOf.emplace(q, id).second) stack.push_back(q);
        }
      }
    }
    for (const long long p : filled) patch.ink += ink.darkness[static_cast<std::size_t>(p)];
    patch.ink /= std::max(1, ink.inkDarkness);
    patches.push_back(patch);
    segmentPatch[i] = id;
  }
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (segmentPatch[i] < 0) continue;
    const StrokeSegment& s = segments[i];
    patches[static_cast<std::size_t>(segmentPatch[i])].covered += std::hypot(s.x1 - s.x0, s.y1 - s.y0) * std::max(1.0, s.width);
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const int id = segmentPatch[i];
    const bool letter = id >= 0 && patches[static_cast<std::size_t>(id)].small &&
                        patches[static_cast<std::size_t>(id)].covered < 0.8 * patches[static_cast<std::size_t>(id)].ink;
    if (!letter) segments[kept++] = segments[i];
  }
  segments.resize(kept);
}

}  // namespace daljice
