// The PNG reader (libpng behind the file actions' own checks) on arbitrary bytes. Refusing with
// daljice::Error is an expected outcome; a crash, a sanitizer report, a leak or a hang is a finding.
// An accepted picture must survive the writer and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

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
  if (picture.Width() <= 0 || picture.Height() <= 0) std::abort();
  for (int y = 0; y < picture.Height(); ++y) {
    const daljice::Colour* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x)
      if (row[x] >> 24 != 0) std::abort();  // every held colour has a zero top byte
  }
  if (static_cast<std::size_t>(picture.Width()) * picture.Height() <= (std::size_t{1} << 20)) {
    if (daljice::DecodePng(daljice::EncodePng(picture)) != picture) std::abort();
  }
  return 0;
}
