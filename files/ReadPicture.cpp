#include "files/ReadPicture.h"

namespace daljice {
namespace {

bool TurnsAQuarter(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace

OrientedPicture::OrientedPicture(int storedWidth, int storedHeight, int orientation)
    : width_(storedWidth),
      height_(storedHeight),
      orientation_(orientation >= 1 && orientation <= 8 ? orientation : 1),
      picture_(TurnsAQuarter(orientation_) ? storedHeight : storedWidth,
               TurnsAQuarter(orientation_) ? storedWidth : storedHeight) {}

void OrientedPicture::PutTurned(int x, int y, Colour colour) {
  const int right = width_ - 1 - x, bottom = height_ - 1 - y;
  switch (orientation_) {
    case 2: picture_.At(right, y) = colour; break;
    case 3: picture_.At(right, bottom) = colour; break;
    case 4: picture_.At(x, bottom) = colour; break;
    case 5: picture_.At(y, x) = colour; break;       // the stored rows are the shown columns
    case 6: picture_.At(bottom, x) = colour; break;  // turned a quarter clockwise
    case 7: picture_.At(bottom, right) = colour; break;
    case 8: picture_.At(y, right) = colour; break;   // turned a quarter anticlockwise
    default: picture_.At(x, y) = colour; break;
  }
}

}  // namespace daljice
