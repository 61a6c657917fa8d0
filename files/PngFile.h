#pragma once
// Reading and writing PNG files, through libspng. Every PNG variant (grey, palette, true colour,
// with or without alpha, 1 to 16 bits per channel, interlaced or not) becomes a 24-bit true-colour
// Picture:
//   - samples are taken as they stand: a gamma chunk (gAMA), chromaticities (cHRM), an sRGB chunk or
//     an ICC profile (iCCP) change nothing, so a grey of 64 reads 64 whatever the file says about
//     its light (as OpenCV, PIL and Qt read them);
//   - samples of 1, 2 or 4 bits are scaled to 0..255 (a 2-bit 1 reads 85), 16-bit samples are
//     rounded to 8 bits (v * 255 / 65535, so 257 * n reads n), and significant-bit chunks (sBIT)
//     are not used;
//   - alpha, and a transparency key (tRNS: a palette's alpha entries, or the one grey or colour
//     that is transparent), composite the pixel over white, as a viewer shows it on a white page,
//     in the samples' own scale (not in linear light): at 16 bits, colour * alpha + 65535 *
//     (65535 - alpha), divided by 65535 and rounded, then rounded to 8 bits; a background chunk
//     (bKGD) is not used.
//
// Why libspng and not libpng: it decodes every PNG of the PngSuite and libpng's test pictures as
// libpng does, 16-bit interlaced pictures included (Debian's libpng 1.6.39 reads those wrongly in
// its simplified API, and its full API needs setjmp/longjmp error handling across C++ frames); it
// has image and chunk limits of its own, reads a file held in memory row by row (so only one row
// of 16-bit samples is held beside the picture), and is fuzzed continuously. libpng stays the
// independent writer and reference decoder of the tests.
//
// The reader checks what a file declares before the decoder allocates anything:
//   - every chunk must lie within the file: a chunk whose declared length runs past the file's end
//     is refused at once (a 57-byte file with a 2 GiB text chunk costs nothing);
//   - a picture over 268,435,456 pixels (1 GiB held) is refused as too large;
//   - image data that would inflate to more than deflate's best ratio (1032 to 1) allows from the
//     file's compressed bytes is refused at once (a 55-byte file declaring 16384 x 16384 pixels);
//   - ancillary chunks are kept by the decoder up to 64 MiB each and 64 MiB together.
//
// Failures throw daljice::Error with these messages:
//   "PNG image is not valid (no PNG signature)"   the file does not start like a PNG file
//   "PNG image is not valid (too large: it declares W × H pixels, over the limit of
//    268,435,456 pixels (1 GiB held))"
//   "PNG image is not valid (it declares W × H pixels, N bytes of image data, more than its M
//    compressed bytes can hold)"
//   "PNG image is not valid (the XXXX chunk at byte N declares L bytes; the file holds M after
//    its header)"   and the other faults of the chunk structure
//   "PNG image is not valid (%s)"   libspng refused the file; %s is its reason (a broken chunk,
//                                   a wrong checksum, data that ends early, ...)
#include <cstdint>
#include <span>
#include <vector>

#include "surface/GreyPlane.h"
#include "surface/Picture.h"

namespace daljice {

// Whether the bytes start with the PNG signature.
bool LooksLikePng(std::span<const std::uint8_t> file);

// Decodes a whole PNG file held in memory.
Picture DecodePng(std::span<const std::uint8_t> file);
// The same picture as its grey plane alone (GreyPlane.h), never held in colour.
GreyPlane DecodePngGrey(std::span<const std::uint8_t> file);

// The resolution a PNG file states in its pHYs chunk, in pixels per inch across; 0 when it has none
// or states an aspect ratio only (unit 0). Only the chunks before the image data are looked at.
double PngDotsPerInch(std::span<const std::uint8_t> file);

// Encodes a picture as an 8-bit RGB PNG. An empty picture throws "PNG image is not valid (...)".
std::vector<std::uint8_t> EncodePng(const Picture& picture);

}  // namespace daljice
