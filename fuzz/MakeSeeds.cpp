// Writes the seeds of the fuzz corpora: small pictures built with EncodeBmp and EncodePng for the
// readers (crossing segments, a diagonal, the four mark colours, the smallest valid file), and inputs of the
// run target laid out as FuzzRun.cpp reads them (lines across the picture, with default and
// extreme setting texts, one replacing the picture inside an event pump).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "files/PngFile.h"
#include "surface/BmpFile.h"

namespace {

using namespace daljice;

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Each picture as a BMP into the first folder and as a PNG into the other.
std::string bmpFolder, pngFolder;
void Write(const std::string& name, const Picture& picture) {
  WriteBytes(bmpFolder + "/" + name + ".bmp", EncodeBmp(picture));
  WriteBytes(pngFolder + "/" + name + ".png", EncodePng(picture));
}

// One input of the run target.
struct RunSeed {
  int width = 1, height = 1;
  std::uint8_t flags = 0;
  std::vector<std::uint8_t> replacement;  // pump, width - 1, height - 1, content (with flag 4)
  std::vector<std::string> settings = {"300", "300", "2", "8", "2", "10"};
  std::vector<std::pair<int, int>> runs;  // colour index (0 white, 3 black), length

  std::vector<std::uint8_t> Encode() const {
    std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(width - 1),
                                     static_cast<std::uint8_t>(height - 1), flags};
    out.insert(out.end(), replacement.begin(), replacement.end());
    for (const std::string& text : settings) {
      out.push_back(static_cast<std::uint8_t>(text.size()));
      out.insert(out.end(), text.begin(), text.end());
    }
    for (auto [colour, length] : runs) {
      for (; length > 0; length -= 32)
        out.push_back(static_cast<std::uint8_t>(colour << 5 | (std::min(length, 32) - 1)));
    }
    return out;
  }
};

RunSeed Blank(int width, int height) {
  RunSeed seed;
  seed.width = width;
  seed.height = height;
  return seed;
}

void WriteRunSeeds(const std::string& folder) {
  RunSeed line = Blank(40, 40);
  line.runs = {{0, 20 * 40 + 10}, {3, 20}};
  WriteBytes(folder + "/line.bin", line.Encode());

  RunSeed column = line;
  column.flags = 1;  // the same run down a column
  WriteBytes(folder + "/column.bin", column.Encode());

  RunSeed diagonal = Blank(30, 30);
  for (int t = 0; t < 25; ++t) diagonal.runs.insert(diagonal.runs.end(), {{3, 1}, {0, 30}});
  WriteBytes(folder + "/diagonal.bin", diagonal.Encode());

  RunSeed extreme = line;
  extreme.settings = {"-1", "$FFFFFFFF", "2147483647", "-2147483648", "2147483647", "-"};
  WriteBytes(folder + "/extreme.bin", extreme.Encode());

  RunSeed again = diagonal;
  again.flags = 2;
  again.settings = {"0", "0", "0", "0", "0", "0"};
  WriteBytes(folder + "/again.bin", again.Encode());

  RunSeed replaced = line;
  replaced.flags = 4;
  replaced.replacement = {3, 63, 63, 0x60};  // at the third pump, a 64 x 64 black picture
  WriteBytes(folder + "/replaced.bin", replaced.Encode());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_seeds <bmp folder> <run folder> <png folder>\n");
    return 2;
  }
  bmpFolder = argv[1];
  pngFolder = argv[3];
  Write("one-pixel", Picture(1, 1, kBlack));

  Picture crossing(40, 40);
  for (int i = 10; i < 30; ++i) crossing.At(i, 20) = crossing.At(20, i) = kBlack;
  Write("crossing", crossing);

  Picture diagonal(33, 17);
  for (int t = 0; t < 15; ++t) diagonal.At(5 + t, 15 - t) = kBlack;
  Write("diagonal", diagonal);

  Picture colours(5, 3);
  const Colour row[] = {kBlack, kScanRed, kPointYellow, kTraceBlue, kWhite};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) colours.At(x, y) = row[(x + y) % 5];
  Write("colours", colours);

  WriteRunSeeds(argv[2]);
  return 0;
}
