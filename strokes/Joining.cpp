#include "strokes/Joining.h"

#include <algorithm>
#include <cmath>
#include <memory_resource>
#include <numeric>
#include <tuple>

#include "strokes/AlongLine.h"

namespace daljice {
namespace {

constexpr double kMaxJoinTangent = 0.0874886635259240;  // tan(5 degrees)
constexpr int kCell = 16;

struct End {
  double x, y;
  bool free;
};

struct Stroke {
  Moments centres;
  FittedLine line;
  End a, b;             // a before b along the line
  double widthSum = 0;  // width times centres, so joined strokes average by their lengths
  bool alive = true;

  double Width() const { return centres.n > 0 ? widthSum / centres.n : 1; }
  double Length() const { return Distance(b.x - a.x, b.y - a.y); }
};

// Puts the ends on `line`, the one further back first.
void PlaceEnds(Stroke& s, const End* ends, int count) {
  s.line = FitLine(s.centres);
  int lo = 0, hi = 0;
  for (int k = 1; k < count; ++k) {
    if (s.line.Along(ends[k].x, ends[k].y) < s.line.Along(ends[lo].x, ends[lo].y)) lo = k;
    if (s.line.Along(ends[k].x, ends[k].y) > s.line.Along(ends[hi].x, ends[hi].y)) hi = k;
  }
  const auto foot = [&](const End& e) {
    const double t = s.line.Along(e.x, e.y);
    return End{s.line.X(t), s.line.Y(t), e.free};
  };
  const End first = foot(ends[lo]), last = foot(ends[hi]);
  s.a = first;
  s.b = last;
}

Stroke FromPiece(const Piece& p) {
  Stroke s;
  s.centres = p.centres;
  s.widthSum = p.width * p.centres.n;
  const End ends[2] = {{p.x0, p.y0, p.free0}, {p.x1, p.y1, p.free1}};
  PlaceEnds(s, ends, 2);
  return s;
}

// Whether a pixel within half a pixel of (x, y), across the line of direction (ux, uy), is at
// least `darkness` darker than its paper.
bool DarkNear(const InkMap& ink, double x, double y, double ux, double uy, int darkness) {
  for (const double side : {0.0, 0.5, -0.5}) {
    const int px = RoundToInt(x - side * uy), py = RoundToInt(y + side * ux);
    if (ink.Contains(px, py) && ink.Darkness(px, py) >= darkness) return true;
  }
  return false;
}

// Whether the stretch of `line` from `from` to `to` (along it) is ink for four fifths of its
// length, at `darkness`, or but for one pixel: a short gap is a few samples, and a one-pixel
// stroke that steps where it crosses another leaves one of them beside its ink, while a gap of
// paper leaves them all. The samples begin a pixel inside the stretch, as within a pixel of its
// ends they read the pieces' own last pixels: a dashed line's gap of two pixels would pass for
// one. With `singleMisses`, no two samples in a row may miss.
bool InkAlong(const InkMap& ink, const FittedLine& line, double from, double to, int darkness, bool singleMisses) {
  int steps = 0, inked = 0, missesInARow = 0;
  for (double t = from + 1.0; t <= to - 1.0 + 1e-9; t += 1.0) {
    ++steps;
    if (DarkNear(ink, line.X(t), line.Y(t), line.ux, line.uy, darkness)) {
      ++inked;
      missesInARow = 0;
    } else if (++missesInARow > 1 && singleMisses) {
      return false;
    }
  }
  return steps == 0 || inked * 5 >= steps * 4 || (steps >= 2 && inked + 1 >= steps);
}

class Joiner {
 public:
  Joiner(std::pmr::vector<Stroke>& strokes, const InkMap& ink, const StrokeOptions& options, std::pmr::memory_resource* memory)
      : strokes_(strokes), ink_(ink), options_(options), cells_(memory), seen_(memory), near_(memory) {
    columns_ = ink.width / kCell + 1;
    rows_ = ink.height / kCell + 1;
    cells_.resize(static_cast<std::size_t>(columns_) * rows_);
    seen_.assign(strokes_.size(), -1);
    maxGap_ = 6.0 * options.maxWidth;
    for (std::size_t i = 0; i < strokes_.size(); ++i) Register(static_cast<int>(i));
  }

  // Joins in place: the strokes taken in by others are marked dead.
  void Join() {
    std::vector<int> order(strokes_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int i, int j) { return strokes_[i].centres.n > strokes_[j].centres.n; });
    for (const int i : order) {
      if (!strokes_[i].alive) continue;
      // First everything along the stroke; once it has grown, only what lies beyond its new
      // ends can join it, since the rest was tried already.
      bool grew = true, first = true, grewAtAll = false;
      while (grew) {
        grew = false;
        Near(i, first);
        first = false;
        for (const int j : near_) {
          if (j == i || !strokes_[j].alive || !TryJoin(i, j)) continue;
          strokes_[j].alive = false;
          grew = grewAtAll = true;
        }
      }
      if (grewAtAll) Register(i);
    }
  }

 private:
  // The cells of the stroke's line from `from` to `to` along it (0 at end a), each once in a row.
  template <typename Visit>
  void AlongCells(const Stroke& s, double from, double to, Visit visit) const {
    const double length = s.Length();
    const double ux = length > 0 ? (s.b.x - s.a.x) / length : 1, uy = length > 0 ? (s.b.y - s.a.y) / length : 0;
    int lastX = -2, lastY = -2;
    for (double t = from;; t += kCell / 2.0) {
      const double tt = std::min(t, to);
      const int cx = FloorToInt((s.a.x + tt * ux) / kCell);
      const int cy = FloorToInt((s.a.y + tt * uy) / kCell);
      if (cx != lastX || cy != lastY) visit(cx, cy);
      lastX = cx;
      lastY = cy;
      if (tt >= to) break;
    }
  }

  std::pmr::vector<int>* Cell(int cx, int cy) {
    if (cx < 0 || cy < 0 || cx >= columns_ || cy >= rows_) return nullptr;
    return &cells_[static_cast<std::size_t>(cy) * columns_ + cx];
  }

  void Register(int i) {
    AlongCells(strokes_[i], 0, strokes_[i].Length(), [&](int cx, int cy) {
      std::pmr::vector<int>* cell = Cell(cx, cy);
      if (cell && (cell->empty() || cell->back() != i)) cell->push_back(i);
    });
  }

  // The strokes near stroke i, into near_: along all of it (`whole`) or beyond its ends.
  void Near(int i, bool whole) {
    ++stamp_;
    near_.clear();
    const auto visit = [&](int cx, int cy) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const std::pmr::vector<int>* cell = Cell(cx + dx, cy + dy);
          if (!cell) continue;
          for (const int j : *cell) {
            if (seen_[j] == stamp_) continue;
            seen_[j] = stamp_;
            near_.push_back(j);
          }
        }
      }
    };
    const double length = strokes_[i].Length();
    if (whole) {
      // A longer stroke looks as far as any gap may be; a short one only as far as it is long,
      // since the longer strokes beside it look for it themselves.
      const double reach = std::min(maxGap_, 2 + length);
      AlongCells(strokes_[i], -reach, length + reach, visit);
    } else {
      AlongCells(strokes_[i], -maxGap_, std::min(length, 1.0 * kCell), visit);
      AlongCells(strokes_[i], std::max(0.0, length - kCell), length + maxGap_, visit);
    }
  }

  bool TryJoin(int i, int j) {
    Stroke& s = strokes_[i];
    const Stroke& o = strokes_[j];
    const double width = std::max(s.Width(), o.Width());
    const double across = options_.straightness + 0.1 * width;
    if (std::abs(s.line.Across(o.a.x, o.a.y)) > across || std::abs(s.line.Across(o.b.x, o.b.y)) > across) return false;
    const double s0 = s.line.Along(s.a.x, s.a.y), s1 = s.line.Along(s.b.x, s.b.y);
    double o0 = s.line.Along(o.a.x, o.a.y), o1 = s.line.Along(o.b.x, o.b.y);
    if (o0 > o1) std::swap(o0, o1);
    const double gap = std::max(o0 - s1, s0 - o1);
    // A short wide piece's direction is known to about its width over its length: the column
    // and the row half of a short oblique dash lie on each other but differ by more than 5
    // degrees. Pieces end to end keep the 5 degrees, or a curve's edges would join as one chord.
    const double shorter = std::min(s.Length(), o.Length());
    const bool onEachOther = shorter > 0 && gap < -0.5 * shorter;
    if (!WithinAngle(s.line, o.line, onEachOther ? std::max(kMaxJoinTangent, width / shorter) : kMaxJoinTangent)) {
      return false;
    }
    if (gap > maxGap_) return false;
    if (gap > 2) {
      const bool after = o0 - s1 > s0 - o1;
      // Between two long pieces half the ink level will do: a scanned stroke fades in places,
      // and a gap of paper does not darken. Short pieces (letters, their halos) need ink. At half
      // the level a blurred halo reads as ink too, so no two samples in a row may miss: a stroke
      // fades a pixel at a time, while the paper between two strokes it crosses (a capacitor's
      // plates) is wider.
      const bool bothLong = std::min(s.Length(), o.Length()) >= 2 * options_.minLength;
      const int darkness = bothLong ? std::max(1, ink_.level / 2) : ink_.level;
      if (!(after ? InkAlong(ink_, s.line, s1, o0, darkness, bothLong)
                  : InkAlong(ink_, s.line, o1, s0, darkness, bothLong)))
        return false;
    }
    Moments both = s.centres;
    both += o.centres;
    const FittedLine line = FitLine(both);
    // The centres of both must still lie on one line: two strokes side by side a few pixels
    // apart are no one stroke, however well their ends line up.
    const double spreadLimit = 0.5 * options_.straightness + 0.1 * width;
    if (line.spread > spreadLimit * spreadLimit) return false;
    const End ends[4] = {s.a, s.b, o.a, o.b};
    for (const End& e : ends) {
      if (std::abs(line.Across(e.x, e.y)) > across) return false;
    }
    s.centres = both;
    s.widthSum += o.widthSum;
    PlaceEnds(s, ends, 4);
    return true;
  }

  std::pmr::vector<Stroke>& strokes_;
  const InkMap& ink_;
  const StrokeOptions& options_;
  int columns_ = 0, rows_ = 0;
  std::pmr::vector<std::pmr::vector<int>> cells_;
  std::pmr::vector<int> seen_;
  std::pmr::vector<int> near_;
  int stamp_ = 0;

  double maxGap_ = 0;
};

// Takes a free end to where the stroke's darkness along its line falls below half its own, at
// most two stroke widths out, and back from there by half the width: the end of the centre
// line under a round cap, or at the centre of a corner.
void SettleEnd(End& end, const End& other, double width, const InkMap& ink, int maxWidth) {
  if (!end.free) return;
  const double length = Distance(end.x - other.x, end.y - other.y);
  if (length <= 0) return;
  const double ux = (end.x - other.x) / length, uy = (end.y - other.y) / length;
  constexpr double kStep = 0.25;
  const auto darkness = [&](double t) { return StrokeDarkness(ink, end.x + t * ux, end.y + t * uy, ux, uy); };
  const double half = 0.5 * EndCoreDarkness(ink, end.x, end.y, ux, uy, length);
  double inside = 0, inValue = darkness(0);
  bool inValueRead = true;
  if (inValue < half) return;
  for (double t = kStep; t <= 2.0 * maxWidth; t += kStep) {
    // Deep in ink the darkness is read only when the next sample falls below half.
    if (SurelyDarkerThan(ink, end.x + t * ux, end.y + t * uy, half)) {
      inside = t;
      inValueRead = false;
      continue;
    }
    const double value = darkness(t);
    if (value < half) {
      if (!inValueRead) inValue = darkness(inside);
      const double edge = inside + kStep * (inValue - half) / std::max(1e-9, inValue - value);
      const double move = std::max(edge - CapBack(width, ink.softEdges), -0.5 * length);
      end.x += move * ux;
      end.y += move * uy;
      return;
    }
    inside = t;
    inValue = value;
    inValueRead = true;
  }
}

}  // namespace

std::vector<StrokeSegment> JoinPieces(std::span<const Piece> columns, std::span<const Piece> rows, const InkMap& ink,
                                      const StrokeOptions& options, std::pmr::memory_resource* memory,
                                      std::vector<StrokeSegment>* shortOnes) {
  const std::size_t count = columns.size() + rows.size();
  std::pmr::vector<Stroke> strokes(memory);
  strokes.reserve(count);
  for (const Piece& p : columns) strokes.push_back(FromPiece(p));
  for (const Piece& p : rows) strokes.push_back(FromPiece(p));
  Joiner(strokes, ink, options, memory).Join();

  std::vector<StrokeSegment> segments;
  for (Stroke& s : strokes) {
    if (!s.alive) continue;
    // Settling takes an end at most two stroke widths out: a piece too short even then is left.
    if (s.Length() + 4.0 * options.maxWidth < options.minLength) continue;
    const End a = s.a, b = s.b;
    SettleEnd(s.a, b, s.Width(), ink, options.maxWidth);
    SettleEnd(s.b, a, s.Width(), ink, options.maxWidth);
    if (s.Length() < options.minLength) {
      if (shortOnes != nullptr) shortOnes->push_back({s.a.x, s.a.y, s.b.x, s.b.y, s.Width()});
      continue;
    }
    segments.push_back({s.a.x, s.a.y, s.b.x, s.b.y, s.Width()});
  }
  PutInListOrder(segments);
  return segments;
}

void PutInListOrder(std::vector<StrokeSegment>& segments) {
  for (StrokeSegment& s : segments) {
    if (s.y0 > s.y1 || (s.y0 == s.y1 && s.x0 > s.x1)) {
      std::swap(s.x0, s.x1);
      std::swap(s.y0, s.y1);
    }
  }
  // Segments from one point (a corner, a junction) are ordered by their other end, so the order
  // does not depend on the steps that added them.
  std::sort(segments.begin(), segments.end(), [](const StrokeSegment& p, const StrokeSegment& q) {
    return std::tie(p.y0, p.x0, p.y1, p.x1, p.width) < std::tie(q.y0, q.x0, q.y1, q.x1, q.width);
  });
}

}  // namespace daljice
