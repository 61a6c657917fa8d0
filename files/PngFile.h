#pragma once
// Reading and writing PNG files, through libpng. Every PNG variant libpng reads (grey, palette,
// true colour, with or without alpha, 1 to 16 bits per channel, interlaced) becomes a 24-bit
// true-colour Picture; transparent pixels are composited over white, as a viewer shows them on a
// white page.
//
// Failures throw daljice::Error with these exact messages:
//   "PNG image is not valid (no PNG signature)"   the file does not start like a PNG file
//   "PNG image is not valid (%s)"   libpng refused the file; %s is its reason (a broken chunk,
//                                   data that ends early, ...)
//   "PNG image is not valid (picture too large)"   the pixels would need more than 1 GiB when
//                                   held, refused before any of them is allocated
#include <cstdint>
#include <span>
#include <vector>

#include "surface/Picture.h"

namespace daljice {

// Whether the bytes start with the PNG signature.
bool LooksLikePng(std::span<const std::uint8_t> file);

// Decodes a whole PNG file held in memory.
Picture DecodePng(std::span<const std::uint8_t> file);

// Encodes a picture as an 8-bit RGB PNG. An empty picture throws "PNG image is not valid (...)".
std::vector<std::uint8_t> EncodePng(const Picture& picture);

}  // namespace daljice
