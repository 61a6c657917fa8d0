#pragma once
// The pair stage of the drawing mode: only pairs of points at most a given distance apart.
//
// Counting every pair costs n (n - 1) / 2, which a floor plan of 20,000 points turns into 200
// million. On a line drawing the pairs that find a line are the near ones along its strokes; far
// pairs mostly join unrelated strokes and only raise the floor the peaks must clear. Counting the
// near ones keeps the stage linear in the points for a drawing of thin strokes. Each counted pair
// gets exactly the cell the full stage gives it (CellOf(TransformPair(a, b))); only which pairs
// are counted differs.
#include <span>
#include <vector>

#include "recognition/Tables.h"

namespace daljice {

class RunContext;

// The cells of the pairs (a, b) of a point list in scan order (rows from the top, columns from
// the left within a row) whose points lie at most `maxDistance` apart (Euclidean, inclusive), a
// before b in the list: in the order of the plain loop, first point outer, second inner.
std::vector<Cell> NearPairCells(std::span<const Point> points, int maxDistance);

// The pair stage when RunContext::options.maxPairDistance > 0: counts the near pairs of the
// collected points into the frequency table and the angle totals, paints every point yellow (every
// point is a mark the trace can follow), and sets PairTable's count to the number of pairs counted
// without storing records; the frequency stage then only shows the count. One event pump.
void FormNearPairs(RunContext& run);

}  // namespace daljice
