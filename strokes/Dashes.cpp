#include "strokes/Dashes.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "strokes/AlongLine.h"
#include "strokes/Joining.h"

namespace daljice {
namespace {

// Half a pixel: between two samples the darkness of a stroke's edge changes linearly (it is
// interpolated between pixels), so the crossing of half falls where the line between them says.
constexpr double kStep = 0.5;
constexpr int kShortPiecesInARow = 3;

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

}  // namespace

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
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (repeated[i]) continue;
    for (std::size_t j = i + 1; j < found.size() && centreX(found[j]) - centreX(found[i]) < 1; ++j)
      if (std::abs(centreY(found[j]) - centreY(found[i])) < 1) repeated[j] = true;
  }
  for (std::size_t i = 0; i < found.size(); ++i)
    if (!repeated[i]) segments.push_back(found[i]);
  PutInListOrder(segments);
}

}  // namespace daljice
