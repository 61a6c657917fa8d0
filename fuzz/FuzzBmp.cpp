// The BMP reader on arbitrary bytes. Refusing with daljice::Error is an expected outcome; anything
// else a sanitizer or libFuzzer notices (a crash, a read out of bounds, undefined behaviour, a leak,
// an allocation over -malloc_limit_mb, a hang) is a finding.
//
// A picture the reader accepts must also be one the writer can hold: it re-encodes it and reads it
// back unchanged, which catches a decoder that returns a picture whose size and pixels disagree.
//
// What one input may cost is capped before the reader runs: an input whose header declares more
// than kMaxPixels is skipped. The reader refuses any file its bytes cannot fill (uncompressed rows
// it lacks, run-length codes too short for the picture), but within those rules a 64 KiB file can
// still declare ten million RLE pixels; each would cost tens of milliseconds and as many megabytes
// and starve the search of everything else. HostileInputTest and OddSizesTest cover the large ones.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "DecodedPicture.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"

namespace {

constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 18;  // 1 MiB held

// The pixels the header declares, as the reader will read them (0 when the header is cut).
std::uint64_t DeclaredPixels(std::span<const std::uint8_t> file) {
  const auto get16 = [&](std::size_t at) { return std::uint32_t{file[at]} | std::uint32_t{file[at + 1]} << 8; };
  const auto get32 = [&](std::size_t at) { return get16(at) | get16(at + 2) << 16; };
  if (file.size() < 26) return 0;
  if (get32(14) == 12) return std::uint64_t{get16(18)} * get16(20);  // OS/2 1.x: 16-bit sizes
  const std::int64_t width = static_cast<std::int32_t>(get32(18));
  const std::int64_t height = static_cast<std::int32_t>(get32(22));
  return static_cast<std::uint64_t>(width < 0 ? -width : width) * static_cast<std::uint64_t>(height < 0 ? -height : height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (DeclaredPixels({data, size}) > kMaxPixels) return 0;
  daljice::Picture picture;
  try {
    picture = daljice::DecodeBmp(std::span<const std::uint8_t>(data, size));
  } catch (const daljice::Error&) {
    return 0;
  }
  CheckDecodedPicture(picture, daljice::EncodeBmp, [](const auto& bytes) { return daljice::DecodeBmp(bytes); });
  return 0;
}
