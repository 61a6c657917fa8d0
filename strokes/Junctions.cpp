#include "strokes/Junctions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "strokes/AlongLine.h"
#include "strokes/Geometry.h"
#include "strokes/Joining.h"

namespace daljice {
namespace {

// sin(15 degrees): the crossing of lines nearer parallel lies far from where their ends are known
// (the pieces of one jagged stroke of a scan differ by a few degrees), and their ends stay.
constexpr double kMinSine = 0.258819045102521;
constexpr int kCell = 16;
constexpr double kOnePoint = 0.5;  // px: how near the crossings of three lines must lie to meet as one

struct Point2 {
  double x, y;
};

Point2 EndOf(const StrokeSegment& s, int end) { return end == 0 ? Point2{s.x0, s.y0} : Point2{s.x1, s.y1}; }

void MoveEnd(StrokeSegment& s, int end, Point2 p) {
  (end == 0 ? s.x0 : s.x1) = p.x;
  (end == 0 ? s.y0 : s.y1) = p.y;
}

double Length(const StrokeSegment& s) { return Distance(s.x1 - s.x0, s.y1 - s.y0); }

// The furthest an end of `s` may move to meet `o`: both strokes' widths, each at least a pixel
// (a one-pixel stroke measures a little under one, and its ink steps by whole pixels).
double MoveLimit(double widthS, double widthO) { return std::max(1.0, widthS) + std::max(1.0, widthO); }

// Where the lines of s and o cross, with how far along each from its first end (in pixels);
// none when they are within 5 degrees of parallel.
struct Crossing {
  Point2 at;
  double alongS, alongO;
  double sine;  // of the angle between the lines
};
bool LinesCross(const StrokeSegment& s, const StrokeSegment& o, Crossing& crossing) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, ex = o.x1 - o.x0, ey = o.y1 - o.y0;
  const double ls = Distance(dx, dy), lo = Distance(ex, ey);
  const double cross = dx * ey - dy * ex;
  if (ls <= 0 || lo <= 0 || std::abs(cross) < kMinSine * ls * lo) return false;
  const double rx = o.x0 - s.x0, ry = o.y0 - s.y0;
  const double t = (rx * ey - ry * ex) / cross, u = (rx * dy - ry * dx) / cross;
  crossing = {{s.x0 + t * dx, s.y0 + t * dy}, t * ls, u * lo, std::abs(cross) / (ls * lo)};
  return true;
}

// How far an end may lie beyond the line of a stroke `otherWidth` wide that it meets at an angle
// of sine `sine`, and be drawn back onto it: as far as the other's ink reaches along the end's
// line, and a pixel (the end was settled half its own width back from where its ink ended). An
// end further out had ink of its own beyond the other's: it crosses it (an X with a short arm).
double BeyondLimit(double otherWidth, double sine) { return 0.5 * std::max(1.0, otherWidth) / sine + 1.0; }

// How wide the ink is across the line from `from` to `to`, at two thirds of the way: where an
// end lies beyond the stroke it meets, a stroke that crosses it goes on at its own width, while a
// junction's dot is far wider.
double InkAcross(const InkMap& ink, Point2 from, Point2 to, double reach) {
  const double length = Distance(to.x - from.x, to.y - from.y);
  if (length <= 0) return 0;
  const double ux = (to.x - from.x) / length, uy = (to.y - from.y) / length;
  const Point2 at{from.x + 2.0 / 3.0 * (to.x - from.x), from.y + 2.0 / 3.0 * (to.y - from.y)};
  double across = 0;
  for (const double side : {1.0, -1.0}) {
    double t = 0;
    while (t < reach && DarknessAt(ink, at.x - side * (t + 0.5) * uy, at.y + side * (t + 0.5) * ux) >= ink.level) t += 0.5;
    across += t;
  }
  return across;
}

// Whether the end of stroke s at `end`, beyond the crossing `at` with o's line, may be drawn back
// onto it: when it lies within BeyondLimit, or on a dot at least twice as wide as itself.
bool MayDrawBack(const InkMap& ink, Point2 end, Point2 at, double beyond, double width, double otherWidth,
                 double sine) {
  if (beyond <= BeyondLimit(otherWidth, sine)) return true;
  const double own = std::max(1.0, width);
  return InkAcross(ink, at, end, 4 * own) >= 2 * own + 1;
}

// Whether the stretch from a to b is ink all the way, every half pixel from a on, b included: the
// ink of two strokes that meet runs on, a gap of paper does not. The end a itself is not read: a
// soft stroke's end lies where its fading ink is at half its darkness.
bool InkFromTo(const InkMap& ink, Point2 a, Point2 b) {
  const double length = Distance(b.x - a.x, b.y - a.y);
  const double ux = length > 0 ? (b.x - a.x) / length : 1, uy = length > 0 ? (b.y - a.y) / length : 0;
  const int steps = static_cast<int>(std::ceil(length / 0.5));
  for (int k = std::min(1, steps); k <= steps; ++k) {
    const double t = steps > 0 ? length * k / steps : 0;
    if (StrokeDarkness(ink, a.x + t * ux, a.y + t * uy, ux, uy) < ink.level) return false;
  }
  return true;
}

class UnionFind {
 public:
  explicit UnionFind(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  int Find(int i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  void Join(int i, int j) {
    i = Find(i);
    j = Find(j);
    if (i != j) parent_[std::max(i, j)] = std::min(i, j);
  }

 private:
  std::vector<int> parent_;
};

// The segments near each point, by cells of kCell pixels each segment passes through.
class Cells {
 public:
  Cells(const std::vector<StrokeSegment>& segments, const InkMap& ink)
      : columns_(ink.width / kCell + 1), rows_(ink.height / kCell + 1),
        cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)), seen_(segments.size(), -1) {
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const StrokeSegment& s = segments[i];
      const double length = Length(s);
      const int steps = static_cast<int>(std::ceil(length / (kCell / 4.0)));
      for (int k = 0; k <= steps; ++k) {
        const double t = steps > 0 ? static_cast<double>(k) / steps : 0;
        std::vector<int>* cell = Cell(FloorToInt((s.x0 + t * (s.x1 - s.x0)) / kCell),
                                      FloorToInt((s.y0 + t * (s.y1 - s.y0)) / kCell));
        if (cell && (cell->empty() || cell->back() != static_cast<int>(i))) cell->push_back(static_cast<int>(i));
      }
    }
  }

  // The segments that pass through a cell within `reach` cells of the one holding p, each once.
  void Near(Point2 p, int reach, std::vector<int>& out) {
    out.clear();
    ++stamp_;
    const int cx = FloorToInt(p.x / kCell), cy = FloorToInt(p.y / kCell);
    for (int y = cy - reach; y <= cy + reach; ++y) {
      for (int x = cx - reach; x <= cx + reach; ++x) {
        const std::vector<int>* cell = Cell(x, y);
        if (cell == nullptr) continue;
        for (const int i : *cell) {
          if (seen_[i] == stamp_) continue;
          seen_[i] = stamp_;
          out.push_back(i);
        }
      }
    }
    std::sort(out.begin(), out.end());
  }

 private:
  std::vector<int>* Cell(int x, int y) const {
    if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return nullptr;
    return const_cast<std::vector<int>*>(&cells_[static_cast<std::size_t>(y) * columns_ + x]);
  }

  int columns_, rows_;
  std::vector<std::vector<int>> cells_;
  std::vector<int> seen_;  // the stamp of the last look that took each segment
  int stamp_ = 0;
};

struct Tee {
  int bar = -1;
  double move = 0;
};

}  // namespace

void MeetAtJunctions(std::vector<StrokeSegment>& segments, const InkMap& ink) {
  if (segments.size() < 2) return;
  double widest = 1;
  for (const StrokeSegment& s : segments) widest = std::max(widest, s.width);
  // An end moves at most the two widths, and the other segment's end or inside lies as far again.
  const int reach = static_cast<int>(std::ceil(4 * widest / kCell));
  Cells cells(segments, ink);

  // Every decision is taken on the segments as found, then applied: the order does not matter.
  const int ends = static_cast<int>(2 * segments.size());
  UnionFind corners(static_cast<std::size_t>(ends));
  std::vector<char> inCorner(static_cast<std::size_t>(ends), 0);
  std::vector<Tee> tees(static_cast<std::size_t>(ends));
  std::vector<int> near;
  for (int i = 0; i < static_cast<int>(segments.size()); ++i) {
    const StrokeSegment& s = segments[i];
    const double ls = Length(s);
    for (int e = 0; e < 2; ++e) {
      const Point2 end = EndOf(s, e);
      cells.Near(end, reach, near);
      for (const int j : near) {
        if (j == i) continue;
        const StrokeSegment& o = segments[j];
        Crossing c;
        if (!LinesCross(s, o, c)) continue;
        const double limit = MoveLimit(s.width, o.width);

        const double move = Distance(c.at.x - end.x, c.at.y - end.y);
        // The crossing must lie at this end: past it, or inside by no more than the limit.
        const double fromEnd = e == 0 ? c.alongS : ls - c.alongS;
        if (move > limit || fromEnd > 0.5 * ls) continue;
        if (fromEnd > 0 && !MayDrawBack(ink, end, c.at, fromEnd, s.width, o.width, c.sine)) continue;
        const double lo = Length(o);
        if (c.alongO < -limit || c.alongO > lo + limit) continue;
        const int oe = c.alongO < 0.5 * lo ? 0 : 1;
        const double toOtherEnd = oe == 0 ? std::abs(c.alongO) : std::abs(lo - c.alongO);
        const Point2 otherEnd = EndOf(o, oe);
        // The two strokes' ink meets when it runs on from the end to the crossing, or, at a
        // corner, from one end to the other (a corner's inner edge may be all its ink holds).
        const bool inkToCrossing = InkFromTo(ink, end, c.at);
        if (toOtherEnd > limit) {
          if (!inkToCrossing) continue;
          Tee& tee = tees[2 * i + e];
          if (tee.bar < 0 || move < tee.move) tee = {j, move};
          continue;
        }
        // A corner: the other's end goes to the crossing as well, over ink, and from no further.
        if (j < i) continue;  // the pair was looked at from the other's end
        const bool otherBeyond = oe == 0 ? c.alongO > 0 : c.alongO < lo;
        if (Distance(c.at.x - otherEnd.x, c.at.y - otherEnd.y) > limit ||
            (otherBeyond && !MayDrawBack(ink, otherEnd, c.at, toOtherEnd, o.width, s.width, c.sine)))
          continue;
        // The ink meets at the crossing, or the ends' ink meets and the crossing lies at the ink
        // (a corner's inner edge may be all its ink holds).
        const bool inkAtCrossing = DarkestAround(ink, RoundToInt(c.at.x), RoundToInt(c.at.y)) >= ink.level;
        if (!(inkToCrossing && InkFromTo(ink, otherEnd, c.at)) && !(inkAtCrossing && InkFromTo(ink, end, otherEnd))) continue;
        corners.Join(2 * i + e, 2 * j + oe);
        inCorner[2 * i + e] = inCorner[2 * j + oe] = 1;
      }
    }
  }

  // Each corner's ends go to one point: the crossing of their lines, or of three or more the
  // mean of their crossings, when no end goes further than its limit and no segment is in it twice.
  std::vector<std::vector<int>> groups(static_cast<std::size_t>(ends));
  for (int k = 0; k < ends; ++k) {
    if (inCorner[k]) groups[corners.Find(k)].push_back(k);
  }
  std::vector<char> moved(static_cast<std::size_t>(ends), 0);
  std::vector<std::pair<int, Point2>> moves;
  for (const std::vector<int>& group : groups) {
    if (group.size() < 2) continue;
    double widestHere = 0;
    std::vector<Point2> crossings;
    bool twice = false;
    for (std::size_t a = 0; a < group.size(); ++a) {
      widestHere = std::max(widestHere, segments[group[a] / 2].width);
      for (std::size_t b = a + 1; b < group.size(); ++b) {
        if (group[a] / 2 == group[b] / 2) twice = true;
        Crossing c;
        if (LinesCross(segments[group[a] / 2], segments[group[b] / 2], c)) crossings.push_back(c.at);
      }
    }
    if (twice || crossings.empty()) continue;
    Point2 at{0, 0};
    for (const Point2& c : crossings) {
      at.x += c.x / static_cast<double>(crossings.size());
      at.y += c.y / static_cast<double>(crossings.size());
    }
    if (crossings.size() == 1) at = crossings.front();
    // Three or more lines meet at a point only when they cross near one: else the ends would
    // leave their lines, and in a dense drawing a corner would pull in its neighbours'.
    bool onePoint = true;
    for (const Point2& c : crossings) onePoint = onePoint && Distance(c.x - at.x, c.y - at.y) <= kOnePoint;
    if (!onePoint) continue;
    bool near = true;
    for (const int k : group) {
      const Point2 end = EndOf(segments[k / 2], k % 2);
      if (Distance(at.x - end.x, at.y - end.y) > MoveLimit(segments[k / 2].width, widestHere)) near = false;
    }
    if (!near) continue;
    for (const int k : group) {
      moves.push_back({k, at});
      moved[k] = 1;
    }
  }
  for (const auto& [k, at] : moves) MoveEnd(segments[k / 2], k % 2, at);
  // The stems after the corners: a corner of three lines moves its ends off their lines, so a
  // bar's line may have turned a little.
  moves.clear();
  for (int k = 0; k < ends; ++k) {
    if (moved[k] || tees[k].bar < 0) continue;
    const StrokeSegment& stem = segments[k / 2];
    Crossing c;
    if (!LinesCross(stem, segments[tees[k].bar], c)) continue;
    const Point2 end = EndOf(stem, k % 2);
    if (Distance(c.at.x - end.x, c.at.y - end.y) <= MoveLimit(stem.width, segments[tees[k].bar].width)) moves.push_back({k, c.at});
  }
  for (const auto& [k, at] : moves) MoveEnd(segments[k / 2], k % 2, at);
  PutInListOrder(segments);
}

}  // namespace daljice
