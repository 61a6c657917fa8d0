// The shared BMP picture suite: every good file must decode to the same pixels as Qt's reader, an
// independent decoder; questionable and bad files must decode or be refused with daljice::Error,
// and the bad ones with the outcome chosen for them below.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "surface/BmpFile.h"
#include "surface/Error.h"
#include "FileContents.h"

namespace daljice {
namespace {

const std::filesystem::path kSuite = std::filesystem::path(DALJICE_TEST_DATA) / "bmpsuite";

std::vector<std::string> FilesIn(const char* folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kSuite / folder))
    if (entry.path().extension() == ".bmp") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Test names allow only letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

struct ChannelBits {
  int red, green, blue;
};

// Qt widens the 5- and 6-bit channels of 16-bit files by shifting alone (white reads 0xF8F8F8),
// where we scale to the full range; only the high bits of those channels can be compared.
const std::map<std::string, ChannelBits> kNarrowChannels = {
    {"rgb16.bmp", {5, 5, 5}},
    {"rgb16bfdef.bmp", {5, 5, 5}},
    {"rgb16-565.bmp", {5, 6, 5}},
    {"rgb16-565pal.bmp", {5, 6, 5}},
};

class GoodFile : public testing::TestWithParam<std::string> {};

TEST_P(GoodFile, DecodesToQtsPixels) {
  std::filesystem::path path = kSuite / "g" / GetParam();
  Picture ours = DecodeBmp(testing_files::ReadFileBytes(path));
  QImage qt = QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(qt.isNull());
  ASSERT_EQ(ours.Width(), qt.width());
  ASSERT_EQ(ours.Height(), qt.height());

  ChannelBits bits{8, 8, 8};
  if (auto narrow = kNarrowChannels.find(GetParam()); narrow != kNarrowChannels.end())
    bits = narrow->second;
  auto high = [](int value, int width) { return value >> (8 - width); };
  int mismatches = 0;
  for (int y = 0; y < ours.Height(); ++y) {
    for (int x = 0; x < ours.Width(); ++x) {
      Colour colour = ours.At(x, y);
      QRgb expected = qt.pixel(x, y);
      ASSERT_EQ(colour >> 24, 0u) << "at (" << x << ", " << y << ")";
      bool same = high(RedOf(colour), bits.red) == high(qRed(expected), bits.red) &&
                  high(GreenOf(colour), bits.green) == high(qGreen(expected), bits.green) &&
                  high(BlueOf(colour), bits.blue) == high(qBlue(expected), bits.blue);
      if (!same && ++mismatches <= 3)
        ADD_FAILURE() << "at (" << x << ", " << y << "): ours " << std::hex << colour
                      << ", Qt's " << (expected & 0xFFFFFF);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Suite, GoodFile, testing::ValuesIn(FilesIn("g")), CaseName);

// The outcome of decoding a file: "decoded" or the error's detailed message, which is its short
// message (the window's) with the reason after it.
std::string Outcome(const std::filesystem::path& path) {
  try {
    DecodeBmp(testing_files::ReadFileBytes(path));
    return "decoded";
  } catch (const Error& error) {
    const std::string detailed = error.Detailed();
    EXPECT_EQ(detailed.rfind(error.what(), 0), 0u) << detailed;
    return detailed;
  }
}

bool IsRefusal(const std::string& outcome) {
  return outcome.starts_with("Stream read error") || outcome.starts_with("Bitmap image is not valid (");
}

class QuestionableFile : public testing::TestWithParam<std::string> {};

// Either outcome is acceptable; any other exception, a crash or a sanitizer report is not.
TEST_P(QuestionableFile, DecodesOrIsRefused) {
  std::string outcome = Outcome(kSuite / "q" / GetParam());
  RecordProperty("outcome", outcome);
  EXPECT_TRUE(outcome == "decoded" || IsRefusal(outcome)) << outcome;
}

INSTANTIATE_TEST_SUITE_P(Suite, QuestionableFile, testing::ValuesIn(FilesIn("q")), CaseName);

// Qt is no oracle here: it accepts files cut short and fills the rest with leftover memory.
// Nonsense in fields the reader never needs (file size, image size, resolution) is harmless.
const std::map<std::string, std::string> kBadOutcomes = {
    {"badbitcount.bmp",
     "Bitmap image is not valid (it declares 30000 bits per pixel; a BMP has 1, 2, 4, 8, 16, 24 or 32)"},
    {"badbitssize.bmp", "decoded"},
    {"baddens1.bmp", "decoded"},
    {"baddens2.bmp", "decoded"},
    {"badfilesize.bmp", "decoded"},
    {"badheadersize.bmp",
     "Bitmap image is not valid (its information header declares 66 bytes, a size of no BMP header (12, 16 "
     "to 64, 108 or 124))"},
    {"badpalettesize.bmp", "decoded"},  // entries past 256 can never be used
    {"badplanes.bmp", "Bitmap image is not valid (it declares 30000 planes, not 1)"},
    {"badrle.bmp",
     "Bitmap image is not valid (its run-length codes leave the picture of 127 \u00D7 64 pixels: a run of "
     "32 pixels at column 113 of row 0 from the bottom)"},
    {"badrle4.bmp",
     "Bitmap image is not valid (its run-length codes leave the picture of 127 \u00D7 64 pixels: a run of "
     "32 pixels at column 107 of row 0 from the bottom)"},
    {"badrle4bis.bmp",
     "Bitmap image is not valid (its run-length codes leave the picture of 127 \u00D7 64 pixels: a run of "
     "3 pixels at column 172 of row 21 from the bottom)"},
    {"badrle4ter.bmp",
     "Bitmap image is not valid (its run-length codes leave the picture of 127 \u00D7 64 pixels: a run of "
     "3 pixels at column 172 of row 22 from the bottom)"},
    {"badrlebis.bmp",
     "Bitmap image is not valid (its run-length codes leave the picture of 127 \u00D7 64 pixels: a run of "
     "9 pixels at column 172 of row 21 from the bottom)"},
    {"badrleter.bmp",
     "Bitmap image is not valid (its run-length codes leave the picture of 127 \u00D7 64 pixels: a run of "
     "9 pixels at column 172 of row 22 from the bottom)"},
    {"badwidth.bmp",
     "Bitmap image is not valid (it declares a width of -127 and a height of 64; a BMP needs a width above "
     "0 and a height other than 0)"},
    {"pal8badindex.bmp", "decoded"},  // indexes past the palette read as black
    {"reallybig.bmp",
     "Bitmap image is not valid (too large: it declares 3000000 \u00D7 2000000 pixels, over the limit of "
     "268,435,456 pixels (1 GiB held))"},
    {"rgb16-880.bmp",
     "Bitmap image is not valid (its blue mask 0x0 is not one run of bits within its 16 bits per pixel)"},  // no bits for blue
    {"rletopdown.bmp", "Bitmap image is not valid (compression 1 (RLE8) of a top-down picture (a negative height))"},
    {"shortfile.bmp",
     "Stream read error (it declares 127 \u00D7 64 pixels of 1 bits, which need 1,024 bytes; the file "
     "holds 211 after its pixel offset)"},
};

class BadFile : public testing::TestWithParam<std::string> {};

TEST_P(BadFile, HasItsChosenOutcome) {
  auto expected = kBadOutcomes.find(GetParam());
  ASSERT_NE(expected, kBadOutcomes.end()) << "no outcome chosen for this file";
  EXPECT_EQ(Outcome(kSuite / "b" / GetParam()), expected->second);
}

INSTANTIATE_TEST_SUITE_P(Suite, BadFile, testing::ValuesIn(FilesIn("b")), CaseName);

}  // namespace
}  // namespace daljice
