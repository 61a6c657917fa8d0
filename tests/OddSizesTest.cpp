// Pictures of odd shapes and at the edge of the 1 GiB rule, run through razpoznaj as a user runs
// it: each either runs to its end or is refused with the reader's message, never a crash, a hang
// or an abort. Pictures are 1-bit files (black and white palette), so even the largest is small
// on disk; a "declared" picture is its headers alone, which the size rule refuses before any
// pixel is read.
//
// The picture at the rule's edge (16384 x 16384, exactly 1 GiB held) takes about 35 s and 1.1 GB
// and is left out unless DALJICE_LARGE_PICTURES is set.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "BmpFields.h"
#include "TempFolder.h"
#include "FileContents.h"

namespace daljice {
namespace {

namespace fs = std::filesystem;
using testing_bytes::Put16;
using testing_bytes::Put32;

// Writes a 1-bit bottom-up BMP, white but for `black`; with `declaredOnly` only its headers.
void WriteOneBitBmp(const fs::path& path, int width, int height, const std::vector<std::pair<int, int>>& black,
                    bool declaredOnly) {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) + 31) / 32 * 4;
  const std::uint64_t pixelBytes = std::uint64_t{rowBytes} * static_cast<std::uint32_t>(height);
  std::vector<std::uint8_t> head{'B', 'M'};
  Put32(head, static_cast<std::uint32_t>(14 + 40 + 8 + pixelBytes));
  Put32(head, 0);
  Put32(head, 14 + 40 + 8);
  for (std::uint32_t field : {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}) Put32(head, field);
  Put16(head, 1);   // planes
  Put16(head, 1);   // bits per pixel
  Put32(head, 0);   // no compression
  Put32(head, static_cast<std::uint32_t>(pixelBytes));
  for (std::uint32_t field : {2835u, 2835u, 2u, 0u}) Put32(head, field);
  for (std::uint8_t byte : {0, 0, 0, 0, 255, 255, 255, 0}) head.push_back(byte);  // 0 black, 1 white
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  if (declaredOnly) return;
  const std::string white(rowBytes, '\xFF');
  for (int row = 0; row < height; ++row) {
    std::string bytes = white;
    for (const auto& [x, y] : black) {
      if (height - 1 - y == row) bytes[x / 8] = static_cast<char>(bytes[x / 8] & ~(0x80 >> (x % 8)));
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

struct Size {
  const char* name;
  int width, height;
  std::vector<std::pair<int, int>> black;
  bool declaredOnly;
  bool large;
  int status;
  std::string out;  // the lists as razpoznaj prints them
  std::string err;  // after "razpoznaj: "
};

void PrintTo(const Size& s, std::ostream* out) { *out << s.name; }

class OddSizes : public testing_files::TempFolderTest, public testing::WithParamInterface<Size> {};

TEST_P(OddSizes, RunsOrIsRefusedWithItsMessage) {
  const Size& s = GetParam();
  if (s.large && std::getenv("DALJICE_LARGE_PICTURES") == nullptr) {
    GTEST_SKIP() << "about 35 s and 1.1 GB; set DALJICE_LARGE_PICTURES=1 to run it";
  }
  const fs::path picture = folder / "p.bmp";
  WriteOneBitBmp(picture, s.width, s.height, s.black, s.declaredOnly);
  const fs::path err = folder / "stderr.txt";
  FILE* pipe = ::popen((std::string(RAZPOZNAJ_PATH) + " " + picture.string() + " 2>" + err.string()).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << "razpoznaj did not exit";
  EXPECT_EQ(WEXITSTATUS(status), s.status);
  EXPECT_EQ(out, s.out);
  EXPECT_EQ(testing_files::ReadFile(err), s.err.empty() ? "" : "razpoznaj: " + picture.string() + ": " + s.err + "\n");
}

const std::vector<std::pair<int, int>> kWideDots{{0, 0}, {1, 0}, {2, 0}, {30000, 0}, {65533, 0}, {65534, 0}};
const std::vector<std::pair<int, int>> kTallDots{{0, 0}, {0, 1}, {0, 2}, {0, 30000}, {0, 65533}, {0, 65534}};
// The reader's message, and the size and the limit, as the command line prints them.
#define DALJICE_TOO_LARGE(size) \
  "Bitmap image is not valid (too large: it declares " size " pixels, over the limit of 268,435,456 pixels (1 GiB held))"
// The dots make a line of two short runs, neither longer than the minimum length.
constexpr const char* kNoSegment =
    "6 points gave 1 line but no segment longer than 10 pixels; try a lower --min-length or a larger --search-width";

INSTANTIATE_TEST_SUITE_P(
    Razpoznaj, OddSizes,
    testing::Values(
        Size{"OnePixelWhite", 1, 1, {}, false, false, 0, "", ""},
        Size{"OnePixelBlack", 1, 1, {{0, 0}}, false, false, 0, "", ""},
        Size{"WidestRowWhite", 65535, 1, {}, false, false, 0, "", ""},
        Size{"WidestRowWithDots", 65535, 1, kWideDots, false, false, 0, "a=0, b=0\n", kNoSegment},
        Size{"TallestColumnWhite", 1, 65535, {}, false, false, 0, "", ""},
        Size{"TallestColumnWithDots", 1, 65535, kTallDots, false, false, 0, "a=90, b=0\n", kNoSegment},
        // 30000 x 30000 and 20000 x 20000 would hold 3.6 GB and 1.6 GB; one row more than the
        // largest square within the rule is already too much.
        Size{"Declared30000Square", 30000, 30000, {}, true, false, 1, "", DALJICE_TOO_LARGE("30000 \u00D7 30000")},
        Size{"Declared20000Square", 20000, 20000, {}, true, false, 1, "", DALJICE_TOO_LARGE("20000 \u00D7 20000")},
        Size{"DeclaredOneRowOverTheRule", 16384, 16385, {}, true, false, 1, "",
             DALJICE_TOO_LARGE("16384 \u00D7 16385")},
        Size{"LargestSquareWithinTheRule", 16384, 16384, {}, false, true, 0, "", ""}),
    [](const testing::TestParamInfo<Size>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace daljice
