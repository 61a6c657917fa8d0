// The BMP reader on arbitrary bytes. Refusing with daljice::Error is an expected outcome; anything
// else a sanitizer or libFuzzer notices (a crash, a read out of bounds, undefined behaviour, a leak,
// an allocation over -malloc_limit_mb, a hang) is a finding.
//
// A picture the reader accepts must also be one the writer can hold: it re-encodes it and reads it
// back unchanged, which catches a decoder that returns a picture whose size and pixels disagree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "DecodedPicture.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"

namespace {

// An RLE picture is allocated at its declared size once its codes check out, and a few dozen bytes
// can declare a gibibyte (the pixels the codes skip take palette entry 0). Each such input costs
// about a second and would starve the search of everything else; HostileInputTest covers them.
// Uncompressed pictures need no such care: the reader allocates them only when the file, here at
// most -max_len bytes, holds their rows.
bool IsHugeRunLength(std::span<const std::uint8_t> file) {
  const auto get32 = [&](std::size_t at) {
    return std::uint32_t{file[at]} | std::uint32_t{file[at + 1]} << 8 |
           std::uint32_t{file[at + 2]} << 16 | std::uint32_t{file[at + 3]} << 24;
  };
  if (file.size() < 34 || get32(14) < 20) return false;  // no compression field
  const std::uint32_t compression = get32(30);
  if (compression != 1 && compression != 2) return false;
  const std::int64_t width = static_cast<std::int32_t>(get32(18));
  const std::int64_t height = static_cast<std::int32_t>(get32(22));
  return width * (height < 0 ? -height : height) > (std::int64_t{1} << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (IsHugeRunLength({data, size})) return 0;
  daljice::Picture picture;
  try {
    picture = daljice::DecodeBmp(std::span<const std::uint8_t>(data, size));
  } catch (const daljice::Error&) {
    return 0;
  }
  CheckDecodedPicture(picture, daljice::EncodeBmp, [](const auto& bytes) { return daljice::DecodeBmp(bytes); });
  return 0;
}
