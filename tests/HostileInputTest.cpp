// Hostile picture files loaded from disk through LoadPicture, and result files saved where saving
// fails. Each picture gets one of the load messages, and no allocation exceeds what the file could
// fill; the small field faults of the reader are in BmpFileTest.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "files/FileActions.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"

// Every allocation is checked against a limit that a case sets from the size of its file.
#include "AllocationGuard.h"
#include "BmpFields.h"
#include "TempFolder.h"
#include "FileContents.h"
#include "TestNames.h"

namespace daljice {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr char kReadError[] = "Stream read error";
constexpr char kNotValid[] = "Bitmap image is not valid";
constexpr char kDecoded[] = "decoded";

constexpr Colour kRed = RgbColour(255, 0, 0);
constexpr Colour kBlue = RgbColour(0, 0, 255);

// While alive, allows single allocations of what a file of `fileBytes` can fill: a 1-bit pixel
// takes an eighth of a byte in the file and four bytes when held (32 times), the file's own bytes
// are held once, and a megabyte covers the fixed costs.
class AllocationBudget : testing_allocation::AllocationLimit {
 public:
  explicit AllocationBudget(std::size_t fileBytes)
      : AllocationLimit(64 * fileBytes + (std::size_t{1} << 20)) {}
};

using testing_bytes::Bmp;
using testing_bytes::Changed;
using testing_bytes::Put16;
using testing_bytes::Put32;


Bmp Sized(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount = 24) {
  return Changed([=](Bmp& b) {
    b.width = width;
    b.height = height;
    b.bitCount = bitCount;
    if (bitCount <= 8) b.palette = {kWhite, kBlack};
    if (bitCount == 16 || bitCount == 32) b.pixels.resize(bitCount / 8 * 4);
  });
}

// An 8- or 4-bit RLE file whose pixel data is `codes`, with a four-entry palette.
Bmp Rle(std::uint16_t bitCount, std::uint32_t width, std::uint32_t height, Bytes codes) {
  return Changed([&](Bmp& b) {
    b.width = width;
    b.height = height;
    b.bitCount = bitCount;
    b.compression = bitCount == 8 ? 1 : 2;
    b.palette = {kWhite, kRed, kBlack, kBlue};
    b.coloursUsed = 4;
    b.pixels = std::move(codes);
  });
}

// A paletted file of one row of three pixels, its row given as stored.
Bmp Indexed(std::uint16_t bitCount, std::vector<Colour> palette, Bytes row) {
  return Changed([&](Bmp& b) {
    b.bitCount = bitCount;
    b.height = 1;
    b.palette = std::move(palette);
    b.pixels = std::move(row);
  });
}

Bmp BitFields(std::uint16_t bitCount, std::uint32_t headerSize, std::vector<std::uint32_t> masks) {
  return Changed([&](Bmp& b) {
    b.bitCount = bitCount;
    b.height = 1;
    b.headerSize = headerSize;
    b.compression = 3;
    b.masks = std::move(masks);
    b.pixels.assign(bitCount / 8 * 3 + 2, 0x5A);
    b.pixels.resize((b.pixels.size() + 3) / 4 * 4);
  });
}

class TempFolder : public testing_files::TempFolderTest {
 protected:
  void WriteBytes(const std::string& path, const Bytes& bytes) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string ReadText(const std::string& path) { return testing_files::ReadFile(path); }
  static std::string MessageOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const Error& error) {
      return error.what();
    } catch (const std::bad_alloc&) {
      return "allocation over the file's budget";
    }
    return kDecoded;
  }
  // Writes the bytes as a .bmp file and loads it within its allocation budget.
  std::string LoadOutcome(const Bytes& bytes, Picture* picture = nullptr) const {
    const std::string path = Path("picture.bmp");
    WriteBytes(path, bytes);
    AllocationBudget budget(bytes.size());
    return MessageOf([&] {
      Picture loaded = LoadPicture(path);
      if (picture) *picture = std::move(loaded);
    });
  }
};

// ---- Files whose fields disagree with themselves or with the file's size.

struct Hostile {
  const char* name;
  std::function<Bmp()> file;
  const char* message;
};
void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

const Hostile kHostileFiles[] = {
    // Products that wrap in 32 bits would look small; in 64 bits they stay over the 1 GiB rule.
    {"SizesWrapTo0In32Bits", [] { return Sized(65536, 65536); }, kNotValid},
    {"SizesWrapTo65536In32Bits", [] { return Sized(0x10000, 0x10001); }, kNotValid},
    // 2^62 pixels: their bytes, times four, wrap to 0 in 64 bits.
    {"SizesWrapBytesIn64Bits", [] { return Sized(0x7FFFFFFF, 0x7FFFFFFF); }, kNotValid},
    {"LargestWidthMostNegativeHeight", [] { return Sized(0x7FFFFFFF, 0x80000000); }, kNotValid},
    {"LargestWidthOneRow", [] { return Sized(0x7FFFFFFF, 1, 32); }, kNotValid},
    {"LargestHeightOneColumn", [] { return Sized(1, 0x7FFFFFFF, 1); }, kNotValid},
    {"WidthMinusOne", [] { return Sized(0xFFFFFFFF, 2); }, kNotValid},
    {"CoreHeaderLargestSizes",
     [] { return Changed([](Bmp& b) { b.headerSize = 12; b.width = b.height = 0xFFFF; }); }, kNotValid},
    {"CoreHeaderWidth0", [] { return Changed([](Bmp& b) { b.headerSize = 12; b.width = 0; }); }, kNotValid},
    // A height of -1 is one top-down row: the file's first row.
    {"HeightMinusOneIsOneTopDownRow", [] { return Sized(3, 0xFFFFFFFF); }, kDecoded},
    // 2^28 pixels are exactly 1 GiB held; a row of them needs 2^30 bytes the file does not have.
    {"OneGibibyteRowIn32Bits", [] { return Sized(1 << 28, 1, 32); }, kReadError},
    // Exactly 1 GiB held at every depth, in a file of a few dozen bytes: refused before allocating.
    {"HugeInTinyFile1Bit", [] { return Sized(16384, 16384, 1); }, kReadError},
    {"HugeInTinyFile4Bits", [] { return Sized(16384, 16384, 4); }, kReadError},
    {"HugeInTinyFile8Bits", [] { return Sized(16384, 16384, 8); }, kReadError},
    {"HugeInTinyFile16Bits", [] { return Sized(16384, 16384, 16); }, kReadError},
    {"HugeInTinyFile24Bits", [] { return Sized(16384, 16384, 24); }, kReadError},
    {"HugeInTinyFile32Bits", [] { return Sized(16384, 16384, 32); }, kReadError},
    {"HugeTopDownInTinyFile", [] { return Sized(16384, static_cast<std::uint32_t>(-16384), 8); }, kReadError},
    {"HugeRle8WithoutEndOfBitmap", [] { return Rle(8, 16384, 16384, {5, 1, 0, 0, 5, 2}); }, kReadError},
    {"HugeRle4WithoutEndOfBitmap", [] { return Rle(4, 16384, 16384, {5, 0x12, 0, 0}); }, kReadError},
    // 65 deltas of 255 columns pass the row's 16384 pixels before the run.
    {"HugeRle8RunPastItsRow",
     [] {
       Bytes codes;
       for (int i = 0; i < 65; ++i) codes.insert(codes.end(), {0, 2, 255, 0});
       codes.insert(codes.end(), {1, 1, 0, 1});
       return Rle(8, 16384, 16384, codes);
     },
     kNotValid},
    {"HugeRle8CutInLiteral", [] { return Rle(8, 16384, 16384, {0, 200, 1, 2, 3}); }, kReadError},
    // Codes that end at once: the pixels they skip would take a gibibyte for a few bytes.
    {"HugeRle8EndedAtOnce", [] { return Rle(8, 16384, 16384, {0, 1}); }, kNotValid},
    {"HugeRle4EndOfLinesThenEnd", [] { return Rle(4, 16384, 16384, {0, 0, 0, 0, 4, 0x12, 0, 1}); }, kNotValid},
    // Deltas over the whole picture: 8 bytes a 255 x 255 jump, more than the codes could fill.
    {"HugeRle8Deltas",
     [] {
       Bytes codes;
       for (int i = 0; i < 60; ++i) codes.insert(codes.end(), {0, 2, 0, 255});
       codes.insert(codes.end(), {0, 1});
       return Rle(8, 16384, 16384, codes);
     },
     kNotValid},
    // A small picture whose codes skip most of it is still read (what the margin of a megapixel
    // is for).
    {"SmallRleEndedAtOnce", [] { return Rle(8, 500, 500, {2, 1, 0, 1}); }, kDecoded},

    // Pixel offsets past the end of the file, or at it.
    {"PixelOffsetLargest", [] { return Changed([](Bmp& b) { b.pixelOffset = 0xFFFFFFFF; }); }, kReadError},
    {"PixelOffsetAtEndOfFile", [] { return Changed([](Bmp& b) { b.pixelOffset = 54 + 24; }); }, kReadError},
    {"PixelOffsetPastEndOfRle",
     [] { Bmp b = Rle(8, 3, 2, {0, 1}); b.pixelOffset = 54 + 16 + 2; return b; }, kReadError},

    // Palettes longer or shorter than declared.
    {"PaletteDeclaredLongerThanTheFile",
     [] { Bmp b = Indexed(8, {kRed, kBlue}, {0, 1, 0, 0}); b.coloursUsed = 256; b.pixelOffset = 54 + 1024; return b; },
     kReadError},
    {"PaletteCountLargest",
     [] { Bmp b = Indexed(1, {kRed, kBlue}, {0x40, 0, 0, 0}); b.coloursUsed = 0xFFFFFFFF; return b; }, kDecoded},
    {"PaletteCountOverTheDepthEndedByPixelOffset",
     [] { Bmp b = Indexed(8, {kRed, kBlue}, {0, 1, 0, 0}); b.coloursUsed = 300; return b; }, kDecoded},
    {"PaletteLongerThanDeclared",
     [] { Bmp b = Indexed(4, {kRed, kBlue, kWhite, kBlack}, {0x01, 0x30, 0, 0}); b.coloursUsed = 2; return b; },
     kDecoded},
    {"PaletteEmptyOneBit", [] { return Indexed(1, {}, {0xA0, 0, 0, 0}); }, kDecoded},
    {"PaletteIndexPastTheEndFourBits", [] { return Indexed(4, {kRed, kBlue}, {0xF1, 0xE0, 0, 0}); }, kDecoded},
    {"PaletteIndexPastTheEndInRle", [] { return Rle(8, 3, 1, {3, 250, 0, 1}); }, kDecoded},

    // RLE codes that would write past a row or the picture.
    {"RleLiteralOf255InNarrowPicture",
     [] { Bytes codes = {0, 255}; codes.resize(2 + 256, 1); codes.insert(codes.end(), {0, 1}); return Rle(8, 3, 2, codes); },
     kNotValid},
    {"RleDeltaPastRightThenRun", [] { return Rle(8, 3, 2, {0, 2, 255, 0, 1, 1, 0, 1}); }, kNotValid},
    {"RleDeltaPastRightThenEndOfLine", [] { return Rle(8, 3, 2, {0, 2, 255, 0, 0, 0, 1, 1, 0, 1}); }, kDecoded},
    {"RleEndsOfLinePastTopThenEnd", [] { return Rle(8, 3, 1, {0, 0, 0, 0, 0, 0, 0, 1}); }, kDecoded},
    {"RleDeltaToTopThenRun", [] { return Rle(8, 3, 2, {0, 2, 0, 2, 1, 1, 0, 1}); }, kNotValid},
    {"Rle4RunOf255FillsItsRow", [] { return Rle(4, 255, 1, {255, 0x12, 0, 1}); }, kDecoded},
    {"Rle4RunOf255OneTooWide", [] { return Rle(4, 254, 1, {255, 0x12, 0, 1}); }, kNotValid},

    // Bit fields that are empty, overlap or fill the whole pixel.
    {"MasksAllZero", [] { return BitFields(16, 40, {0, 0, 0}); }, kNotValid},
    {"MasksAllTheWholePixel", [] { return BitFields(32, 40, {~0u, ~0u, ~0u}); }, kNotValid},
    {"MaskRedWholePixelOthersZero", [] { return BitFields(32, 40, {~0u, 0, 0}); }, kNotValid},
    {"MasksOverlapInV5Header", [] { return BitFields(32, 124, {0xFF0000, 0x01FF00, 0xFF}); }, kNotValid},
    {"MasksZeroInV4Header", [] { return BitFields(16, 108, {0x7C00, 0, 0x1F}); }, kNotValid},
    {"MaskOfTheTopBitOnly", [] { return BitFields(32, 40, {0x80000000, 0x40000000, 1}); }, kDecoded},
    {"MasksCutByTheFile",
     [] { Bmp b = BitFields(16, 40, {0x7C00, 0x03E0, 0x001F}); b.pixels.clear(); b.masks.resize(2); return b; },
     kReadError},
};

class HostileFile : public TempFolder, public testing::WithParamInterface<Hostile> {};

TEST_P(HostileFile, GetsItsLoadMessageWithinItsAllocationBudget) {
  EXPECT_EQ(LoadOutcome(GetParam().file().Encode()), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Bmp, HostileFile, testing::ValuesIn(kHostileFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The detailed texts the command line prints for the files that declare more than they hold (the
// window's messages stay as above).
TEST(DetailedBmpMessages, SayWhatTheFileDeclares) {
  const auto detailed = [](const Bytes& bytes) -> std::string {
    try {
      DecodeBmp(bytes);
    } catch (const Error& error) {
      return error.Detailed();
    }
    return kDecoded;
  };
  EXPECT_EQ(detailed(Sized(50000, 50000).Encode()),
            "Bitmap image is not valid (too large: it declares 50000 \u00D7 50000 pixels, over the limit of "
            "268,435,456 pixels (1 GiB held))");
  EXPECT_EQ(detailed(Sized(16384, 16384, 24).Encode()),
            "Stream read error (it declares 16384 \u00D7 16384 pixels of 24 bits, which need 805,306,368 bytes; "
            "the file holds 24 after its pixel offset)");
  EXPECT_EQ(detailed(Rle(8, 16384, 16384, {0, 1}).Encode()),
            "Bitmap image is not valid (it declares 16384 \u00D7 16384 pixels, more than its 2 bytes of "
            "run-length codes can set)");
  // Nothing more to say: the detailed text is the message.
  EXPECT_EQ(detailed({'B', 'M'}), kReadError);
}

// What some of the accepted files above hold: indexes past the palette read black, nothing is
// drawn past a row.
using AcceptedHostileFile = TempFolder;

TEST_F(AcceptedHostileFile, HoldsItsPixels) {
  Picture picture;
  ASSERT_EQ(LoadOutcome(Indexed(4, {kRed, kBlue}, {0xF1, 0xE0, 0, 0}).Encode(), &picture), kDecoded);
  EXPECT_EQ(std::vector<Colour>(picture.Row(0), picture.Row(0) + 3), (std::vector<Colour>{kBlack, kBlue, kBlack}));

  ASSERT_EQ(LoadOutcome(Rle(8, 3, 2, {0, 2, 255, 0, 0, 0, 1, 1, 0, 1}).Encode(), &picture), kDecoded);
  EXPECT_EQ(std::vector<Colour>(picture.Row(0), picture.Row(0) + 3), (std::vector<Colour>{kRed, kWhite, kWhite}));
  EXPECT_EQ(std::vector<Colour>(picture.Row(1), picture.Row(1) + 3), (std::vector<Colour>{kWhite, kWhite, kWhite}));

  ASSERT_EQ(LoadOutcome(Sized(3, 0xFFFFFFFF).Encode(), &picture), kDecoded);
  ASSERT_EQ(picture.Height(), 1);
  EXPECT_EQ(picture.At(0, 0), kWhite);
}

// ---- Every cut of a few variants: a file that ends before the last byte its pixels need is
// refused with the read error; from there on it loads as the whole file does.

struct CutVariant {
  const char* name;
  std::function<Bmp()> file;
  std::size_t optionalTail;  // trailing bytes a reader may do without: the last row's padding
};
DALJICE_PRINT_ROW_AS_TEXT(CutVariant)

const CutVariant kCutVariants[] = {
    {"CoreHeader", [] { return Changed([](Bmp& b) { b.headerSize = 12; }); }, 3},
    {"InfoHeader", [] { return Bmp(); }, 3},
    {"V5Header", [] { return Changed([](Bmp& b) { b.headerSize = 124; }); }, 3},
    {"Paletted", [] { return Indexed(8, {kRed, kBlue, kWhite}, {0, 1, 2, 0}); }, 1},
    {"CorePaletted",
     [] { Bmp b = Indexed(4, {kRed, kBlue, kWhite}, {0x01, 0x20, 0, 0}); b.headerSize = 12; return b; }, 2},
    {"BitFieldsAfterInfoHeader", [] { return BitFields(16, 40, {0xF800, 0x07E0, 0x001F}); }, 2},
    // A run and a padded literal, an end of line, a run, the end of the bitmap.
    {"Rle8", [] { return Rle(8, 5, 2, {2, 1, 0, 3, 1, 2, 3, 0, 0, 0, 5, 2, 0, 1}); }, 0},
    {"Rle4", [] { return Rle(4, 5, 1, {0, 5, 0x12, 0x31, 0x20, 0, 0, 1}); }, 0},
};

class CutFile : public TempFolder, public testing::WithParamInterface<CutVariant> {};

TEST_P(CutFile, IsRefusedAtEveryLengthShortOfItsPixels) {
  const Bytes whole = GetParam().file().Encode();
  Picture full;
  ASSERT_EQ(LoadOutcome(whole, &full), kDecoded);
  const std::size_t needed = whole.size() - GetParam().optionalTail;
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(testing::Message() << "cut at " << length << " of " << whole.size());
    Picture cut;
    const std::string outcome = LoadOutcome(Bytes(whole.begin(), whole.begin() + length), &cut);
    if (length == 0) {
      ASSERT_EQ(outcome, kEmptyFileMessage);
    } else if (length < needed) {
      ASSERT_EQ(outcome, kReadError);
    } else {
      ASSERT_EQ(outcome, kDecoded);
      ASSERT_TRUE(cut == full);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bmp, CutFile, testing::ValuesIn(kCutVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Names that are not regular files, or not what they seem.

using LoadByName = TempFolder;

TEST_F(LoadByName, RefusesWhatIsNotARegularFile) {
  const Bytes bmp = Bmp().Encode();
  WriteBytes(Path("real.bmp"), bmp);
  WriteBytes(Path("notes"), {'h', 'i'});
  fs::create_symlink("/dev/zero", folder / "zero.bmp");
  fs::create_symlink(folder / "missing.bmp", folder / "dangling.bmp");
  fs::create_symlink(folder / "loop.bmp", folder / "loop.bmp");
  const std::string nul = Path("notes") + std::string(1, '\0') + ".bmp";  // would open "notes"
  const std::string longName = Path(std::string(5000, 'x') + ".bmp");
  for (const std::string& name : {Path("zero.bmp"), Path("dangling.bmp"), Path("loop.bmp"), longName}) {
    EXPECT_EQ(MessageOf([&] { LoadPicture(name); }), "Cannot open file " + name);
  }
  // A message is a C string, which would end at the NUL: the name is written escaped.
  EXPECT_EQ(MessageOf([&] { LoadPicture(nul); }), "Cannot open file " + Path("notes") + "\\x00.bmp");
}

// Opening a FIFO for reading waits for a writer; the load must refuse it at once.
TEST_F(LoadByName, RefusesAFifoWithoutWaiting) {
  const std::string fifo = Path("pipe.bmp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto outcome = std::async(std::launch::async, [&] { return MessageOf([&] { LoadPicture(fifo); }); });
  if (outcome.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // releases the waiting open
    outcome.wait();
    ::close(writer);
    FAIL() << "LoadPicture waited on a FIFO";
  }
  EXPECT_EQ(outcome.get(), "Cannot open file " + fifo);
}

// A picture that loaded once and then changes before the next load ("Osvezi").
struct Change {
  const char* name;
  std::function<void(const fs::path&)> apply;
  const char* message;  // "%s" stands for the file's name
};
DALJICE_PRINT_ROW_AS_TEXT(Change)

const Change kChanges[] = {
    {"Removed", [](const fs::path& p) { fs::remove(p); }, "Cannot open file %s"},
    {"ReplacedByAFolder", [](const fs::path& p) { fs::remove(p); fs::create_directory(p); }, "Cannot open file %s"},
    {"ReplacedByADanglingLink",
     [](const fs::path& p) { fs::remove(p); fs::create_symlink(p.string() + ".gone", p); }, "Cannot open file %s"},
    {"Truncated", [](const fs::path& p) { fs::resize_file(p, 10); }, kReadError},
    {"Overwritten", [](const fs::path& p) { std::ofstream(p) << "not a picture at all"; }, kNotValid},
};

class ChangedBetweenLoads : public TempFolder, public testing::WithParamInterface<Change> {};

TEST_P(ChangedBetweenLoads, SecondLoadFailsWithItsMessage) {
  const std::string path = Path("picture.bmp");
  WriteBytes(path, Bmp().Encode());
  ASSERT_EQ(MessageOf([&] { LoadPicture(path); }), kDecoded);
  GetParam().apply(path);
  std::string expected = GetParam().message;
  if (const auto at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, path);
  EXPECT_EQ(MessageOf([&] { LoadPicture(path); }), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, ChangedBetweenLoads, testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadByName, UnreadableBetweenLoadsCannotBeOpened) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  const std::string path = Path("picture.bmp");
  WriteBytes(path, Bmp().Encode());
  ASSERT_EQ(MessageOf([&] { LoadPicture(path); }), kDecoded);
  fs::permissions(path, fs::perms::none);
  EXPECT_EQ(MessageOf([&] { LoadPicture(path); }), "Cannot open file " + path);
}

// ---- Saving where it cannot be done.

using SaveFails = TempFolder;

TEST_F(SaveFails, IntoAFolderThatIsAFileOrANameWithANul) {
  WriteBytes(Path("plain"), {'x'});
  EXPECT_EQ(MessageOf([&] { SaveResultsToFolder(Path("plain"), {"x"}, {"y"}); }),
            "Cannot create file " + Path("plain") + "/a-b.txt");
  const std::string nul = Path("a-b.txt") + std::string(1, '\0') + "x";
  EXPECT_EQ(MessageOf([&] { WriteListFile(nul, {"x"}); }), "Cannot create file " + Path("a-b.txt") + "\\x00x");
  EXPECT_FALSE(fs::exists(folder / "a-b.txt"));
}

// The first file fails; the second, which already exists, is not touched.
TEST_F(SaveFails, FirstFileFailingLeavesTheSecondsOldContent) {
  fs::create_directory(folder / "a-b.txt");
  WriteBytes(Path("Koordinate.txt"), {'o', 'l', 'd'});
  EXPECT_EQ(MessageOf([&] { SaveResultsToFolder(folder.string(), {"x"}, {"y"}); }),
            "Cannot create file " + Path("a-b.txt"));
  EXPECT_EQ(ReadText(Path("Koordinate.txt")), "old");
}

// A tmpfs mounted for one test, with the mount's options, for what permission bits cannot show
// when tests run as root.
class MountedDisk : public TempFolder {
 protected:
  explicit MountedDisk(const char* options) : options_(options) {}
  void SetUp() override {
    TempFolder::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    disk = folder / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, options_) != 0) GTEST_SKIP() << "cannot mount tmpfs";
    mounted = true;
  }
  void TearDown() override {
    if (mounted) ::umount2(disk.c_str(), MNT_DETACH);
    TempFolder::TearDown();
  }
  fs::path disk;
  bool mounted = false;

 private:
  const char* options_;
};

// A small disk: a full disk and a read-only one.
class TinyDisk : public MountedDisk {
 protected:
  TinyDisk() : MountedDisk("size=16k") {}
  std::string On(const std::string& name) const { return (disk / name).string(); }
  void Fill() const {
    std::ofstream filler(On("filler"), std::ios::binary);
    const std::string block(4096, 'f');
    for (int i = 0; i < 64 && filler.write(block.data(), block.size()).flush(); ++i) {
    }
  }
  std::size_t EntriesOnDisk() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(disk), fs::directory_iterator()));
  }
};

std::string DetailedOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.Detailed();
  }
  return kDecoded;
}

TEST_F(TinyDisk, FullDiskNamesTheFileAndTheReason) {
  WriteBytes(On("a-b.txt"), {'o', 'l', 'd'});
  Fill();
  EXPECT_EQ(DetailedOf([&] { WriteListFile(On("a-b.txt"), {std::string(8192, 'a')}); }),
            "Cannot write file " + On("a-b.txt") + ": No space left on device");
  EXPECT_EQ(DetailedOf([&] { SaveResultsToFolder(disk.string(), {std::string(8192, 'a')}, {"K"}); }),
            "Cannot write file " + On("a-b.txt") + ": No space left on device");
  EXPECT_EQ(ReadText(On("a-b.txt")), "old");
}

TEST_F(TinyDisk, ReadOnlyDiskNamesTheFileAndTheReason) {
  ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16k"), 0);
  EXPECT_EQ(DetailedOf([&] { SaveResultsToFolder(disk.string(), {"x"}, {"y"}); }),
            "Cannot create file " + On("a-b.txt") + ": Read-only file system");
}

// The second list fails to be written: the first keeps its old content too, and no temporary is
// left (the pair is written whole or not at all).
TEST_F(TinyDisk, SecondListFailingLeavesTheFirstsOldContent) {
  WriteBytes(On("a-b.txt"), {'o', 'l', 'd'});
  WriteBytes(On("Koordinate.txt"), {'o', 'l', 'd', ' ', 'K'});
  WriteBytes(On("spare"), Bytes(4096, 's'));
  Fill();
  fs::remove(On("spare"));
  const std::size_t entries = EntriesOnDisk();
  // The first list fits in the page that is left; the second cannot.
  EXPECT_EQ(DetailedOf([&] { SaveResultsToFolder(disk.string(), {"a=90, b=-184"}, {std::string(16384, 'K')}); }),
            "Cannot write file " + On("Koordinate.txt") + ": No space left on device");
  EXPECT_EQ(ReadText(On("a-b.txt")), "old");
  EXPECT_EQ(ReadText(On("Koordinate.txt")), "old K");
  EXPECT_EQ(EntriesOnDisk(), entries);
}

TEST_F(TinyDisk, FullDiskFailsTheWriteAndKeepsTheOldFiles) {
  WriteBytes(On("a-b.txt"), {'o', 'l', 'd', '\r', '\n'});
  WriteBytes(On("Koordinate.txt"), {'o', 'l', 'd', ' ', 'K'});
  Fill();
  const std::size_t entries = EntriesOnDisk();
  EXPECT_EQ(MessageOf([&] { WriteListFile(On("a-b.txt"), {"a=90, b=-184"}); }), "Stream write error");
  EXPECT_EQ(ReadText(On("a-b.txt")), "old\r\n");
  EXPECT_EQ(MessageOf([&] {
              SaveResultsToFolder(disk.string(), {"a=90, b=-184"}, {"Z: X=184,Y=30", "K: X=184,Y= 257"});
            }),
            "Stream write error");
  EXPECT_EQ(ReadText(On("a-b.txt")), "old\r\n");
  EXPECT_EQ(ReadText(On("Koordinate.txt")), "old K");
  EXPECT_EQ(EntriesOnDisk(), entries);  // no temporary file left behind
}

TEST_F(TinyDisk, ReadOnlyDiskCannotBeCreatedAndKeepsTheOldFile) {
  WriteBytes(On("a-b.txt"), {'o', 'l', 'd'});
  ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16k"), 0);
  EXPECT_EQ(MessageOf([&] { SaveResultsToFolder(disk.string(), {"x"}, {"y"}); }),
            "Cannot create file " + On("a-b.txt"));
  EXPECT_EQ(MessageOf([&] { WriteListFile(On("Koordinate.txt"), {"y"}); }),
            "Cannot create file " + On("Koordinate.txt"));
  EXPECT_EQ(ReadText(On("a-b.txt")), "old");
  EXPECT_FALSE(fs::exists(On("Koordinate.txt")));
}

// A tmpfs of a few inodes: once they are taken, no temporary can be created.
class FewInodes : public MountedDisk {
 protected:
  FewInodes() : MountedDisk("size=1m,nr_inodes=4") {}
};

TEST_F(FewInodes, NoInodeLeftNamesTheFileAndTheReason) {
  WriteBytes((disk / "a-b.txt").string(), {'o', 'l', 'd'});
  for (int i = 0; i < 8; ++i) WriteBytes((disk / ("f" + std::to_string(i))).string(), {'x'});
  EXPECT_EQ(DetailedOf([&] { SaveResultsToFolder(disk.string(), {"x"}, {"y"}); }),
            "Cannot create file " + (disk / "a-b.txt").string() + ": No space left on device");
  EXPECT_EQ(ReadText((disk / "a-b.txt").string()), "old");
}

// A target that is a folder fails the pair before either list changes.
TEST_F(SaveFails, SecondTargetAFolderLeavesTheFirstsOldContent) {
  WriteBytes(Path("a-b.txt"), {'o', 'l', 'd'});
  fs::create_directory(folder / "Koordinate.txt");
  EXPECT_EQ(DetailedOf([&] { SaveResultsToFolder(folder.string(), {"x"}, {"y"}); }),
            "Cannot create file " + Path("Koordinate.txt") + ": Is a directory");
  EXPECT_EQ(ReadText(Path("a-b.txt")), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// Two processes saving into one folder at the same time, 200 rounds: the folder always holds one
// process's pair, never the first list of one beside the second of the other.
TEST_F(SaveFails, TwoProcessesSavingAtOnceNeverLeaveAMixedPair) {
  const std::string out = folder.string();
  int mixed = 0;
  for (int round = 0; round < 200; ++round) {
    pid_t children[2];
    for (int who = 0; who < 2; ++who) {
      children[who] = ::fork();
      ASSERT_GE(children[who], 0);
      if (children[who] == 0) {
        const std::string tag = std::to_string(round) + (who == 0 ? "A" : "B");
        try {
          SaveResultsToFolder(out, {"a " + tag}, {"K " + tag});
        } catch (...) {
          ::_exit(1);
        }
        ::_exit(0);
      }
    }
    for (pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string first = ReadText(Path("a-b.txt")), second = ReadText(Path("Koordinate.txt"));
    if (first.substr(2) != second.substr(2)) ++mixed;
  }
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);  // no temporary left
}

}  // namespace
}  // namespace daljice
