#pragma once
// The exact transforms of the recognition, one value at a time, in 80-bit extended arithmetic with
// the Real6 stores where they belong. The stages apply these; tests and faster paths use them as
// the reference.
#include "recognition/Tables.h"

namespace daljice {

// The pair (a, b) of points, a before b in scan order (ya <= yb, and xa < xb when ya = yb):
//   angle  = atan2(xa - xb, ya - yb), stored; read back as theta, so it carries the rounding
//   u      = ya - cot(theta) * xa, stored: the row where the line crosses column 0
//   v      = xa - tan(theta) * ya, stored: the column where the line crosses row 0
//   offset = -v if u < 0; else u if v <= 0 or u <= v; else -v (the row wins a tie).
// Because theta is stored, it is never exactly pi or -pi/2: the tangent and cotangent of vertical
// and horizontal pairs stay finite (about -1.5e-12 and -6.7e11 for a vertical pair).
PairRecord TransformPair(Point a, Point b);

// The frequency cell of a pair: o = round(offset); g = (round(angle * 180/pi) + 270) mod 180.
// Throws "Invalid floating point operation" when a value does not round into 32 bits.
Cell CellOf(const PairRecord& pair);

// CellOf(TransformPair(a, b)), computed without forming the record's bytes.
Cell PairCell(Point a, Point b);
// The same from a and the unstored angle ArcTan2(xa - xb, ya - yb), for a caller that has it.
Cell PairCellAtAngle(Point a, Extended angle);

}  // namespace daljice
