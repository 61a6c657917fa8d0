#pragma once
// The paper and the ink of a picture: how much darker than its paper each pixel is, and from
// which darkness a pixel counts as ink.
//
// The paper's brightness is measured in blocks of 32 x 32 pixels (the brightness three quarters
// of the block's pixels reach), each block taking the brightest of itself and its eight
// neighbours, so a block filled with ink still gets its paper from beside it and a scan whose
// paper darkens towards one side keeps its faint strokes there. The paper's noise is the spread
// of a typical block's brightest quarter (from the brightness three quarters of its pixels reach
// to the one nine in ten reach, as the paper's noise spreads it), which ink on up to half the
// block leaves alone: a grid or a hatching puts ink in every block; the ink's darkness the darkness nine in ten
// of the clearly dark pixels stay within. The ink level lies a third of the way to the ink, and
// at least four times the noise above the paper: a clean drawing's ink is every pixel darker
// than 2/3 of white, a pale scan's the faint rules but not the grain of its paper.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "surface/Picture.h"

namespace daljice {

struct InkMap {
  int width = 0, height = 0;
  std::pmr::vector<std::uint8_t> darkness;  // row by row: how much darker than its paper, 0..255
  int level = 0;         // darkness from which a pixel is ink, at least 1
  int inkDarkness = 0;   // the darkness of the ink's core
  long long inkPixels = 0;
  // Whether strokes fade into the paper (anti-aliased, scanned) rather than end at a pixel's edge.
  bool softEdges = false;

  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
  }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  int Darkness(int x, int y) const { return darkness[Index(x, y)]; }
  bool Ink(int x, int y) const { return Contains(x, y) && darkness[Index(x, y)] >= level; }
};

// Most of a drawing is paper, so the loops over every pixel step over it a chunk at a time: a
// fixed-length test of a chunk the compiler turns into a few vector instructions.
constexpr int kPaperChunk = 32;

// Whether one of the kPaperChunk darknesses from `a`, or from `b` when given, reaches `level`.
inline bool ChunkHasInk(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t level) {
  // The darkest of the chunk, then one comparison: a maximum of bytes is one instruction for
  // sixteen of them, an unsigned comparison several.
  std::uint8_t darkest = 0;
  if (b == nullptr) {
    for (int i = 0; i < kPaperChunk; ++i) darkest = std::max(darkest, a[i]);
  } else {
    for (int i = 0; i < kPaperChunk; ++i) darkest = std::max(darkest, std::max(a[i], b[i]));
  }
  return darkest >= level;
}

// Calls visit(x0, x1) for each stretch [x0, x1) of a row, from `first` to `width`, that may hold
// ink in `row` or, when given, in `above`: the whole chunks of paper in both are stepped over.
template <typename Visit>
void ForStretchesWithInk(const std::uint8_t* row, const std::uint8_t* above, int first, int width, std::uint8_t level,
                         Visit visit) {
  for (int x0 = first; x0 < width; x0 += kPaperChunk) {
    const int x1 = std::min(width, x0 + kPaperChunk);
    if (x1 - x0 == kPaperChunk && !ChunkHasInk(row + x0, above ? above + x0 : nullptr, level)) continue;
    visit(x0, x1);
  }
}

// The first x from `x` on where `row` (`width` darknesses) reaches `level`, or `width`.
inline int NextInk(const std::uint8_t* row, int x, int width, std::uint8_t level) {
  while (x + kPaperChunk <= width && !ChunkHasInk(row + x, nullptr, level)) x += kPaperChunk;
  while (x < width && row[x] < level) ++x;
  return x;
}

// How many runs of ink each row holds, as running sums: the runs of row y are the
// [rowFirst[y], rowFirst[y + 1]) of a list of all rows' runs in order. Lists counted first get
// their exact size, where a list grown in a block that never frees would hold every size it grew
// through.
void CountRowRuns(const InkMap& ink, std::pmr::vector<int>& rowFirst);

// The ink map of `picture`; `fixedLevel` (1..255) replaces the measured ink level, 0 keeps it.
// The map's memory comes from `memory`; with `threads` 2 the two halves of a large picture are
// measured side by side.
InkMap MeasureInk(const Picture& picture, int fixedLevel, std::pmr::memory_resource* memory, int threads);

}  // namespace daljice
