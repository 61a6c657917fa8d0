// The TIFF reader (libtiff behind it) on arbitrary bytes. Refusing with daljice::Error is an
// expected outcome; a crash, a sanitizer report, a leak, a hang or a word on the terminal from the
// library is a finding. An accepted picture must be whole and survive the PNG writer unchanged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "DecodedPicture.h"
#include "files/TiffFile.h"
#include "files/PngFile.h"
#include "surface/Error.h"

namespace {

// A few bytes can declare millions of pixels that the reader rightly decodes; each such input would
// cost tens of milliseconds. The reader's own limit is tested on its own; here pictures stay within
// 256 Ki pixels (1 MiB held), and larger ones are refused as too large.
constexpr std::uint64_t kMaxFuzzedPixels = std::uint64_t{1} << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  daljice::Picture picture;
  try {
    picture = daljice::DecodeTiff(std::span<const std::uint8_t>(data, size), 0, kMaxFuzzedPixels).picture;
  } catch (const daljice::Error&) {
    return 0;
  }
  CheckDecodedPicture(picture, daljice::EncodePng, [](const auto& bytes) { return daljice::DecodePng(bytes); });
  return 0;
}
