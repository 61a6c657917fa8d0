#include "TestPictures.h"

namespace daljice::testing_pictures {

Picture Drawn(int width, int height, const std::function<bool(int, int)>& isBlack) {
  Picture picture(width, height, kWhite);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (isBlack(x, y)) picture.At(x, y) = kBlack;
    }
  }
  return picture;
}

void BlackRow(Picture& picture, int row, int first, int last) {
  for (int x = first; x <= last; ++x) picture.At(x, row) = kBlack;
}

void BlackColumn(Picture& picture, int column, int first, int last) {
  for (int y = first; y <= last; ++y) picture.At(column, y) = kBlack;
}

}  // namespace daljice::testing_pictures
