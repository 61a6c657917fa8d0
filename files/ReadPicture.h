#pragma once
// What a reader gives beside the pixels, and the rules the TIFF and JPEG readers share.
#include <cstdint>

#include "surface/GreyPlane.h"
#include "surface/Picture.h"

namespace daljice {

// What a picture file says about itself beyond its pixels.
struct PictureFacts {
  // Pixels per inch across the picture, as the file states it (TIFF's resolution tags, PNG's pHYs
  // chunk, JPEG's JFIF or EXIF density); 0 when it states none, or only an aspect ratio.
  double dpi = 0;
  // The pages of a TIFF file; 0 for the formats that hold one picture.
  int pages = 0;
};

struct ReadPicture {
  Picture picture;  // empty when the grey plane was asked for (ReadChoices::grey)
  PictureFacts facts;
  GreyPlane grey;   // only when asked for: the pixels' greys, and no colours
};

// Places the pixels of a stored picture into the picture as it is shown, by the orientation TIFF
// and EXIF both state (1 to 8: 1 as stored; 2 mirrored; 3 turned half round; 4 upside down;
// 5 to 8 turned a quarter, so width and height swap). Any other value is taken as 1, as viewers do.
// With `grey` the pixels go into a grey plane (GreyOf each colour) and no colour picture is held.
class OrientedPicture {
 public:
  OrientedPicture(int storedWidth, int storedHeight, int orientation, bool grey = false);

  // Pixel (x, y) of the stored picture.
  void Put(int x, int y, Colour colour) {
    if (orientation_ == 1) {
      Set(x, y, colour);
      return;
    }
    PutTurned(x, y, colour);
  }
  int StoredWidth() const { return width_; }
  // The picture, and the plane when grey was asked for (the picture then empty).
  ReadPicture Take(const PictureFacts& facts) {
    return {static_cast<Picture&&>(picture_), facts, static_cast<GreyPlane&&>(grey_)};
  }

 private:
  void Set(int x, int y, Colour colour) {
    if (grey_.width > 0) {  // a plane is held only when the greys alone were asked for
      grey_.At(x, y) = GreyOf(colour);
    } else {
      picture_.At(x, y) = colour;
    }
  }
  void PutTurned(int x, int y, Colour colour);
  int width_, height_, orientation_;  // the stored picture's
  Picture picture_;
  GreyPlane grey_;
};

}  // namespace daljice
