#pragma once
// The bounds of the fast pair path and its plain reference, shared by the kernels (PairKernels.h)
// and the counting (FastPairs.cpp); nothing outside recognition/ includes this.
//
// How far the extended computation of TransformPair can stray from the exact values. Let
// theta = atan2(dx, dy) exactly, t = tan(theta) = dx / dy, c = cot(theta) = dy / dx, and let the
// coordinates lie within 0..kFastCoordinateLimit (65535).
//  - The stored angle: fpatan is within one unit of its last place (2^-62 for |theta| in [2, 4));
//    the store to 40 bits adds at most half a unit of the 40th bit, 2^-39 for |theta| in [2, 4)
//    (2^-40 below 2). So |theta* - theta| <= 2^-39 + 2^-62 < 1.82e-12.
//  - tan(theta*) = t + (theta* - theta) * sec^2 at a point within 1.8e-12 of theta; no direction
//    of two distinct points within 65536 pixels lies closer than atan(1/131070) > 7.6e-6 to a pole
//    or a zero of the tangent, so sec^2 there exceeds sec^2(theta) = 1 + t^2 by a factor below
//    1 + 1e-6. fptan itself is accurate to a few units of 2^-63 relative, plus its 66-bit
//    reduction by pi, which costs less than 1e-19 absolute against |t| >= 1/131070: below 1.4e-14
//    relative. So |T - t| <= 1.82e-12 * (1 + t^2) * (1 + 1e-6) + 1.4e-14 * |t|.
//  - The cotangent 1/T: |1/T - c| = |T - t| / |T t| <= 1.83e-12 * (1 + c^2) + 1.5e-14 * |c|, plus
//    its own rounding (2^-64 relative).
//  - u = ya - (1/T) * xa in extended (two roundings of 2^-64 relative), then stored (2^-40
//    relative at most): |u* - u| <= xa * 1.83e-12 * (1 + c^2) + xa * |c| * 1.5e-14
//                                   + 9.1e-13 * |u| + 1.1e-19 * (|u| + xa |c|).
//    The same reasoning with the tangent gives
//    |v* - v| <= ya * 1.83e-12 * (1 + t^2) + ya * |t| * 1.5e-14 + 9.1e-13 * |v| + ...
//  - The approximations of u and v that the fast path forms are double products of an exact
//    integer (C, below 2^34) and a reciprocal rounded at most twice: under 4e-16 relative.
// Doubling every term for safety gives the bounds: kAngleTerm = 4e-12 per unit of coordinate times
// (1 + c^2), kRelativeTerm = 4e-12 times |u| and times xa |c|. Near the axes of a wide picture the
// first term can exceed half a pixel; those pairs are simply left to the exact transform.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "recognition/PairTransform.h"
#include "recognition/Tables.h"

namespace daljice::pair_bounds {

inline constexpr double kAngleTerm = 4e-12;
inline constexpr double kRelativeTerm = 4e-12;

// The inclination: d = round(theta* * 180/pi). theta* lies within 1.82e-12 rad = 1.05e-10 degrees
// of theta, and the product by 180/pi adds 1e-17 relative; a direction at least 1e-8 degrees (a
// factor 95 of safety) from every half degree therefore rounds as the exact angle does. No
// direction of integer coordinates lies exactly on a half degree: tan((k + 1/2) degrees) is
// irrational, because (2k + 1) pi / 360 is never a multiple of pi / 4.
inline constexpr long double kDegreeMargin = 1e-8L;

// With phi = atan(min(|dx|, |dy|) / max(|dx|, |dy|)) in 0..45 degrees, k = round(phi in degrees)
// is the number of half-degree boundaries tan((j + 1/2) degrees), j = 0..45, below r = min / max.
// kBins bins over r in [0, 1] each hold at most one boundary (they lie at least tan(1 degree)
// apart, far more than 1/kBins), so a bin's count of boundaries below its start and one comparison
// give k.
inline constexpr int kBoundaries = 46;
inline constexpr int kBins = 1024;
inline constexpr std::int64_t kBelowMask = 63;  // the low mantissa bits of packedNear holding the count

// A bin's boundary word when the widened bin holds no boundary: a value above every r (r <= 1),
// so the comparison with it never decides the side and the margin test always passes.
inline constexpr double kNoBoundary = 1e300;

// The single-precision first tier (the avx512-single kernel) decides what it can in floats, 16
// pairs at a time, and leaves the rest to the double-precision bounds above. It takes only pairs
// whose products it needs are exact: |dx| |dy| < 2^24 (exact in a float), and ya |dx|, xa |dy| each
// below 2^30, so that the cross product C is exact in 32-bit integers. (Every coordinate is below
// 2^16 and exact in a float; rounding is monotonic and the limits are powers of two, so a rounded
// product below its limit means the exact one is.) On a picture below 4096 pixels each way that is
// every pair; on a wide or tall one, every pair too while the other side stays small.
//  - r = low / high takes three roundings (the reciprocal of |dx| |dy|, the product by the other
//    side, the product by low): |r_f - r| < 3.6 * 2^-24 r < 2^-21.
//  - u = C / dx takes four (C to float, the reciprocal, the product by |dy|, the product by C):
//    |u_f - u| < 4.1 * 2^-24 |u|, and likewise v. kSingleRelative doubles that: 2^-21 |u_f|.
//    The double path's allowance for the extended computation (kAngleTerm, kRelativeTerm) is
//    added on top, so |u_f - u*| stays below the sum: the roundings of forming that sum in floats
//    are covered by the factor two of each term.
//  - The inclination's boundaries are packed like packedNear, in floats: a boundary below 2 then
//    moves by under 64 * 2^-23. widestMarginSingle adds that, the error of r_f and the extended
//    path's margin, with one percent for the rounding of r_f - boundary.
inline constexpr float kSingleProductLimit = 0x1p24f;
inline constexpr float kSingleCrossLimit = 0x1p30f;
inline constexpr float kSingleRelative = 0x1p-21f;
inline constexpr std::int32_t kSingleBelowMask = 63;

struct DirectionTables {
  double boundary[kBoundaries];  // tan((j + 1/2) degrees)
  // r decides k only when lowSafe[k] < r < highSafe[k]: the boundaries moved inwards by the
  // margin, which in r is kDegreeMargin * (pi/180) * (1 + boundary^2).
  double lowSafe[kBoundaries];
  double highSafe[kBoundaries];
  std::uint8_t belowBin[kBins + 1];
  // For the vector kernels: the one boundary (if any; else kNoBoundary) within a bin widened by a
  // bin on each side, and the number of boundaries below that widened bin. Any other boundary then
  // lies more than a bin width (1e-3, far above the margin) from every r of the bin.
  // Both are held in one 64-bit word per bin, fetched by a single gather: the boundary's double
  // with its lowest six mantissa bits replaced by the count (at most 46). That moves the boundary
  // by under 64 units of its last place, below 1.5e-14 for boundaries under 1.02; widestMargin
  // adds that to the margin, so a decided r lies on the same side of the true boundary.
  std::int64_t packedNear[kBins + 1];
  double widestMargin;
  // packedNear for the single-precision tier: the boundary as a float, its lowest six mantissa
  // bits replaced by the count.
  std::int32_t packedNearSingle[kBins + 1];
  float widestMarginSingle;
  // Whether the stored angle of (j, -j) is the same for every j in 1..k, so that all pairs of a
  // first point on the falling diagonal up to k pixels apart share one cell. Checked on first
  // need and only as far as the pairs of a run reach (k is at most a picture's extent): checking
  // the whole coordinate range took 65,534 arc tangents, most of a small picture's process.
  // Safe to call from several threads.
  bool DiagonalShared(int k) const;

  DirectionTables();

 private:
  mutable std::mutex diagonalMutex_;
  mutable std::atomic<int> diagonalChecked_{1};  // every j up to this shares the angle of (1, -1)
  mutable int diagonalDiffersAt_ = 0;            // the first j found not to; 0: none found
};

// Built on first use; call once before threads share it.
const DirectionTables& Directions();

// The cell of a pair that is neither vertical, horizontal nor on the falling diagonal, when its
// bounds decide it: dx != 0, dy < 0, dx != -dy. False: the exact transform must decide.
bool GeneralCell(const DirectionTables& t, int xa, int ya, int dx, int dy, Cell& cell);

// The cells of one first point against later points by the scalar path, with the families whose
// cells are fixed (vertical, horizontal) or shared (the falling diagonal).
class FirstPoint {
 public:
  FirstPoint(const DirectionTables& t, Point a) : t_(t), a_(a) {}

  // The cell of the pair (a, b); counts an exact transform in `exact` when one was needed.
  // boundsTried: a kernel already found that the bounds do not decide this pair (unless it is one
  // of the families), so they are not tried again.
  Cell Of(Point b, long long& exact, bool boundsTried = false);

 private:
  // A general pair the bounds could not decide (a tie of the exact values, mostly).
  Cell Undecided(Point b, int dx, int dy, long long& exact);

  // Pairs of this first point along one direction (told by dx / dy): whether they share one cell,
  // and which.
  struct Direction {
    double ratio = 0;
    bool shared = false;
    Cell cell{};
  };
  static constexpr int kDirections = 16;  // the recent directions kept; a line's pairs come in runs

  const DirectionTables& t_;
  Point a_;
  bool diagonalKnown_ = false;
  Cell diagonal_{};
  Direction directions_[kDirections];
  int directionCount_ = 0;
};

}  // namespace daljice::pair_bounds
