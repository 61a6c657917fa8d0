// The PNG reader (its own chunk checks in front of libspng) on arbitrary bytes. Refusing with
// daljice::Error is an expected outcome; a crash, a sanitizer report, a leak or a hang is a finding.
// An accepted picture must survive the writer and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "DecodedPicture.h"
#include "files/PngFile.h"
#include "surface/Error.h"

namespace {

// A few kilobytes of compressed data can hold a picture of millions of pixels (deflate packs 1032
// bytes into one), which the reader rightly decodes; each such input would cost tens of
// milliseconds. The reader's limits are tested on their own; here pictures stay within 256 Ki
// pixels (1 MiB held).
bool DeclaresHugePicture(std::span<const std::uint8_t> file) {
  if (file.size() < 24) return false;
  const auto get32 = [&](std::size_t at) {
    return std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 |
           std::uint32_t{file[at + 2]} << 8 | std::uint32_t{file[at + 3]};
  };
  return std::uint64_t{get32(16)} * get32(20) > (std::uint64_t{1} << 18);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  if (DeclaresHugePicture(file)) return 0;
  daljice::Picture picture;
  try {
    picture = daljice::DecodePng(file);
  } catch (const daljice::Error&) {
    return 0;
  }
  CheckDecodedPicture(picture, daljice::EncodePng, [](const auto& bytes) { return daljice::DecodePng(bytes); });
  return 0;
}
