#pragma once
// The one input of a scan reader's target (TIFF, JPEG).
#include <cstddef>
#include <cstdint>
#include <span>

#include "DecodedPicture.h"
#include "files/PngFile.h"
#include "surface/Error.h"

// A few bytes can declare millions of pixels that a scan reader rightly decodes; each such input
// would cost tens of milliseconds. The readers' own limit is tested on its own; here pictures stay
// within 256 Ki pixels (1 MiB held), and larger ones are refused as too large.
constexpr std::uint64_t kMaxFuzzedPixels = std::uint64_t{1} << 18;

// One input for a scan reader (TIFF, JPEG): refusing it with daljice::Error is an expected
// outcome; what it accepts must pass CheckDecodedPicture through the PNG writer.
template <typename Decode>
int FuzzScanReader(const std::uint8_t* data, std::size_t size, Decode decode) {
  daljice::Picture picture;
  try {
    picture = decode(std::span<const std::uint8_t>(data, size));
  } catch (const daljice::Error&) {
    return 0;
  }
  CheckDecodedPicture(picture, daljice::EncodePng, [](const auto& bytes) { return daljice::DecodePng(bytes); });
  return 0;
}
