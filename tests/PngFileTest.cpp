// The PNG reader and writer: round trips, the variants a drawing program writes (grey, palette,
// 16-bit, alpha over white), broken and oversized files, and the same lists from a PNG as from a BMP
// of one picture.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/FileActions.h"
#include "files/PngFile.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"

#include "FileContents.h"
#include "TempFolder.h"
#include "TestPictures.h"

namespace daljice {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A PNG written by libpng from raw samples in one of its formats: an independent writer for the
// variants EncodePng never produces.
Bytes WrittenByLibpng(int width, int height, png_uint_32 format, const Bytes& samples) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr));
  Bytes file(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, samples.data(), 0, nullptr));
  png_image_free(&image);
  file.resize(size);
  return file;
}

std::string MessageOf(const Bytes& file) {
  try {
    DecodePng(file);
    return "decoded";
  } catch (const Error& error) {
    return error.what();
  }
}

Picture Sample() {
  Picture picture(5, 3);
  picture.At(0, 0) = kBlack;
  picture.At(4, 2) = RgbColour(10, 20, 30);
  picture.At(2, 1) = kPointYellow;
  return picture;
}

TEST(Png, RoundTripKeepsEveryPixel) {
  const Picture picture = Sample();
  EXPECT_TRUE(DecodePng(EncodePng(picture)) == picture);
  EXPECT_TRUE(LooksLikePng(EncodePng(picture)));
  EXPECT_FALSE(LooksLikePng(EncodeBmp(picture)));
}

TEST(Png, VariantsDecodeToTheirColours) {
  struct Variant {
    const char* what;
    png_uint_32 format;
    Bytes samples;  // two pixels
    Colour first, second;
  };
  const Variant variants[] = {
      {"grey", PNG_FORMAT_GRAY, {0, 200}, kBlack, RgbColour(200, 200, 200)},
      // Transparent shows the white page; opaque keeps its colour.
      {"grey with alpha", PNG_FORMAT_GA, {0, 0, 0, 255}, kWhite, kBlack},
      {"colour with alpha", PNG_FORMAT_RGBA, {255, 0, 0, 255, 0, 0, 255, 0}, RgbColour(255, 0, 0), kWhite},
      {"blue-green-red order", PNG_FORMAT_BGR, {30, 20, 10, 0, 0, 0}, RgbColour(10, 20, 30), kBlack},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    const Picture picture = DecodePng(WrittenByLibpng(2, 1, v.format, v.samples));
    ASSERT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.At(0, 0), v.first);
    EXPECT_EQ(picture.At(1, 0), v.second);
  }
}

TEST(Png, HalfTransparentBlackOverWhiteIsMidGrey) {
  const Picture picture = DecodePng(WrittenByLibpng(1, 1, PNG_FORMAT_GA, {0, 128}));
  // Composited in linear light and encoded back to sRGB: darker than white, lighter than black.
  EXPECT_GT(RedOf(picture.At(0, 0)), 0);
  EXPECT_LT(RedOf(picture.At(0, 0)), 255);
  EXPECT_EQ(RedOf(picture.At(0, 0)), GreenOf(picture.At(0, 0)));
}

void Put32BigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A PNG that declares the given size in its IHDR chunk and holds an empty IDAT chunk, CRCs right.
Bytes HeaderOnly(std::uint32_t width, std::uint32_t height) {
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  Put32BigEndian(file, width);
  Put32BigEndian(file, height);
  file.insert(file.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  Put32BigEndian(file, crc32(0, file.data() + 12, 17));
  const std::size_t idat = file.size() + 4;
  file.insert(file.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
  Put32BigEndian(file, crc32(0, file.data() + idat, 4));
  return file;
}

TEST(Png, BrokenFilesAreRefusedWithTheirReason) {
  const Bytes good = EncodePng(Sample());
  EXPECT_EQ(MessageOf({}), "PNG image is not valid (no PNG signature)");
  EXPECT_EQ(MessageOf(EncodeBmp(Sample())), "PNG image is not valid (no PNG signature)");
  // 30000 x 30000 would hold 3.6 GB: refused from the header, before any pixel is allocated.
  EXPECT_EQ(MessageOf(HeaderOnly(30000, 30000)), "PNG image is not valid (picture too large)");
  Bytes badCrc = good;
  badCrc[29] ^= 0xFF;  // inside the IHDR chunk's CRC
  EXPECT_NE(MessageOf(badCrc).find("PNG image is not valid ("), std::string::npos);
  // Cut at every length: refused with a message, never decoded from missing data.
  for (std::size_t length = 0; length + 12 < good.size(); ++length) {
    const std::string message = MessageOf(Bytes(good.begin(), good.begin() + static_cast<long>(length)));
    EXPECT_EQ(message.rfind("PNG image is not valid (", 0), 0u) << "cut at " << length << ": " << message;
  }
}

class PngFiles : public testing_files::TempFolderTest {};

TEST_F(PngFiles, PngAndBmpOfOnePictureGiveTheSameLists) {
  const Picture picture = testing_pictures::Crossing();
  WritePictureFile(Path("crossing.png"), picture);
  WritePictureFile(Path("crossing.BMP"), picture);
  EXPECT_TRUE(LooksLikePng(testing_files::ReadFileBytes(Path("crossing.png"))));
  EXPECT_EQ(testing_files::ReadFile(Path("crossing.BMP")).substr(0, 2), "BM");
  const auto fromPng = testing_pictures::RunPicture(LoadPicture(Path("crossing.png")));
  const auto fromBmp = testing_pictures::RunPicture(LoadPicture(Path("crossing.BMP")));
  EXPECT_EQ(fromPng.memo1, fromBmp.memo1);
  EXPECT_EQ(fromPng.memo2, fromBmp.memo2);
  EXPECT_EQ(fromPng.memo1, (std::vector<std::string>{"a=0, b=100", "a=90, b=-100"}));
}

}  // namespace
}  // namespace daljice
