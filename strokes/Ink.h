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
// block leaves alone: a grid or a hatching puts ink in every block. The ink's darkness is the
// darkness nine in ten of the clearly dark pixels stay within. The ink level lies a third of the
// way to the ink, and at least four times the noise above the paper: a clean drawing's ink is
// every pixel darker than 2/3 of white, a pale scan's the faint rules but not the grain of its
// paper. Where all the strokes round a block are much paler than the drawing's ink (a layer
// plotted in yellow, a scan's greyed thin lines), the block's darkness is stretched towards the
// ink's, so the level follows the local contrast.
//
// A drawing of light strokes on dark paper (a blueprint, a CAD screen, a negative) is measured
// turned over, white for black: most of its pixels are darker than the middle grey, and its
// brightest pixels lie much further from them than its darkest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "strokes/SideBySide.h"
#include "surface/GreyPlane.h"
#include "surface/Picture.h"

namespace daljice {

// Most of a drawing is paper, so the loops over every pixel step over it a chunk at a time.
constexpr int kPaperChunk = 32;

struct InkMap {
  int width = 0, height = 0;
  std::pmr::vector<std::uint8_t> darkness;  // row by row: how much darker than its paper, 0..255
  int level = 0;         // darkness from which a pixel is ink, at least 1
  int inkDarkness = 0;   // the darkness of the ink's core
  long long inkPixels = 0;
  // Whether strokes fade into the paper (anti-aliased, scanned) rather than end at a pixel's edge.
  bool softEdges = false;
  // Row by row, the darkest of each chunk of kPaperChunk pixels from x = 0 (the last of a row
  // may be shorter).
  std::pmr::vector<std::uint8_t> chunkDarkest;
  int chunksPerRow = 0;

  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
  }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  int Darkness(int x, int y) const { return darkness[Index(x, y)]; }
  bool Ink(int x, int y) const { return Contains(x, y) && darkness[Index(x, y)] >= level; }
  bool ChunkHasInk(int chunk, int y) const {
    return chunkDarkest[static_cast<std::size_t>(y) * static_cast<std::size_t>(chunksPerRow) + static_cast<std::size_t>(chunk)] >= level;
  }
};

// Calls visit(x0, x1) for each chunk [x0, x1) of row y that holds ink, or that holds ink in the
// row above when `withAbove`: the chunks of paper are stepped over.
template <typename Visit>
void ForStretchesWithInk(const InkMap& ink, int y, bool withAbove, Visit visit) {
  const bool above = withAbove && y > 0;
  for (int chunk = 0; chunk < ink.chunksPerRow; ++chunk) {
    if (!ink.ChunkHasInk(chunk, y) && !(above && ink.ChunkHasInk(chunk, y - 1))) continue;
    const int x0 = chunk * kPaperChunk;
    visit(x0, std::min(ink.width, x0 + kPaperChunk));
  }
}

// The first x from `x` on where row y reaches the ink level, or the width.
inline int NextInk(const InkMap& ink, int y, int x) {
  const std::uint8_t* row = ink.darkness.data() + ink.Index(0, y);
  while (x < ink.width) {
    const int chunk = x / kPaperChunk, end = std::min(ink.width, (chunk + 1) * kPaperChunk);
    if (!ink.ChunkHasInk(chunk, y)) {
      x = end;
      continue;
    }
    while (x < end && row[x] < ink.level) ++x;
    if (x < end) return x;
  }
  return ink.width;
}

// How many runs of ink each row holds, as running sums: the runs of row y are the
// [rowFirst[y], rowFirst[y + 1]) of a list of all rows' runs in order. Lists counted first get
// their exact size, where a list grown in a block that never frees would hold every size it grew
// through.
void CountRowRuns(const InkMap& ink, std::pmr::vector<int>& rowFirst);

// The ink map of `picture`; `fixedLevel` (1..255) replaces the measured ink level, 0 keeps it.
// The map's memory comes from `memory`; with `twoThreads` the two halves of the picture are
// measured side by side on `cores`.
InkMap MeasureInk(const Picture& picture, int fixedLevel, std::pmr::memory_resource* memory, TwoCores& cores,
                  bool twoThreads);
// The same from the picture's grey plane (GreyPlane.h), whose memory becomes the map's darkness:
// no second plane is held. `grey` is left empty.
InkMap MeasureInk(GreyPlane&& grey, int fixedLevel, std::pmr::memory_resource* memory, TwoCores& cores,
                  bool twoThreads);

}  // namespace daljice
