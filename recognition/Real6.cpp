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
// significand's bit 63 set for every normal value. The x87 format keeps its leading bit explicit,
// so the fields are read straight from its ten bytes: 64 significand bits, then 15 exponent bits
// (bias 16383) and the sign.
struct Unpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
};

constexpr int kExtendedBias = 16383;

Unpacked Unpack(Extended value) {
  ExtendedBits bits{};
  std::memcpy(&bits, &value, 10);
  return {(bits.signAndExponent & 0x8000) != 0, (bits.signAndExponent & 0x7FFF) - kExtendedBias,
          bits.significand};
}

Extended Pack(bool negative, int exponent, std::uint64_t significand) {
  ExtendedBits bits{significand,
                    static_cast<std::uint16_t>((exponent + kExtendedBias) | (negative ? 0x8000 : 0))};
  Extended value = 0;
  std::memcpy(&value, &bits, 10);
  return value;
}

// A value rounded for a store: biased exponent and the 40-bit significand, its top bit set; a
// biased exponent of 0 is the value 0 (below 2^-128).
struct Rounded {
  bool negative;
  int biased;
  std::uint64_t kept;
};

// The one place where every rounding, carry, underflow and overflow decision of a store lives.
Rounded Round(const Unpacked& u) {
  int biased = u.exponent + kBias;
  if (biased <= 0) return {false, 0, 0};
  std::uint64_t kept = u.significand >> 24;          // the top 40 bits
  kept += (u.significand >> 23) & 1;                 // ties away from zero: add the top dropped bit
  if (kept == kSignificandLimit) {
    kept >>= 1;
    ++biased;
  }
  if (biased > 255) throw Error("Floating point overflow");
  return {u.negative, biased, kept};
}

Real6::Bytes PackBytes(const Rounded& r) {
  if (r.biased == 0) return {};
  const std::uint64_t fraction = r.kept & (kSignificandLimit / 2 - 1);
  Real6::Bytes bytes{};
  bytes[0] = static_cast<std::uint8_t>(r.biased);
  for (int i = 0; i < 4; ++i) bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  bytes[5] = static_cast<std::uint8_t>(((fraction >> 32) & 0x7F) | (r.negative ? 0x80 : 0));
  return bytes;
}

// The value checked and unpacked for a store; false for zeros and denormals, which lie far below
// 2^-128 (exponent field 0).
bool UnpackForStore(Extended value, Unpacked& unpacked) {
  if (std::isnan(value)) throw Error("Invalid floating point operation");
  if (std::isinf(value)) throw Error("Floating point overflow");
  unpacked = Unpack(value);
  return unpacked.exponent != -kExtendedBias;
}

}  // namespace

Real6 Real6::Store(Extended value) {
  Unpacked unpacked;
  if (!UnpackForStore(value, unpacked)) return Zero();
  return Real6(PackBytes(Round(unpacked)));
}

Extended Stored(Extended value) {
  Unpacked unpacked;
  if (!UnpackForStore(value, unpacked)) return 0;
  const Rounded r = Round(unpacked);
  if (r.biased == 0) return 0;
  return Pack(r.negative, r.biased - kBias, r.kept << 24);
}

Extended Real6::Load() const {
  if (bytes_[0] == 0) return 0;
  std::uint64_t fraction = bytes_[5] & 0x7F;
  for (int i = 3; i >= 0; --i) fraction = (fraction << 8) | bytes_[1 + i];
  const std::uint64_t significand = (fraction | (std::uint64_t{1} << kStoredFractionBits)) << 24;
  return Pack((bytes_[5] & 0x80) != 0, bytes_[0] - kBias, significand);
}

}  // namespace daljice
