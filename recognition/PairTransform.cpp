#include "recognition/PairTransform.h"

namespace daljice {

PairRecord TransformPair(Point a, Point b) {
  const Extended dx = a.x - b.x;
  const Extended dy = a.y - b.y;
  return TransformPairAtAngle(a, ArcTan2(dx, dy));
}

PairRecord TransformPairAtAngle(Point a, Extended angle) {
  const Extended xa = a.x;
  const Extended ya = a.y;
  PairRecord pair;
  pair.angle = Real6::Store(angle);
  const Extended theta = pair.angle.Load();
  const Extended tangent = Tan(theta);
  // The stored angle is never a multiple of pi, so the tangent is never 0; kept as a guard.
  if (tangent == 0) throw Error("Floating point division by zero");
  const Extended cotangent = 1.0L / tangent;
  const Extended u = Real6::Store(ya - cotangent * xa).Load();
  const Extended v = Real6::Store(xa - tangent * ya).Load();
  Extended offset;
  if (u < 0) {
    offset = -v;
  } else if (v <= 0 || u <= v) {
    offset = u;
  } else {
    offset = -v;
  }
  pair.offset = Real6::Store(offset);
  return pair;
}

Cell CellOf(const PairRecord& pair) {
  const int offset = RoundToInt(pair.offset.Load());
  const int degrees = RoundToInt(RadiansToDegrees(pair.angle.Load()));
  // The left operand is positive for every angle a pair can have; the second mod keeps the
  // remainder non-negative for any other.
  const int inclination = ((degrees + 270) % 180 + 180) % 180;
  return {inclination, offset};
}

}  // namespace daljice
