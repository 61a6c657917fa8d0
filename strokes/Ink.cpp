#include "strokes/Ink.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "strokes/SideBySide.h"
#include "surface/GreyPlane.h"

namespace daljice {
namespace {

constexpr int kBlock = 32;
static_assert(kBlock == kPaperChunk, "a block's rows are the chunks the darkness is read by");
// A yellow line on white is some 30 darker than its paper, a black one 255.
constexpr double kMostStretch = 8;

// A block's pixels counted by grey: at most kBlock * kBlock of them, which sixteen bits hold.
using BlockHistogram = std::array<std::uint16_t, 256>;

// The smallest value that at least `share` of the counted values do not exceed. Counted from the
// top: the shares asked for are high, and a drawing's paper is bright.
template <typename Histogram>
int Percentile(const Histogram& histogram, long long total, double share) {
  const long long wanted = std::max<long long>(1, static_cast<long long>(std::ceil(share * static_cast<double>(total))));
  long long notAbove = total;  // the values at most v
  for (int v = 255; v > 0; --v) {
    const long long below = notAbove - histogram[v];
    if (below < wanted) return v;
    notAbove = below;
  }
  return 0;
}

struct PaperBlocks {
  explicit PaperBlocks(std::pmr::memory_resource* memory) : greys(memory) {}
  int columns = 0, rows = 0;
  std::pmr::vector<BlockHistogram> greys;  // per block, in the ink map's memory
  std::vector<int> paper;   // brightness of the paper, per block
  std::vector<int> spread;  // the ninth decile less the upper quartile, per block
};

// Adds the values of `chunk` to `histogram`. A drawing's paper is mostly one value, and counting
// it pixel by pixel would make every count wait for the one before; a chunk of one value is
// counted at once.
void CountChunk(const std::uint8_t* chunk, int length, BlockHistogram& histogram) {
  static_assert(kBlock == 32);
  std::uint8_t differs = 0;
  if (length == kBlock) {
    for (int i = 0; i < kBlock; ++i) differs |= chunk[i] ^ chunk[0];
  } else {
    for (int i = 0; i < length; ++i) differs |= chunk[i] ^ chunk[0];
  }
  if (differs == 0) {
    histogram[chunk[0]] += static_cast<std::uint16_t>(length);
    return;
  }
  for (int i = 0; i < length; ++i) ++histogram[chunk[i]];
}

// The paper and the spread of block (bx, by) from its greys.
void MeasureBlockPaper(PaperBlocks& blocks, int bx, int by, int width, int height) {
  const std::size_t b = static_cast<std::size_t>(by) * blocks.columns + bx;
  const long long total = static_cast<long long>(std::min(height, (by + 1) * kBlock) - by * kBlock) *
                          (std::min(width, (bx + 1) * kBlock) - bx * kBlock);
  const int upper = Percentile(blocks.greys[b], total, 0.75), top = Percentile(blocks.greys[b], total, 0.9);
  blocks.paper[b] = upper;
  blocks.spread[b] = top - upper;
}

// The grey of block rows [firstRow, lastRow) into `grey` from `picture` (none: `grey` holds it
// already), and their blocks' paper and spread.
void MeasurePaper(const Picture* picture, int width, int height, int firstRow, int lastRow,
                  std::pmr::vector<std::uint8_t>& grey, PaperBlocks& blocks) {
  for (int by = firstRow; by < lastRow; ++by) {
    BlockHistogram* histograms = &blocks.greys[static_cast<std::size_t>(by) * blocks.columns];
    const int y0 = by * kBlock, y1 = std::min(height, y0 + kBlock);
    for (int y = y0; y < y1; ++y) {
      std::uint8_t* out = grey.data() + static_cast<std::size_t>(y) * width;
      if (picture != nullptr) {
        const Colour* row = picture->Row(y);
        for (int x = 0; x < width; ++x) out[x] = GreyOf(row[x]);
      }
      for (int bx = 0; bx < blocks.columns; ++bx) {
        const int x0 = bx * kBlock;
        CountChunk(out + x0, std::min(kBlock, width - x0), histograms[bx]);
      }
    }
    for (int bx = 0; bx < blocks.columns; ++bx) MeasureBlockPaper(blocks, bx, by, width, height);
  }
}

// Whether the drawing is light strokes on dark paper (a blueprint, a CAD screen, a negative):
// the brightness half the picture reaches is below the middle grey, and its brightest thousandth
// lies much further up from there than its darkest thousandth lies down. The far side is the
// ink's, while the paper's grain spreads evenly; a pale paper with white margins stays as it is.
bool LightInkOnDarkPaper(const PaperBlocks& blocks) {
  std::array<long long, 256> histogram{};
  long long total = 0;
  for (const BlockHistogram& greys : blocks.greys) {
    for (int v = 0; v < 256; ++v) histogram[static_cast<std::size_t>(v)] += greys[static_cast<std::size_t>(v)];
  }
  for (const long long count : histogram) total += count;
  const int darkest = Percentile(histogram, total, 0.001), middle = Percentile(histogram, total, 0.5);
  const int brightest = Percentile(histogram, total, 0.999);
  return middle < 128 && brightest - middle > 2 * (middle - darkest) && brightest - middle >= 32;
}

// The greys turned over, white for black, with each block's counts and paper.
void TurnOver(std::pmr::vector<std::uint8_t>& grey, PaperBlocks& blocks, int width, int height) {
  for (std::uint8_t& g : grey) g = static_cast<std::uint8_t>(255 - g);
  for (BlockHistogram& greys : blocks.greys) std::reverse(greys.begin(), greys.end());
  for (int by = 0; by < blocks.rows; ++by) {
    for (int bx = 0; bx < blocks.columns; ++bx) MeasureBlockPaper(blocks, bx, by, width, height);
  }
}

// Rows [firstRow, lastRow) of the grey turned into darkness below their paper, and the darkest
// of each of their chunks.
void MeasureDarkness(InkMap& map, const std::vector<int>& paper, int columns, int firstRow, int lastRow) {
  for (int y = firstRow; y < lastRow; ++y) {
    std::uint8_t* row = map.darkness.data() + map.Index(0, y);
    std::uint8_t* chunkDarkest = map.chunkDarkest.data() + static_cast<std::size_t>(y) * columns;
    const int* blockPaper = &paper[static_cast<std::size_t>(y / kBlock) * columns];
    for (int bx = 0; bx < columns; ++bx) {
      const int x0 = bx * kBlock, length = std::min(kBlock, map.width - x0);
      const std::uint8_t p = static_cast<std::uint8_t>(blockPaper[bx]);
      std::uint8_t* chunk = row + x0;
      for (int i = 0; i < length; ++i) chunk[i] = static_cast<std::uint8_t>(p > chunk[i] ? p - chunk[i] : 0);
      std::uint8_t darkest = 0;
      if (length == kBlock) {
        for (int i = 0; i < kBlock; ++i) darkest = std::max(darkest, chunk[i]);
      } else {
        for (int i = 0; i < length; ++i) darkest = std::max(darkest, chunk[i]);
      }
      chunkDarkest[bx] = darkest;
    }
  }
}

// The picture's pixels counted by darkness: each block's greys moved by its paper, not its
// pixels counted again. A block holds few greys darker than its paper, most of them none: four
// counts at a time are passed over while they are all zero.
std::array<std::uint32_t, 256> CountDarkness(const PaperBlocks& blocks, const std::vector<int>& paper, long long pixels) {
  std::array<std::uint32_t, 256> histogram{};
  for (std::size_t b = 0; b < blocks.greys.size(); ++b) {
    const BlockHistogram& greys = blocks.greys[b];
    const int p = paper[b];
    for (int g = 0; g < p; g += 4) {
      std::uint64_t four;
      std::memcpy(&four, &greys[static_cast<std::size_t>(g)], sizeof four);
      if (four == 0) continue;
      for (int k = g; k < std::min(p, g + 4); ++k) {
        histogram[static_cast<std::size_t>(p - k)] += greys[static_cast<std::size_t>(k)];
      }
    }
  }
  // Pixels at their paper or above it have no darkness.
  long long dark = 0;
  for (int v = 1; v < 256; ++v) dark += histogram[static_cast<std::size_t>(v)];
  histogram[0] = static_cast<std::uint32_t>(pixels - dark);
  return histogram;
}

// Each block's paper: the brightest of it and its neighbours.
std::vector<int> NeighbourhoodPaper(const PaperBlocks& blocks) {
  std::vector<int> paper(blocks.paper.size());
  for (int by = 0; by < blocks.rows; ++by) {
    for (int bx = 0; bx < blocks.columns; ++bx) {
      int best = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = bx + dx, ny = by + dy;
          if (nx < 0 || ny < 0 || nx >= blocks.columns || ny >= blocks.rows) continue;
          best = std::max(best, blocks.paper[static_cast<std::size_t>(ny) * blocks.columns + nx]);
        }
      }
      paper[static_cast<std::size_t>(by) * blocks.columns + bx] = best;
    }
  }
  return paper;
}

// Where the strokes round a block are all paler than four fifths of the drawing's ink (a layer
// plotted in a pale colour, thin lines that a scan or a reduction greyed), and clearly darker
// than the noise floor (twice it), the block's darkness above the floor is stretched so its
// darkest reaches the ink's, eight times at most: the level then lies a third of the way to the
// local ink, as it does to the drawing's, and the paper's grain, below the floor, stays paper.
// Returns how many more pixels are ink.
long long StretchPaleNeighbourhoods(InkMap& map, int columns, int rows, int floor) {
  std::vector<int> darkest(static_cast<std::size_t>(columns) * rows, 0);
  for (int y = 0; y < map.height; ++y) {
    const std::uint8_t* chunks = map.chunkDarkest.data() + static_cast<std::size_t>(y) * columns;
    int* row = &darkest[static_cast<std::size_t>(y / kBlock) * columns];
    for (int bx = 0; bx < columns; ++bx) row[bx] = std::max(row[bx], int{chunks[bx]});
  }
  long long gained = 0;
  for (int by = 0; by < rows; ++by) {
    for (int bx = 0; bx < columns; ++bx) {
      int local = 0;
      for (int ny = std::max(0, by - 1); ny <= std::min(rows - 1, by + 1); ++ny)
        for (int nx = std::max(0, bx - 1); nx <= std::min(columns - 1, bx + 1); ++nx)
          local = std::max(local, darkest[static_cast<std::size_t>(ny) * columns + nx]);
      if (local < 2 * floor || 5 * local >= 4 * map.inkDarkness) continue;
      // Above 1, as the local ink lies between the floor and the drawing's.
      const double stretch = std::min(kMostStretch, static_cast<double>(map.inkDarkness - floor) / (local - floor));
      std::array<std::uint8_t, 256> to{};
      for (int v = 0; v < 256; ++v)
        to[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(
            v <= floor ? v : std::min(255, static_cast<int>(std::lround(floor + (v - floor) * stretch))));
      const int x0 = bx * kBlock, x1 = std::min(map.width, x0 + kBlock);
      for (int y = by * kBlock; y < std::min(map.height, (by + 1) * kBlock); ++y) {
        std::uint8_t* row = map.darkness.data() + map.Index(0, y);
        for (int x = x0; x < x1; ++x) {
          const std::uint8_t v = to[row[x]];
          gained += (v >= map.level) - (row[x] >= map.level);
          row[x] = v;
        }
        std::uint8_t& chunk = map.chunkDarkest[static_cast<std::size_t>(y) * columns + bx];
        chunk = to[chunk];
      }
    }
  }
  return gained;
}

}  // namespace

void CountRowRuns(const InkMap& ink, std::pmr::vector<int>& rowFirst) {
  rowFirst.assign(static_cast<std::size_t>(ink.height) + 1, 0);
  const std::uint8_t level = static_cast<std::uint8_t>(std::min(ink.level, 255));
  for (int y = 0; y < ink.height; ++y) {
    const std::uint8_t* row = ink.darkness.data() + ink.Index(0, y);
    // A run starts at ink after paper, or at the left edge; counted without a branch per pixel.
    int starts = ink.width > 0 && row[0] >= level;
    ForStretchesWithInk(ink, y, false, [&](int x0, int x1) {
      for (int x = std::max(x0, 1); x < x1; ++x) starts += (row[x] >= level) & (row[x - 1] < level);
    });
    rowFirst[static_cast<std::size_t>(y) + 1] = rowFirst[static_cast<std::size_t>(y)] + starts;
  }
}

namespace {

// The ink map of a width x height picture whose greys `map.darkness` holds already (`picture`
// null) or is sized for, to be read from `picture`; the darkness is then computed in place.
InkMap MeasureInkOf(InkMap map, const Picture* picture, int fixedLevel, std::pmr::memory_resource* memory,
                    TwoCores& cores, bool twoThreads) {
  if (map.darkness.empty()) {
    map.level = fixedLevel > 0 ? fixedLevel : 85;
    return map;
  }
  PaperBlocks blocks(memory);
  blocks.columns = (map.width + kBlock - 1) / kBlock;
  blocks.rows = (map.height + kBlock - 1) / kBlock;
  map.chunksPerRow = blocks.columns;
  map.chunkDarkest.resize(static_cast<std::size_t>(blocks.columns) * map.height);
  blocks.greys.resize(static_cast<std::size_t>(blocks.columns) * blocks.rows);
  blocks.paper.resize(blocks.greys.size());
  blocks.spread.resize(blocks.paper.size());
  // The two halves of the picture, by block rows: each writes its own rows and blocks only.
  const long long pixels = static_cast<long long>(map.width) * map.height;
  const int middle = blocks.rows / 2;
  cores.SideBySide(
      twoThreads, [&] { MeasurePaper(picture, map.width, map.height, 0, middle, map.darkness, blocks); },
      [&] { MeasurePaper(picture, map.width, map.height, middle, blocks.rows, map.darkness, blocks); });
  if (LightInkOnDarkPaper(blocks)) TurnOver(map.darkness, blocks, map.width, map.height);
  const std::vector<int> paper = NeighbourhoodPaper(blocks);

  const int middleRow = std::min(map.height, middle * kBlock);
  std::array<std::uint32_t, 256> histogram{};
  cores.SideBySide(
      twoThreads, [&] { MeasureDarkness(map, paper, blocks.columns, 0, middleRow); },
      [&] {
        MeasureDarkness(map, paper, blocks.columns, middleRow, map.height);
        histogram = CountDarkness(blocks, paper, pixels);
      });

  std::vector<int> spreads = blocks.spread;
  std::nth_element(spreads.begin(), spreads.begin() + spreads.size() / 2, spreads.end());
  // A normal spread's ninth decile lies 1.2816 of its deviations above its mean, its upper
  // quartile 0.6745.
  const double noise = spreads[spreads.size() / 2] / (1.2816 - 0.6745);
  const int floor = std::clamp(static_cast<int>(std::ceil(4 * noise)) + 2, 12, 200);
  long long dark = 0;
  for (int v = floor; v < 256; ++v) dark += histogram[v];
  map.inkDarkness = 255;
  if (dark > 0) {
    const long long wanted = (dark * 9 + 9) / 10;
    long long seen = 0;
    for (int v = floor; v < 256; ++v) {
      seen += histogram[v];
      if (seen >= wanted) {
        map.inkDarkness = v;
        break;
      }
    }
  }
  map.level = fixedLevel > 0 ? fixedLevel : std::max(floor, (map.inkDarkness + 1) / 3);
  for (int v = map.level; v < 256; ++v) map.inkPixels += histogram[v];
  if (fixedLevel == 0) map.inkPixels += StretchPaleNeighbourhoods(map, blocks.columns, blocks.rows, floor);
  // Soft edges: many pixels between a sixth and five sixths of the ink's darkness.
  long long between = 0, visible = 0;
  for (int v = std::max(1, map.inkDarkness / 6); v < 256; ++v) {
    visible += histogram[v];
    if (v <= map.inkDarkness * 5 / 6) between += histogram[v];
  }
  map.softEdges = visible > 0 && between * 5 > visible;
  return map;
}

}  // namespace

InkMap MeasureInk(const Picture& picture, int fixedLevel, std::pmr::memory_resource* memory, TwoCores& cores,
                  bool twoThreads) {
  InkMap map{.darkness = std::pmr::vector<std::uint8_t>(memory), .chunkDarkest = std::pmr::vector<std::uint8_t>(memory)};
  map.width = picture.Width();
  map.height = picture.Height();
  map.darkness.resize(static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height));
  return MeasureInkOf(std::move(map), &picture, fixedLevel, memory, cores, twoThreads);
}

InkMap MeasureInk(GreyPlane&& grey, int fixedLevel, std::pmr::memory_resource* memory, TwoCores& cores,
                  bool twoThreads) {
  // The plane's memory becomes the map's: moving a pmr vector keeps its own resource.
  InkMap map{.darkness = std::move(grey.grey), .chunkDarkest = std::pmr::vector<std::uint8_t>(memory)};
  map.width = grey.width;
  map.height = grey.height;
  grey = GreyPlane();
  return MeasureInkOf(std::move(map), nullptr, fixedLevel, memory, cores, twoThreads);
}

}  // namespace daljice
