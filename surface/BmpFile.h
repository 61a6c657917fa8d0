#pragma once
// Reading and writing Windows BMP files. The reader accepts the common variants (core, OS/2 and
// Windows information headers up to V5; 1, 2, 4, 8, 16, 24 and 32 bits per pixel; palettes; RLE4
// and RLE8; bit fields; top-down rows) and converts them to a 24-bit true-colour Picture. Alpha is
// ignored; channels narrower or wider than 8 bits are scaled to 0..255 with rounding.
//
// Leniencies, each a choice where writers disagree: palette indexes past the stored entries read
// as black; pixels that RLE codes skip take palette entry 0; the last row may lack its padding;
// the file size, image size and resolution fields are not used.
//
// Failures throw daljice::Error with one of these exact messages:
//   "Stream read error"          the data ends before a part the file declares (headers, palette,
//                                pixel rows or RLE codes up to the end-of-bitmap code), or the
//                                pixel offset lies past the end
//   "Bitmap image is not valid"  no "BM" signature, or a header field that makes no sense (size,
//                                planes, bit count, compression, width, height, bit masks), an RLE
//                                code that leaves its row or the picture, or a picture whose
//                                pixels would need more than 1 GiB when held; the detailed text
//                                (Error::Detailed) adds what was found, "Bitmap image is not valid
//                                (it declares 30000 bits per pixel; a BMP has 1, 2, 4, 8, 16, 24
//                                or 32)"
// The reader never allocates more than what the file's declared size allows under that 1 GiB rule,
// and for uncompressed pixels only once the file is known to hold them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "surface/Picture.h"

namespace daljice {

// Decodes a whole BMP file held in memory.
Picture DecodeBmp(std::span<const std::uint8_t> file);

// Encodes a picture as an uncompressed 24-bit bottom-up BMP with a 40-byte information header at
// 2835 pixels per metre (72 dpi). A picture the reader would refuse (empty, or over 1 GiB held)
// throws "Bitmap image is not valid".
std::vector<std::uint8_t> EncodeBmp(const Picture& picture);

}  // namespace daljice
