#pragma once
// Reading JPEG files, through libjpeg-turbo: baseline, progressive and arithmetic-coded; grey,
// colour (YCbCr or RGB) and CMYK (YCCK too). 12-bit files are refused with libjpeg's reason, as
// Debian's build of the library decodes 8-bit samples only. Every variant becomes a 24-bit
// true-colour Picture:
//   - samples are libjpeg's defaults, as its own djpeg gives them (the accurate integer DCT, smooth
//     chroma upsampling); no ICC profile is applied, as for PNG;
//   - CMYK becomes RGB as djpeg makes it: red = C * K / 255 (rounded) and so on, with the samples
//     of a file with an Adobe marker taken as they are stored (Adobe stores them inverted) and those
//     of any other file inverted first;
//   - the EXIF orientation is applied (files/ReadPicture.h), so a phone's picture stands as shown;
//   - the JFIF density, or else the EXIF resolution, gives the picture's dots per inch.
//
// The reader checks the header before anything is allocated: a picture over 268,435,456 pixels
// (1 GiB held) is refused as too large; libjpeg's own buffers (a progressive picture's
// coefficients) are held to 2 GiB and a file to 1,000 scans. libjpeg's warnings (data it decodes
// past) never reach the terminal, and none of its errors ends the process.
//
// Failures throw daljice::Error with these messages:
//   "JPEG image is not valid (no JPEG signature)"
//   "JPEG image is not valid (too large: it declares W × H pixels, over the limit of
//    268,435,456 pixels (1 GiB held))"
//   "JPEG image is not valid (%s)"   libjpeg refused the file; %s is its reason
#include <cstdint>
#include <span>

#include "files/ReadPicture.h"
#include "surface/Error.h"

namespace daljice {

// Whether the bytes start with a JPEG start-of-image marker followed by another marker.
bool LooksLikeJpeg(std::span<const std::uint8_t> file);

// Refuses, as DecodeJpeg would, a JPEG whose frame header among `head`'s bytes declares a picture
// over the limit; nothing when it declares less or the head ends before the frame header.
void CheckJpegDeclaredSize(std::span<const std::uint8_t> head);

// Decodes a whole JPEG file held in memory. A picture over `maxPixels` is refused as too large.
// With `grey` it comes as its grey plane alone (ReadPicture::grey).
ReadPicture DecodeJpeg(std::span<const std::uint8_t> file, std::uint64_t maxPixels = kMaxHeldPixels, bool grey = false);

}  // namespace daljice
