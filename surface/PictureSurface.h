#pragma once
// PictureSurface: the recognition's view of the shown picture, which is at once its input and its
// drawing board. Reads outside the picture give kNoColour; paints outside do nothing. A painted
// pixel reads back exactly as painted, in the picture itself (not an overlay).
//
// The surface also remembers the bounding box of what was painted since the front end last asked,
// so a window repaints only that part at its event pump.
#include "surface/Colour.h"
#include "surface/Picture.h"

namespace daljice {

struct PixelRect {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive bounds; empty when right < left
  bool Empty() const { return right < left || bottom < top; }
};

class PictureSurface {
 public:
  explicit PictureSurface(Picture& picture) : picture_(&picture) {}

  int Width() const { return picture_->Width(); }
  int Height() const { return picture_->Height(); }

  Colour GetPixel(long long x, long long y) const {
    return picture_->Contains(x, y) ? picture_->At(static_cast<int>(x), static_cast<int>(y)) : kNoColour;
  }

  void SetPixel(long long x, long long y, Colour colour) {
    if (!picture_->Contains(x, y)) return;
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    picture_->At(ix, iy) = colour;
    Damage(ix, iy, ix, iy);
  }

  // Marks a rectangle as painted (for callers that write the picture's rows directly).
  void Damage(int left, int top, int right, int bottom) {
    if (damage_.Empty()) {
      damage_ = {left, top, right, bottom};
      return;
    }
    if (left < damage_.left) damage_.left = left;
    if (top < damage_.top) damage_.top = top;
    if (right > damage_.right) damage_.right = right;
    if (bottom > damage_.bottom) damage_.bottom = bottom;
  }

  // The box painted since the last call, then forgets it.
  PixelRect TakeDamage() {
    const PixelRect taken = damage_;
    damage_ = {};
    return taken;
  }

  Picture& picture() { return *picture_; }
  const Picture& picture() const { return *picture_; }

 private:
  Picture* picture_;
  PixelRect damage_;
};

}  // namespace daljice
