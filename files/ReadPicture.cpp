/*
 * Fixes the shown picture's size once from the orientation, then maps each stored pixel to its
 * shown place on its own, so pixels may come in any order.
 */
#include "files/ReadPicture.h"

namespace daljice {
namespace {

bool TurnsAQuarter(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace

OrientedPicture::OrientedPicture(int storedWidth, int storedHeight, int orientation, bool grey)
    : width_(storedWidth), height_(storedHeight), orientation_(orientation >= 1 && orientation <= 8 ? orientation : 1) {
  // The members keep the stored size, because PutTurned mirrors in stored coordinates; only the
  // allocation swaps.
  const int shownWidth = TurnsAQuarter(orientation_) ? storedHeight : storedWidth;
  const int shownHeight = TurnsAQuarter(orientation_) ? storedWidth : storedHeight;
  if (grey) {
    grey_ = GreyPlane(shownWidth, shownHeight);
  } else {
    picture_ = Picture(shownWidth, shownHeight);
  }
}

void OrientedPicture::PutTurned(int x, int y, Colour colour) {
  // For a stored 4 × 3 picture with orientation 6, shown 3 × 4, pixel (0, 0) has bottom = 2 and
  // lands at (2, 0), the top right corner.
  const int right = width_ - 1 - x, bottom = height_ - 1 - y;
  switch (orientation_) {
    case 2: Set(right, y, colour); break;
    case 3: Set(right, bottom, colour); break;
    case 4: Set(x, bottom, colour); break;
    case 5: Set(y, x, colour); break;       // the stored rows are the shown columns
    case 6: Set(bottom, x, colour); break;  // turned a quarter clockwise
    case 7: Set(bottom, right, colour); break;
    case 8: Set(y, right, colour); break;   // turned a quarter anticlockwise
    default: Set(x, y, colour); break;
  }
}

}  // namespace daljice
