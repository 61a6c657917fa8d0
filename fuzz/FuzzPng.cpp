// The PNG reader (libpng behind the file actions' own checks) on arbitrary bytes. Refusing with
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

// A few hundred compressed bytes can declare a picture of a gibibyte, which the reader rightly
// decodes (the pixels are there, compressed); each such input would cost seconds. The reader's
// 1 GiB rule is tested on its own; here pictures stay below 4 million pixels.
bool DeclaresHugePicture(std::span<const std::uint8_t> file) {
  if (file.size() < 24) return false;
  const auto get32 = [&](std::size_t at) {
    return std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 |
           std::uint32_t{file[at + 2]} << 8 | std::uint32_t{file[at + 3]};
  };
  return std::uint64_t{get32(16)} * get32(20) > (std::uint64_t{1} << 22);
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
