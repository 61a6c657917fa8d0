// The AVX-512 kernel: eight pairs at a time in doubles, the decisions held in mask registers. The
// operations are those of GeneralCell (PairBounds.cpp), each rounded on its own.
#if defined(__x86_64__)
// GCC 12's AVX-512 headers start their unmasked intrinsics from _mm512_undefined_*(), which its
// own flow analysis then reports as uninitialised once they are inlined here.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <algorithm>

#include "recognition/PairKernels.h"

namespace daljice::pair_kernels {
namespace {

using namespace pair_bounds;

#define DALJICE_AVX512 __attribute__((target("avx512f")))

struct EightCells {
  __m512d inclination, offset;  // small integers, exact in doubles, where decided
  __mmask8 decided;
};

DALJICE_AVX512 inline __m512d Abs(__m512d x) { return _mm512_abs_pd(x); }

// Rounds x to the nearest integer when no half-integer lies within e of it: x's floor, plus one
// above the half; `sure` says whether the half lies further than e.
DALJICE_AVX512 inline __m512d RoundCertain(__m512d x, __m512d e, __mmask8& sure) {
  const __m512d floor = _mm512_roundscale_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  const __m512d fromHalf = _mm512_sub_pd(_mm512_sub_pd(x, floor), _mm512_set1_pd(0.5));  // exact
  sure = _mm512_cmp_pd_mask(Abs(fromHalf), e, _CMP_GT_OQ);
  const __mmask8 up = _mm512_cmp_pd_mask(fromHalf, _mm512_setzero_pd(), _CMP_GT_OQ);
  return _mm512_mask_add_pd(floor, up, floor, _mm512_set1_pd(1.0));
}

// Eight pairs (a, b); undecided lanes (the falling diagonal among them) may hold anything, even
// NaN.
DALJICE_AVX512 inline EightCells DecideEight(const DirectionTables& t, __m512d xa, __m512d ya, __m512d xb,
                                             __m512d yb) {
  const __m512d zero = _mm512_setzero_pd(), one = _mm512_set1_pd(1.0);
  const __m512d angleTerm = _mm512_set1_pd(kAngleTerm), relativeTerm = _mm512_set1_pd(kRelativeTerm);
  const __m512d ninety = _mm512_set1_pd(90);
  const __m512d dx = _mm512_sub_pd(xa, xb);
  const __m512d dy = _mm512_sub_pd(ya, yb);
  const __m512d adx = Abs(dx);
  const __m512d ady = _mm512_sub_pd(zero, dy);
  const __mmask8 steep = _mm512_cmp_pd_mask(adx, ady, _CMP_LE_OQ);
  const __m512d low = _mm512_min_pd(adx, ady);
  // One division for both reciprocals (a division costs as much as a dozen other operations):
  // adx * ady is exact, so each reciprocal carries two roundings, within the bounds' allowance.
  // On the axes one of them is 0 * inf = NaN; r is then clamped to 1 so that it still indexes the
  // bins (those lanes are families, left undecided below).
  const __m512d reciprocal = _mm512_div_pd(one, _mm512_mul_pd(adx, ady));
  const __m512d rdx = _mm512_mul_pd(ady, reciprocal);
  const __m512d rdy = _mm512_mul_pd(adx, reciprocal);
  const __m512d r = _mm512_min_pd(_mm512_mul_pd(low, _mm512_mask_blend_pd(steep, rdx, rdy)), one);

  // The inclination, from the bin's packed boundary word (see DirectionTables::packedNear).
  const __m256i bin = _mm512_cvttpd_epi32(_mm512_mul_pd(r, _mm512_set1_pd(kBins)));
  const __m512i packed = _mm512_i32gather_epi64(bin, t.packedNear, 8);
  const __m512d near = _mm512_castsi512_pd(packed);
  // The count in the low mantissa bits: 2^52 with those bits is 2^52 + count.
  const __m512d two52 = _mm512_set1_pd(0x1p52);
  const __m512i countBits = _mm512_and_si512(packed, _mm512_set1_epi64(kBelowMask));
  const __m512d below =
      _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(countBits, _mm512_castpd_si512(two52))), two52);
  const __mmask8 above = _mm512_cmp_pd_mask(r, near, _CMP_GT_OQ);
  const __mmask8 clearOfBoundary =
      _mm512_cmp_pd_mask(Abs(_mm512_sub_pd(r, near)), _mm512_set1_pd(t.widestMargin), _CMP_GT_OQ);
  const __m512d k = _mm512_mask_add_pd(below, above, below, one);
  const __m512d roundedPhi = _mm512_mask_blend_pd(steep, _mm512_sub_pd(ninety, k), k);
  const __mmask8 rightwards = _mm512_cmp_pd_mask(dx, zero, _CMP_GT_OQ);
  __m512d g = _mm512_mask_blend_pd(rightwards, _mm512_add_pd(ninety, roundedPhi), _mm512_sub_pd(ninety, roundedPhi));
  g = _mm512_mask_mov_pd(g, _mm512_cmp_pd_mask(g, _mm512_set1_pd(180), _CMP_EQ_OQ), zero);

  // The offset.
  const __m512d cross = _mm512_sub_pd(_mm512_mul_pd(ya, dx), _mm512_mul_pd(xa, dy));  // exact
  const __m512d crossOverAdx = _mm512_mul_pd(cross, rdx);
  const __mmask8 leftwards = _mm512_cmp_pd_mask(dx, zero, _CMP_LT_OQ);
  const __m512d u = _mm512_mask_sub_pd(crossOverAdx, leftwards, zero, crossOverAdx);  // C / dx
  const __m512d v = _mm512_mul_pd(cross, rdy);                                        // -C / dy
  const __m512d square = _mm512_add_pd(_mm512_mul_pd(adx, adx), _mm512_mul_pd(ady, ady));
  const __m512d angleSquare = _mm512_mul_pd(angleTerm, square);
  const __m512d eu = _mm512_add_pd(
      _mm512_mul_pd(xa, _mm512_add_pd(_mm512_mul_pd(_mm512_mul_pd(angleSquare, rdx), rdx),
                                      _mm512_mul_pd(_mm512_mul_pd(relativeTerm, ady), rdx))),
      _mm512_mul_pd(relativeTerm, Abs(u)));
  const __m512d ev = _mm512_add_pd(
      _mm512_mul_pd(ya, _mm512_add_pd(_mm512_mul_pd(_mm512_mul_pd(angleSquare, rdy), rdy),
                                      _mm512_mul_pd(_mm512_mul_pd(relativeTerm, adx), rdy))),
      _mm512_mul_pd(relativeTerm, Abs(v)));
  const __m512d negEu = _mm512_sub_pd(zero, eu), negEv = _mm512_sub_pd(zero, ev);
  // offset = -v if u < 0; else u if v <= 0 or u <= v; else -v: which of u and -v it can be.
  const __mmask8 uNegativeTrue = _mm512_cmp_pd_mask(u, negEu, _CMP_LT_OQ);
  const __mmask8 uNegativeFalse = _mm512_cmp_pd_mask(u, eu, _CMP_GT_OQ);
  const __mmask8 vNotPositiveTrue = _mm512_cmp_pd_mask(v, negEv, _CMP_LT_OQ);
  const __mmask8 vNotPositiveFalse = _mm512_cmp_pd_mask(v, ev, _CMP_GT_OQ);
  const __m512d d = _mm512_sub_pd(u, v), ed = _mm512_add_pd(eu, ev);
  const __mmask8 uNotAboveVTrue = _mm512_cmp_pd_mask(d, _mm512_sub_pd(zero, ed), _CMP_LT_OQ);
  const __mmask8 uNotAboveVFalse = _mm512_cmp_pd_mask(d, ed, _CMP_GT_OQ);
  const __mmask8 canU = static_cast<__mmask8>(~uNegativeTrue & ~(vNotPositiveFalse & uNotAboveVFalse));
  const __mmask8 canV = static_cast<__mmask8>(~uNegativeFalse | ~(vNotPositiveTrue | uNotAboveVTrue));
  __mmask8 sureU, sureV;
  const __m512d fromU = RoundCertain(u, eu, sureU);
  const __m512d fromV = RoundCertain(_mm512_sub_pd(zero, v), ev, sureV);
  const __mmask8 agree = _mm512_cmp_pd_mask(fromU, fromV, _CMP_EQ_OQ);
  __mmask8 ok = clearOfBoundary & (~canU | sureU) & (~canV | sureV) & ~(canU & canV & ~agree);
  // The axes, where a reciprocal is infinite, have fixed cells (see FirstPoint::Of): vertical
  // (90, -xa), horizontal (0, ya). The falling diagonal is left to the scalar path.
  const __mmask8 vertical = _mm512_cmp_pd_mask(dx, zero, _CMP_EQ_OQ);
  const __mmask8 horizontal = _mm512_cmp_pd_mask(dy, zero, _CMP_EQ_OQ);
  const __mmask8 diagonal = _mm512_cmp_pd_mask(adx, ady, _CMP_EQ_OQ);
  ok = static_cast<__mmask8>((ok & ~(vertical | horizontal | diagonal)) | vertical | horizontal);
  __m512d offset = _mm512_mask_blend_pd(canU, fromV, fromU);
  offset = _mm512_mask_mov_pd(_mm512_mask_sub_pd(offset, vertical, zero, xa), horizontal, ya);
  g = _mm512_mask_mov_pd(_mm512_mask_mov_pd(g, vertical, ninety), horizontal, zero);
  return {g, offset, ok};
}

}  // namespace

DALJICE_AVX512 void IndexAvx512(const DirectionTables& t, Point a, const double* xb, const double* yb, int count,
                                int reach, std::int32_t* index, IndexSpan& span) {
  const __m512d xa = _mm512_set1_pd(a.x), ya = _mm512_set1_pd(a.y);
  const __m512d vreach = _mm512_set1_pd(reach), width = _mm512_set1_pd(2.0 * reach);
  const __m512d columns = _mm512_set1_pd(kInclinations), none = _mm512_set1_pd(-1), zero = _mm512_setzero_pd();
  __m512d low = _mm512_set1_pd(span.lowest), high = _mm512_set1_pd(span.highest);
  for (int i = 0; i < count; i += 8) {
    const EightCells cells = DecideEight(t, xa, ya, _mm512_loadu_pd(xb + i), _mm512_loadu_pd(yb + i));
    const __m512d row = _mm512_add_pd(cells.offset, vreach);
    const __mmask8 inList = count - i >= 8 ? 0xFF : static_cast<__mmask8>((1u << (count - i)) - 1);
    const __mmask8 ok = cells.decided & inList & _mm512_cmp_pd_mask(row, zero, _CMP_GE_OQ) &
                        _mm512_cmp_pd_mask(row, width, _CMP_LE_OQ);
    // The index rule of PairKernels.h: (o + R) * kInclinations + g.
    const __m512d at = _mm512_mask_blend_pd(ok, none, _mm512_add_pd(_mm512_mul_pd(row, columns), cells.inclination));
    low = _mm512_mask_min_pd(low, ok, low, at);
    high = _mm512_max_pd(high, at);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(index + i), _mm512_cvtpd_epi32(at));
  }
  span.lowest = static_cast<std::int32_t>(_mm512_reduce_min_pd(low));
  span.highest = static_cast<std::int32_t>(_mm512_reduce_max_pd(high));
}

}  // namespace daljice::pair_kernels
#endif
