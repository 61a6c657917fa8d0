#include "strokes/Clutter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory_resource>
#include <span>

#include "strokes/Geometry.h"

namespace daljice {

template <typename T>
using Pmr = std::pmr::vector<T>;

namespace {

// Whether the pixel centred on (px, py) is ink of the stroke `s`: within half its width of its
// centre line, and a little more for the pixels a digital line steps through (but not its
// neighbours a whole pixel off), along it from end to end and past each end by as much, since an
// end stops half the stroke's width short of the ink's.
bool OnStroke(double px, double py, const StrokeSegment& s, double widest) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double length = Distance(dx, dy);
  const double reach = 0.5 * std::clamp(s.width, 1.0, std::max(1.0, widest)) + 0.4;
  if (length <= 0) return Distance(px - s.x0, py - s.y0) <= reach;
  const double along = ((px - s.x0) * dx + (py - s.y0) * dy) / length;
  const double across = ((py - s.y0) * dx - (px - s.x0) * dy) / length;
  return std::abs(across) <= reach && along >= -reach && along <= length + reach;
}

}  // namespace

struct InkRun {
  int start, end;  // columns, inclusive
};

// The patches of ink (8-connected), found by joining the runs of each row with those of the next
// they touch.
class Patches {
 public:
  Patches(const InkMap& ink, std::pmr::memory_resource* memory)
      : ink_(ink), runs_(memory), rowFirst_(memory), patchOf_(memory), box_(memory), mass_(memory) {
    FindRuns();
    JoinTouchingRuns();
    NumberPatches();
    Measure();
  }

  // The patch of the ink pixel at (x, y), or -1 when it is no ink.
  int At(int x, int y) const {
    if (!ink_.Ink(x, y)) return -1;
    const auto first = runs_.begin() + rowFirst_[static_cast<std::size_t>(y)];
    const auto last = runs_.begin() + rowFirst_[static_cast<std::size_t>(y) + 1];
    const auto run = std::upper_bound(first, last, x, [](int v, const InkRun& r) { return v < r.start; }) - 1;
    return patchOf_[static_cast<std::size_t>(run - runs_.begin())];
  }
  // A letter: the patch fits in a square `size` wide.
  bool LetterSized(int patch, int size) const {
    const Box& b = box_[static_cast<std::size_t>(patch)];
    return b.maxX - b.minX < size && b.maxY - b.minY < size;
  }
  // A letter, or a word of small print run together: under half of `size` across and under four
  // times it along, either way up.
  bool Small(int patch, int size) const {
    const Box& b = box_[static_cast<std::size_t>(patch)];
    const int w = b.maxX - b.minX, h = b.maxY - b.minY;
    return LetterSized(patch, size) || (2 * std::min(w, h) < size && std::max(w, h) < kWordLength * size);
  }
  static constexpr int kWordLength = 4;
  // The patch's darkness in pixels of full ink.
  double Ink(int patch) const { return mass_[static_cast<std::size_t>(patch)] / std::max(1, ink_.inkDarkness); }

  // The patch's darkness, in pixels of full ink, that lies on the stroke of one of `segments`
  // (those numbered `chosen`; OnStroke, each no wider than `widest`).
  double InkNear(int patch, const std::vector<StrokeSegment>& segments, std::span<const std::size_t> chosen,
                 double widest) const {
    const Box& b = box_[static_cast<std::size_t>(patch)];
    double near = 0;
    for (int y = b.minY; y <= b.maxY; ++y) {
      const std::uint8_t* row = ink_.darkness.data() + ink_.Index(0, y);
      for (int i = rowFirst_[static_cast<std::size_t>(y)]; i < rowFirst_[static_cast<std::size_t>(y) + 1]; ++i) {
        if (patchOf_[static_cast<std::size_t>(i)] != patch) continue;
        const InkRun& r = runs_[static_cast<std::size_t>(i)];
        for (int x = r.start; x <= r.end; ++x) {
          const bool on = std::any_of(chosen.begin(), chosen.end(),
                                      [&](std::size_t k) { return OnStroke(x, y, segments[k], widest); });
          if (on) near += row[x];
        }
      }
    }
    return near / std::max(1, ink_.inkDarkness);
  }

  struct Box {
    int minX, maxX, minY, maxY;
  };
  int Count() const { return patchCount_; }
  const Box& BoxOf(int patch) const { return box_[static_cast<std::size_t>(patch)]; }

 private:
  void FindRuns() {
    CountRowRuns(ink_, rowFirst_);
    runs_.reserve(static_cast<std::size_t>(rowFirst_.back()));
    for (int y = 0; y < ink_.height; ++y) {
      const std::uint8_t* row = ink_.darkness.data() + ink_.Index(0, y);
      int x = 0;
      while (x < ink_.width) {
        x = NextInk(ink_, y, x);
        if (x == ink_.width) break;
        const int start = x;
        while (x < ink_.width && row[x] >= ink_.level) ++x;
        runs_.push_back({start, x - 1});
      }
    }
  }

  // While the runs are joined, patchOf_ holds each run's parent: a run of its set with a lower
  // index, or itself at the set's root.
  int Root(int i) const {
    while (patchOf_[static_cast<std::size_t>(i)] != i) i = patchOf_[static_cast<std::size_t>(i)];
    return i;
  }
  void Join(int a, int b) {
    a = Root(a);
    b = Root(b);
    if (a != b) patchOf_[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
  }

  void JoinTouchingRuns() {
    patchOf_.resize(runs_.size());
    for (std::size_t i = 0; i < runs_.size(); ++i) patchOf_[i] = static_cast<int>(i);
    for (int y = 0; y + 1 < ink_.height; ++y) {
      int j = rowFirst_[static_cast<std::size_t>(y) + 1];
      const int jEnd = rowFirst_[static_cast<std::size_t>(y) + 2];
      for (int i = rowFirst_[static_cast<std::size_t>(y)]; i < rowFirst_[static_cast<std::size_t>(y) + 1]; ++i) {
        const InkRun& a = runs_[static_cast<std::size_t>(i)];
        while (j < jEnd && runs_[static_cast<std::size_t>(j)].end < a.start - 1) ++j;
        for (int k = j; k < jEnd && runs_[static_cast<std::size_t>(k)].start <= a.end + 1; ++k) Join(i, k);
      }
    }
  }

  // Each run's parent replaced by its patch's number, the patches numbered in the order of their
  // first runs, so a patch's box and ink take one place each rather than one per run. A parent
  // comes before its runs, so it holds its patch's number (as -1 - number, told from an index)
  // by the time they look it up.
  void NumberPatches() {
    int patches = 0;
    for (std::size_t i = 0; i < patchOf_.size(); ++i) {
      const int parent = patchOf_[i];
      patchOf_[i] = parent == static_cast<int>(i) ? -1 - patches++ : patchOf_[static_cast<std::size_t>(parent)];
    }
    for (int& patch : patchOf_) patch = -1 - patch;
    patchCount_ = patches;
  }

  void Measure() {
    box_.assign(static_cast<std::size_t>(patchCount_), {ink_.width, -1, ink_.height, -1});
    mass_.assign(static_cast<std::size_t>(patchCount_), 0);
    for (int y = 0; y < ink_.height; ++y) {
      const std::uint8_t* row = ink_.darkness.data() + ink_.Index(0, y);
      for (int i = rowFirst_[static_cast<std::size_t>(y)]; i < rowFirst_[static_cast<std::size_t>(y) + 1]; ++i) {
        const InkRun& r = runs_[static_cast<std::size_t>(i)];
        const std::size_t p = static_cast<std::size_t>(patchOf_[static_cast<std::size_t>(i)]);
        Box& b = box_[p];
        b.minX = std::min(b.minX, r.start);
        b.maxX = std::max(b.maxX, r.end);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
        for (int x = r.start; x <= r.end; ++x) mass_[p] += row[x];
      }
    }
  }

  const InkMap& ink_;
  Pmr<InkRun> runs_;
  Pmr<int> rowFirst_;
  Pmr<int> patchOf_;
  int patchCount_ = 0;
  Pmr<Box> box_;
  Pmr<double> mass_;
};

namespace {

using CoveredInk = std::pmr::vector<std::pair<int, double>>;  // by patch: the ink its segments cover

// Whether the segments on a small patch explain less than four fifths of its ink (a letter), or
// of a patch longer than a letter, less than half (a word run together: mostly curves, where a
// long small figure, a short wire with its pad, is mostly lines).
bool Unexplained(const Patches& patches, const CoveredInk& covered, int patch, int size) {
  const auto it = std::lower_bound(covered.begin(), covered.end(), std::make_pair(patch, -1.0));
  const double explained = it != covered.end() && it->first == patch ? it->second : 0;
  return explained < (patches.LetterSized(patch, size) ? 0.8 : 0.5) * patches.Ink(patch);
}

// The patch under a segment's middle: the ink pixel nearest to it within a pixel.
int PatchUnder(const Patches& patches, const StrokeSegment& s) {
  const int cx = static_cast<int>(std::lround(0.5 * (s.x0 + s.x1)));
  const int cy = static_cast<int>(std::lround(0.5 * (s.y0 + s.y1)));
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (const int patch = patches.At(cx + dx, cy + dy); patch >= 0) return patch;
    }
  }
  return -1;
}

// Whether each patch is a letter of a word: one of two or more small patches of like height
// side by side in a row, close together, at least one of which its segments do not explain (a
// curved letter). So the letters made only of straight strokes (I, T, H, E) go with their word,
// while a row of ticks or of small squares, all straight, stays.
std::pmr::vector<char> WordPatches(const Patches& patches, int size, const CoveredInk& covered,
                                   std::pmr::memory_resource* memory) {
  constexpr int kLowestLetter = 5;
  std::pmr::vector<char> word(static_cast<std::size_t>(patches.Count()), 0, memory);
  std::pmr::vector<int> small(memory);
  for (int p = 0; p < patches.Count(); ++p) {
    const Patches::Box& b = patches.BoxOf(p);
    if (patches.Small(p, size) && b.maxY - b.minY + 1 >= kLowestLetter) small.push_back(p);
  }
  std::sort(small.begin(), small.end(), [&](int a, int b) { return patches.BoxOf(a).minX < patches.BoxOf(b).minX; });
  std::pmr::vector<int> parent(small.size(), memory);
  for (std::size_t k = 0; k < small.size(); ++k) parent[k] = static_cast<int>(k);
  const auto root = [&](int k) {
    while (parent[static_cast<std::size_t>(k)] != k) k = parent[static_cast<std::size_t>(k)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(k)])];
    return k;
  };
  for (std::size_t k = 0; k < small.size(); ++k) {
    const Patches::Box& a = patches.BoxOf(small[k]);
    const int ha = a.maxY - a.minY + 1;
    for (std::size_t j = k + 1; j < small.size(); ++j) {
      const Patches::Box& b = patches.BoxOf(small[j]);
      if (b.minX > a.maxX + size) break;
      const int hb = b.maxY - b.minY + 1, h = std::max(ha, hb);
      const int overlap = std::min(a.maxY, b.maxY) - std::max(a.minY, b.minY) + 1;
      const int gap = b.minX - a.maxX - 1;
      if (2 * std::min(ha, hb) < h || 5 * overlap < 3 * h || 5 * gap > 3 * h) continue;
      const int ra = root(static_cast<int>(k)), rb = root(static_cast<int>(j));
      if (ra != rb) parent[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
    }
  }
  // Per row: its patches, and whether one of them is a curved letter.
  std::pmr::vector<int> members(small.size(), 0, memory);
  std::pmr::vector<char> curved(small.size(), 0, memory);
  for (std::size_t k = 0; k < small.size(); ++k) {
    const int r = root(static_cast<int>(k)), p = small[k];
    ++members[static_cast<std::size_t>(r)];
    if (Unexplained(patches, covered, p, size)) curved[static_cast<std::size_t>(r)] = 1;
  }
  for (std::size_t k = 0; k < small.size(); ++k) {
    const std::size_t r = static_cast<std::size_t>(root(static_cast<int>(k)));
    if (members[r] >= 2 && curved[r]) word[static_cast<std::size_t>(small[k])] = 1;
  }
  return word;
}

}  // namespace

LetterPatches::LetterPatches(const InkMap& ink, const StrokeOptions& options)
    : memory_(std::make_unique<Arena>((std::size_t{1} << 20) + 48 * static_cast<std::size_t>(ink.inkPixels) +
                                      8 * static_cast<std::size_t>(ink.height))),
      patches_(options.textSize > 0 ? std::make_unique<Patches>(ink, memory_->Resource()) : nullptr) {}

LetterPatches::~LetterPatches() = default;

void DropLetters(std::vector<StrokeSegment>& segments, const LetterPatches& letters, const StrokeOptions& options) {
  const int size = options.textSize;
  if (size <= 0 || segments.empty() || !letters.patches_) return;
  // The patches' own block: the letters are judged after they were found, on one thread.
  std::pmr::memory_resource* memory = letters.memory_->Resource();
  const Patches& patches = *letters.patches_;
  // Only a segment no longer than a small patch's diagonal can lie on one.
  const double longest = Distance(Patches::kWordLength * size, 0.5 * size);
  const double letterDiagonal = size * 1.5;
  std::pmr::vector<int> patchOf(segments.size(), -1, memory);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const StrokeSegment& s = segments[i];
    const double length = Distance(s.x1 - s.x0, s.y1 - s.y0);
    if (length > longest) continue;
    const int patch = PatchUnder(patches, s);
    if (patch < 0 || !patches.Small(patch, size)) continue;
    patchOf[i] = patch;
  }
  // The drawing's pens, from the segments too long for a letter: a blurred letter's blob gives
  // strokes wider than any of them, which explain no more than a stroke of the widest pen would.
  std::pmr::vector<double> pens(memory);
  for (const StrokeSegment& s : segments) {
    if (Distance(s.x1 - s.x0, s.y1 - s.y0) > letterDiagonal) pens.push_back(s.width);
  }
  double widest = 1e9;
  if (!pens.empty()) {
    const auto ninth = pens.begin() + static_cast<std::ptrdiff_t>(pens.size() * 9 / 10);
    std::nth_element(pens.begin(), ninth, pens.end());
    widest = 1.5 * *ninth;
  }
  // Each small patch's ink within reach of its segments.
  std::pmr::vector<std::size_t> onPatch(memory);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (patchOf[i] >= 0) onPatch.push_back(i);
  }
  std::sort(onPatch.begin(), onPatch.end(), [&](std::size_t a, std::size_t b) { return patchOf[a] < patchOf[b]; });
  CoveredInk total(memory);
  for (std::size_t k = 0; k < onPatch.size();) {
    std::size_t end = k;
    while (end < onPatch.size() && patchOf[onPatch[end]] == patchOf[onPatch[k]]) ++end;
    const std::span<const std::size_t> own(onPatch.data() + k, end - k);
    total.push_back({patchOf[onPatch[k]], patches.InkNear(patchOf[onPatch[k]], segments, own, widest)});
    k = end;
  }
  const auto letter = [&](int patch) { return patch >= 0 && Unexplained(patches, total, patch, size); };
  const std::pmr::vector<char> words = WordPatches(patches, size, total, memory);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const int patch = patchOf[i];
    if (!letter(patch) && (patch < 0 || !words[static_cast<std::size_t>(patch)])) segments[kept++] = segments[i];
  }
  segments.resize(kept);
}

}  // namespace daljice
