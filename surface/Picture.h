#pragma once
// A picture held as 24-bit true colour: width x height pixels, each a Colour with a zero top byte.
// Pixel (x, y): x is the column from 0 at the left, y the row from 0 at the top. Every loaded
// picture is converted to this form, so black reads 0x00000000 and painted marks read back exactly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "surface/Colour.h"
#include "surface/Platform.h"

namespace daljice {

class Picture {
 public:
  Picture() = default;
  // A width x height picture filled with `fill`. Sizes must be >= 0; the caller bounds the product.
  Picture(int width, int height, Colour fill = kWhite);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Contains(long long x, long long y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  // Unchecked access; (x, y) must be inside.
  Colour At(int x, int y) const { return pixels_[Index(x, y)]; }
  Colour& At(int x, int y) { return pixels_[Index(x, y)]; }
  // Row y as a contiguous run of Width() colours.
  const Colour* Row(int y) const { return pixels_.data() + Index(0, y); }
  Colour* Row(int y) { return pixels_.data() + Index(0, y); }

  friend bool operator==(const Picture&, const Picture&) = default;

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  int width_ = 0;
  int height_ = 0;
  std::vector<Colour, LargeBlockAllocator<Colour>> pixels_;
};

// The built-in picture: 400 x 300 white, black in column 184 from row 30 to row 258 (229 pixels).
Picture DefaultPicture();

}  // namespace daljice
