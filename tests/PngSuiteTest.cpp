// PNG files written by others (tests/data/pngsuite: PngSuite and libpng's test pictures and
// crashers), as a table. Every file Qt reads, Qt's decoder being an independent one (libpng behind
// QImage), must decode to Qt's pixels under the reader's own rules (files/PngFile.h): samples as
// they stand, no gamma, 16 bits rounded to 8, alpha and transparency keys over white. Every broken
// file must be refused with its message, quickly and within a small allocation budget.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <cstdio>
#include <csetjmp>
#include <string>
#include <vector>

#include "files/PngFile.h"
#include "surface/Error.h"

#include "AllocationGuard.h"
#include "FileContents.h"

namespace daljice {
namespace {

namespace fs = std::filesystem;
const fs::path kData = fs::path(DALJICE_TEST_DATA) / "pngsuite";

// Every PNG file of the folders, as "folder/name.png".
std::vector<std::string> Files(std::initializer_list<const char*> folders) {
  std::vector<std::string> names;
  for (const char* folder : folders)
    for (const auto& entry : fs::directory_iterator(kData / folder))
      if (entry.path().extension() == ".png") names.push_back(std::string(folder) + "/" + entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool IsBroken(const std::string& name) {
  const std::string file = fs::path(name).filename().string();
  return name.find("crashers/") != std::string::npos || (name.rfind("suite/", 0) == 0 && file[0] == 'x');
}

std::string CaseName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - 4);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

std::string Outcome(const std::vector<std::uint8_t>& bytes, Picture* picture = nullptr) {
  try {
    Picture decoded = DecodePng(bytes);
    if (picture) *picture = std::move(decoded);
    return "decoded";
  } catch (const Error& error) {
    return error.what();
  } catch (const std::bad_alloc&) {
    return "allocation over the budget";
  }
}

// The reader's rule, applied to Qt's 16-bit samples: over white in 16 bits, then rounded to 8.
std::uint8_t Expected(std::uint16_t sample, std::uint16_t alpha) {
  std::uint64_t value = sample;
  if (alpha != 65535) value = (std::uint64_t{sample} * alpha + 65535ull * (65535 - alpha) + 32767) / 65535;
  return static_cast<std::uint8_t>((value * 255 + 32767) / 65535);
}

// A reference's picture: 16-bit red, green, blue and alpha samples, row by row.
struct Samples {
  int width = 0, height = 0;
  std::vector<std::uint16_t> rgba;
};

// Qt's decoder, which reads through libpng with transforms of its own.
Samples DecodedByQt(const fs::path& path) {
  QImage qt(QString::fromStdString(path.string()));
  if (qt.isNull()) return {};
  qt = qt.convertToFormat(QImage::Format_RGBA64);
  Samples samples{qt.width(), qt.height(), {}};
  for (int y = 0; y < qt.height(); ++y) {
    const QRgba64* line = reinterpret_cast<const QRgba64*>(qt.constScanLine(y));
    for (int x = 0; x < qt.width(); ++x)
      samples.rgba.insert(samples.rgba.end(), {line[x].red(), line[x].green(), line[x].blue(), line[x].alpha()});
  }
  return samples;
}

// libpng's full API on its own: palettes and low bit depths expanded, transparency keys made alpha,
// everything widened to 16 bits and grey to colour; no gamma transform.
Samples DecodedByLibpng(const fs::path& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  // Its warnings (the crashers' broken ancillary chunks) are no failure of the reference.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr,
                                           [](png_structp, png_const_charp) {});
  png_infop info = png_create_info_struct(png);
  Samples samples;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_EXPAND_16 | PNG_TRANSFORM_GRAY_TO_RGB, nullptr);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    const int channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    samples.width = width;
    samples.height = height;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c) {
          const png_bytep at = rows[y] + (static_cast<std::size_t>(x) * channels + std::min(c, channels - 1)) * 2;
          samples.rgba.push_back(c == 3 && channels == 3 ? 65535 : static_cast<std::uint16_t>(at[0] << 8 | at[1]));
        }
  } else {
    samples = {};
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return samples;
}

// How many pixels of ours differ from the reference under the reader's rule (the first few are
// reported).
int Mismatches(const Picture& ours, const Samples& reference, const char* who) {
  EXPECT_EQ(ours.Width(), reference.width) << who;
  EXPECT_EQ(ours.Height(), reference.height) << who;
  if (ours.Width() != reference.width || ours.Height() != reference.height) return -1;
  int mismatches = 0;
  for (int y = 0; y < ours.Height(); ++y) {
    for (int x = 0; x < ours.Width(); ++x) {
      const std::uint16_t* q = reference.rgba.data() + (static_cast<std::size_t>(y) * ours.Width() + x) * 4;
      const Colour expected = RgbColour(Expected(q[0], q[3]), Expected(q[1], q[3]), Expected(q[2], q[3]));
      if (ours.At(x, y) != expected && ++mismatches <= 3) {
        ADD_FAILURE() << who << " at (" << x << ", " << y << "): ours " << std::hex << ours.At(x, y) << ", expected "
                      << expected;
      }
    }
  }
  return mismatches;
}

// Qt reads the transparency key of 16-bit true-colour pictures wrongly: the key's pixels come out
// with leftovers of memory (different from run to run). libpng's own answer is the reference there.
const std::set<std::string> kQtWrong = {"suite/tbbn2c16.png", "suite/tbgn2c16.png"};

class GoodPng : public testing::TestWithParam<std::string> {};

TEST_P(GoodPng, DecodesToTheReferencesSamplesOverWhite) {
  const fs::path path = kData / GetParam();
  Picture ours;
  ASSERT_EQ(Outcome(testing_files::ReadFileBytes(path), &ours), "decoded");
  EXPECT_EQ(Mismatches(ours, DecodedByLibpng(path), "libpng"), 0);
  if (!kQtWrong.contains(GetParam())) {
    EXPECT_EQ(Mismatches(ours, DecodedByQt(path), "Qt"), 0);
  }
}

std::vector<std::string> GoodFiles() {
  std::vector<std::string> good;
  for (const std::string& name : Files({"suite", "testpngs"}))
    if (!IsBroken(name)) good.push_back(name);
  return good;
}

INSTANTIATE_TEST_SUITE_P(Suite, GoodPng, testing::ValuesIn(GoodFiles()), CaseName);

// Every interlaced picture of PngSuite's basic set reads as its plain twin (basi* and basn*): the
// 16-bit ones too, which libpng's simplified API read wrongly.
TEST(InterlacedPng, ReadsAsItsPlainTwin) {
  int pairs = 0;
  for (const std::string& name : Files({"suite"})) {
    const std::string file = fs::path(name).filename().string();
    if (file.rfind("basi", 0) != 0) continue;
    SCOPED_TRACE(file);
    const Picture interlaced = DecodePng(testing_files::ReadFileBytes(kData / name));
    const Picture plain = DecodePng(testing_files::ReadFileBytes(kData / "suite" / ("basn" + file.substr(4))));
    EXPECT_TRUE(interlaced == plain);
    ++pairs;
  }
  EXPECT_EQ(pairs, 15);
}

// The outcome chosen for each broken file: PngSuite's x*.png and libpng's crashers. The reader
// never hands ancillary chunks other than tRNS to the decoder, so a file whose only faults lie in
// them (empty_ancillary_chunks.png: every one empty) is read, as libpng reads it.
#define kNotValid "PNG image is not valid "
// The crashers' chunks of 2^30 - 1 bytes right after the header, refused before anything is read.
std::string HugeChunk(const std::string& name, int holds) {
  return kNotValid "(the " + name + " chunk at byte 33 declares 1,073,741,823 bytes; the file holds " +
         std::to_string(holds) + " after its header)";
}
const std::map<std::string, std::string> kBroken = {
    {"suite/xc1n0g08.png", kNotValid "(invalid color type)"},
    {"suite/xc9n2c08.png", kNotValid "(invalid color type)"},
    {"suite/xcrn0g04.png", kNotValid "(no PNG signature)"},
    {"suite/xcsn0g01.png", kNotValid "(the IDAT chunk at byte 49 has a wrong checksum (CRC))"},
    {"suite/xd0n2c08.png", kNotValid "(invalid bit depth)"},
    {"suite/xd3n2c08.png", kNotValid "(invalid bit depth)"},
    {"suite/xd9n2c08.png", kNotValid "(invalid bit depth)"},
    {"suite/xdtn0g01.png", kNotValid "(invalid chunk position)"},
    {"suite/xhdn0g08.png", kNotValid "(the IHDR chunk at byte 8 has a wrong checksum (CRC))"},
    {"suite/xlfn0g04.png", kNotValid "(no PNG signature)"},
    {"suite/xs1n0g01.png", kNotValid "(no PNG signature)"},
    {"suite/xs2n0g01.png", kNotValid "(no PNG signature)"},
    {"suite/xs4n0g01.png", kNotValid "(no PNG signature)"},
    {"suite/xs7n0g01.png", kNotValid "(no PNG signature)"},
    {"testpngs/crashers/bad_iCCP.png", kNotValid "(the IHDR chunk at byte 8 has a wrong checksum (CRC))"},
    {"testpngs/crashers/badadler.png", kNotValid "(IDAT stream error)"},
    {"testpngs/crashers/badcrc.png", kNotValid "(the IDAT chunk at byte 33 has a wrong checksum (CRC))"},
    {"testpngs/crashers/empty_ancillary_chunks.png", "decoded"},
    {"testpngs/crashers/huge_IDAT.png", HugeChunk("IDAT", 34)},
    {"testpngs/crashers/huge_bKGD_chunk.png", HugeChunk("bKGD", 12)},
    {"testpngs/crashers/huge_cHRM_chunk.png", HugeChunk("cHRM", 12)},
    {"testpngs/crashers/huge_eXIf_chunk.png", HugeChunk("eXIf", 12)},
    {"testpngs/crashers/huge_gAMA_chunk.png", HugeChunk("gAMA", 12)},
    {"testpngs/crashers/huge_hIST_chunk.png", HugeChunk("hIST", 12)},
    {"testpngs/crashers/huge_iCCP_chunk.png", HugeChunk("iCCP", 12)},
    {"testpngs/crashers/huge_iTXt_chunk.png", HugeChunk("iTXt", 12)},
    {"testpngs/crashers/huge_juNK_unsafe_to_copy.png", HugeChunk("juNK", 12)},
    {"testpngs/crashers/huge_juNk_safe_to_copy.png", HugeChunk("juNk", 12)},
    {"testpngs/crashers/huge_pCAL_chunk.png", HugeChunk("pCAL", 12)},
    {"testpngs/crashers/huge_pHYs_chunk.png", HugeChunk("pHYs", 12)},
    {"testpngs/crashers/huge_sCAL_chunk.png", HugeChunk("sCAL", 12)},
    {"testpngs/crashers/huge_sPLT_chunk.png", HugeChunk("sPLT", 12)},
    {"testpngs/crashers/huge_sRGB_chunk.png", HugeChunk("sRGB", 12)},
    {"testpngs/crashers/huge_sTER_chunk.png", HugeChunk("sTER", 12)},
    {"testpngs/crashers/huge_tEXt_chunk.png", HugeChunk("tEXt", 12)},
    {"testpngs/crashers/huge_tIME_chunk.png", HugeChunk("tIME", 12)},
    {"testpngs/crashers/huge_zTXt_chunk.png", HugeChunk("zTXt", 12)},
};
#undef kNotValid

class BrokenPng : public testing::TestWithParam<std::string> {};

TEST_P(BrokenPng, IsRefusedWithItsMessageAtOnce) {
  const std::vector<std::uint8_t> bytes = testing_files::ReadFileBytes(kData / GetParam());
  const auto chosen = kBroken.find(GetParam());
  const auto start = std::chrono::steady_clock::now();
  std::string outcome;
  {
    // A broken file costs its own size and a megabyte, nothing like what it declares.
    testing_allocation::AllocationLimit budget(64 * bytes.size() + (std::size_t{1} << 20));
    outcome = Outcome(bytes);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("outcome", outcome);
  ASSERT_NE(chosen, kBroken.end()) << "no outcome chosen; it gives: " << outcome;
  EXPECT_EQ(outcome, chosen->second);
  EXPECT_LT(seconds, 0.05);
  // One that is read is read as libpng reads it.
  if (outcome == "decoded") {
    Picture ours;
    Outcome(bytes, &ours);
    EXPECT_EQ(Mismatches(ours, DecodedByLibpng(kData / GetParam()), "libpng"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Suite, BrokenPng, testing::ValuesIn([] {
                           std::vector<std::string> broken;
                           for (const std::string& name : Files({"suite", "testpngs/crashers"}))
                             if (IsBroken(name)) broken.push_back(name);
                           return broken;
                         }()),
                         CaseName);

}  // namespace
}  // namespace daljice
