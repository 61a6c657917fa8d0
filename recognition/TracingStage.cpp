// The tracing of an averaged line across the picture, listing its segments.
#include <algorithm>
#include <cmath>

#include "recognition/StageInternals.h"
#include "recognition/NestedRuns.h"
#include "recognition/Stages.h"
#include "surface/Platform.h"

namespace daljice {

using stage_internals::kStepsPerPump;

namespace {

// The square searched around a step (X, Y) with half-size w spans columns X - w + 1 .. X + w + 1
// and rows Y - w + 1 .. Y + w + 1: the loops of the search run i, j = 1 .. 2w + 1 from X - w and
// Y - w, so the square reaches one pixel further right and down than left and up. The last yellow
// pixel in scan order (columns outer, rows inner, both ascending) is the one kept. Pixels outside
// the picture read as no colour, so only the part inside the picture is searched: a huge search
// width costs no more than the picture's size. Returns whether a mark was found; (fx, fy) is left
// alone when none was.
bool SearchSquare(const PictureSurface& surface, int x, int y, long long w, int& fx, int& fy) {
  if (w < 0) return false;  // 2w + 1 <= 0: the square is empty
  const long long left = std::max<long long>(x - w + 1, 0);
  const long long right = std::min<long long>(x + w + 1, surface.Width() - 1LL);
  const int top = static_cast<int>(std::max<long long>(y - w + 1, 0));
  const int bottom = static_cast<int>(std::min<long long>(y + w + 1, surface.Height() - 1LL));
  const Picture& picture = surface.picture();
  // Searching backwards, the first mark met is the last one in scan order.
  for (long long cx = right; cx >= left; --cx) {
    for (int cy = bottom; cy >= top; --cy) {
      if (picture.At(static_cast<int>(cx), cy) == kPointYellow) {
        fx = static_cast<int>(cx);
        fy = cy;
        return true;
      }
    }
  }
  return false;
}

// A hint to the memory system only: the rows of the square a later step will search. The walk
// crosses a picture far larger than the caches, a new row or two every step, and without the hint
// each step waits for them; the hint needs no exactness, so it is reckoned in doubles. Squares
// wider than kWidestPrefetched are left alone, so that the hint stays a few instructions.
void PrefetchSquare(const Picture& picture, double x, double y, long long w) {
  constexpr long long kWidestPrefetched = 8;
  if (w < 0 || w > kWidestPrefetched) return;
  if (!(x >= 0 && y >= 0 && x < picture.Width() && y < picture.Height())) return;
  const int column = std::max(static_cast<int>(x) - static_cast<int>(w) + 1, 0);
  const int top = std::max(static_cast<int>(y) - static_cast<int>(w) + 1, 0);
  const int bottom = std::min(static_cast<int>(y) + static_cast<int>(w) + 1, picture.Height() - 1);
  const Colour* at = picture.Row(top) + column;
  for (int cy = top; cy <= bottom; ++cy, at += picture.Width()) PrefetchLine(at);
}

struct Walk {
  Extended x0, y0;     // start position, stored values
  Extended direction;  // degrees on screen, 0 rightwards, 90 downwards; a stored value
};

// A line with b >= 0 enters through the left edge at row b, one with b < 0 through the top edge
// at column -b.
Walk StartOf(const Line& line) {
  const Extended a = line.a.Load();
  const Extended b = line.b.Load();
  if (b >= 0) return {Stored(1), b, a < 90 ? Stored(-a) : Stored(180 - a)};
  Extended direction = Stored(180 - a);
  if (direction < 0) direction = Stored(direction + 180);
  if (direction > 180) direction = Stored(direction - 180);
  return {Stored(-b), Stored(1), direction};
}

}  // namespace

void TraceLine(RunContext& run, const Line& line, int index) {
  const Walk walk = StartOf(line);
  const long long searchWidth = run.ReadSetting(Setting::SearchWidth);
  const int minLength = run.ReadSetting(Setting::MinLength);
  const Extended radians = DegreesToRadians(walk.direction);
  const Extended cosine = Cos(radians);
  const Extended sine = Sin(radians);
  PictureSurface& surface = run.window.Surface();

  bool inSegment = false;
  int sx = 0, sy = 0, fx = 0, fy = 0;
  // The walk starts where the line crosses column 0 or row 0, which may lie beyond the picture's
  // far edge; the plain trace then ends at its first step. With traceFromEntry the steps before
  // the walk enters the picture are skipped instead (a line crosses it within a few times the
  // picture's size, or never).
  bool entered = !run.options.traceFromEntry;
  const long long entryLimit = 4 * (static_cast<long long>(surface.Width()) + surface.Height()) + 4;
  constexpr int kPrefetchSteps = 8;
  const double x0 = static_cast<double>(walk.x0), y0 = static_cast<double>(walk.y0);
  const double cosineAhead = static_cast<double>(cosine), sineAhead = static_cast<double>(sine);
  for (long long k = 1;; ++k) {
    const double ahead = static_cast<double>(k + kPrefetchSteps);
    PrefetchSquare(surface.picture(), x0 + ahead * cosineAhead, y0 + ahead * sineAhead, searchWidth);
    const int x = RoundToInt(walk.x0 + static_cast<Extended>(k) * cosine);
    const int y = RoundToInt(walk.y0 + static_cast<Extended>(k) * sine);
    if (!entered) {
      if (x <= surface.Width() && y <= surface.Height() && x >= 0 && y >= 0) {
        entered = true;
      } else if (k > entryLimit) {
        break;
      } else {
        continue;
      }
    }
    // A run that starts at this step is tested for its end at once, with the same square: the
    // second search repeats the first, so one search decides both.
    const bool found = SearchSquare(surface, x, y, searchWidth, fx, fy);
    if (!inSegment && found) {
      inSegment = true;
      sx = fx;
      sy = fy;
    }
    if (inSegment && !found) {
      inSegment = false;
      const long long dx = static_cast<long long>(fx) - sx;
      const long long dy = static_cast<long long>(fy) - sy;
      const Extended length = std::sqrt(static_cast<Extended>(dx * dx + dy * dy));
      if (length > minLength) {
        run.window.AppendSegmentLine("Z: X=" + IntText(sx) + ",Y=" + IntText(sy));
        run.window.AppendSegmentLine("K: X=" + IntText(fx) + ",Y= " + IntText(fy));
        run.window.SegmentListed({sx, sy, fx, fy, index});
      }
    }
    if (k % kStepsPerPump == 0) run.window.PumpEvents();
    // The step at which a run closes is painted too.
    if (!inSegment) surface.SetPixel(x, y, kTraceBlue);
    if (!(x <= surface.Width() && y <= surface.Height() && x >= 0 && y >= 0)) break;
  }
}

}  // namespace daljice
