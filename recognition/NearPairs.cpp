#include "recognition/NearPairs.h"

#include <algorithm>
#include <cmath>

#include "recognition/FastPairs.h"
#include "recognition/PairTransform.h"
#include "recognition/Stages.h"

namespace daljice {

std::vector<Cell> NearPairCells(std::span<const Point> points, int maxDistance) {
  std::vector<Cell> cells;
  const std::size_t n = points.size();
  if (n < 2 || maxDistance <= 0) return cells;
  const bool fast = FastPairsCover(points.data(), static_cast<int>(n));
  const long long reach = maxDistance;
  const long long reach2 = reach * reach;
  // The first point of each row present, so that the rows below a point are found directly.
  std::vector<std::size_t> rowStarts;  // indices into points where a new row begins, then n
  std::vector<int> rows;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == 0 || points[i].y != points[i - 1].y) {
      rowStarts.push_back(i);
      rows.push_back(points[i].y);
    }
  }
  rowStarts.push_back(n);
  std::vector<Point> partners;
  std::vector<Cell> found;
  std::size_t row = 0;  // the row of point i
  for (std::size_t i = 0; i < n; ++i) {
    if (i == rowStarts[row + 1]) ++row;
    const Point a = points[i];
    partners.clear();
    for (std::size_t r = row; r < rows.size(); ++r) {
      const long long dy = static_cast<long long>(rows[r]) - a.y;
      if (dy > reach) break;
      const long long dxMax = static_cast<long long>(std::sqrt(static_cast<double>(reach2 - dy * dy)));
      const Point* begin = points.data() + rowStarts[r];
      const Point* end = points.data() + rowStarts[r + 1];
      // On a's own row only the points after it; below, every point within the reach.
      const Point* from = r == row ? points.data() + i + 1
                                   : std::lower_bound(begin, end, a.x - dxMax, [](const Point& p, long long x) {
                                       return p.x < x;
                                     });
      for (const Point* p = from; p != end && p->x - a.x <= dxMax; ++p) {
        // dxMax comes from a floating square root; the integer test decides.
        const long long dx = static_cast<long long>(p->x) - a.x;
        if (dx * dx + dy * dy <= reach2) partners.push_back(*p);
      }
    }
    if (partners.empty()) continue;
    found.resize(partners.size());
    if (fast) {
      FastCells(PairKernel::Plain, a, partners.data(), static_cast<int>(partners.size()), found.data());
    } else {
      for (std::size_t k = 0; k < partners.size(); ++k) found[k] = CellOf(TransformPair(a, partners[k]));
    }
    cells.insert(cells.end(), found.begin(), found.end());
  }
  return cells;
}

void FormNearPairs(RunContext& run) {
  WorkingTables& tables = run.tables;
  const int n = tables.points.Count();
  const std::span<const Point> points(n > 0 ? &tables.points[1] : nullptr, static_cast<std::size_t>(n));
  const std::vector<Cell> cells = NearPairCells(points, run.options.maxPairDistance);
  // A drawing's strokes reach offsets all over the table; a few hundred pairs stay in a few rows.
  constexpr std::size_t kDensePairs = 32'640;
  if (cells.size() >= kDensePairs) tables.frequency.ExpectDenseWrites();
  for (const Cell& cell : cells) tables.CountPair(cell);
  PictureSurface& surface = run.window.Surface();
  for (const Point& p : points) surface.SetPixel(p.x, p.y, kPointYellow);
  tables.pairs.SetCount(static_cast<long long>(cells.size()));
  run.ShowPairCounter(tables.pairs.Count());
  run.window.PumpEvents();
}

}  // namespace daljice
