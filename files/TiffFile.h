#pragma once
// Reading TIFF files, through libtiff: both byte orders and BigTIFF; strips and tiles; every
// compression libtiff decodes (none, PackBits, CCITT Group 3 and Group 4, LZW, Deflate, JPEG, ...);
// one page of a file of several (the first unless another is asked for). Every variant becomes a
// 24-bit true-colour Picture by the rules PNG files follow (files/PngFile.h, files/SampleRules.h):
//   - bilevel and grey pictures, min-is-white or min-is-black, of 1, 2, 4, 8 or 16 bits, palettes,
//     and RGB of 8 or 16 bits, with or without an alpha sample, are read sample by sample: samples
//     narrower than 8 bits are scaled to 0..255, 16-bit samples rounded to 8 bits, and alpha
//     composites the pixel over white (premultiplied alpha as it stands: colour + white * (1 -
//     alpha)); a palette whose entries are all below 256 is taken as 8-bit, as libtiff's own
//     reader takes it;
//   - every other kind libtiff knows (YCbCr, JPEG-in-TIFF, CMYK, LogLuv, separate planes) is read
//     through libtiff's RGBA reader, 8 bits a channel, alpha over white likewise;
//   - the orientation tag is applied (files/ReadPicture.h); the resolution tags give the picture's
//     dots per inch.
//
// The reader checks what a page declares before anything is allocated for it: a page over
// 268,435,456 pixels (1 GiB held) is refused as too large, and libtiff is allowed no single
// allocation over 256 MiB (a strip or tile that declares more is refused). libtiff's messages do
// not reach the terminal: the first error becomes the reason of the refusal, warnings are dropped.
//
// Failures throw daljice::Error with these messages:
//   "TIFF image is not valid (no TIFF signature)"
//   "TIFF image is not valid (too large: it declares W × H pixels, over the limit of
//    268,435,456 pixels (1 GiB held))"
//   "TIFF image is not valid (it has N pages; page P was asked for)"
//   "TIFF image is not valid (%s)"   libtiff refused the file; %s is its reason
#include <cstdint>
#include <span>

#include "files/ReadPicture.h"
#include "surface/Error.h"

namespace daljice {

// Whether the bytes start with a TIFF or BigTIFF header, in either byte order.
bool LooksLikeTiff(std::span<const std::uint8_t> file);

// Decodes page `page` (0 for the first) of a whole TIFF file held in memory. The facts give the
// file's page count. A page over `maxPixels` is refused as too large. With `grey` the page comes as
// its grey plane alone (ReadPicture::grey).
ReadPicture DecodeTiff(std::span<const std::uint8_t> file, int page = 0, std::uint64_t maxPixels = kMaxHeldPixels,
                       bool grey = false);

}  // namespace daljice
