#include "strokes/Dashes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "strokes/AlongLine.h"
#include "strokes/Joining.h"

namespace daljice {
namespace {

// Half a pixel: between two samples the darkness of a stroke's edge changes linearly (it is
// interpolated between pixels), so the crossing of half falls where the line between them says.
constexpr double kStep = 0.5;
constexpr int kShortPiecesInARow = 3;
constexpr int kDashesInALine = 4;
constexpr double kShortestDash = 3;
// How far a short dash's own direction may be off its neighbour's: a one-pixel dash six pixels
// long that steps a row halfway is fitted some ten degrees off its line.
constexpr double kDashTurnSine = 0.3420201433256687;  // sin(20 degrees)
constexpr double kDashDrift = 0.2;                     // across per pixel along, for the same reason

// What lies on a segment's line beyond one of its ends, t measured outwards from the end.
struct Beyond {
  bool inkFollows = false;   // past paper, ink begins within minLength
  bool shortStretch = false;  // that ink is a stretch shorter than minLength, ending in paper
  double from = 0, to = 0;    // the stretch, at half darkness
  bool goesOn = false;        // more ink after the stretch, within twice minLength
};

// Where the darkness crosses `half` between t - kStep (value `before`) and t (value `now`), on
// opposite sides of it.
double Crossing(double t, double before, double now, double half) {
  return t - kStep + kStep * (half - before) / (now - before);
}

// A stretch of paper between two of ink, as a dashed line's gaps are: at least a pixel long,
// and nearly white at its lightest, where a one-pixel stroke stepping off the line (a curve
// leaving its chord) only dims between its pixels.
struct Gap {
  double from = 0, lightest = 0;
  bool Real(double to, double half) const { return to - from >= 1 && lightest <= 0.5 * half; }
};

Beyond ReadBeyond(const InkMap& ink, double ex, double ey, double ux, double uy, double half, double minLength) {
  const auto darkness = [&](double t) { return StrokeDarkness(ink, ex + t * ux, ey + t * uy, ux, uy); };
  Beyond beyond;
  enum { kOwnInk, kGapBefore, kStretch, kGapAfter } state = kOwnInk;
  Gap gap;
  double before = darkness(0);
  bool beforeExact = true;
  int boundX = -1, boundY = -1, boundValue = 0;
  if (before < half) {
    state = kGapBefore;
    gap = {0, before};
  }
  double ahead = 0, aheadAt = -1;  // a sample read in advance, and where
  for (double t = kStep; t <= 2 * minLength; t += kStep) {
    const bool inGap = state == kGapBefore || state == kGapAfter;
    if (!inGap) {
      if (state == kOwnInk && t > minLength) return beyond;  // the line runs on in ink: a corner, a crossing
      if (state == kStretch && t - beyond.from >= minLength) return beyond;
      // Within ink, a sample below half between two inked ones a pixel apart is a dip, never a
      // gap (a gap is at least a pixel long, which needs both at exactly half): it is read only
      // when the one after it is paper.
      if (t != aheadAt && t + kStep <= 2 * minLength) {
        ahead = darkness(t + kStep);
        aheadAt = t + kStep;
        if (ahead >= half && (ahead > half || before > half)) {
          before = ahead;
          t += kStep;
          continue;
        }
      }
    }
    // In a gap most samples are paper beyond doubt, and then an upper bound of their darkness
    // does (a gap is told by its lightest); a crossing into ink needs both samples exact.
    int bound = 255;
    if (inGap) {
      // Samples half a pixel apart share their nearest pixel about every other time.
      const int cx = RoundToInt(ex + t * ux), cy = RoundToInt(ey + t * uy);
      if (cx != boundX || cy != boundY) {
        boundX = cx;
        boundY = cy;
        boundValue = DarkestAround(ink, cx, cy);
      }
      bound = boundValue;
    }
    const double now = bound < half ? bound : t == aheadAt ? ahead : darkness(t);
    const bool inked = now >= half;
    if (inked && !beforeExact) before = darkness(t - kStep);
    beforeExact = bound >= half;
    const double previous = before;
    before = now;
    // Ink: the segment's own, or the stretch. Where it gives way to paper, a gap begins.
    if (!inGap) {
      if (!inked) {
        gap = {Crossing(t, previous, now, half), now};
        state = state == kOwnInk ? kGapBefore : kGapAfter;
      }
      continue;
    }
    // A gap, before the stretch or after it, until ink comes again.
    if (!inked) {
      gap.lightest = std::min(gap.lightest, now);
      continue;
    }
    const double inkFrom = Crossing(t, previous, now, half);
    if (!gap.Real(inkFrom, half)) {
      state = state == kGapBefore ? kOwnInk : kStretch;  // the ink before the gap, dimmed for a moment
    } else if (state == kGapAfter) {
      beyond.to = gap.from;
      beyond.shortStretch = true;
      beyond.goesOn = true;
      return beyond;
    } else {
      if (inkFrom > minLength) return beyond;
      beyond.inkFollows = true;
      beyond.from = inkFrom;
      state = kStretch;
    }
  }
  if (state == kGapAfter && gap.Real(2 * minLength, half)) {
    beyond.to = gap.from;
    beyond.shortStretch = true;
  }
  return beyond;
}

// Whether no ink lies off the line near the stretch [from, to] of the line through (ex, ey)
// along (ux, uy): none more than `onLine` across it and within `reach` of the stretch. Ink on
// the line itself is the stretch, or was read as paper along the line.
bool StandsAlone(const InkMap& ink, double ex, double ey, double ux, double uy, double from, double to, double onLine,
                 double reach, double half) {
  const double ax = ex + (from - reach) * ux, ay = ey + (from - reach) * uy;
  const double bx = ex + (to + reach) * ux, by = ey + (to + reach) * uy;
  const int x0 = FloorToInt(std::min(ax, bx) - reach), x1 = FloorToInt(std::max(ax, bx) + reach) + 1;
  const int y0 = FloorToInt(std::min(ay, by) - reach), y1 = FloorToInt(std::max(ay, by) + reach) + 1;
  for (int y = std::max(0, y0); y <= std::min(ink.height - 1, y1); ++y) {
    for (int x = std::max(0, x0); x <= std::min(ink.width - 1, x1); ++x) {
      if (ink.Darkness(x, y) < half) continue;
      const double along = (x - ex) * ux + (y - ey) * uy;
      const double across = std::abs((y - ey) * ux - (x - ex) * uy);
      if (across > onLine && across <= reach && along >= from - reach && along <= to + reach) return false;
    }
  }
  return true;
}

// The short pieces beyond the ends of `segments`, in their order.
std::vector<StrokeSegment> ShortPiecesBeyond(std::span<const StrokeSegment> segments, const InkMap& ink,
                                             const StrokeOptions& options) {
  std::vector<StrokeSegment> found;
  for (const StrokeSegment& s : segments) {
    const double length = Distance(s.x1 - s.x0, s.y1 - s.y0);
    if (length <= 0) continue;
    const double ux = (s.x1 - s.x0) / length, uy = (s.y1 - s.y0) / length;
    // Each end's side: the end, and the direction out of the segment.
    const double ends[2][4] = {{s.x0, s.y0, -ux, -uy}, {s.x1, s.y1, ux, uy}};
    Beyond beyond[2];
    double half[2];
    for (int e = 0; e < 2; ++e) {
      const auto [ex, ey, dx, dy] = ends[e];
      half[e] = 0.5 * EndCoreDarkness(ink, ex, ey, dx, dy, length);
      beyond[e] = half[e] > 0 ? ReadBeyond(ink, ex, ey, dx, dy, half[e], options.minLength) : Beyond{};
    }
    for (int e = 0; e < 2; ++e) {
      double ex = ends[e][0], ey = ends[e][1];
      const double dx = ends[e][2], dy = ends[e][3];
      Beyond b = beyond[e];
      bool goesOn = b.goesOn || beyond[1 - e].inkFollows;
      // Short pieces may follow each other (two dots, a dot and a last dash): each found one
      // reads on from its far edge, the line going on through it.
      for (int k = 0; k < kShortPiecesInARow && b.shortStretch && goesOn; ++k) {
        if (!StandsAlone(ink, ex, ey, dx, dy, b.from, b.to, 0.5 * s.width + 0.5, 0.5 * s.width + 1.5, half[e])) break;
        const double back = CapBack(s.width, ink.softEdges);
        double from = b.from + back, to = b.to - back;
        if (to - from < 1) {
          const double mid = 0.5 * (b.from + b.to);
          from = mid - 0.5;
          to = mid + 0.5;
        }
        found.push_back({ex + from * dx, ey + from * dy, ex + to * dx, ey + to * dy, s.width});
        ex += b.to * dx;
        ey += b.to * dy;
        b = ReadBeyond(ink, ex, ey, dx, dy, half[e], options.minLength);
        goesOn = true;
      }
    }
  }
  return found;
}

// Items by the square cell of the picture they lie in, built by counting them cell by cell and
// read by the nine cells round a point: a point's neighbours within a cell's width.
class CellGrid {
 public:
  CellGrid(const InkMap& ink, double size)
      : size_(size),
        columns_(static_cast<int>(std::ceil(ink.width / size)) + 1),
        rows_(static_cast<int>(std::ceil(ink.height / size)) + 1) {}

  // Puts `item` in the cell of (x, y), once for each cell however often it is put there.
  void Put(double x, double y, int item) {
    const int cell = CellOf(x, y);
    if (!placed_.empty() && placed_.back() == std::pair{cell, item}) return;
    placed_.push_back({cell, item});
  }

  // Sorts the items by cell, counting: after it, no more Put.
  void Build() {
    starts_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
    for (const auto& [cell, item] : placed_) ++starts_[cell + 1];
    for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
    items_.resize(placed_.size());
    std::vector<int> next(starts_.begin(), starts_.end() - 1);
    for (const auto& [cell, item] : placed_) items_[next[cell]++] = item;
    placed_.clear();
    placed_.shrink_to_fit();
  }

  // Calls `visit` with the items of the nine cells round (x, y), until it returns true; whether
  // one did.
  template <typename Visit>
  bool AnyNear(double x, double y, Visit visit) const {
    const int column = ColumnOf(x), row = RowOf(y);
    for (int r = std::max(0, row - 1); r <= std::min(rows_ - 1, row + 1); ++r) {
      for (int c = std::max(0, column - 1); c <= std::min(columns_ - 1, column + 1); ++c) {
        const int cell = r * columns_ + c;
        for (int k = starts_[cell]; k < starts_[cell + 1]; ++k)
          if (visit(items_[k])) return true;
      }
    }
    return false;
  }

  double Size() const { return size_; }

 private:
  int ColumnOf(double x) const { return std::clamp(static_cast<int>(std::floor(x / size_)), 0, columns_ - 1); }
  int RowOf(double y) const { return std::clamp(static_cast<int>(std::floor(y / size_)), 0, rows_ - 1); }
  int CellOf(double x, double y) const { return RowOf(y) * columns_ + ColumnOf(x); }

  double size_;
  int columns_, rows_;
  std::vector<std::pair<int, int>> placed_;
  std::vector<int> starts_, items_;
};

double DistanceToSegment(double x, double y, const StrokeSegment& s) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / length2, 0.0, 1.0) : 0.0;
  return Distance(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

// The listed segments by where they pass: whether one passes within a pixel of a point.
class ListedNear {
 public:
  ListedNear(const std::vector<StrokeSegment>& segments, const InkMap& ink) : segments_(segments), grid_(ink, 16) {
    // Samples half a cell apart put every point within a pixel of a segment in one of the nine
    // cells round a sample's.
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const StrokeSegment& s = segments[i];
      const int steps = static_cast<int>(std::ceil(Distance(s.x1 - s.x0, s.y1 - s.y0) / (0.5 * grid_.Size())));
      for (int k = 0; k <= steps; ++k) {
        const double t = steps > 0 ? static_cast<double>(k) / steps : 0;
        grid_.Put(s.x0 + t * (s.x1 - s.x0), s.y0 + t * (s.y1 - s.y0), static_cast<int>(i));
      }
    }
    grid_.Build();
  }

  bool Holds(double x, double y) const {
    return grid_.AnyNear(x, y, [&](int i) { return DistanceToSegment(x, y, segments_[i]) <= 1; });
  }

 private:
  const std::vector<StrokeSegment>& segments_;
  CellGrid grid_;
};

// A piece too short to list, as a dash of a dashed line of short dashes.
struct Dash {
  StrokeSegment s;
  double cx = 0, cy = 0, ux = 1, uy = 0, length = 0;
  double half = 0;            // half the darkness of its core, once its row is read
  int nearest[2] = {-1, -1};  // the nearest dash before it along its line, and after
  int linked[2] = {-1, -1};   // those of them that have it as their nearest in turn
};

std::vector<Dash> PossibleDashes(std::span<const StrokeSegment> shortOnes) {
  std::vector<Dash> dashes;
  for (const StrokeSegment& s : shortOnes) {
    Dash d;
    d.s = s;
    d.length = Distance(s.x1 - s.x0, s.y1 - s.y0);
    if (d.length < kShortestDash) continue;
    d.ux = (s.x1 - s.x0) / d.length;
    d.uy = (s.y1 - s.y0) / d.length;
    d.cx = 0.5 * (s.x0 + s.x1);
    d.cy = 0.5 * (s.y0 + s.y1);
    dashes.push_back(d);
  }
  return dashes;
}

// Each dash's nearest neighbour on either side along its line (by the gap between them), then
// the links both ways.
void LinkNeighbours(std::vector<Dash>& dashes, const InkMap& ink, const StrokeOptions& options) {
  // Neighbours' centres lie at most half a dash, a gap and half a dash apart: a grid of cells
  // that wide finds them in the nine cells round a dash's own.
  CellGrid grid(ink, 2 * options.minLength);
  for (std::size_t i = 0; i < dashes.size(); ++i) grid.Put(dashes[i].cx, dashes[i].cy, static_cast<int>(i));
  grid.Build();
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    Dash& a = dashes[i];
    double best[2] = {options.minLength, options.minLength};
    grid.AnyNear(a.cx, a.cy, [&](int j) {
      if (j == static_cast<int>(i)) return false;
      const Dash& b = dashes[j];
      const double dx = b.cx - a.cx, dy = b.cy - a.cy;
      const double along = dx * a.ux + dy * a.uy;
      const double gap = std::abs(along) - 0.5 * (a.length + b.length);
      if (gap < 1 || gap > best[along > 0]) return false;
      const double tolerance = options.straightness + 0.25 * std::max(a.s.width, b.s.width);
      if (std::abs(dy * a.ux - dx * a.uy) > tolerance + kDashDrift * std::abs(along)) return false;
      if (std::abs(a.ux * b.uy - a.uy * b.ux) > kDashTurnSine) return false;
      best[along > 0] = gap;
      a.nearest[along > 0] = j;
      return false;
    });
  }
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    for (int side = 0; side < 2; ++side) {
      const int j = dashes[i].nearest[side];
      if (j < 0) continue;
      const Dash& b = dashes[j];
      const bool aheadOfB = (dashes[i].cx - b.cx) * b.ux + (dashes[i].cy - b.cy) * b.uy > 0;
      if (b.nearest[aheadOfB] == static_cast<int>(i)) dashes[i].linked[side] = j;
    }
  }
}

// The linked dashes in rows of at least kDashesInALine, each row in its order along the line; a
// ring is no row.
std::vector<std::vector<int>> RowsOfDashes(const std::vector<Dash>& dashes) {
  std::vector<std::vector<int>> rows;
  std::vector<bool> taken(dashes.size(), false);
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    if (taken[i] || (dashes[i].linked[0] >= 0 && dashes[i].linked[1] >= 0)) continue;
    std::vector<int> row;
    for (int at = static_cast<int>(i), from = -1; at >= 0 && !taken[at];) {
      taken[at] = true;
      row.push_back(at);
      const int next = dashes[at].linked[0] == from ? dashes[at].linked[1] : dashes[at].linked[0];
      from = at;
      at = next;
    }
    if (static_cast<int>(row.size()) >= kDashesInALine) rows.push_back(std::move(row));
  }
  return rows;
}

// Half the darkness of the dash's core: the darkest along its line, every half pixel.
double HalfDarkness(const InkMap& ink, const Dash& d) {
  double core = 0;
  for (double t = 0; t <= d.length; t += kStep)
    core = std::max(core, StrokeDarkness(ink, d.s.x0 + t * d.ux, d.s.y0 + t * d.uy, d.ux, d.uy));
  return 0.5 * core;
}

// The parts of a row between its dashes that do not stand alone (a letter's stroke beside the
// line, a crossing); each dash read gets its half darkness.
std::vector<std::vector<int>> StandingParts(std::vector<Dash>& dashes, const std::vector<int>& row, const InkMap& ink) {
  std::vector<std::vector<int>> parts(1);
  for (const int i : row) {
    Dash& d = dashes[i];
    d.half = HalfDarkness(ink, d);
    const bool alone = d.half > 0 && StandsAlone(ink, d.s.x0, d.s.y0, d.ux, d.uy, 0, d.length, 0.5 * d.s.width + 0.5,
                                                 0.5 * d.s.width + 1.5, d.half);
    if (alone) {
      parts.back().push_back(i);
    } else if (!parts.back().empty()) {
      parts.emplace_back();
    }
  }
  return parts;
}

// The line of a row of dashes standing alone when they make a dashed line (Dashes.h).
std::optional<FittedLine> DashedLineOf(const std::vector<Dash>& dashes, const std::vector<int>& row, const InkMap& ink,
                                       const StrokeOptions& options) {
  if (static_cast<int>(row.size()) < kDashesInALine) return std::nullopt;
  Moments ends;
  double width = 0;
  std::vector<double> halves;
  for (const int i : row) {
    halves.push_back(dashes[i].half);
    ends.Add(dashes[i].s.x0, dashes[i].s.y0);
    ends.Add(dashes[i].s.x1, dashes[i].s.y1);
    width = std::max(width, dashes[i].s.width);
  }
  const FittedLine line = FitLine(ends);
  const double tolerance = options.straightness + 0.25 * width;
  std::vector<std::pair<double, double>> spans;  // each dash's stretch along the line
  for (const int i : row) {
    const StrokeSegment& s = dashes[i].s;
    if (std::abs(line.Across(s.x0, s.y0)) > tolerance || std::abs(line.Across(s.x1, s.y1)) > tolerance) return std::nullopt;
    const double a = line.Along(s.x0, s.y0), b = line.Along(s.x1, s.y1);
    spans.push_back({std::min(a, b), std::max(a, b)});
  }
  std::sort(spans.begin(), spans.end());
  if (spans.back().second - spans.front().first < 3 * options.minLength) return std::nullopt;
  std::nth_element(halves.begin(), halves.begin() + halves.size() / 2, halves.end());
  const double half = halves[halves.size() / 2];
  double shortest = options.minLength, longest = 0;
  for (std::size_t k = 0; k + 1 < spans.size(); ++k) {
    const double from = spans[k].second, to = spans[k + 1].first;
    if (to - from < 1 || to - from > options.minLength) return std::nullopt;
    shortest = std::min(shortest, to - from);
    longest = std::max(longest, to - from);
    Gap gap{from, half};
    for (double t = from + kStep; t < to; t += kStep)
      gap.lightest = std::min(gap.lightest, StrokeDarkness(ink, line.X(t), line.Y(t), line.ux, line.uy));
    if (!gap.Real(to, half)) return std::nullopt;
  }
  if (longest > 2 * shortest + 2) return std::nullopt;
  return line;
}

// Adds to `segments` those of `found` through whose centre no listed segment passes already, and
// puts the list in order.
void AddUnlisted(std::vector<StrokeSegment>& segments, const std::vector<StrokeSegment>& found, const InkMap& ink) {
  if (found.empty()) return;
  const ListedNear listed(segments, ink);
  std::vector<StrokeSegment> fresh;
  for (const StrokeSegment& s : found)
    if (!listed.Holds(0.5 * (s.x0 + s.x1), 0.5 * (s.y0 + s.y1))) fresh.push_back(s);
  segments.insert(segments.end(), fresh.begin(), fresh.end());
  PutInListOrder(segments);
}

}  // namespace

void AddDashedLinesOfShortDashes(std::vector<StrokeSegment>& segments, std::span<const StrokeSegment> shortOnes,
                                 const InkMap& ink, const StrokeOptions& options) {
  std::vector<Dash> dashes = PossibleDashes(shortOnes);
  if (static_cast<int>(dashes.size()) < kDashesInALine) return;
  LinkNeighbours(dashes, ink, options);
  // Each dash of a dashed line is put on the line's own: a dash a few pixels long is a poor guide
  // to its direction (a steep one-pixel dash is often one column of pixels), its line is not.
  std::vector<StrokeSegment> found;
  for (const std::vector<int>& row : RowsOfDashes(dashes)) {
    for (const std::vector<int>& part : StandingParts(dashes, row, ink)) {
      const std::optional<FittedLine> line = DashedLineOf(dashes, part, ink, options);
      if (!line) continue;
      for (const int i : part) {
        const StrokeSegment& s = dashes[i].s;
        const double a = line->Along(s.x0, s.y0), b = line->Along(s.x1, s.y1);
        found.push_back({line->X(a), line->Y(a), line->X(b), line->Y(b), s.width});
      }
    }
  }
  // A dash listed already (beyond a longer one, or within a segment that runs over its gaps) has
  // a listed segment through its centre.
  AddUnlisted(segments, found, ink);
}

void AddShortPiecesOfDashedLines(std::vector<StrokeSegment>& segments, const InkMap& ink, const StrokeOptions& options,
                                 TwoCores& cores) {
  // Each segment is read on its own: the two halves of the list side by side.
  const std::span<const StrokeSegment> all(segments);
  const std::size_t middle = all.size() / 2;
  std::vector<StrokeSegment> found, secondHalf;
  cores.SideBySide(
      options.threads > 1 && all.size() > 1, [&] { found = ShortPiecesBeyond(all.first(middle), ink, options); },
      [&] { secondHalf = ShortPiecesBeyond(all.subspan(middle), ink, options); });
  found.insert(found.end(), secondHalf.begin(), secondHalf.end());
  // A dot between two dashes is found from both: listed once.
  const auto centreX = [](const StrokeSegment& s) { return 0.5 * (s.x0 + s.x1); };
  const auto centreY = [](const StrokeSegment& s) { return 0.5 * (s.y0 + s.y1); };
  std::sort(found.begin(), found.end(),
            [&](const StrokeSegment& a, const StrokeSegment& b) { return centreX(a) < centreX(b); });
  std::vector<bool> repeated(found.size(), false);
  std::vector<StrokeSegment> once;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (repeated[i]) continue;
    once.push_back(found[i]);
    for (std::size_t j = i + 1; j < found.size() && centreX(found[j]) - centreX(found[i]) < 1; ++j)
      if (std::abs(centreY(found[j]) - centreY(found[i])) < 1) repeated[j] = true;
  }
  // A stretch read beyond one segment may lie on another, listed already: a steep dashed line's
  // dashes joined over a short gap.
  AddUnlisted(segments, once, ink);
}

}  // namespace daljice
