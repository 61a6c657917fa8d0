#pragma once
// Appending little-endian fields, for tests that build BMP files byte by byte.
#include <cstdint>
#include <vector>

namespace daljice::testing_bytes {

inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(value & 0xFF);
  out.push_back((value >> 8) & 0xFF);
}

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace daljice::testing_bytes
