#pragma once
// The frequency cells of pairs of points without the extended computation wherever it cannot
// change them.
//
// A pair's cell (inclination g, offset o) only depends on which side of a few boundaries its exact
// values lie: the half degrees for g, the half pixels for o, and the comparisons u < 0, v <= 0 and
// u <= v that pick the offset. The exact values are rationals of the integer coordinates: with
// dx = xa - xb, dy = ya - yb and C = ya * dx - xa * dy, the crossings are u = C / dx and
// v = -C / dy, and tan(angle) = dx / dy. The extended computation (TransformPair) only differs from
// them by the rounding of the stored angle and of the stores; FastPairs.cpp bounds that difference
// for each pair and takes the exact path for the few pairs whose bound does not clear every
// boundary. The cells are therefore always those of CellOf(TransformPair(a, b)).
//
// Coordinates must lie in 0..kFastCoordinateLimit; FastPairsCover says whether a point list does.
#include <cstdint>
#include <span>

#include "recognition/Tables.h"

namespace daljice {

// The bounds below are derived for coordinates up to 4095 (u, v and C then stay far inside the
// exactly representable range of a double, and the bound of a crossing stays below a tenth of a
// pixel for every direction the picture allows).
inline constexpr int kFastCoordinateLimit = 4095;

// Whether every point of the list lies within 0..kFastCoordinateLimit in both coordinates.
bool FastPairsCover(const Point* points, int count);

// The cells of the pairs (a, rest[i]) for i = 0..count - 1, each rest[i] coming after a in scan
// order: cells[i] = CellOf(TransformPair(a, rest[i])). Returns how many of the pairs needed the
// exact transform. Throws what CellOf(TransformPair()) throws (never, within the coordinate limit).
int FastCells(Point a, const Point* rest, int count, Cell* cells);

struct PairCountResult {
  bool inReach = true;      // false: some offset fell outside the table; the counts are incomplete
  long long exactPairs = 0; // pairs that took the exact transform
};

// Counts the cells of every pair (points[i], points[j]), i < j < n, into `counts` (whose reach must
// cover every offset; it need not be zero: the counts are added) and `totals` (per inclination,
// added as well). Long lists are spread over 1 + spares.size() threads, each taking blocks of
// consecutive first points as it goes and counting into its own table; the sums do not depend on
// the number of threads or on which thread took which block. Each spare must have the reach of `counts` and hold only zeros; it is left so.
PairCountResult CountPairCells(const Point* points, int n, FrequencyTable& counts,
                               std::span<FrequencyTable> spares, std::int32_t totals[kInclinations]);

}  // namespace daljice
