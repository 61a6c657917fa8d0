#pragma once
// A picture as the stroke engine reads it: one grey byte a pixel, row by row. The engine needs
// nothing of a colour but its grey, so where nothing else reads the colours (the drawing mode
// with no painted picture, overlay or vector drawing asked for) a picture is decoded straight into
// this plane, a quarter of a Picture's memory, and the engine then turns the plane into its
// darkness map in place.
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "surface/Colour.h"
#include "surface/Picture.h"

namespace daljice {

// Luma as a grey print would show a coloured stroke: the one rule from a colour to what the
// stroke engine reads.
inline std::uint8_t GreyOf(Colour c) {
  // At most 256 * 255 + 128: sixteen bits hold it, and the vectoriser then takes eight pixels
  // at a time with the baseline's 16-bit multiply (it has no 32-bit one).
  const auto sum = static_cast<std::uint16_t>(77 * RedOf(c) + 150 * GreenOf(c) + 29 * BlueOf(c) + 128);
  return static_cast<std::uint8_t>(sum >> 8);
}

struct GreyPlane {
  int width = 0, height = 0;
  // Row by row, width * height greys; a pmr vector, so the engine's ink map takes it over whole.
  std::pmr::vector<std::uint8_t> grey;

  GreyPlane() = default;
  // A width x height plane of white. Sizes must be >= 0; the caller bounds the product.
  GreyPlane(int w, int h)
      : width(w), height(h), grey(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), std::uint8_t{255}) {}

  std::uint8_t* Row(int y) { return grey.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); }
  std::uint8_t& At(int x, int y) { return Row(y)[x]; }
};

// The grey plane of a picture already held in colour (a reader that decodes only to colour).
inline GreyPlane GreyPlaneOf(const Picture& picture) {
  GreyPlane plane(picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y) {
    const Colour* in = picture.Row(y);
    std::uint8_t* out = plane.Row(y);
    for (int x = 0; x < picture.Width(); ++x) out[x] = GreyOf(in[x]);
  }
  return plane;
}

}  // namespace daljice
