// The PNG reader and writer: round trips, the variants a drawing program writes (grey, palette,
// 16-bit, alpha over white), broken and oversized files, and the same lists from a PNG as from a BMP
// of one picture.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "files/FileActions.h"
#include "files/PngFile.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"

#include "AllocationGuard.h"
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
  // Composited in the samples' own scale: 255 * (255 - 128) / 255 = 127.
  EXPECT_EQ(picture.At(0, 0), RgbColour(127, 127, 127));
}



void Put32BigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A PNG that declares the given size in its IHDR chunk and holds an empty IDAT chunk, CRCs right.
Bytes HeaderOnly(std::uint32_t width, std::uint32_t height, std::uint8_t depth = 8, std::uint8_t colourType = 2) {
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  Put32BigEndian(file, width);
  Put32BigEndian(file, height);
  file.insert(file.end(), {depth, colourType, 0, 0, 0});  // 8-bit RGB, no interlace, unless told
  Put32BigEndian(file, crc32(0, file.data() + 12, 17));
  const std::size_t idat = file.size() + 4;
  file.insert(file.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
  Put32BigEndian(file, crc32(0, file.data() + idat, 4));
  return file;
}

// A PNG built chunk by chunk, CRCs right: the header's fields, the scanlines as they inflate (each
// with its filter byte) compressed at `level`, and chunks to put before the image data.
struct Chunk {
  std::string type;
  Bytes data;
};
void PutChunk(Bytes& file, const Chunk& chunk) {
  Put32BigEndian(file, static_cast<std::uint32_t>(chunk.data.size()));
  const std::size_t start = file.size();
  file.insert(file.end(), chunk.type.begin(), chunk.type.end());
  file.insert(file.end(), chunk.data.begin(), chunk.data.end());
  Put32BigEndian(file, crc32(0, file.data() + start, static_cast<uInt>(file.size() - start)));
}
Bytes Compressed(const Bytes& raw, int level = 9) {
  uLongf size = compressBound(raw.size());
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), raw.size(), level);
  out.resize(size);
  return out;
}
Bytes Built(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType,
            const Bytes& scanlines, const std::vector<Chunk>& before = {}) {
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  Put32BigEndian(header, width);
  Put32BigEndian(header, height);
  header.insert(header.end(), {depth, colourType, 0, 0, 0});
  PutChunk(file, {"IHDR", header});
  for (const Chunk& chunk : before) PutChunk(file, chunk);
  PutChunk(file, {"IDAT", Compressed(scanlines)});
  PutChunk(file, {"IEND", {}});
  return file;
}

// 16-bit samples are rounded to 8 bits and taken as they stand, without a gamma chunk as with one:
// a grey of 64 * 257 reads 64, as its 8-bit twin does (libpng's simplified API took such a file as
// linear light and read 136).
TEST(Png, SixteenBitGreyReadsItsSampleRoundedWithoutGamma) {
  const std::vector<std::pair<int, int>> cases = {{64 * 257, 64}, {0xFFFF, 255}, {0, 0}, {128, 0}, {129, 1}, {0x7F80, 127}};
  for (const auto& [sample, expected] : cases) {
    SCOPED_TRACE(sample);
    const Bytes row = {0, static_cast<std::uint8_t>(sample >> 8), static_cast<std::uint8_t>(sample & 0xFF)};
    const Colour grey = RgbColour(expected, expected, expected);
    EXPECT_EQ(DecodePng(Built(1, 1, 16, 0, row)).At(0, 0), grey);
    // A gamma of 1.0 (linear light) or 1/2.2 changes nothing.
    EXPECT_EQ(DecodePng(Built(1, 1, 16, 0, row, {{"gAMA", {0, 1, 0x86, 0xA0}}})).At(0, 0), grey);
    EXPECT_EQ(DecodePng(Built(1, 1, 16, 0, row, {{"gAMA", {0, 0, 0xB1, 0x8F}}})).At(0, 0), grey);
  }
}

// A transparency key: the one grey that is transparent shows the white page; other greys stay.
TEST(Png, TransparencyKeyShowsWhite) {
  const Bytes row = {0, 0, 0, 0x10, 0x00, 0x20, 0x00};  // 16-bit grey: 0, 0x1000, 0x2000
  const Picture picture = DecodePng(Built(3, 1, 16, 0, row, {{"tRNS", {0x10, 0x00}}}));
  EXPECT_EQ(picture.At(0, 0), kBlack);
  EXPECT_EQ(picture.At(1, 0), kWhite);
  EXPECT_EQ(picture.At(2, 0), RgbColour(32, 32, 32));
}

TEST(Png, BrokenFilesAreRefusedWithTheirReason) {
  const Bytes good = EncodePng(Sample());
  EXPECT_EQ(MessageOf({}), "PNG image is not valid (no PNG signature)");
  EXPECT_EQ(MessageOf(EncodeBmp(Sample())), "PNG image is not valid (no PNG signature)");
  // 30000 x 30000 would hold 3.6 GB: refused from the header, before any pixel is allocated.
  EXPECT_EQ(MessageOf(HeaderOnly(30000, 30000)),
            "PNG image is not valid (too large: it declares 30000 \u00D7 30000 pixels, over the limit of "
            "268,435,456 pixels (1 GiB held))");
  // The widest row, in every colour type and depth: as large as the others say, though its row
  // size overflows the decoder's arithmetic.
  struct Format {
    std::uint8_t depth, colourType;
  };
  for (const Format format : {Format{1, 0}, Format{8, 0}, Format{16, 0}, Format{8, 2}, Format{16, 2}, Format{8, 3},
                              Format{8, 4}, Format{16, 4}, Format{8, 6}, Format{16, 6}}) {
    EXPECT_EQ(MessageOf(HeaderOnly(0x7FFFFFFF, 1, format.depth, format.colourType)),
              "PNG image is not valid (too large: it declares 2147483647 \u00D7 1 pixels, over the limit of "
              "268,435,456 pixels (1 GiB held))")
        << int{format.depth} << "-bit colour type " << int{format.colourType};
  }
  Bytes badCrc = good;
  badCrc[29] ^= 0xFF;  // inside the IHDR chunk's CRC
  EXPECT_NE(MessageOf(badCrc).find("PNG image is not valid ("), std::string::npos);
  // Cut at every length: refused with a message, never decoded from missing data.
  for (std::size_t length = 0; length + 12 < good.size(); ++length) {
    const std::string message = MessageOf(Bytes(good.begin(), good.begin() + static_cast<long>(length)));
    EXPECT_EQ(message.rfind("PNG image is not valid (", 0), 0u) << "cut at " << length << ": " << message;
  }
}

// Files whose few bytes declare much: each is refused (or read) at once, within the allocation
// budget of what the file itself can fill.
TEST(Png, BombsCostWhatTheFileHolds) {
  const auto within = [](const Bytes& file) {
    testing_allocation::AllocationLimit budget(64 * file.size() + (std::size_t{1} << 20));
    const auto start = std::chrono::steady_clock::now();
    std::string message;
    try {
      DecodePng(file);
      message = "decoded";
    } catch (const Error& error) {
      message = error.what();
    } catch (const std::bad_alloc&) {
      message = "allocation over the budget";
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.05) << message;
    return message;
  };
  // 57 bytes declaring 16384 x 16384 pixels (1 GiB held) with no image data.
  EXPECT_EQ(within(HeaderOnly(16384, 16384)),
            "PNG image is not valid (it declares 16384 \u00D7 16384 pixels, 805,322,752 bytes of image data, more "
            "than its 0 compressed bytes can hold)");
  // A row of image data for a picture of 16384 rows.
  EXPECT_EQ(within(Built(16384, 16384, 8, 2, Bytes(1 + 3 * 16384, 0))).rfind(
                "PNG image is not valid (it declares 16384 \u00D7 16384 pixels", 0),
            0u);
  // A text chunk whose 32 KiB inflate to 32 MiB: never inflated, never held.
  const Bytes zeros(std::size_t{32} << 20, 0);
  Bytes text = {'b', 'o', 'm', 'b', 0, 0};
  const Bytes packed = Compressed(zeros);
  text.insert(text.end(), packed.begin(), packed.end());
  EXPECT_EQ(within(Built(1, 1, 8, 0, {0, 0}, {{"zTXt", text}, {"iTXt", text}})), "decoded");
  // A text chunk declaring 2^31 - 1 bytes in a file of a few dozen.
  Bytes huge = HeaderOnly(1, 1);
  huge.resize(33);
  Put32BigEndian(huge, 0x7FFFFFFF);
  huge.insert(huge.end(), {'t', 'E', 'X', 't', 0, 0, 0, 0});
  EXPECT_EQ(within(huge),
            "PNG image is not valid (the tEXt chunk at byte 33 declares 2,147,483,647 bytes; the file holds 0 after "
            "its header)");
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
  EXPECT_EQ(fromPng.coefficientLines, fromBmp.coefficientLines);
  EXPECT_EQ(fromPng.segmentLines, fromBmp.segmentLines);
  EXPECT_EQ(fromPng.coefficientLines, (std::vector<std::string>{"a=0, b=100", "a=90, b=-100"}));
}

}  // namespace
}  // namespace daljice
