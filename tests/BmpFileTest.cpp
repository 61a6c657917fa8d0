// The BMP reader on small files built in memory, each a valid default with one field changed, and
// the writer's exact bytes and round trip.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "surface/BmpFile.h"
#include "surface/Error.h"

// The size cases below would ask for up to a gigabyte from a reader that allocated the declared
// picture before checking the file holds its rows; the allocation guard turns that into a failure.
#include "AllocationGuard.h"
#include "BmpFields.h"

namespace daljice {
namespace {

constexpr char kReadError[] = "Stream read error";
constexpr char kNotValid[] = "Bitmap image is not valid";

constexpr Colour kRed = RgbColour(255, 0, 0);
constexpr Colour kGreen = RgbColour(0, 255, 0);
constexpr Colour kBlue = RgbColour(0, 0, 255);
constexpr Colour kGrey = RgbColour(10, 20, 30);

using testing_bytes::Bmp;
using testing_bytes::Changed;
using testing_bytes::Put16;
using testing_bytes::Put32;


using Rows = std::vector<std::vector<Colour>>;  // top row first
const Rows kDefaultRows = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kGrey}};

std::string Outcome(const Bmp& bmp) {
  try {
    DecodeBmp(bmp.Encode());
    return "decoded";
  } catch (const Error& error) {
    return error.what();
  }
}

Rows RowsOf(const Picture& picture) {
  Rows rows(picture.Height());
  for (int y = 0; y < picture.Height(); ++y)
    rows[y].assign(picture.Row(y), picture.Row(y) + picture.Width());
  return rows;
}

// An 8-bit RLE file of the given size whose pixel data is `codes`.
Bmp Rle8(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> codes) {
  Bmp bmp;
  bmp.width = width;
  bmp.height = height;
  bmp.bitCount = 8;
  bmp.compression = 1;
  bmp.palette = {kGrey, kRed, kGreen, kBlue};
  bmp.coloursUsed = 4;
  bmp.pixels = std::move(codes);
  return bmp;
}

Bmp Rle4(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> codes) {
  Bmp bmp = Rle8(width, height, std::move(codes));
  bmp.bitCount = 4;
  bmp.compression = 2;
  return bmp;
}

// A 16- or 32-bit file of one row whose pixels are `values`, little-endian.
Bmp Direct(std::uint16_t bitCount, std::vector<std::uint32_t> values) {
  Bmp bmp;
  bmp.bitCount = bitCount;
  bmp.width = static_cast<std::int32_t>(values.size());
  bmp.height = 1;
  bmp.pixels.clear();
  for (auto value : values) bitCount == 16 ? Put16(bmp.pixels, value) : Put32(bmp.pixels, value);
  bmp.pixels.resize((bmp.pixels.size() + 3) / 4 * 4);
  return bmp;
}

struct Case {
  const char* name;
  std::function<Bmp()> file;
};

// ---- Faults: a valid file with one thing wrong, and the message it must get.

struct Fault : Case {
  const char* message;
};
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

Bmp Cut(std::size_t length) {
  return Changed([=](Bmp& b) { b.length = length; });
}

Bmp Sized(std::int32_t width, std::int32_t height) {
  return Changed([=](Bmp& b) { b.width = width; b.height = height; });
}

Bmp BitFields(std::vector<std::uint32_t> masks) {
  Bmp bmp = Direct(16, {0x7FFF});
  bmp.compression = 3;
  bmp.masks = std::move(masks);
  return bmp;
}

const Fault kFaults[] = {
    {{"Signature", [] { return Changed([](Bmp& b) { b.signature = "MB"; }); }}, kNotValid},
    {{"HeaderSize0", [] { return Changed([](Bmp& b) { b.headerSize = 0; }); }}, kNotValid},
    {{"HeaderSize15", [] { return Changed([](Bmp& b) { b.headerSize = 15; }); }}, kNotValid},
    {{"HeaderSize66", [] { return Changed([](Bmp& b) { b.headerSize = 66; }); }}, kNotValid},
    {{"HeaderSize125", [] { return Changed([](Bmp& b) { b.headerSize = 125; }); }}, kNotValid},
    {{"Planes0", [] { return Changed([](Bmp& b) { b.planes = 0; }); }}, kNotValid},
    {{"Planes2", [] { return Changed([](Bmp& b) { b.planes = 2; }); }}, kNotValid},
    {{"BitCount0", [] { return Changed([](Bmp& b) { b.bitCount = 0; }); }}, kNotValid},
    {{"BitCount3", [] { return Changed([](Bmp& b) { b.bitCount = 3; }); }}, kNotValid},
    {{"BitCount64", [] { return Changed([](Bmp& b) { b.bitCount = 64; }); }}, kNotValid},
    {{"CompressionJpeg", [] { return Changed([](Bmp& b) { b.compression = 4; }); }}, kNotValid},
    {{"CompressionPng", [] { return Changed([](Bmp& b) { b.compression = 5; }); }}, kNotValid},
    {{"CompressionUnknown", [] { return Changed([](Bmp& b) { b.compression = 7; }); }}, kNotValid},
    {{"Rle8At24Bits", [] { return Changed([](Bmp& b) { b.compression = 1; }); }}, kNotValid},
    {{"Rle4At8Bits", [] { Bmp b = Rle8(3, 2, {0, 1}); b.compression = 2; return b; }}, kNotValid},
    {{"BitFieldsAt24Bits",
      [] { return Changed([](Bmp& b) { b.compression = 3; b.masks = {0xFF0000, 0xFF00, 0xFF}; }); }},
     kNotValid},
    // Compression 3 means Huffman coding in an OS/2 2.x header.
    {{"BitFieldsInOs2Header",
      [] { Bmp b = BitFields({0x7C00, 0x03E0, 0x001F}); b.headerSize = 64; return b; }}, kNotValid},
    {{"Width0", [] { return Sized(0, 2); }}, kNotValid},
    {{"Height0", [] { return Sized(3, 0); }}, kNotValid},
    {{"WidthNegative", [] { return Sized(-3, 2); }}, kNotValid},
    {{"HeightMostNegative", [] { return Sized(3, INT32_MIN); }}, kNotValid},
    {{"CutAt0", [] { return Cut(0); }}, kReadError},
    {{"CutInFileHeader", [] { return Cut(13); }}, kReadError},
    {{"CutAfterFileHeader", [] { return Cut(14); }}, kReadError},
    {{"CutInHeaderSize", [] { return Cut(17); }}, kReadError},
    {{"CutInInfoHeader", [] { return Cut(20); }}, kReadError},
    {{"CutBeforePixels", [] { return Cut(53); }}, kReadError},
    {{"CutInFirstRow", [] { return Cut(54 + 4); }}, kReadError},
    {{"CutInLastRowPixels", [] { return Cut(54 + 12 + 8); }}, kReadError},
    {{"CutInCoreHeader", [] { return Changed([](Bmp& b) { b.headerSize = 12; b.length = 20; }); }},
     kReadError},
    {{"CutInPalette",
      [] {
        return Changed([](Bmp& b) {
          b.bitCount = 8;
          b.palette = {kRed, kBlue};
          b.length = 54 + 5;
        });
      }},
     kReadError},
    {{"CutInMasks", [] { Bmp b = BitFields({0x7C00, 0x03E0, 0x001F}); b.length = 54 + 6; return b; }},
     kReadError},
    {{"PixelOffsetPastEnd", [] { return Changed([](Bmp& b) { b.pixelOffset = 1000; }); }},
     kReadError},
    {{"PixelOffsetInHeader", [] { return Changed([](Bmp& b) { b.pixelOffset = 20; }); }}, kNotValid},
    // Over the 1 GiB held-pixel limit: refused from the header alone.
    {{"Huge", [] { return Sized(100000, 100000); }}, kNotValid},
    {{"JustOverOneGibibyte", [] { return Sized(16384, 16385); }}, kNotValid},
    // Exactly 1 GiB is allowed, but the rows are not in the file: nothing may be allocated first.
    {{"OneGibibyteInTinyFile", [] { return Sized(16384, 16384); }}, kReadError},
    {{"OneGibibyteTopDownInTinyFile", [] { return Sized(16384, -16384); }}, kReadError},
    {{"MaskNotContiguous", [] { return BitFields({0x7C00, 0x03E0, 0x0015}); }}, kNotValid},
    {{"MasksOverlap", [] { return BitFields({0x7C00, 0x07E0, 0x001F}); }}, kNotValid},
    {{"MaskEmpty", [] { return BitFields({0xFF00, 0x00FF, 0}); }}, kNotValid},
    {{"MaskWiderThanPixel", [] { return BitFields({0x7C000, 0x03E0, 0x001F}); }}, kNotValid},
    {{"RleTopDown", [] { return Rle8(3, -2, {0, 1}); }}, kNotValid},
    {{"RleRunPastRowEnd", [] { return Rle8(3, 2, {4, 1, 0, 1}); }}, kNotValid},
    {{"RleRunAfterDeltaPastRowEnd", [] { return Rle8(3, 2, {0, 2, 2, 0, 2, 1, 0, 1}); }}, kNotValid},
    {{"RleLiteralPastRowEnd", [] { return Rle8(3, 2, {0, 4, 1, 1, 1, 1, 0, 1}); }}, kNotValid},
    {{"RleRunPastTop", [] { return Rle8(3, 2, {0, 0, 0, 0, 1, 1, 0, 1}); }}, kNotValid},
    {{"RleDeltaPastTop", [] { return Rle8(3, 2, {0, 2, 0, 200, 1, 1, 0, 1}); }}, kNotValid},
    {{"Rle4RunPastRowEnd", [] { return Rle4(3, 2, {4, 0x12, 0, 1}); }}, kNotValid},
    {{"Rle4LiteralPastRowEnd", [] { return Rle4(3, 2, {0, 4, 0x12, 0x12, 0, 1}); }}, kNotValid},
    {{"RleNoEndOfBitmap", [] { return Rle8(3, 2, {3, 1, 0, 0, 3, 2}); }}, kReadError},
    {{"RleCutInCode", [] { return Rle8(3, 2, {3}); }}, kReadError},
    {{"RleCutInLiteral", [] { return Rle8(3, 2, {0, 3, 1, 2}); }}, kReadError},
    {{"RleCutInLiteralPadding", [] { return Rle8(3, 2, {0, 3, 1, 2, 3}); }}, kReadError},
    {{"RleCutInDelta", [] { return Rle8(3, 2, {0, 2, 1}); }}, kReadError},
};

class BmpFault : public testing::TestWithParam<Fault> {};

TEST_P(BmpFault, IsRefusedWithItsMessage) {
  EXPECT_EQ(Outcome(GetParam().file()), GetParam().message);
}

std::string FaultName(const testing::TestParamInfo<Fault>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Bmp, BmpFault, testing::ValuesIn(kFaults), FaultName);

// ---- Variants that decode, each with its expected pixels.

struct Decoded : Case {
  Rows rows;
};
void PrintTo(const Decoded& decoded, std::ostream* out) { *out << decoded.name; }

Bmp Paletted(std::uint16_t bitCount, std::int32_t width, std::vector<std::uint8_t> rows) {
  Bmp bmp;
  bmp.bitCount = bitCount;
  bmp.width = width;
  bmp.palette = {kWhite, kRed, kGreen, kBlue};
  bmp.pixels = std::move(rows);
  return bmp;
}

const Decoded kDecoded[] = {
    {{"Default", [] { return Bmp(); }}, kDefaultRows},
    {{"TopDown", [] { return Sized(3, -2); }}, {kDefaultRows[1], kDefaultRows[0]}},
    {{"LastRowPaddingLeftOut", [] { return Cut(54 + 12 + 9); }}, kDefaultRows},
    {{"GapBeforePixels", [] { return Changed([](Bmp& b) { b.gap = 6; }); }}, kDefaultRows},
    {{"CoreHeader", [] { return Changed([](Bmp& b) { b.headerSize = 12; }); }}, kDefaultRows},
    {{"Os2HeaderOf16Bytes", [] { return Changed([](Bmp& b) { b.headerSize = 16; }); }}, kDefaultRows},
    {{"Os2HeaderOf64Bytes", [] { return Changed([](Bmp& b) { b.headerSize = 64; }); }}, kDefaultRows},
    {{"V5Header", [] { return Changed([](Bmp& b) { b.headerSize = 124; }); }}, kDefaultRows},
    // Indexes from the most significant bits; rows padded to 4 bytes.
    {{"OneBit", [] { return Paletted(1, 3, {0b10100000, 0, 0, 0, 0b01100000, 0, 0, 0}); }},
     {{kWhite, kRed, kRed}, {kRed, kWhite, kRed}}},
    {{"TwoBits", [] { return Paletted(2, 3, {0b00011011, 0, 0, 0, 0b11100100, 0, 0, 0}); }},
     {{kBlue, kGreen, kRed}, {kWhite, kRed, kGreen}}},
    {{"FourBits", [] { return Paletted(4, 3, {0x01, 0x20, 0, 0, 0x32, 0x10, 0, 0}); }},
     {{kBlue, kGreen, kRed}, {kWhite, kRed, kGreen}}},
    {{"EightBits", [] { return Paletted(8, 3, {0, 1, 2, 0, 3, 3, 1, 0}); }},
     {{kBlue, kBlue, kRed}, {kWhite, kRed, kGreen}}},
    // Indexes past the stored entries read as black.
    {{"ShortPalette",
      [] { Bmp b = Paletted(8, 3, {0, 1, 200, 0, 2, 3, 1, 0}); b.coloursUsed = 2; return b; }},
     {{kBlack, kBlack, kRed}, {kWhite, kRed, kBlack}}},
    // With no count field, the pixel offset ends an OS/2 1.x palette.
    {{"CorePaletteEndedByPixelOffset",
      [] { Bmp b = Paletted(8, 3, {0, 1, 2, 0, 3, 3, 1, 0}); b.headerSize = 12; return b; }},
     {{kBlue, kBlue, kRed}, {kWhite, kRed, kGreen}}},
    {{"PaletteLargerThanIndexes",
      [] {
        Bmp b = Paletted(1, 3, {0b10100000, 0, 0, 0, 0b01100000, 0, 0, 0});
        b.coloursUsed = 0x12345678;
        return b;
      }},
     {{kWhite, kRed, kRed}, {kRed, kWhite, kRed}}},
    // Channels widen to 0..255 with rounding: a 5-bit 16 is 16 * 255 / 31 = 131.6.
    {{"SixteenBitsDefault555", [] { return Direct(16, {0x7FFF, 0x7C00, 0x0200, 0x0001}); }},
     {{kWhite, kRed, RgbColour(0, 132, 0), RgbColour(0, 0, 8)}}},
    {{"SixteenBitsTopBitIgnored", [] { return Direct(16, {0x8000}); }}, {{kBlack}}},
    {{"SixteenBits565",
      [] {
        Bmp b = Direct(16, {0xFFFF, 0x07E0, 0x0020, 0xF800});
        b.compression = 3;
        b.masks = {0xF800, 0x07E0, 0x001F};
        return b;
      }},
     {{kWhite, kGreen, RgbColour(0, 4, 0), kRed}}},
    {{"SixteenBitsOneBitChannels",
      [] {
        Bmp b = Direct(16, {0x0007, 0x0004, 0x0001});
        b.compression = 3;
        b.masks = {0x0004, 0x0002, 0x0001};
        return b;
      }},
     {{kWhite, kRed, kBlue}}},
    {{"ThirtyTwoBitsAlphaIgnored", [] { return Direct(32, {0xFF112233}); }},
     {{RgbColour(0x11, 0x22, 0x33)}}},
    // 10-bit channels in a V4 header: 512 * 255 / 1023 = 127.6.
    {{"ThirtyTwoBits1010102",
      [] {
        Bmp b = Direct(32, {0x3FFFFFFF, 512u << 20, 0xC0000000});
        b.headerSize = 108;
        b.compression = 3;
        b.masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
        return b;
      }},
     {{kWhite, RgbColour(128, 0, 0), kBlack}}},
    {{"AlphaBitFieldsAfterInfoHeader",
      [] {
        Bmp b = Direct(32, {0x00FF00FF, 0xFF000000});
        b.compression = 6;
        b.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
        return b;
      }},
     {{RgbColour(255, 0, 255), kBlack}}},
    // A run, a literal with its padding byte, an end of line, a delta over the middle row, and
    // an early end of bitmap: skipped pixels keep palette entry 0, as in Qt.
    {{"Rle8",
      [] { return Rle8(5, 3, {2, 1, 0, 3, 2, 1, 3, 0, 0, 0, 0, 2, 2, 1, 1, 2, 0, 1}); }},
     {{kGrey, kGrey, kGreen, kGrey, kGrey},
      {kGrey, kGrey, kGrey, kGrey, kGrey},
      {kRed, kRed, kGreen, kRed, kBlue}}},
    // RLE4 runs alternate their two nibbles; a 5-pixel literal takes 3 bytes and one of padding.
    {{"Rle4", [] { return Rle4(8, 1, {3, 0x12, 0, 5, 0x32, 0x13, 0x20, 0, 0, 1}); }},
     {{kRed, kGreen, kRed, kBlue, kGreen, kRed, kBlue, kGreen}}},
};

class BmpVariant : public testing::TestWithParam<Decoded> {};

TEST_P(BmpVariant, DecodesToItsPixels) {
  EXPECT_EQ(RowsOf(DecodeBmp(GetParam().file().Encode())), GetParam().rows);
}

std::string VariantName(const testing::TestParamInfo<Decoded>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Bmp, BmpVariant, testing::ValuesIn(kDecoded), VariantName);

// ---- Writing.

TEST(EncodeBmp, WritesHeaderAndPaddedBottomUpRows) {
  Picture picture(2, 2);
  picture.At(0, 0) = kRed;
  picture.At(1, 0) = kGreen;
  picture.At(0, 1) = kBlue;
  picture.At(1, 1) = kGrey;
  const std::vector<std::uint8_t> expected = {
      'B', 'M', 70, 0, 0, 0,  // file size: 54 + 2 rows of 8 bytes
      0, 0, 0, 0,             // reserved
      54, 0, 0, 0,            // pixel offset
      40, 0, 0, 0,            // header size
      2, 0, 0, 0, 2, 0, 0, 0, // width, height: positive, so bottom-up
      1, 0, 24, 0,            // planes, bits per pixel
      0, 0, 0, 0,             // no compression
      16, 0, 0, 0,            // image size
      0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0,  // 2835 pixels per metre
      0, 0, 0, 0, 0, 0, 0, 0,              // no palette
      0xFF, 0, 0, 30, 20, 10, 0, 0,        // bottom row: blue, grey, padding
      0, 0, 0xFF, 0, 0xFF, 0, 0, 0,        // top row: red, green, padding
  };
  EXPECT_EQ(EncodeBmp(picture), expected);
}

TEST(EncodeBmp, RoundTripsEveryRowPadding) {
  for (int width = 1; width <= 5; ++width) {
    for (int height : {1, 3}) {
      SCOPED_TRACE(testing::Message() << width << " x " << height);
      Picture picture(width, height);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.At(x, y) = RgbColour(x * 50, y * 90, 255 - x - y);
      auto file = EncodeBmp(picture);
      EXPECT_EQ(file.size(), 54u + (width * 3 + 3) / 4 * 4 * height);
      EXPECT_EQ(DecodeBmp(file), picture);
    }
  }
}

TEST(EncodeBmp, RefusesAnEmptyPicture) {
  EXPECT_THROW(EncodeBmp(Picture()), Error);
}

}  // namespace
}  // namespace daljice
