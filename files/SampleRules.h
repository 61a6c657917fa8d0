#pragma once
// The conversions every reader applies to a decoded sample, written once so that a PNG, a TIFF and
// a JPEG of the same pixels read the same (files/PngFile.h states them for the user):
//   - 16-bit samples are rounded to 8 bits: v * 255 / 65535, so 257 * n reads n;
//   - alpha composites the pixel over white, as a viewer shows it on a white page, in the samples'
//     own scale (not in linear light), at 16 bits: colour * alpha + 65535 * (65535 - alpha),
//     divided by 65535 and rounded; a sample already multiplied by its alpha (TIFF's associated
//     alpha) shows the page through by what alpha leaves.
// An 8-bit sample s is the 16-bit sample 257 * s, so 8-bit pictures go through the same rule.
#include <cstdint>

namespace daljice {

inline constexpr std::uint32_t kFullSample16 = 65535;

// A decoded sample pair over white: alpha 0 shows the page, 65535 the sample; both 16 bits.
inline std::uint32_t OverWhite(std::uint32_t sample, std::uint32_t alpha) {
  if (alpha == kFullSample16) return sample;
  const std::uint64_t mixed = std::uint64_t{sample} * alpha + std::uint64_t{kFullSample16} * (kFullSample16 - alpha);
  return static_cast<std::uint32_t>((mixed + kFullSample16 / 2) / kFullSample16);
}

// The same for a sample already multiplied by its alpha (TIFF's associated alpha): the page shows
// through by what alpha leaves, colour + 65535 - alpha, never above full.
inline std::uint32_t PremultipliedOverWhite(std::uint32_t sample, std::uint32_t alpha) {
  const std::uint32_t shown = sample + (kFullSample16 - alpha);
  return shown > kFullSample16 ? kFullSample16 : shown;
}

// 16 bits to 8, rounded: 257 * v reads v.
inline std::uint8_t To8Bits(std::uint32_t sample) {
  return static_cast<std::uint8_t>((sample * 255 + 32767) / 65535);
}

}  // namespace daljice
