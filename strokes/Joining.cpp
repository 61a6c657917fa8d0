#include "strokes/Joining.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace daljice {
namespace {

constexpr double kMaxJoinAngle = 5.0 * 3.14159265358979323846 / 180.0;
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
  double Length() const { return std::hypot(b.x - a.x, b.y - a.y); }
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

// Whether ink lies within half a pixel of (x, y) across the line of direction (ux, uy).
bool InkNear(const InkMap& ink, double x, double y, double ux, double uy) {
  for (const double side : {0.0, 0.5, -0.5}) {
    const double px = x - side * uy, py = y + side * ux;
    if (ink.Ink(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)))) return true;
  }
  return false;
}

// Whether the stretch of `line` from `from` to `to` (along it) is ink for four fifths of its length.
bool InkAlong(const InkMap& ink, const FittedLine& line, double from, double to) {
  int steps = 0, inked = 0;
  for (double t = from + 0.5; t < to; t += 1.0) {
    ++steps;
    if (InkNear(ink, line.X(t), line.Y(t), line.ux, line.uy)) ++inked;
  }
  return steps == 0 || inked * 5 >= steps * 4;
}

class Joiner {
 public:
  Joiner(std::vector<Stroke> strokes, const InkMap& ink, const StrokeOptions& options)
      : strokes_(std::move(strokes)), ink_(ink), options_(options) {
    columns_ = ink.width / kCell + 1;
    rows_ = ink.height / kCell + 1;
    cells_.resize(static_cast<std::size_t>(columns_) * rows_);
    seen_.assign(strokes_.size(), -1);
    maxGap_ = 3.0 * options.maxWidth;
    for (std::size_t i = 0; i < strokes_.size(); ++i) Register(static_cast<int>(i));
  }

  std::vector<Stroke> Join() {
    std::vector<int> order(strokes_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int i, int j) { return strokes_[i].centres.n > strokes_[j].centres.n; });
    for (const int i : order) {
      if (!strokes_[i].alive) continue;
      bool grew = true;
      while (grew) {
        grew = false;
        for (const int j : Near(i)) {
          if (j == i || !strokes_[j].alive || !TryJoin(i, j)) continue;
          strokes_[j].alive = false;
          grew = true;
        }
        if (grew) Register(i);
      }
    }
    std::vector<Stroke> joined;
    for (const Stroke& s : strokes_) {
      if (s.alive) joined.push_back(s);
    }
    return joined;
  }

 private:
  template <typename Visit>
  void AlongCells(const Stroke& s, double extend, Visit visit) const {
    const double length = s.Length();
    const double ux = length > 0 ? (s.b.x - s.a.x) / length : 1, uy = length > 0 ? (s.b.y - s.a.y) / length : 0;
    for (double t = -extend;; t += kCell / 2.0) {
      const double tt = std::min(t, length + extend);
      const int cx = static_cast<int>(std::floor((s.a.x + tt * ux) / kCell));
      const int cy = static_cast<int>(std::floor((s.a.y + tt * uy) / kCell));
      visit(cx, cy);
      if (tt >= length + extend) break;
    }
  }

  std::vector<int>* Cell(int cx, int cy) {
    if (cx < 0 || cy < 0 || cx >= columns_ || cy >= rows_) return nullptr;
    return &cells_[static_cast<std::size_t>(cy) * columns_ + cx];
  }

  void Register(int i) {
    AlongCells(strokes_[i], 0, [&](int cx, int cy) {
      std::vector<int>* cell = Cell(cx, cy);
      if (cell && (cell->empty() || cell->back() != i)) cell->push_back(i);
    });
  }

  std::vector<int> Near(int i) {
    ++stamp_;
    std::vector<int> found;
    AlongCells(strokes_[i], maxGap_, [&](int cx, int cy) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const std::vector<int>* cell = Cell(cx + dx, cy + dy);
          if (!cell) continue;
          for (const int j : *cell) {
            if (seen_[j] == stamp_) continue;
            seen_[j] = stamp_;
            found.push_back(j);
          }
        }
      }
    });
    return found;
  }

  bool TryJoin(int i, int j) {
    Stroke& s = strokes_[i];
    const Stroke& o = strokes_[j];
    if (LineAngle(s.line, o.line) > kMaxJoinAngle) return false;
    const double across = options_.straightness + 0.25 * std::max(s.Width(), o.Width());
    if (std::abs(s.line.Across(o.a.x, o.a.y)) > across || std::abs(s.line.Across(o.b.x, o.b.y)) > across) return false;
    const double s0 = s.line.Along(s.a.x, s.a.y), s1 = s.line.Along(s.b.x, s.b.y);
    double o0 = s.line.Along(o.a.x, o.a.y), o1 = s.line.Along(o.b.x, o.b.y);
    if (o0 > o1) std::swap(o0, o1);
    const double gap = std::max(o0 - s1, s0 - o1);
    if (gap > maxGap_) return false;
    if (gap > 2) {
      const bool after = o0 - s1 > s0 - o1;
      if (!(after ? InkAlong(ink_, s.line, s1, o0) : InkAlong(ink_, s.line, o1, s0))) return false;
    }
    Moments both = s.centres;
    both += o.centres;
    const FittedLine line = FitLine(both);
    const End ends[4] = {s.a, s.b, o.a, o.b};
    for (const End& e : ends) {
      if (std::abs(line.Across(e.x, e.y)) > across) return false;
    }
    s.centres = both;
    s.widthSum += o.widthSum;
    PlaceEnds(s, ends, 4);
    return true;
  }

  std::vector<Stroke> strokes_;
  const InkMap& ink_;
  const StrokeOptions& options_;
  int columns_ = 0, rows_ = 0;
  std::vector<std::vector<int>> cells_;
  std::vector<int> seen_;
  int stamp_ = 0;
  double maxGap_ = 0;
};

// The darkness at (x, y), interpolated between the four pixels round it.
double DarknessAt(const InkMap& ink, double x, double y) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  const auto at = [&](int px, int py) { return ink.Contains(px, py) ? ink.Darkness(px, py) : 0; };
  return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) + fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
}

// The darkness of the stroke at a point of its centre line: the darkest within half a pixel
// across, since a one-pixel stroke's pixels step from one side of its line to the other.
double StrokeDarkness(const InkMap& ink, double x, double y, double ux, double uy) {
  double best = 0;
  for (const double side : {0.0, 0.5, -0.5}) best = std::max(best, DarknessAt(ink, x - side * uy, y + side * ux));
  return best;
}

// Takes a free end to where the stroke's darkness along its line falls below half its own, at
// most two stroke widths out, and back from there by half the width: the end of the centre
// line under a round cap, or at the centre of a corner.
void SettleEnd(End& end, const End& other, double width, const InkMap& ink, int maxWidth) {
  if (!end.free) return;
  const double length = std::hypot(end.x - other.x, end.y - other.y);
  if (length <= 0) return;
  const double ux = (end.x - other.x) / length, uy = (end.y - other.y) / length;
  constexpr double kStep = 0.25;
  const auto darkness = [&](double t) { return StrokeDarkness(ink, end.x + t * ux, end.y + t * uy, ux, uy); };
  double core = 0;
  for (double t = -std::min(2.0, length); t <= 0; t += kStep) core = std::max(core, darkness(t));
  const double half = 0.5 * core;
  double inside = 0, inValue = darkness(0);
  if (inValue < half) return;
  for (double t = kStep; t <= 2.0 * maxWidth; t += kStep) {
    const double value = darkness(t);
    if (value < half) {
      const double edge = inside + kStep * (inValue - half) / std::max(1e-9, inValue - value);
      const double move = std::max(edge - 0.5 * std::max(0.0, width - 1) - 0.25, -0.5 * length);
      end.x += move * ux;
      end.y += move * uy;
      return;
    }
    inside = t;
    inValue = value;
  }
}

}  // namespace

std::vector<StrokeSegment> JoinPieces(const std::vector<Piece>& pieces, const InkMap& ink, const StrokeOptions& options) {
  std::vector<Stroke> strokes;
  strokes.reserve(pieces.size());
  for (const Piece& p : pieces) strokes.push_back(FromPiece(p));
  std::vector<Stroke> joined = Joiner(std::move(strokes), ink, options).Join();

  std::vector<StrokeSegment> segments;
  for (Stroke& s : joined) {
    const End a = s.a, b = s.b;
    SettleEnd(s.a, b, s.Width(), ink, options.maxWidth);
    SettleEnd(s.b, a, s.Width(), ink, options.maxWidth);
    if (s.Length() < options.minLength) continue;
    StrokeSegment segment{s.a.x, s.a.y, s.b.x, s.b.y, s.Width()};
    if (segment.y0 > segment.y1 || (segment.y0 == segment.y1 && segment.x0 > segment.x1)) {
      std::swap(segment.x0, segment.x1);
      std::swap(segment.y0, segment.y1);
    }
    segments.push_back(segment);
  }
  std::sort(segments.begin(), segments.end(), [](const StrokeSegment& p, const StrokeSegment& q) {
    return p.y0 != q.y0 ? p.y0 < q.y0 : p.x0 < q.x0;
  });
  return segments;
}

}  // namespace daljice
