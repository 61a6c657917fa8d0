/*
 * Fills a picture's pixels in one block and draws the built-in one.
 */
#include "surface/Picture.h"

namespace daljice {

// Each side is widened before multiplying, so 50000 x 50000 does not overflow int.
Picture::Picture(int width, int height, Colour fill)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

Picture DefaultPicture() {
  Picture picture(400, 300, kWhite);
  for (int y = 30; y <= 258; ++y) picture.At(184, y) = kBlack;
  return picture;
}

}  // namespace daljice
