#include "recognition/PairBounds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "recognition/Extended.h"
#include "recognition/FastPairs.h"

namespace daljice::pair_bounds {

DirectionTables::DirectionTables() {
  const long double radiansPerDegree = kPi / 180;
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
  double extendedMargin = 0;
  for (int j = 0; j < kBoundaries; ++j) extendedMargin = std::max(extendedMargin, static_cast<double>(margin[j]));
  widestMargin = extendedMargin * 1.01 + 64 * 0x1p-52;  // the packing below
  for (int bin = 0; bin <= kBins; ++bin) {
    const double start = static_cast<double>(bin - 1) / kBins;
    const double end = static_cast<double>(bin + 2) / kBins;
    int below = 0;
    while (below < kBoundaries && boundary[below] < start) ++below;
    const double near = below < kBoundaries && boundary[below] < end ? boundary[below] : kNoBoundary;
    packedNear[bin] = (std::bit_cast<std::int64_t>(near) & ~kBelowMask) | below;
    // Rounded to a float, a boundary moves by half a unit of its last place; the margin's
    // allowance of 64 units covers the rounding and the packing together.
    const float nearSingle = near == kNoBoundary ? 1e30f : static_cast<float>(near);
    packedNearSingle[bin] = (std::bit_cast<std::int32_t>(nearSingle) & ~kSingleBelowMask) | below;
  }
  widestMarginSingle = static_cast<float>((extendedMargin + 64 * 0x1p-23 + 0x1p-21) * 1.01);
}

bool DirectionTables::DiagonalShared(int k) const {
  if (k <= diagonalChecked_.load(std::memory_order_acquire)) return true;
  const std::lock_guard lock(diagonalMutex_);
  int checked = diagonalChecked_.load(std::memory_order_relaxed);
  if (k <= checked) return true;
  if (diagonalDiffersAt_ != 0) return false;  // k lies at or beyond it
  // Doubling the checked range keeps a run of growing k from taking the lock each time.
  const int target = std::min(kFastCoordinateLimit, std::max(k, 2 * checked));
  const Real6 diagonal = Real6::Store(ArcTan2(1, -1));
  for (int j = checked + 1; j <= target; ++j) {
    if (!(Real6::Store(ArcTan2(j, -j)) == diagonal)) {
      diagonalDiffersAt_ = j;
      break;
    }
    checked = j;
  }
  diagonalChecked_.store(checked, std::memory_order_release);
  return k <= checked;
}

const DirectionTables& Directions() {
  static const DirectionTables tables;
  return tables;
}

namespace {

// Rounds x, known to within e, to the nearest integer when no half-integer lies within e. Values
// beyond 2^30 are left undecided: no offset the table can hold is that large.
inline bool RoundCertain(double x, double e, int& rounded) {
  if (!(std::fabs(x) < 0x1p30)) return false;
  const int truncated = static_cast<int>(x);
  const int below = truncated - (x < truncated ? 1 : 0);  // floor(x)
  const double fromHalf = x - below - 0.5;                // exact: |x| < 2^30
  if (!(std::fabs(fromHalf) > e)) return false;
  rounded = below + (fromHalf > 0 ? 1 : 0);
  return true;
}

// Outcome of a comparison known only within bounds.
enum Sure : std::uint8_t { kFalse, kTrue, kUnsure };

inline Sure Below(double x, double e) { return x < -e ? kTrue : (x > e ? kFalse : kUnsure); }

}  // namespace

bool GeneralCell(const DirectionTables& t, int xa, int ya, int dx, int dy, Cell& cell) {
  const int adx = dx < 0 ? -dx : dx;
  const int ady = -dy;
  const bool steep = adx <= ady;
  const int low = steep ? adx : ady;
  const int high = steep ? ady : adx;
  const double r = low * (1.0 / high);
  int k = t.belowBin[static_cast<int>(r * kBins)];
  k += r > t.boundary[k] ? 1 : 0;
  if (!(r > t.lowSafe[k] && r < t.highSafe[k])) return false;
  const int roundedPhi = steep ? k : 90 - k;  // round(atan(|dx| / |dy|) in degrees)
  int g = dx > 0 ? 90 - roundedPhi : 90 + roundedPhi;
  if (g == 180) g = 0;

  const double rdx = 1.0 / adx;
  const double rdy = 1.0 / ady;
  const double cross = static_cast<double>(ya) * dx - static_cast<double>(xa) * dy;  // exact: below 2^34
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

Cell FirstPoint::Of(Point b, long long& exact, bool boundsTried) {
  const int dx = a_.x - b.x;
  const int dy = a_.y - b.y;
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
    if (!t_.DiagonalShared(dx < 0 ? -dx : dx)) {
      ++exact;
      return PairCell(a_, b);
    }
    if (!diagonalKnown_) {
      diagonal_ = PairCell(a_, b);
      diagonalKnown_ = true;
      ++exact;
    }
    return diagonal_;
  }
  Cell cell;
  if (!boundsTried && GeneralCell(t_, a_.x, a_.y, dx, dy, cell)) return cell;
  return Undecided(b, dx, dy, exact);
}

// The pairs (a, a - m (p, q)) for m = 1, 2, ... share their exact crossings: u = (ya p - xa q) / p
// and v likewise do not depend on m. TransformPair reads nothing else of b than the stored angle,
// so they share the cell when they share the stored angle. fpatan gives every multiple within one
// unit of its last place of the true angle, hence within two units of its result R for this pair;
// when R lies more than four units from a rounding midpoint of the store (which keeps 40 of the
// 64 significand bits), the store rounds every multiple's angle as it rounds R. One exact transform
// then serves the direction.
//
// The direction is told by dx / dy rounded to a double: in scan order dy < 0 fixes the sign, and
// two different ratios of integers within 65535 differ by more than 2^-52 relative, so they never
// round to the same double.
Cell FirstPoint::Undecided(Point b, int dx, int dy, long long& exact) {
  const double ratio = static_cast<double>(dx) / dy;
  for (int i = 0; i < directionCount_ && i < kDirections; ++i) {
    if (directions_[i].ratio == ratio) {
      if (directions_[i].shared) return directions_[i].cell;
      ++exact;
      return PairCell(a_, b);
    }
  }
  static_assert(std::numeric_limits<Extended>::digits == 64 && sizeof(Extended) >= 8);
  const Extended angle = ArcTan2(dx, dy);
  std::uint64_t significand;
  std::memcpy(&significand, &angle, sizeof significand);  // the low eight bytes on this format
  constexpr std::int64_t kMidpoint = 1 << 23, kDropped = (1 << 24) - 1;
  const std::int64_t fromMidpoint = static_cast<std::int64_t>(significand & kDropped) - kMidpoint;
  Direction& direction = directions_[directionCount_++ % kDirections];
  direction = {ratio, fromMidpoint > 4 || fromMidpoint < -4, PairCellAtAngle(a_, angle)};
  ++exact;
  return direction.cell;
}

}  // namespace daljice::pair_bounds
