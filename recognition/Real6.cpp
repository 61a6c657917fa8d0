#include "recognition/Real6.h"

#include <cmath>
#include <cstring>

#include "surface/Error.h"

namespace daljice {
namespace {

constexpr int kBias = 129;
constexpr int kStoredFractionBits = 39;
constexpr std::uint64_t kSignificandLimit = std::uint64_t{1} << 40;

// An extended value unpacked: value = (-1)^negative * significand * 2^(exponent - 63), with the
// significand's bit 63 set for every finite non-zero value.
struct Unpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

Unpacked Unpack(Extended value) {
  int exponent = 0;
  const Extended fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
  // fraction * 2^64 is an integer below 2^64 for every extended value, denormals included.
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  return {std::signbit(value), exponent - 1, significand};
}

// The one place where every rounding, carry, underflow and overflow decision of a store lives.
Real6::Bytes RoundAndPack(const Unpacked& u) {
  int biased = u.exponent + kBias;
  if (biased <= 0) return {};  // below 2^-128: stored as 0
  std::uint64_t kept = u.significand >> 24;          // the top 40 bits
  kept += (u.significand >> 23) & 1;                 // ties away from zero: add the top dropped bit
  if (kept == kSignificandLimit) {
    kept >>= 1;
    ++biased;
  }
  if (biased > 255) throw Error("Floating point overflow");
  const std::uint64_t fraction = kept & (kSignificandLimit / 2 - 1);
  Real6::Bytes bytes{};
  bytes[0] = static_cast<std::uint8_t>(biased);
  for (int i = 0; i < 4; ++i) bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  bytes[5] = static_cast<std::uint8_t>(((fraction >> 32) & 0x7F) | (u.negative ? 0x80 : 0));
  return bytes;
}

}  // namespace

Real6 Real6::Store(Extended value) {
  if (std::isnan(value)) throw Error("Invalid floating point operation");
  if (std::isinf(value)) throw Error("Floating point overflow");
  if (value == 0) return Zero();
  return Real6(RoundAndPack(Unpack(value)));
}

Extended Real6::Load() const {
  if (bytes_[0] == 0) return 0;
  std::uint64_t fraction = bytes_[5] & 0x7F;
  for (int i = 3; i >= 0; --i) fraction = (fraction << 8) | bytes_[1 + i];
  const std::uint64_t significand = fraction | (std::uint64_t{1} << kStoredFractionBits);
  const Extended magnitude =
      std::ldexp(static_cast<Extended>(significand), bytes_[0] - kBias - kStoredFractionBits);
  return (bytes_[5] & 0x80) ? -magnitude : magnitude;
}

}  // namespace daljice
