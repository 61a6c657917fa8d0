// The AVX-512 kernels: eight pairs at a time in doubles, the decisions held in mask registers, and
// a single-precision first tier in front of it for sixteen pairs at a time. The operations are
// those of GeneralCell (PairBounds.cpp), each rounded on its own.
#if defined(__x86_64__)
// GCC 12's AVX-512 headers start their unmasked intrinsics from _mm512_undefined_*(), which its
// own flow analysis then reports as uninitialised once they are inlined here.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <algorithm>
#include <bit>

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

// The counters of eight decided pairs, -1 for the others (undecided, outside the list's `inList`
// lanes, or an offset beyond the reach). The index rule of PairKernels.h: CellIndex::Of, lane by lane.
DALJICE_AVX512 inline __m256i IndexEight(const DirectionTables& t, __m512d xa, __m512d ya, const double* xb,
                                         const double* yb, __mmask8 inList, int reach) {
  const __m512d vreach = _mm512_set1_pd(reach), width = _mm512_set1_pd(2.0 * reach);
  const __m512d columns = _mm512_set1_pd(CellIndex::kRowLength), none = _mm512_set1_pd(-1), zero = _mm512_setzero_pd();
  const EightCells cells = DecideEight(t, xa, ya, _mm512_loadu_pd(xb), _mm512_loadu_pd(yb));
  const __m512d row = _mm512_add_pd(cells.offset, vreach);
  const __mmask8 ok = cells.decided & inList & _mm512_cmp_pd_mask(row, zero, _CMP_GE_OQ) &
                      _mm512_cmp_pd_mask(row, width, _CMP_LE_OQ);
  const __m512d at = _mm512_mask_blend_pd(ok, none, _mm512_add_pd(_mm512_mul_pd(row, columns), cells.inclination));
  return _mm512_cvtpd_epi32(at);
}

DALJICE_AVX512 inline __mmask8 FirstLanes(int count) {
  return count >= 8 ? 0xFF : static_cast<__mmask8>((1u << count) - 1);
}

// Widens the span to the counters among `at` (-1 where none).
DALJICE_AVX512 inline void Widen(__m512i at, __m512i& low, __m512i& high) {
  const __mmask16 given = _mm512_cmpge_epi32_mask(at, _mm512_setzero_si512());
  low = _mm512_mask_min_epi32(low, given, low, at);
  high = _mm512_max_epi32(high, at);
}

}  // namespace

DALJICE_AVX512 void IndexAvx512(const DirectionTables& t, Point a, const double* xb, const double* yb, int count,
                                int reach, std::int32_t* index, IndexSpan& span) {
  const __m512d xa = _mm512_set1_pd(a.x), ya = _mm512_set1_pd(a.y);
  __m512i low = _mm512_set1_epi32(span.lowest), high = _mm512_set1_epi32(span.highest);
  for (int i = 0; i < count; i += 8) {
    const __m256i at = IndexEight(t, xa, ya, xb + i, yb + i, FirstLanes(count - i), reach);
    Widen(_mm512_zextsi256_si512(at), low, high);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(index + i), at);
  }
  // Only the lower eight lanes carry indices.
  span.lowest = _mm512_mask_reduce_min_epi32(0xFF, low);
  span.highest = _mm512_mask_reduce_max_epi32(0xFF, high);
}

// ---------------------------------------------------------------------------------------------
// The single-precision first tier (see kSingleProductLimit in PairBounds.h), sixteen pairs at a time.

namespace {

struct SixteenCells {
  __m512i inclination, offset;  // where decided
  __mmask16 decided;
  __mmask16 family;  // the falling diagonal: the double tier would leave it too
};

DALJICE_AVX512 inline __m512 Abs(__m512 x) { return _mm512_abs_ps(x); }

DALJICE_AVX512 inline __m512 RoundCertain(__m512 x, __m512 e, __mmask16& sure) {
  const __m512 floor = _mm512_roundscale_ps(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  // x - floor is exact for |x| >= 1; below, its rounding (under 2^-25) stays within e's factor two.
  const __m512 fromHalf = _mm512_sub_ps(_mm512_sub_ps(x, floor), _mm512_set1_ps(0.5f));
  sure = _mm512_cmp_ps_mask(Abs(fromHalf), e, _CMP_GT_OQ);
  const __mmask16 up = _mm512_cmp_ps_mask(fromHalf, _mm512_setzero_ps(), _CMP_GT_OQ);
  return _mm512_mask_add_ps(floor, up, floor, _mm512_set1_ps(1.0f));
}

// Sixteen pairs (a, b) with integer coordinates; lanes outside the tier's limits (PairBounds.h) are
// left undecided. The steps are those of DecideEight, with the single-precision allowances.
DALJICE_AVX512 inline SixteenCells DecideSixteen(const DirectionTables& t, __m512i xai, __m512i yai, __m512i xbi,
                                                 __m512i ybi) {
  const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f), ninety = _mm512_set1_ps(90);
  const __m512 angleTerm = _mm512_set1_ps(static_cast<float>(kAngleTerm));
  const __m512 relativeTerm = _mm512_set1_ps(static_cast<float>(kRelativeTerm) + kSingleRelative);
  const __m512 extendedRelative = _mm512_set1_ps(static_cast<float>(kRelativeTerm));
  const __m512i dxi = _mm512_sub_epi32(xai, xbi);
  const __m512i dyi = _mm512_sub_epi32(yai, ybi);
  const __m512 dx = _mm512_cvtepi32_ps(dxi);
  const __m512 dy = _mm512_cvtepi32_ps(dyi);
  const __m512 xa = _mm512_cvtepi32_ps(xai), ya = _mm512_cvtepi32_ps(yai);
  const __m512 adx = Abs(dx);
  const __m512 ady = _mm512_sub_ps(zero, dy);
  const __m512 product = _mm512_mul_ps(adx, ady);
  const __m512 crossLimit = _mm512_set1_ps(kSingleCrossLimit);
  const __mmask16 within = _mm512_cmp_ps_mask(product, _mm512_set1_ps(kSingleProductLimit), _CMP_LT_OQ) &
                           _mm512_cmp_ps_mask(_mm512_mul_ps(ya, adx), crossLimit, _CMP_LT_OQ) &
                           _mm512_cmp_ps_mask(_mm512_mul_ps(xa, ady), crossLimit, _CMP_LT_OQ);
  const __mmask16 steep = _mm512_cmp_ps_mask(adx, ady, _CMP_LE_OQ);
  const __m512 low = _mm512_min_ps(adx, ady);
  const __m512 reciprocal = _mm512_div_ps(one, product);  // exact where within
  const __m512 rdx = _mm512_mul_ps(ady, reciprocal);
  const __m512 rdy = _mm512_mul_ps(adx, reciprocal);
  const __m512 r = _mm512_min_ps(_mm512_mul_ps(low, _mm512_mask_blend_ps(steep, rdx, rdy)), one);

  const __m512i bin = _mm512_cvttps_epi32(_mm512_mul_ps(r, _mm512_set1_ps(kBins)));
  const __m512i packed = _mm512_i32gather_epi32(bin, t.packedNearSingle, 4);
  const __m512 near = _mm512_castsi512_ps(packed);
  const __m512i below = _mm512_and_si512(packed, _mm512_set1_epi32(kSingleBelowMask));
  const __mmask16 above = _mm512_cmp_ps_mask(r, near, _CMP_GT_OQ);
  const __mmask16 clearOfBoundary =
      _mm512_cmp_ps_mask(Abs(_mm512_sub_ps(r, near)), _mm512_set1_ps(t.widestMarginSingle), _CMP_GT_OQ);
  const __m512 k = _mm512_cvtepi32_ps(_mm512_mask_add_epi32(below, above, below, _mm512_set1_epi32(1)));
  const __m512 roundedPhi = _mm512_mask_blend_ps(steep, _mm512_sub_ps(ninety, k), k);
  const __mmask16 rightwards = _mm512_cmp_ps_mask(dx, zero, _CMP_GT_OQ);
  __m512 g = _mm512_mask_blend_ps(rightwards, _mm512_add_ps(ninety, roundedPhi), _mm512_sub_ps(ninety, roundedPhi));
  g = _mm512_mask_mov_ps(g, _mm512_cmp_ps_mask(g, _mm512_set1_ps(180), _CMP_EQ_OQ), zero);

  // C = ya dx - xa dy, exact in 32 bits within the limits.
  const __m512 cross = _mm512_cvtepi32_ps(_mm512_sub_epi32(_mm512_mullo_epi32(yai, dxi), _mm512_mullo_epi32(xai, dyi)));
  const __m512 crossOverAdx = _mm512_mul_ps(cross, rdx);
  const __mmask16 leftwards = _mm512_cmp_ps_mask(dx, zero, _CMP_LT_OQ);
  const __m512 u = _mm512_mask_sub_ps(crossOverAdx, leftwards, zero, crossOverAdx);
  const __m512 v = _mm512_mul_ps(cross, rdy);
  const __m512 square = _mm512_add_ps(_mm512_mul_ps(adx, adx), _mm512_mul_ps(ady, ady));
  const __m512 angleSquare = _mm512_mul_ps(angleTerm, square);
  // The extended path's allowance (relative part on xa |c| included) plus the single one on |u|.
  const __m512 eu = _mm512_add_ps(
      _mm512_mul_ps(xa, _mm512_add_ps(_mm512_mul_ps(_mm512_mul_ps(angleSquare, rdx), rdx),
                                      _mm512_mul_ps(_mm512_mul_ps(extendedRelative, ady), rdx))),
      _mm512_mul_ps(relativeTerm, Abs(u)));
  const __m512 ev = _mm512_add_ps(
      _mm512_mul_ps(ya, _mm512_add_ps(_mm512_mul_ps(_mm512_mul_ps(angleSquare, rdy), rdy),
                                      _mm512_mul_ps(_mm512_mul_ps(extendedRelative, adx), rdy))),
      _mm512_mul_ps(relativeTerm, Abs(v)));
  const __m512 negEu = _mm512_sub_ps(zero, eu), negEv = _mm512_sub_ps(zero, ev);
  const __mmask16 uNegativeTrue = _mm512_cmp_ps_mask(u, negEu, _CMP_LT_OQ);
  const __mmask16 uNegativeFalse = _mm512_cmp_ps_mask(u, eu, _CMP_GT_OQ);
  const __mmask16 vNotPositiveTrue = _mm512_cmp_ps_mask(v, negEv, _CMP_LT_OQ);
  const __mmask16 vNotPositiveFalse = _mm512_cmp_ps_mask(v, ev, _CMP_GT_OQ);
  const __m512 d = _mm512_sub_ps(u, v), ed = _mm512_add_ps(eu, ev);
  const __mmask16 uNotAboveVTrue = _mm512_cmp_ps_mask(d, _mm512_sub_ps(zero, ed), _CMP_LT_OQ);
  const __mmask16 uNotAboveVFalse = _mm512_cmp_ps_mask(d, ed, _CMP_GT_OQ);
  const __mmask16 canU = static_cast<__mmask16>(~uNegativeTrue & ~(vNotPositiveFalse & uNotAboveVFalse));
  const __mmask16 canV = static_cast<__mmask16>(~uNegativeFalse | ~(vNotPositiveTrue | uNotAboveVTrue));
  __mmask16 sureU, sureV;
  const __m512 fromU = RoundCertain(u, eu, sureU);
  const __m512 fromV = RoundCertain(_mm512_sub_ps(zero, v), ev, sureV);
  const __mmask16 agree = _mm512_cmp_ps_mask(fromU, fromV, _CMP_EQ_OQ);
  __mmask16 ok = clearOfBoundary & (~canU | sureU) & (~canV | sureV) & ~(canU & canV & ~agree);
  const __mmask16 vertical = _mm512_cmpeq_epi32_mask(dxi, _mm512_setzero_si512());
  const __mmask16 horizontal = _mm512_cmpeq_epi32_mask(dyi, _mm512_setzero_si512());
  const __mmask16 diagonal = _mm512_cmp_ps_mask(adx, ady, _CMP_EQ_OQ);
  ok = static_cast<__mmask16>(((ok & ~(vertical | horizontal | diagonal)) | vertical | horizontal) & within);
  __m512 offset = _mm512_mask_blend_ps(canU, fromV, fromU);
  offset = _mm512_mask_mov_ps(_mm512_mask_sub_ps(offset, vertical, zero, xa), horizontal, ya);
  g = _mm512_mask_mov_ps(_mm512_mask_mov_ps(g, vertical, ninety), horizontal, zero);
  // Undecided lanes may hold NaN or anything: converted only where decided.
  const __m512i offsetInt = _mm512_maskz_cvtps_epi32(ok, offset);
  const __m512i gInt = _mm512_maskz_cvtps_epi32(ok, g);
  return {gInt, offsetInt, ok, diagonal};
}

DALJICE_AVX512 inline __m512i LoadSixteen(const double* p) {
  return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(_mm512_loadu_pd(p))),
                            _mm512_cvttpd_epi32(_mm512_loadu_pd(p + 8)), 1);
}

}  // namespace

DALJICE_AVX512 void IndexAvx512Single(const DirectionTables& t, Point a, const double* xb, const double* yb,
                                      int count, int reach, std::int32_t* index, IndexSpan& span) {
  const __m512i xai = _mm512_set1_epi32(a.x), yai = _mm512_set1_epi32(a.y);
  const __m512d xa = _mm512_set1_pd(a.x), ya = _mm512_set1_pd(a.y);
  const __m512i vreach = _mm512_set1_epi32(reach), width = _mm512_set1_epi32(2 * reach);
  const __m512i columns = _mm512_set1_epi32(CellIndex::kRowLength), none = _mm512_set1_epi32(-1);
  __m512i low = _mm512_set1_epi32(span.lowest), high = _mm512_set1_epi32(span.highest);
  for (int i = 0; i < count; i += 16) {
    const SixteenCells cells = DecideSixteen(t, xai, yai, LoadSixteen(xb + i), LoadSixteen(yb + i));
    const __mmask16 inList = count - i >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << (count - i)) - 1);
    const __m512i row = _mm512_add_epi32(cells.offset, vreach);
    const __mmask16 ok = cells.decided & inList & _mm512_cmpge_epi32_mask(row, _mm512_setzero_si512()) &
                         _mm512_cmple_epi32_mask(row, width);
    __m512i at = _mm512_mask_blend_epi32(ok, none, _mm512_add_epi32(_mm512_mullo_epi32(row, columns), cells.inclination));
    // The double tier takes each half with a lane this one left that it might decide. (A decided
    // offset beyond the reach is beyond it for the double tier too; it is asked again, harmlessly.)
    const auto retry = static_cast<unsigned>(inList & ~ok & ~cells.family);
    if ((retry & 0xFFu) != 0) {
      const __m256i eight = IndexEight(t, xa, ya, xb + i, yb + i, FirstLanes(count - i), reach);
      at = _mm512_mask_mov_epi32(at, static_cast<__mmask16>(retry & 0xFFu), _mm512_castsi256_si512(eight));
    }
    if ((retry & 0xFF00u) != 0) {
      const __m256i eight = IndexEight(t, xa, ya, xb + i + 8, yb + i + 8, FirstLanes(count - i - 8), reach);
      at = _mm512_mask_mov_epi32(at, static_cast<__mmask16>(retry & 0xFF00u),
                                 _mm512_inserti64x4(_mm512_setzero_si512(), eight, 1));
    }
    span.firstTier += std::popcount(static_cast<unsigned>(ok));
    Widen(at, low, high);
    _mm512_storeu_si512(index + i, at);
  }
  span.lowest = _mm512_reduce_min_epi32(low);
  span.highest = _mm512_reduce_max_epi32(high);
}

}  // namespace daljice::pair_kernels
#endif
