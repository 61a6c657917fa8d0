// The AVX2 kernel: four pairs at a time in doubles.
#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>

#include "recognition/PairKernels.h"

namespace daljice::pair_kernels {
namespace {

using namespace pair_bounds;

// The bounds of GeneralCell for four pairs (a, b) at a time (AVX2): the same operations, in the
// same order, on exact integers held in doubles. Gives each pair's inclination and offset (small
// integers, exact in doubles) and whether they were decided; undecided lanes (every vertical,
// horizontal or diagonal pair among them) may hold anything, even NaN.
struct FourCells {
  // decided is a full-width lane mask, all ones or all zeros, so it can feed both the bitwise
  // operations and blendv.
  __m256d inclination, offset, decided;
};

// Rounds both candidates for the offset, u and -v, and accepts a lane only if each candidate the
// exact values could select rounds with certainty, and to the same integer when both are possible.
// Example used below: a = (10, 20), b = (7, 24) gives dx = 3, dy = -4. The two points of a pair
// must be distinct, or r becomes NaN and the bin meaningless.
__attribute__((target("avx2"), always_inline)) inline FourCells DecideFour(const DirectionTables& t, __m256d vxa,
                                                                           __m256d vya, __m256d xb, __m256d yb) {
  const __m256d signBit = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
  const __m256d half = _mm256_set1_pd(0.5), bins = _mm256_set1_pd(kBins);
  const __m256d angleTerm = _mm256_set1_pd(kAngleTerm), relativeTerm = _mm256_set1_pd(kRelativeTerm);
  const __m256d margin = _mm256_set1_pd(t.widestMargin);
  const __m256d ninety = _mm256_set1_pd(90), full = _mm256_set1_pd(180);
  // AVX2 has no plain bitwise not; andnot(x, allOnes) serves as one.
  const __m256d allOnes = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  const __m256i belowBits = _mm256_set1_epi64x(kBelowMask);
  const __m256d two52 = _mm256_set1_pd(4503599627370496.0);  // 2^52: its bits plus a small n are 2^52 + n
  const __m256d dx = _mm256_sub_pd(vxa, xb);
  const __m256d dy = _mm256_sub_pd(vya, yb);
  const __m256d adx = _mm256_andnot_pd(signBit, dx);
  // A general pair has dy < 0, so the negation is |dy|.
  const __m256d ady = _mm256_sub_pd(zero, dy);
  const __m256d steep = _mm256_cmp_pd(adx, ady, _CMP_LE_OQ);
  const __m256d low = _mm256_min_pd(adx, ady);
  const __m256d rdx = _mm256_div_pd(one, adx);
  const __m256d rdy = _mm256_div_pd(one, ady);
  // Smaller side over larger. On an axis the zero side is the smaller, so its infinite reciprocal
  // is not the one picked and r is 0. In the example r = 3/4, bin 768.
  const __m256d r = _mm256_mul_pd(low, _mm256_blendv_pd(rdx, rdy, steep));
  const __m128i bin = _mm256_cvttpd_epi32(_mm256_mul_pd(r, bins));
  const __m256i packed = _mm256_mask_i32gather_epi64(_mm256_setzero_si256(),
                                                      reinterpret_cast<const long long*>(t.packedNear), bin,
                                                      _mm256_set1_epi64x(-1), 8);
  const __m256d near = _mm256_castsi256_pd(packed);
  // Turns the count into a double without a 64-bit integer conversion: with a count of 37 the bits
  // read 2^52 + 37, and the subtraction leaves 37.
  const __m256d below = _mm256_sub_pd(
      _mm256_or_pd(_mm256_castsi256_pd(_mm256_and_si256(packed, belowBits)), two52), two52);
  const __m256d above = _mm256_cmp_pd(r, near, _CMP_GT_OQ);
  const __m256d gSafe = _mm256_cmp_pd(_mm256_andnot_pd(signBit, _mm256_sub_pd(r, near)), margin, _CMP_GT_OQ);
  const __m256d k = _mm256_add_pd(below, _mm256_and_pd(above, one));
  // The table measures from the nearer axis. In the example phi is 36.87 degrees, so k = 37; the
  // pair is steep and leans rightwards, so g = 90 - 37 = 53.
  const __m256d roundedPhi = _mm256_blendv_pd(_mm256_sub_pd(ninety, k), k, steep);
  const __m256d rightwards = _mm256_cmp_pd(dx, zero, _CMP_GT_OQ);
  __m256d g = _mm256_blendv_pd(_mm256_add_pd(ninety, roundedPhi), _mm256_sub_pd(ninety, roundedPhi), rightwards);
  // 180 and 0 are the same inclination. A pair such as dx = -1000, dy = -1 has k = 0 and arrives
  // here as 180.
  g = _mm256_andnot_pd(_mm256_cmp_pd(g, full, _CMP_EQ_OQ), g);

  const __m256d cross = _mm256_sub_pd(_mm256_mul_pd(vya, dx), _mm256_mul_pd(vxa, dy));
  // rdx is the reciprocal of |dx|, so the sign of dx is put back to get cross / dx. v needs no
  // such step, since ady is already -dy. In the example cross = 100, u = 33.3 and v = 25.
  const __m256d u = _mm256_xor_pd(_mm256_mul_pd(cross, rdx), _mm256_and_pd(dx, signBit));
  const __m256d v = _mm256_mul_pd(cross, rdy);
  const __m256d square = _mm256_add_pd(_mm256_mul_pd(adx, adx), _mm256_mul_pd(ady, ady));
  // square * rdx * rdx is 1 + c^2 without forming the cotangent: 25 / 9 = 1 + (4/3)^2 in the
  // example. ady * rdx is |c|.
  const __m256d eu = _mm256_add_pd(
      _mm256_mul_pd(vxa, _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(angleTerm, square), rdx), rdx),
                                       _mm256_mul_pd(_mm256_mul_pd(relativeTerm, ady), rdx))),
      _mm256_mul_pd(relativeTerm, _mm256_andnot_pd(signBit, u)));
  const __m256d ev = _mm256_add_pd(
      _mm256_mul_pd(vya, _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(angleTerm, square), rdy), rdy),
                                       _mm256_mul_pd(_mm256_mul_pd(relativeTerm, adx), rdy))),
      _mm256_mul_pd(relativeTerm, _mm256_andnot_pd(signBit, v)));
  const __m256d negEu = _mm256_xor_pd(eu, signBit), negEv = _mm256_xor_pd(ev, signBit);
  // Each condition gets two masks, certainly true and certainly false. With neither set the value
  // lies within its bound, and both outcomes stay open.
  const __m256d uNegTrue = _mm256_cmp_pd(u, negEu, _CMP_LT_OQ), uNegFalse = _mm256_cmp_pd(u, eu, _CMP_GT_OQ);
  const __m256d vNpTrue = _mm256_cmp_pd(v, negEv, _CMP_LT_OQ), vNpFalse = _mm256_cmp_pd(v, ev, _CMP_GT_OQ);
  const __m256d d = _mm256_sub_pd(u, v), ed = _mm256_add_pd(eu, ev);
  const __m256d leTrue = _mm256_cmp_pd(d, _mm256_xor_pd(ed, signBit), _CMP_LT_OQ);
  const __m256d leFalse = _mm256_cmp_pd(d, ed, _CMP_GT_OQ);
  // canU = !uNegTrue && (!vNpFalse || !leFalse); canV = !uNegFalse || (!vNpTrue && !leTrue)
  const __m256d canU = _mm256_andnot_pd(uNegTrue, _mm256_andnot_pd(_mm256_and_pd(vNpFalse, leFalse), allOnes));
  // In the example u and v are clearly positive and u - v = 8.3 is clearly above zero, so canU is
  // false and canV true: the offset comes from -v alone.
  const __m256d canV = _mm256_or_pd(_mm256_andnot_pd(uNegFalse, allOnes),
                                    _mm256_andnot_pd(_mm256_or_pd(vNpTrue, leTrue), allOnes));
  const __m256d mv = _mm256_xor_pd(v, signBit);
  const __m256d fu = _mm256_floor_pd(u), fv = _mm256_floor_pd(mv);
  const __m256d hu = _mm256_sub_pd(_mm256_sub_pd(u, fu), half), hv = _mm256_sub_pd(_mm256_sub_pd(mv, fv), half);
  // Rounding is certain only if the value lies further from the half than its error bound.
  const __m256d okU = _mm256_cmp_pd(_mm256_andnot_pd(signBit, hu), eu, _CMP_GT_OQ);
  const __m256d okV = _mm256_cmp_pd(_mm256_andnot_pd(signBit, hv), ev, _CMP_GT_OQ);
  const __m256d ou = _mm256_add_pd(fu, _mm256_and_pd(_mm256_cmp_pd(hu, zero, _CMP_GT_OQ), one));
  const __m256d ov = _mm256_add_pd(fv, _mm256_and_pd(_mm256_cmp_pd(hv, zero, _CMP_GT_OQ), one));
  const __m256d agree = _mm256_cmp_pd(ou, ov, _CMP_EQ_OQ);
  // A candidate that cannot be selected may round uncertainly without spoiling the lane.
  __m256d ok = _mm256_and_pd(gSafe, _mm256_or_pd(_mm256_andnot_pd(canU, allOnes), okU));
  ok = _mm256_and_pd(ok, _mm256_or_pd(_mm256_andnot_pd(canV, allOnes), okV));
  ok = _mm256_andnot_pd(_mm256_and_pd(_mm256_and_pd(canU, canV), _mm256_andnot_pd(agree, allOnes)), ok);
  // The families with fixed or shared results, and the axes where a reciprocal is infinite.
  const __m256d special = _mm256_or_pd(_mm256_or_pd(_mm256_cmp_pd(dx, zero, _CMP_EQ_OQ), _mm256_cmp_pd(dy, zero, _CMP_EQ_OQ)),
                                       _mm256_cmp_pd(adx, ady, _CMP_EQ_OQ));
  // Cleared last, so whatever the infinite reciprocals produced in these lanes has no effect.
  ok = _mm256_andnot_pd(special, ok);
  // Where both candidates are possible, a decided lane has ou equal to ov, so preferring ou
  // changes nothing.
  return {g, _mm256_blendv_pd(ov, ou, canU), ok};
}

}  // namespace

// Reads and writes whole groups of four, so index also needs room for count rounded up to a
// multiple of four; the surplus entries receive -1.
__attribute__((target("avx2"))) void IndexAvx2(const DirectionTables& t, Point a, const double* xb, const double* yb,
                                               int count, int reach, std::int32_t* index, IndexSpan& span) {
  const __m256d vxa = _mm256_set1_pd(a.x), vya = _mm256_set1_pd(a.y);
  const __m256d vreach = _mm256_set1_pd(reach), width = _mm256_set1_pd(2.0 * reach);
  const __m256d columns = _mm256_set1_pd(CellIndex::kRowLength), none = _mm256_set1_pd(-1);
  const __m256d zero = _mm256_setzero_pd(), vcount = _mm256_set1_pd(count);
  __m256d lane = _mm256_setr_pd(0, 1, 2, 3);
  const __m256d four = _mm256_set1_pd(4);
  __m256d low = _mm256_set1_pd(span.lowest), high = _mm256_set1_pd(span.highest);
  for (int i = 0; i < count; i += 4) {
    const FourCells cells = DecideFour(t, vxa, vya, _mm256_loadu_pd(xb + i), _mm256_loadu_pd(yb + i));
    const __m256d row = _mm256_add_pd(cells.offset, vreach);
    // Masks the padding: with count = 6 the second group holds lanes 4 to 7, and the last two are
    // dropped.
    __m256d ok = _mm256_and_pd(cells.decided, _mm256_cmp_pd(lane, vcount, _CMP_LT_OQ));
    // Keeps offsets from -reach to reach, which are rows 0 to 2 * reach.
    ok = _mm256_and_pd(ok, _mm256_and_pd(_mm256_cmp_pd(row, zero, _CMP_GE_OQ), _mm256_cmp_pd(row, width, _CMP_LE_OQ)));
    // CellIndex::Of, four lanes at a time: row * kRowLength + inclination.
    const __m256d at = _mm256_blendv_pd(none, _mm256_add_pd(_mm256_mul_pd(row, columns), cells.inclination), ok);
    // The minimum must skip the -1 lanes, hence the blend; the maximum may take them, since
    // highest starts at -1.
    low = _mm256_min_pd(low, _mm256_blendv_pd(low, at, ok));
    high = _mm256_max_pd(high, at);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index + i), _mm256_cvtpd_epi32(at));
    lane = _mm256_add_pd(lane, four);
  }
  // low and high started from the span's own values, so merging them keeps what earlier runs
  // recorded. firstTier stays as it was, for this kernel has no such tier.
  alignas(32) double lows[4], highs[4];
  _mm256_store_pd(lows, low);
  _mm256_store_pd(highs, high);
  for (int k = 0; k < 4; ++k) {
    span.lowest = std::min(span.lowest, static_cast<std::int32_t>(lows[k]));
    span.highest = std::max(span.highest, static_cast<std::int32_t>(highs[k]));
  }
}

}  // namespace daljice::pair_kernels
#endif
