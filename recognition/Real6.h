#pragma once
// Real6: the six-byte real in which every kept real value of the recognition is stored.
//
// Layout, byte 0 first:
//   byte 0      biased exponent E (bias 129); E = 0 means the value 0 whatever the other bytes hold
//   bytes 1..4  fraction bits 7..0, 15..8, 23..16, 31..24 (a 39-bit fraction, least significant first)
//   byte 5      bit 7: sign (1 = negative); bits 6..0: fraction bits 38..32
// Value = (-1)^sign * (1 + fraction / 2^39) * 2^(E - 129): a 40-bit significand with a hidden
// leading 1, magnitudes from 2^-128 to just under 2^127. Examples: 1.0 is 81 00 00 00 00 00,
// 0.5 is 80 00 00 00 00 00, -184.0 is 88 00 00 00 00 B8.
//
// Arithmetic happens in Extended; a value becomes a Real6 only where it is stored, and a stored
// value is used again in its rounded form.
#include <array>
#include <cstdint>

#include "recognition/Extended.h"

namespace daljice {

class Real6 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  // Real6{} and Real6 r{} are 0; a plain `Real6 r;` is left unset, like an int, so that the big
  // tables can be allocated without touching their pages.
  Real6() = default;
  static constexpr Real6 FromBytes(const Bytes& bytes) { return Real6(bytes); }

  // Store: rounds the significand to 40 bits, to nearest with ties away from zero (the highest
  // dropped bit is added to the kept bits); a carry out of the top raises the exponent. A value
  // below 2^-128 in magnitude is stored as 0. Throws "Floating point overflow" when the biased
  // exponent would exceed 255, "Invalid floating point operation" for a NaN.
  static Real6 Store(Extended value);
  static constexpr Real6 Zero() { return Real6(Bytes{}); }

  // Load: exact.
  Extended Load() const;

  const Bytes& bytes() const { return bytes_; }
  bool IsZero() const { return bytes_[0] == 0; }

  friend constexpr bool operator==(const Real6&, const Real6&) = default;

 private:
  constexpr explicit Real6(const Bytes& bytes) : bytes_(bytes) {}
  Bytes bytes_;
};

// Store then load: the value as a Real6 would give it back, with the same errors, without forming
// the bytes.
Extended Stored(Extended value);

}  // namespace daljice
