// TIFF and JPEG files (tests/data/scans, written by its make.py from libtiff's and libjpeg-turbo's
// test pictures and variants of them): each reads to the pixels of the library's own decoder
// (tiff2rgba, djpeg) under the readers' rules, the orientations turned as Pillow turns them; the
// facts a file states are given; the bombs and broken files are refused with their messages,
// within a small allocation budget and without a word on the terminal (their time is measured
// with farm-bench, not asserted here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/FileActions.h"
#include "files/JpegFile.h"
#include "files/PictureFormat.h"
#include "files/PngFile.h"
#include "files/TiffFile.h"
#include "surface/Error.h"

#include "AllocationGuard.h"
#include "FileContents.h"
#include "TempFolder.h"

namespace daljice {
namespace {

namespace fs = std::filesystem;
const fs::path kData = fs::path(DALJICE_TEST_DATA) / "scans";

std::vector<std::uint8_t> Bytes(const fs::path& path) { return testing_files::ReadFileBytes(path); }

// Every picture of the folder that has its reference beside it.
std::vector<std::string> PicturesWithReferences() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kData)) {
    const fs::path path = entry.path();
    if ((path.extension() == ".tif" || path.extension() == ".jpg") &&
        fs::exists(fs::path(path).replace_extension(".png"))) {
      names.push_back(path.filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Outcome(const std::vector<std::uint8_t>& bytes, int page = 0) {
  try {
    DecodePicture(bytes, PictureFormat::Bmp, ReadChoices{page});
    return "decoded";
  } catch (const Error& e) {
    return e.what();
  }
}

class ScanFile : public testing::TestWithParam<std::string> {};

TEST_P(ScanFile, ReadsAsTheLibrarysOwnDecoderUnderTheReadersRules) {
  const fs::path file = kData / GetParam();
  const Picture expected = DecodePng(Bytes(fs::path(file).replace_extension(".png")));
  testing::internal::CaptureStderr();
  const ReadPicture read = DecodePicture(Bytes(file), PictureFormat::Bmp);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(read.picture.Width(), expected.Width());
  ASSERT_EQ(read.picture.Height(), expected.Height());
  EXPECT_TRUE(read.picture == expected);
}

// Asked for its greys alone, a file (and its PNG reference) reads as the greys of its colours,
// its orientation turned the same, and holds no colour picture.
TEST_P(ScanFile, ReadsAsTheGreysOfItsColoursWhenOnlyTheGreysAreAsked) {
  const fs::path file = kData / GetParam();
  ReadChoices greyOnly;
  greyOnly.grey = true;
  for (const fs::path& path : {file, fs::path(file).replace_extension(".png")}) {
    SCOPED_TRACE(path.filename().string());
    const std::vector<std::uint8_t> bytes = Bytes(path);
    const GreyPlane expected = GreyPlaneOf(DecodePicture(bytes, PictureFormat::Bmp).picture);
    const ReadPicture read = DecodePicture(bytes, PictureFormat::Bmp, greyOnly);
    EXPECT_EQ(read.picture.Width(), 0);
    ASSERT_EQ(read.grey.width, expected.width);
    ASSERT_EQ(read.grey.height, expected.height);
    EXPECT_TRUE(read.grey.grey == expected.grey);
  }
}

INSTANTIATE_TEST_SUITE_P(Scans, ScanFile, testing::ValuesIn(PicturesWithReferences()), [](const auto& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

TEST(ScanFacts, GiveTheStatedResolutionAndPages) {
  struct Case {
    const char* file;
    double dpi;
    int pages;
  };
  const Case cases[] = {
      {"grey-alpha-premultiplied.tif", 300, 1},  // pixels per inch
      {"resolution-cm.tif", 300, 1},             // 118.11 pixels per centimetre
      {"grey-8.tif", 0, 1},                      // none stated
      {"pages.tif", 0, 2},
      {"jfif-300dpi.jpg", 300, 0},               // JFIF density
      {"exif-600dpi.jpg", 600, 0},               // EXIF resolution, the JFIF one an aspect ratio only
      {"baseline.jpg", 0, 0},
  };
  for (const Case& c : cases) {
    const PictureFacts facts = DecodePicture(Bytes(kData / c.file), PictureFormat::Bmp).facts;
    EXPECT_NEAR(facts.dpi, c.dpi, 0.01) << c.file;
    EXPECT_EQ(facts.pages, c.pages) << c.file;
  }
}

TEST(ScanPages, AnotherPageIsReadWhenAskedForAndOneBeyondIsRefused) {
  const auto pages = Bytes(kData / "pages.tif");
  EXPECT_TRUE(DecodeTiff(pages, 1).picture == DecodePng(Bytes(kData / "pages-2.png")));
  EXPECT_TRUE(DecodeTiff(pages, 0).picture == DecodePng(Bytes(kData / "bilevel-miniswhite.png")));
  EXPECT_EQ(Outcome(pages, 2), "TIFF image is not valid (it has 2 pages; page 3 was asked for)");
}

void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<std::uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<std::uint8_t>(value);
}

// A JPEG whose frame header declares another size.
std::vector<std::uint8_t> JpegDeclaring(unsigned width, unsigned height) {
  std::vector<std::uint8_t> bytes = Bytes(kData / "baseline.jpg");
  for (std::size_t at = 2; at + 9 < bytes.size(); ++at) {
    if (bytes[at] == 0xFF && (bytes[at + 1] == 0xC0 || bytes[at + 1] == 0xC2)) {
      Put16(bytes, at + 5, height);
      Put16(bytes, at + 7, width);
      break;
    }
  }
  return bytes;
}

// A little-endian TIFF of one Group 4 page of `width` x `height` pixels whose strip is `strip`.
std::vector<std::uint8_t> Group4Page(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> strip) {
  std::vector<std::uint8_t> bytes = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put = [&](std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const std::uint32_t stripAt = 8 + 2 + 9 * 12 + 4;
  const std::uint16_t tags[][3] = {{256, 4, 0}, {257, 4, 1}, {258, 3, 2}, {259, 3, 3}, {262, 3, 4},
                                   {273, 4, 5}, {277, 3, 6}, {278, 4, 7}, {279, 4, 8}};
  const std::uint32_t values[] = {width, height, 1, 4, 0, stripAt, 1, height, static_cast<std::uint32_t>(strip.size())};
  put(9, 2);
  for (const auto& tag : tags) {
    put(tag[0], 2);
    put(tag[1], 2);
    put(1, 4);
    put(values[tag[2]], 4);
  }
  put(0, 4);
  bytes.insert(bytes.end(), strip.begin(), strip.end());
  return bytes;
}

TEST(ScanRefusals, NameTheReasonWithinABudgetAndQuietly) {
  std::vector<std::uint8_t> cutTiff = Bytes(kData / "grey-8.tif");
  cutTiff.resize(cutTiff.size() / 2);  // the directory is at its end
  std::vector<std::uint8_t> cutJpeg = Bytes(kData / "baseline.jpg");
  cutJpeg.resize(100);
  const std::string jpegLimit = "JPEG image is not valid (too large: it declares 65500 × 65500 pixels, over the limit "
                                "of 268,435,456 pixels (1 GiB held))";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string message;
  };
  const Case cases[] = {
      {"Group 4 page of 100,000 x 100,000 pixels in a few bytes", Group4Page(100000, 100000, {0x00, 0x10, 0x01}),
       "TIFF image is not valid (too large: it declares 100000 × 100000 pixels, over the limit of 268,435,456 "
       "pixels (1 GiB held))"},
      {"JPEG declaring 65,500 x 65,500 pixels", JpegDeclaring(65500, 65500), jpegLimit},
      {"JPEG declaring no rows", JpegDeclaring(16, 0), "JPEG image is not valid (Empty JPEG image (DNL not supported))"},
      {"12-bit JPEG", Bytes(kData / "twelve-bit.jpg"), "JPEG image is not valid (Unsupported JPEG data precision 12)"},
      {"JPEG cut in its header", cutJpeg, "JPEG image is not valid (JPEG datastream contains no image)"},
      {"TIFF cut before its directory", cutTiff, ""},  // libtiff's own reason, below
      {"TIFF header alone", {'M', 'M', 0, 42}, ""},
      {"BigTIFF header alone", {'I', 'I', 43, 0}, ""},
  };
  for (const Case& c : cases) {
    testing_allocation::AllocationLimit limit(std::size_t{48} << 20);
    testing::internal::CaptureStderr();
    const std::string outcome = Outcome(c.bytes);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
    if (c.message.empty()) {
      EXPECT_EQ(outcome.rfind(c.bytes[0] == 0xFF ? "JPEG image is not valid (" : "TIFF image is not valid (", 0), 0u)
          << c.name << ": " << outcome;
      EXPECT_GT(outcome.size(), 26u) << c.name << ": " << outcome;  // a reason in the parentheses
    } else {
      EXPECT_EQ(outcome, c.message) << c.name;
    }
  }
}

// A file is read no further than its header declares it can need: a header declaring too large a
// picture, padded to 1.5 GB (a sparse file), is refused from its first bytes; one declaring a
// small picture is read up to that picture's bytes. The allocation budget stands for the read: a
// whole read of the file would take 1.5 GB.
class BoundedRead : public testing_files::TempFolderTest {};

TEST_F(BoundedRead, ReadsNoMoreThanTheHeaderDeclares) {
  const auto header = [](std::int32_t width, std::int32_t height) {
    std::vector<std::uint8_t> bytes(54, 0);
    const auto put = [&](std::size_t at, std::uint32_t value, int size) {
      for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return bytes;
  };
  const std::uintmax_t padded = 1'500'000'000;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> head;
    std::string message;
  };
  const Case cases[] = {
      {"large.bmp", header(50000, 50000),
       "Bitmap image is not valid (too large: it declares 50000 × 50000 pixels, over the limit of 268,435,456 "
       "pixels (1 GiB held))"},
      {"small.bmp", header(100, 100), "decoded"},  // its zero bytes are black pixels
      {"large.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 1, 0, 0, 0, 1, 0, 0},
       "PNG image is not valid (too large: it declares 65536 × 65536 pixels, over the limit of 268,435,456 pixels "
       "(1 GiB held))"},
      {"zeros.bmp", {0, 0, 0, 0}, "Bitmap image is not valid (it starts with 0x0 0x0, not \"BM\")"},
  };
  for (const Case& c : cases) {
    {
      std::ofstream out(folder / c.name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.head.data()), static_cast<std::streamsize>(c.head.size()));
    }
    fs::resize_file(folder / c.name, padded);
    testing_allocation::AllocationLimit limit(std::size_t{48} << 20);
    std::string outcome = "decoded";
    try {
      LoadPictureFile(Path(c.name));
    } catch (const Error& e) {
      outcome = e.Detailed();
    }
    EXPECT_EQ(outcome, c.message) << c.name;
  }
}

}  // namespace
}  // namespace daljice
