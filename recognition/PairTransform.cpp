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
  // Where the 270 comes from. theta = atan2(dx, dy) with (dx, dy) = a - b, so
  //   dx = r sin(theta), dy = r cos(theta)                      (r the pair's distance).
  // The inclination is the screen direction of the pair's line counted counter-clockwise from
  // rightwards, with rows growing downwards: phi = atan2(-dy, dx) = atan2(-cos(theta), sin(theta)).
  // Since sin(theta - 90) = -cos(theta) and cos(theta - 90) = sin(theta), phi = theta - 90 degrees,
  // and a line's inclination is its direction modulo 180: g = (theta - 90) mod 180. In whole
  // degrees (shifting by the even 90 commutes with the rounding, ties to even included)
  // g = (degrees - 90) mod 180, and as -90 = 270 - 2 * 180, g = (degrees + 270) mod 180: the same
  // residue, with a left operand that C++'s % (which truncates towards zero) never sees negative. For b after a in scan order dy <= 0,
  // with dx < 0 where dy = 0, so theta lies in [90, 180] or in [-180, -90] degrees and degrees + 270
  // in [90, 450]; degrees - 90 and degrees + 90 would stay negative for the pairs with dx < 0, so
  // 270 is the least such shift that never is. Checks: a vertical pair (dx = 0, theta close to 180)
  // gives 90, a horizontal one (theta = -90) gives 0, b below and left of a (dx = 1, dy = -1,
  // theta = 135) gives 45. The second mod keeps the remainder non-negative for any other angle.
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
