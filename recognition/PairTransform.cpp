#include "recognition/PairTransform.h"

namespace daljice {

namespace {

// The offset of a pair with first point a whose stored angle reads back as theta, before its own
// store.
Extended OffsetAt(Point a, Extended theta) {
  const Extended xa = a.x;
  const Extended ya = a.y;
  const Extended tangent = Tan(theta);
  // The stored angle is never a multiple of pi, so the tangent is never 0; kept as a guard.
  if (tangent == 0) throw Error("Floating point division by zero");
  const Extended cotangent = 1.0L / tangent;
  const Extended u = Stored(ya - cotangent * xa);
  const Extended v = Stored(xa - tangent * ya);
  if (u < 0) return -v;
  if (v <= 0 || u <= v) return u;
  return -v;
}

// The cell from the stored offset's and the stored angle's values.
Cell CellFrom(Extended offset, Extended theta) {
  const int rounded = RoundToInt(offset);
  const int degrees = RoundToInt(RadiansToDegrees(theta));
  // The left operand is positive for every angle a pair can have; the second mod keeps the
  // remainder non-negative for any other.
  const int inclination = ((degrees + 270) % 180 + 180) % 180;
  return {inclination, rounded};
}

Extended AngleOf(Point a, Point b) {
  const Extended dx = a.x - b.x;
  const Extended dy = a.y - b.y;
  return ArcTan2(dx, dy);
}

}  // namespace

PairRecord TransformPair(Point a, Point b) {
  PairRecord pair;
  pair.angle = Real6::Store(AngleOf(a, b));
  pair.offset = Real6::Store(OffsetAt(a, pair.angle.Load()));
  return pair;
}

Cell CellOf(const PairRecord& pair) { return CellFrom(pair.offset.Load(), pair.angle.Load()); }

Cell PairCell(Point a, Point b) { return PairCellAtAngle(a, AngleOf(a, b)); }

Cell PairCellAtAngle(Point a, Extended angle) {
  const Extended theta = Stored(angle);
  return CellFrom(Stored(OffsetAt(a, theta)), theta);
}

}  // namespace daljice
