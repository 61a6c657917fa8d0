#include "recognition/FastPairs.h"

#include <algorithm>
#include <atomic>
#include <bit>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cmath>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "recognition/PairTransform.h"

namespace daljice {
namespace {

// ---------------------------------------------------------------------------------------------
// How far the extended computation can stray from the exact values.
//
// Let theta = atan2(dx, dy) exactly, t = tan(theta) = dx / dy, c = cot(theta) = dy / dx.
//  - The stored angle: fpatan is within one unit of its last place (2^-62 for |theta| in [2, 4));
//    the store to 40 bits adds at most half a unit of the 40th bit, 2^-39 for |theta| in [2, 4)
//    (2^-40 below 2). So |theta* - theta| <= 2^-39 + 2^-62 < 1.82e-12.
//  - tan(theta*) = t + (theta* - theta) * sec^2 at a point within 1.8e-12 of theta; no direction
//    of two distinct points within 4096 pixels lies closer than atan(1/8190) > 1.2e-4 to a pole or
//    a zero of the tangent, so sec^2 there exceeds sec^2(theta) = 1 + t^2 by a factor below
//    1 + 1e-7. fptan itself is accurate to a few units of 2^-63 relative, plus its 66-bit reduction
//    by pi, which costs less than 1e-19 absolute against |t| >= 1/8190: below 1e-15 relative.
//    So |T - t| <= 1.82e-12 * (1 + t^2) * (1 + 1e-7) + 1e-15 * |t|.
//  - The cotangent 1/T: |1/T - c| = |T - t| / |T t| <= 1.83e-12 * (1 + c^2) + 1.1e-15 * |c|, plus
//    its own rounding (2^-64 relative).
//  - u = ya - (1/T) * xa in extended (two roundings of 2^-64 relative), then stored (2^-40
//    relative at most): |u* - u| <= xa * 1.83e-12 * (1 + c^2) + xa * |c| * 1.2e-15
//                                   + 9.1e-13 * |u| + 1.1e-19 * (|u| + xa |c|).
//    The same reasoning with the tangent gives
//    |v* - v| <= ya * 1.83e-12 * (1 + t^2) + ya * |t| * 1.2e-15 + 9.1e-13 * |v| + ...
//  - The approximations of u and v here are double products of an exact integer and a rounded
//    reciprocal: 2.3e-16 relative.
// Doubling every term for safety gives the bounds of Bounds(): kAngleTerm = 4e-12 per unit of
// coordinate times (1 + c^2), kRelativeTerm = 4e-12 times |u| and times xa |c|. Within the
// coordinate limit the first term stays below 4095 * 4e-12 * (1 + 4095^2) < 0.28, so u = v = 0
// (C = 0) still rounds to offset 0 with certainty.
constexpr double kAngleTerm = 4e-12;
constexpr double kRelativeTerm = 4e-12;

// The inclination: d = round(theta* * 180/pi). theta* lies within 1.82e-12 rad = 1.05e-10 degrees
// of theta, and the product by 180/pi adds 1e-17 relative; a direction at least 1e-8 degrees (a
// factor 95 of safety) from every half degree therefore rounds as the exact angle does. No
// direction of integer coordinates lies exactly on a half degree: tan((k + 1/2) degrees) is
// irrational, because (2k + 1) pi / 360 is never a multiple of pi / 4.
constexpr long double kDegreeMargin = 1e-8L;

// With phi = atan(min(|dx|, |dy|) / max(|dx|, |dy|)) in 0..45 degrees, k = round(phi in degrees)
// is the number of half-degree boundaries tan((j + 1/2) degrees), j = 0..45, below r = min / max.
// kBins bins over r in [0, 1] each hold at most one boundary (they lie at least tan(1 degree)
// apart, far more than 1/kBins), so a bin's count of boundaries below its start and one comparison
// give k.
constexpr int kBoundaries = 46;
constexpr int kBins = 1024;
constexpr std::int64_t kBelowMask = 63;

struct DirectionTables {
  double reciprocal[kFastCoordinateLimit + 1];
  double boundary[kBoundaries];  // tan((j + 1/2) degrees)
  // r decides k only when lowSafe[k] < r < highSafe[k]: the boundaries moved inwards by the
  // margin, which in r is kDegreeMargin * (pi/180) * (1 + boundary^2).
  double lowSafe[kBoundaries];
  double highSafe[kBoundaries];
  std::uint8_t belowBin[kBins + 1];
  // For the vector kernel: the one boundary (if any; else a far value) within a bin widened by a
  // bin on each side, and the number of boundaries below that widened bin. Any other boundary then
  // lies more than a bin width (1e-3, far above the margin) from every r of the bin.
  // Both are held in one 64-bit word per bin, fetched by a single gather: the boundary's double
  // with its lowest six mantissa bits replaced by the count (at most 46). That moves the boundary
  // by under 64 units of its last place, below 1.5e-14 for boundaries under 1.02; widestMargin
  // adds that to the margin, so a decided r lies on the same side of the true boundary.
  std::int64_t packedNear[kBins + 1];
  double widestMargin;
  // The stored angle of (k, -k) is the same for every k within the limit, so all pairs of a first
  // point on the falling diagonal share one cell.
  bool diagonalShared;

  DirectionTables() {
    reciprocal[0] = 0;
    for (int k = 1; k <= kFastCoordinateLimit; ++k) reciprocal[k] = 1.0 / k;
    const long double radiansPerDegree = 3.14159265358979323846264338327950288L / 180;
    long double exact[kBoundaries], margin[kBoundaries];
    for (int j = 0; j < kBoundaries; ++j) {
      exact[j] = std::tan((j + 0.5L) * radiansPerDegree);
      margin[j] = kDegreeMargin * radiansPerDegree * (1 + exact[j] * exact[j]);
      boundary[j] = static_cast<double>(exact[j]);
      highSafe[j] = static_cast<double>(exact[j] - margin[j]);
      lowSafe[j] = j == 0 ? -1.0 : static_cast<double>(exact[j - 1] + margin[j - 1]);
    }
    for (int bin = 0; bin <= kBins; ++bin) {
      const double start = static_cast<double>(bin) / kBins;
      int below = 0;
      while (below < kBoundaries && boundary[below] < start) ++below;
      belowBin[bin] = static_cast<std::uint8_t>(below);
    }
    widestMargin = 0;
    for (int j = 0; j < kBoundaries; ++j) widestMargin = std::max(widestMargin, static_cast<double>(margin[j]) * 1.01);
    widestMargin += 64 * 0x1p-52;  // the packing below
    for (int bin = 0; bin <= kBins; ++bin) {
      const double start = static_cast<double>(bin - 1) / kBins;
      const double end = static_cast<double>(bin + 2) / kBins;
      int below = 0;
      while (below < kBoundaries && boundary[below] < start) ++below;
      const double near = below < kBoundaries && boundary[below] < end ? boundary[below] : 1e300;
      packedNear[bin] = (std::bit_cast<std::int64_t>(near) & ~kBelowMask) | below;
    }
    const Real6 diagonal = Real6::Store(ArcTan2(1, -1));
    diagonalShared = true;
    for (int k = 2; k <= kFastCoordinateLimit; ++k) {
      if (!(Real6::Store(ArcTan2(k, -k)) == diagonal)) diagonalShared = false;
    }
  }
};

const DirectionTables& Directions() {
  static const DirectionTables tables;
  return tables;
}

Cell ExactCell(Point a, Point b) { return CellOf(TransformPair(a, b)); }

// Rounds x, known to within e, to the nearest integer when no half-integer lies within e.
inline bool RoundCertain(double x, double e, int& rounded) {
  const int truncated = static_cast<int>(x);
  const int below = truncated - (x < truncated ? 1 : 0);  // floor(x)
  const double fromHalf = x - below - 0.5;                // exact: |x| < 2^31
  if (!(std::fabs(fromHalf) > e)) return false;
  rounded = below + (fromHalf > 0 ? 1 : 0);
  return true;
}

// Outcome of a comparison known only within bounds.
enum Sure : std::uint8_t { kFalse, kTrue, kUnsure };

inline Sure Below(double x, double e) { return x < -e ? kTrue : (x > e ? kFalse : kUnsure); }

// The cell of a pair that is neither vertical, horizontal nor on the falling diagonal, when its
// bounds decide it: dx != 0, dy < 0, dx != -dy.
inline bool GeneralCell(const DirectionTables& t, int xa, int ya, int dx, int dy, Cell& cell) {
  const int adx = dx < 0 ? -dx : dx;
  const int ady = -dy;
  const bool steep = adx <= ady;
  const int low = steep ? adx : ady;
  const int high = steep ? ady : adx;
  const double r = low * t.reciprocal[high];
  int k = t.belowBin[static_cast<int>(r * kBins)];
  k += r > t.boundary[k] ? 1 : 0;
  if (!(r > t.lowSafe[k] && r < t.highSafe[k])) return false;
  const int roundedPhi = steep ? k : 90 - k;  // round(atan(|dx| / |dy|) in degrees)
  int g = dx > 0 ? 90 - roundedPhi : 90 + roundedPhi;
  if (g == 180) g = 0;

  const double rdx = t.reciprocal[adx];
  const double rdy = t.reciprocal[ady];
  const double cross = static_cast<double>(ya) * dx - static_cast<double>(xa) * dy;  // exact
  const double u = (dx > 0 ? cross : -cross) * rdx;  // C / dx
  const double v = cross * rdy;                       // -C / dy
  const double square = static_cast<double>(adx) * adx + static_cast<double>(ady) * ady;
  const double eu = xa * (kAngleTerm * square * rdx * rdx + kRelativeTerm * ady * rdx) +
                    kRelativeTerm * std::fabs(u);
  const double ev = ya * (kAngleTerm * square * rdy * rdy + kRelativeTerm * adx * rdy) +
                    kRelativeTerm * std::fabs(v);
  // offset = -v if u < 0; else u if v <= 0 or u <= v; else -v.
  const Sure uNegative = Below(u, eu);
  const Sure vNotPositive = Below(v, ev);  // v* <= 0 is certain when v < -ev, impossible when v > ev
  const Sure uNotAboveV = Below(u - v, eu + ev);
  const bool canU = uNegative != kTrue && (vNotPositive != kFalse || uNotAboveV != kFalse);
  const bool canV = uNegative != kFalse || (vNotPositive != kTrue && uNotAboveV != kTrue);
  int fromU = 0, fromV = 0;
  if (canU && !RoundCertain(u, eu, fromU)) return false;
  if (canV && !RoundCertain(-v, ev, fromV)) return false;
  if (canU && canV && fromU != fromV) return false;
  cell = {g, canU ? fromU : fromV};
  return true;
}


#if defined(__x86_64__)
// The bounds of GeneralCell for four pairs (a, b) at a time (AVX2): the same operations, in the
// same order, on exact integers held in doubles. Gives each pair's inclination and offset (small
// integers, exact in doubles) and whether they were decided; undecided lanes (every vertical,
// horizontal or diagonal pair among them) may hold anything, even NaN.
struct FourCells {
  __m256d inclination, offset, decided;
};

__attribute__((target("avx2"), always_inline)) inline FourCells DecideFour(const DirectionTables& t, __m256d vxa,
                                                                           __m256d vya, __m256d xb, __m256d yb) {
  const __m256d signBit = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
  const __m256d half = _mm256_set1_pd(0.5), bins = _mm256_set1_pd(kBins);
  const __m256d angleTerm = _mm256_set1_pd(kAngleTerm), relativeTerm = _mm256_set1_pd(kRelativeTerm);
  const __m256d margin = _mm256_set1_pd(t.widestMargin);
  const __m256d ninety = _mm256_set1_pd(90), full = _mm256_set1_pd(180);
  const __m256d allOnes = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  const __m256i belowBits = _mm256_set1_epi64x(kBelowMask);
  const __m256d two52 = _mm256_set1_pd(4503599627370496.0);  // 2^52: its bits plus a small n are 2^52 + n
  const __m256d dx = _mm256_sub_pd(vxa, xb);
  const __m256d dy = _mm256_sub_pd(vya, yb);
  const __m256d adx = _mm256_andnot_pd(signBit, dx);
  const __m256d ady = _mm256_sub_pd(zero, dy);
  const __m256d steep = _mm256_cmp_pd(adx, ady, _CMP_LE_OQ);
  const __m256d low = _mm256_min_pd(adx, ady);
  const __m256d rdx = _mm256_div_pd(one, adx);
  const __m256d rdy = _mm256_div_pd(one, ady);
  const __m256d r = _mm256_mul_pd(low, _mm256_blendv_pd(rdx, rdy, steep));
  const __m128i bin = _mm256_cvttpd_epi32(_mm256_mul_pd(r, bins));
  const __m256i packed = _mm256_mask_i32gather_epi64(_mm256_setzero_si256(),
                                                      reinterpret_cast<const long long*>(t.packedNear), bin,
                                                      _mm256_set1_epi64x(-1), 8);
  const __m256d near = _mm256_castsi256_pd(packed);
  const __m256d below = _mm256_sub_pd(
      _mm256_or_pd(_mm256_castsi256_pd(_mm256_and_si256(packed, belowBits)), two52), two52);
  const __m256d above = _mm256_cmp_pd(r, near, _CMP_GT_OQ);
  const __m256d gSafe = _mm256_cmp_pd(_mm256_andnot_pd(signBit, _mm256_sub_pd(r, near)), margin, _CMP_GT_OQ);
  const __m256d k = _mm256_add_pd(below, _mm256_and_pd(above, one));
  const __m256d roundedPhi = _mm256_blendv_pd(_mm256_sub_pd(ninety, k), k, steep);
  const __m256d rightwards = _mm256_cmp_pd(dx, zero, _CMP_GT_OQ);
  __m256d g = _mm256_blendv_pd(_mm256_add_pd(ninety, roundedPhi), _mm256_sub_pd(ninety, roundedPhi), rightwards);
  g = _mm256_andnot_pd(_mm256_cmp_pd(g, full, _CMP_EQ_OQ), g);

  const __m256d cross = _mm256_sub_pd(_mm256_mul_pd(vya, dx), _mm256_mul_pd(vxa, dy));
  const __m256d u = _mm256_xor_pd(_mm256_mul_pd(cross, rdx), _mm256_and_pd(dx, signBit));
  const __m256d v = _mm256_mul_pd(cross, rdy);
  const __m256d square = _mm256_add_pd(_mm256_mul_pd(adx, adx), _mm256_mul_pd(ady, ady));
  const __m256d eu = _mm256_add_pd(
      _mm256_mul_pd(vxa, _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(angleTerm, square), rdx), rdx),
                                       _mm256_mul_pd(_mm256_mul_pd(relativeTerm, ady), rdx))),
      _mm256_mul_pd(relativeTerm, _mm256_andnot_pd(signBit, u)));
  const __m256d ev = _mm256_add_pd(
      _mm256_mul_pd(vya, _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(angleTerm, square), rdy), rdy),
                                       _mm256_mul_pd(_mm256_mul_pd(relativeTerm, adx), rdy))),
      _mm256_mul_pd(relativeTerm, _mm256_andnot_pd(signBit, v)));
  const __m256d negEu = _mm256_xor_pd(eu, signBit), negEv = _mm256_xor_pd(ev, signBit);
  const __m256d uNegTrue = _mm256_cmp_pd(u, negEu, _CMP_LT_OQ), uNegFalse = _mm256_cmp_pd(u, eu, _CMP_GT_OQ);
  const __m256d vNpTrue = _mm256_cmp_pd(v, negEv, _CMP_LT_OQ), vNpFalse = _mm256_cmp_pd(v, ev, _CMP_GT_OQ);
  const __m256d d = _mm256_sub_pd(u, v), ed = _mm256_add_pd(eu, ev);
  const __m256d leTrue = _mm256_cmp_pd(d, _mm256_xor_pd(ed, signBit), _CMP_LT_OQ);
  const __m256d leFalse = _mm256_cmp_pd(d, ed, _CMP_GT_OQ);
  // canU = !uNegTrue && (!vNpFalse || !leFalse); canV = !uNegFalse || (!vNpTrue && !leTrue)
  const __m256d canU = _mm256_andnot_pd(uNegTrue, _mm256_andnot_pd(_mm256_and_pd(vNpFalse, leFalse), allOnes));
  const __m256d canV = _mm256_or_pd(_mm256_andnot_pd(uNegFalse, allOnes),
                                    _mm256_andnot_pd(_mm256_or_pd(vNpTrue, leTrue), allOnes));
  const __m256d mv = _mm256_xor_pd(v, signBit);
  const __m256d fu = _mm256_floor_pd(u), fv = _mm256_floor_pd(mv);
  const __m256d hu = _mm256_sub_pd(_mm256_sub_pd(u, fu), half), hv = _mm256_sub_pd(_mm256_sub_pd(mv, fv), half);
  const __m256d okU = _mm256_cmp_pd(_mm256_andnot_pd(signBit, hu), eu, _CMP_GT_OQ);
  const __m256d okV = _mm256_cmp_pd(_mm256_andnot_pd(signBit, hv), ev, _CMP_GT_OQ);
  const __m256d ou = _mm256_add_pd(fu, _mm256_and_pd(_mm256_cmp_pd(hu, zero, _CMP_GT_OQ), one));
  const __m256d ov = _mm256_add_pd(fv, _mm256_and_pd(_mm256_cmp_pd(hv, zero, _CMP_GT_OQ), one));
  const __m256d agree = _mm256_cmp_pd(ou, ov, _CMP_EQ_OQ);
  __m256d ok = _mm256_and_pd(gSafe, _mm256_or_pd(_mm256_andnot_pd(canU, allOnes), okU));
  ok = _mm256_and_pd(ok, _mm256_or_pd(_mm256_andnot_pd(canV, allOnes), okV));
  ok = _mm256_andnot_pd(_mm256_and_pd(_mm256_and_pd(canU, canV), _mm256_andnot_pd(agree, allOnes)), ok);
  // The families with fixed or shared results, and the axes where a reciprocal is infinite.
  const __m256d special = _mm256_or_pd(_mm256_or_pd(_mm256_cmp_pd(dx, zero, _CMP_EQ_OQ), _mm256_cmp_pd(dy, zero, _CMP_EQ_OQ)),
                                       _mm256_cmp_pd(adx, ady, _CMP_EQ_OQ));
  ok = _mm256_andnot_pd(special, ok);
  return {g, _mm256_blendv_pd(ov, ou, canU), ok};
}

// DecideFour over a list: each pair's cell and whether it was decided (count rounded up to four
// pairs; the lanes beyond count are marked undecided).
__attribute__((target("avx2"))) void DecideList(const DirectionTables& t, double xa, double ya, const double* xb,
                                                const double* yb, int count, std::int32_t* inclinations,
                                                std::int32_t* offsets, std::uint8_t* decided) {
  const __m256d vxa = _mm256_set1_pd(xa), vya = _mm256_set1_pd(ya);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const FourCells four = DecideFour(t, vxa, vya, _mm256_loadu_pd(xb + i), _mm256_loadu_pd(yb + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(inclinations + i), _mm256_cvtpd_epi32(_mm256_and_pd(four.inclination, four.decided)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets + i), _mm256_cvtpd_epi32(_mm256_and_pd(four.offset, four.decided)));
    const int mask = _mm256_movemask_pd(four.decided);
    for (int lane = 0; lane < 4; ++lane) decided[i + lane] = static_cast<std::uint8_t>((mask >> lane) & 1);
  }
  for (; i < count; ++i) decided[i] = 0;
}

// DecideFour for counting: for each second point j in 0..count - 1, index[j] is the pair's counter
// in a table of the given reach (row * kInclinations + inclination) and inclination[j] its
// inclination, or index[j] = -1 when the pair was not decided or its offset lies beyond the reach.
// xb and yb must be readable up to count rounded up to four. Widens [lowest, highest] to every
// index given.
__attribute__((target("avx2"))) void IndexList(const DirectionTables& t, double xa, double ya, const double* xb,
                                               const double* yb, int count, int reach, std::int32_t* index,
                                               std::int32_t* inclination, double& lowest, double& highest) {
  const __m256d vxa = _mm256_set1_pd(xa), vya = _mm256_set1_pd(ya);
  const __m256d vreach = _mm256_set1_pd(reach), width = _mm256_set1_pd(2.0 * reach);
  const __m256d columns = _mm256_set1_pd(kInclinations), none = _mm256_set1_pd(-1);
  const __m256d zero = _mm256_setzero_pd(), vcount = _mm256_set1_pd(count);
  __m256d lane = _mm256_setr_pd(0, 1, 2, 3);
  const __m256d four = _mm256_set1_pd(4);
  __m256d low = _mm256_set1_pd(lowest), high = _mm256_set1_pd(highest);
  for (int i = 0; i < count; i += 4) {
    const FourCells cells = DecideFour(t, vxa, vya, _mm256_loadu_pd(xb + i), _mm256_loadu_pd(yb + i));
    const __m256d row = _mm256_add_pd(cells.offset, vreach);
    __m256d ok = _mm256_and_pd(cells.decided, _mm256_cmp_pd(lane, vcount, _CMP_LT_OQ));
    ok = _mm256_and_pd(ok, _mm256_and_pd(_mm256_cmp_pd(row, zero, _CMP_GE_OQ), _mm256_cmp_pd(row, width, _CMP_LE_OQ)));
    const __m256d at = _mm256_blendv_pd(none, _mm256_add_pd(_mm256_mul_pd(row, columns), cells.inclination), ok);
    low = _mm256_min_pd(low, _mm256_blendv_pd(low, at, ok));
    high = _mm256_max_pd(high, at);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index + i), _mm256_cvtpd_epi32(at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(inclination + i), _mm256_cvtpd_epi32(_mm256_and_pd(cells.inclination, ok)));
    lane = _mm256_add_pd(lane, four);
  }
  alignas(32) double lows[4], highs[4];
  _mm256_store_pd(lows, low);
  _mm256_store_pd(highs, high);
  for (int k = 0; k < 4; ++k) lowest = std::min(lowest, lows[k]), highest = std::max(highest, highs[k]);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// The cells of one first point against later points; returns the number of exact transforms.
class FirstPoint {
 public:
  FirstPoint(const DirectionTables& t, Point a) : t_(t), a_(a) {}

  // The cell of the pair (a, b) by the scalar path.
  Cell Of(Point b, int& exact) {
    const int dx = a_.x - b.x;
    const int dy = a_.y - b.y;
    Cell cell;
    if (dx == 0) {
      // Vertical: the stored angle lies a hair below pi, so u is huge and v a hair above xa; the
      // offset is -v, rounding to -xa (0 in column 0).
      return {90, -a_.x};
    }
    if (dy == 0) {
      // Horizontal: the stored angle lies a hair above -pi/2, so v is huge and u a hair above ya.
      return {0, a_.y};
    }
    if (dx == -dy) {
      // The falling diagonal: u = v = xa + ya exactly, a tie that only the stores decide. Every
      // such pair of this first point computes the same extended values (the stored angle is
      // shared), so one exact transform serves them all.
      if (!t_.diagonalShared) {
        ++exact;
        return ExactCell(a_, b);
      }
      if (!diagonalKnown_) {
        diagonal_ = ExactCell(a_, b);
        diagonalKnown_ = true;
        ++exact;
      }
      return diagonal_;
    }
    if (GeneralCell(t_, a_.x, a_.y, dx, dy, cell)) return cell;
    ++exact;
    return ExactCell(a_, b);
  }

  int Cells(const Point* rest, int count, Cell* cells) {
    int exact = 0;
#if defined(__x86_64__)
    if (HasAvx2()) {
      constexpr int kBatch = 256;
      double xb[kBatch], yb[kBatch];
      std::int32_t inclinations[kBatch], offsets[kBatch];
      std::uint8_t decided[kBatch];
      for (int from = 0; from < count; from += kBatch) {
        const int batch = std::min(kBatch, count - from);
        for (int i = 0; i < batch; ++i) {
          xb[i] = rest[from + i].x;
          yb[i] = rest[from + i].y;
        }
        DecideList(t_, a_.x, a_.y, xb, yb, batch, inclinations, offsets, decided);
        for (int i = 0; i < batch; ++i) {
          cells[from + i] = decided[i] ? Cell{inclinations[i], offsets[i]} : Of(rest[from + i], exact);
        }
      }
      return exact;
    }
#endif
    for (int i = 0; i < count; ++i) cells[i] = Of(rest[i], exact);
    return exact;
  }

 private:
  const DirectionTables& t_;
  Point a_;
  bool diagonalKnown_ = false;
  Cell diagonal_{};
};

inline int CellsOf(const DirectionTables& t, Point a, const Point* rest, int count, Cell* cells) {
  return FirstPoint(t, a).Cells(rest, count, cells);
}

struct ThreadCounts {
  int firstRow = INT32_MAX, lastRow = -1;
  std::int64_t totals[kInclinations] = {};
  long long exactPairs = 0;
  bool inReach = true;
  std::exception_ptr failure;
};

// Counts the pairs of the first points first..last - 1 (0-based) into a table of the given reach.
// xs and ys hold the points' coordinates, followed by three copies of the last.
void CountRange(const Point* points, const double* xs, const double* ys, int n, int first, int last,
                FrequencyTable& table, ThreadCounts& out) {
  const DirectionTables& t = Directions();
  const int reach = table.Reach();
  std::int32_t* base = table.Row(0);
  const auto count = [&](Cell cell) {
    const int row = cell.offset + reach;
    if (static_cast<unsigned>(row) > static_cast<unsigned>(2 * reach)) {
      out.inReach = false;
      return;
    }
    out.firstRow = std::min(out.firstRow, row);
    out.lastRow = std::max(out.lastRow, row);
    ++base[static_cast<std::size_t>(row) * kInclinations + static_cast<std::size_t>(cell.inclination)];
    ++out.totals[cell.inclination];
  };
  constexpr int kChunk = 512;  // second points per batch: the indices stay in the first-level cache
#if defined(__x86_64__)
  if (HasAvx2()) {
    alignas(32) std::int32_t index[kChunk], inclination[kChunk];
    // Neighbouring pairs often share an inclination; four sets of totals keep their increments
    // from waiting on one another.
    std::int64_t totals[4][kInclinations] = {};
    double lowest = 1e300, highest = -1;
    for (int i = first; i < last; ++i) {
      FirstPoint a(t, points[i]);
      int exact = 0;
      for (int from = i + 1; from < n; from += kChunk) {
        const int batch = std::min(kChunk, n - from);
        IndexList(t, points[i].x, points[i].y, xs + from, ys + from, batch, reach, index, inclination, lowest, highest);
        for (int j = 0; j < batch; ++j) {
          if (index[j] >= 0) {
            ++base[index[j]];
            ++totals[j & 3][inclination[j]];
          } else {
            count(a.Of(points[from + j], exact));
          }
        }
      }
      out.exactPairs += exact;
    }
    for (int g = 0; g < kInclinations; ++g) out.totals[g] += totals[0][g] + totals[1][g] + totals[2][g] + totals[3][g];
    if (highest >= 0) {
      out.firstRow = std::min(out.firstRow, static_cast<int>(lowest) / kInclinations);
      out.lastRow = std::max(out.lastRow, static_cast<int>(highest) / kInclinations);
    }
    return;
  }
#endif
  Cell cells[kChunk];
  for (int i = first; i < last; ++i) {
    for (int from = i + 1; from < n; from += kChunk) {
      const int batch = std::min(kChunk, n - from);
      out.exactPairs += CellsOf(t, points[i], points + from, batch, cells);
      for (int j = 0; j < batch; ++j) count(cells[j]);
    }
  }
}

// Counts the pairs of first points taken a block at a time from `next` until none is left.
void CountBlocks(const Point* points, const double* xs, const double* ys, int n, std::atomic<int>& next,
                 FrequencyTable& table, ThreadCounts& out) {
  // Blocks rather than one run per thread: the cost of a first point is not just its number of
  // pairs (exact transforms cluster, short lists cost more per pair), so fixed runs came out
  // uneven by a quarter. Eight first points of the longest lists still take only about 0.1 ms.
  constexpr int kBlock = 8;
  try {
    for (;;) {
      const int first = next.fetch_add(kBlock, std::memory_order_relaxed);
      if (first >= n - 1) break;
      CountRange(points, xs, ys, n, first, std::min(first + kBlock, n - 1), table, out);
    }
  } catch (...) {
    out.failure = std::current_exception();
  }
}

}  // namespace

bool FastPairsCover(const Point* points, int count) {
  for (int i = 0; i < count; ++i) {
    if (points[i].x < 0 || points[i].x > kFastCoordinateLimit || points[i].y < 0 ||
        points[i].y > kFastCoordinateLimit) {
      return false;
    }
  }
  return true;
}

int FastCells(Point a, const Point* rest, int count, Cell* cells) {
  return CellsOf(Directions(), a, rest, count, cells);
}

PairCountResult CountPairCells(const Point* points, int n, FrequencyTable& counts,
                               std::span<FrequencyTable> spares, std::int32_t totals[kInclinations]) {
  PairCountResult result;
  if (n < 2) return result;
  Directions();  // built before any thread starts
  // The threads take blocks of consecutive first points as they go; small lists stay on one thread.
  const int threads = n >= 256 ? 1 + static_cast<int>(spares.size()) : 1;
  std::atomic<int> next{0};
  std::vector<double> xs(static_cast<std::size_t>(n) + 4), ys(static_cast<std::size_t>(n) + 4);
  // The padding repeats the last point: lanes read beyond a list then still pair distinct points in
  // scan order, whose r lies within 0..1 and so indexes the bins.
  for (int i = 0; i < n + 4; ++i) {
    const Point& p = points[std::min(i, n - 1)];
    xs[static_cast<std::size_t>(i)] = p.x, ys[static_cast<std::size_t>(i)] = p.y;
  }
  std::vector<ThreadCounts> parts(static_cast<std::size_t>(threads));
  std::vector<std::thread> helpers;
  for (int k = 1; k < threads; ++k) {
    helpers.emplace_back(CountBlocks, points, xs.data(), ys.data(), n, std::ref(next),
                         std::ref(spares[static_cast<std::size_t>(k) - 1]), std::ref(parts[static_cast<std::size_t>(k)]));
  }
  CountBlocks(points, xs.data(), ys.data(), n, next, counts, parts[0]);
  for (std::thread& helper : helpers) helper.join();
  counts.MarkDirtyRows(parts[0].firstRow, parts[0].lastRow);
  for (int k = 1; k < threads; ++k) {
    const auto ks = static_cast<std::size_t>(k);
    spares[ks - 1].MarkDirtyRows(parts[ks].firstRow, parts[ks].lastRow);
    counts.AddAndClear(spares[ks - 1]);
  }
  for (const ThreadCounts& part : parts) {
    if (part.failure) std::rethrow_exception(part.failure);
  }
  for (int g = 0; g < kInclinations; ++g) {
    std::int64_t sum = totals[g];
    for (const ThreadCounts& part : parts) sum += part.totals[g];
    totals[g] = static_cast<std::int32_t>(sum);
  }
  for (const ThreadCounts& part : parts) {
    result.inReach = result.inReach && part.inReach;
    result.exactPairs += part.exactPairs;
  }
  return result;
}

}  // namespace daljice
