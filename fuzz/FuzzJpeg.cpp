// The JPEG reader (libjpeg behind it) on arbitrary bytes. Refusing with daljice::Error is an
// expected outcome; a crash, a sanitizer report, a leak, a hang or a word on the terminal from the
// library is a finding. An accepted picture must be whole and survive the PNG writer unchanged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ScanReader.h"
#include "files/JpegFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzScanReader(data, size, [](std::span<const std::uint8_t> bytes) {
    return daljice::DecodeJpeg(bytes, kMaxFuzzedPixels).picture;
  });
}
