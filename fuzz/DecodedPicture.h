#pragma once
// What every picture a reader accepts must satisfy, for the reader targets: a size, a zero top byte
// in every held colour, and a round trip through the matching writer that reads back unchanged
// (which catches a decoder whose size and pixels disagree). A violation aborts: a finding.
#include <cstddef>
#include <cstdlib>

#include "surface/Picture.h"

template <typename Encode, typename Decode>
void CheckDecodedPicture(const daljice::Picture& picture, Encode encode, Decode decode) {
  if (picture.Width() <= 0 || picture.Height() <= 0) std::abort();
  for (int y = 0; y < picture.Height(); ++y) {
    const daljice::Colour* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x)
      if (row[x] >> 24 != 0) std::abort();
  }
  // Re-encoding and reading back cost more than the first reading (the PNG writer compresses); the
  // round trip is kept to pictures of 64 Ki pixels, which the mutations reach as easily.
  if (static_cast<std::size_t>(picture.Width()) * picture.Height() <= (std::size_t{1} << 16)) {
    if (decode(encode(picture)) != picture) std::abort();
  }
}
