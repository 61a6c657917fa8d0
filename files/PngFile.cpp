#include "files/PngFile.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "surface/Error.h"

namespace daljice {
namespace {

// The rule the BMP reader applies too: a held picture takes at most 1 GiB.
constexpr std::uint64_t kMaxHeldBytes = std::uint64_t{1} << 30;
constexpr std::size_t kSignatureBytes = 8;

[[noreturn]] void Refuse(const std::string& reason) { throw Error("PNG image is not valid (" + reason + ")"); }

// Frees libpng's state however the decoding ends.
struct ImageGuard {
  png_image& image;
  ~ImageGuard() { png_image_free(&image); }
};

}  // namespace

bool LooksLikePng(std::span<const std::uint8_t> file) {
  return file.size() >= kSignatureBytes && png_sig_cmp(file.data(), 0, kSignatureBytes) == 0;
}

Picture DecodePng(std::span<const std::uint8_t> file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ImageGuard guard{image};
  if (!LooksLikePng(file)) Refuse("no PNG signature");
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) Refuse(image.message);

  const std::uint64_t width = image.width, height = image.height;
  if (width == 0 || height == 0) Refuse("empty picture");
  if (width * height * sizeof(Colour) > kMaxHeldBytes) Refuse("picture too large");

  image.format = PNG_FORMAT_RGB;
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  // White under the picture: what transparent pixels are composited onto.
  std::vector<std::uint8_t> rgb(stride * static_cast<std::size_t>(height), 0xFF);
  const png_color white{0xFF, 0xFF, 0xFF};
  if (!png_image_finish_read(&image, &white, rgb.data(), static_cast<png_int_32>(stride), nullptr)) {
    Refuse(image.message);
  }

  Picture picture(static_cast<int>(width), static_cast<int>(height));
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* in = rgb.data() + static_cast<std::size_t>(y) * stride;
    Colour* out = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x, in += 3) out[x] = RgbColour(in[0], in[1], in[2]);
  }
  return picture;
}

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
  if (picture.Width() <= 0 || picture.Height() <= 0) Refuse("empty picture");
  const std::size_t stride = static_cast<std::size_t>(picture.Width()) * 3;
  std::vector<std::uint8_t> rgb(stride * static_cast<std::size_t>(picture.Height()));
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* out = rgb.data() + static_cast<std::size_t>(y) * stride;
    const Colour* in = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x) {
      *out++ = RedOf(in[x]);
      *out++ = GreenOf(in[x]);
      *out++ = BlueOf(in[x]);
    }
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.Width());
  image.height = static_cast<png_uint_32>(picture.Height());
  image.format = PNG_FORMAT_RGB;
  ImageGuard guard{image};
  // The first call only measures; the second writes into a buffer of that size.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), static_cast<png_int_32>(stride), nullptr)) {
    Refuse(image.message);
  }
  std::vector<std::uint8_t> file(size);
  if (!png_image_write_to_memory(&image, file.data(), &size, 0, rgb.data(), static_cast<png_int_32>(stride), nullptr)) {
    Refuse(image.message);
  }
  file.resize(size);
  return file;
}

}  // namespace daljice
