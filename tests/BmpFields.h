#pragma once
// BMP files built in memory from their fields, for the tests of the reader: a valid default with
// the fields a case changes. Little-endian writers for building pixel data by hand.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "surface/Colour.h"

namespace daljice::testing_bytes {

inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(value & 0xFF);
  out.push_back((value >> 8) & 0xFF);
}

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A BMP file as the fields a case may change. The defaults make a valid 3 x 2 24-bit bottom-up
// file with a 40-byte header: top row red, green, blue; bottom row white, black, grey (10, 20, 30).
// Width and height are wide enough to hold both negative values and 32-bit patterns such as
// 0xFFFFFFFF; each is written as its low 16 bits in a 12-byte header, its low 32 bits otherwise.
struct Bmp {
  std::string signature = "BM";
  std::uint32_t headerSize = 40;
  std::int64_t width = 3;
  std::int64_t height = 2;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t coloursUsed = 0;
  std::vector<std::uint32_t> masks;  // after a 40-byte header, inside a longer one
  std::vector<Colour> palette;
  std::size_t gap = 0;  // zero bytes between the palette and the pixels
  std::vector<std::uint8_t> pixels = {
      0xFF, 0xFF, 0xFF, 0, 0, 0, 30, 20, 10, 0, 0, 0,  // bottom row: white, black, grey
      0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0,     // top row: red, green, blue
  };
  std::optional<std::uint32_t> pixelOffset;  // the field; by default where the pixels are
  std::optional<std::size_t> length;         // cuts the file

  std::vector<std::uint8_t> Encode() const {
    const bool core = headerSize == 12;
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> info;  // the information header after its size field
    if (core) {
      Put16(info, w);
      Put16(info, h);
      Put16(info, planes);
      Put16(info, bitCount);
    } else {
      Put32(info, w);
      Put32(info, h);
      Put16(info, planes);
      Put16(info, bitCount);
      Put32(info, compression);
      Put32(info, static_cast<std::uint32_t>(pixels.size()));
      Put32(info, 2835);
      Put32(info, 2835);
      Put32(info, coloursUsed);
      Put32(info, 0);
      if (headerSize > 40)
        for (auto mask : masks) Put32(info, mask);
    }
    info.resize(headerSize >= 4 ? headerSize - 4 : 0);
    if (headerSize == 40)
      for (auto mask : masks) Put32(info, mask);

    std::vector<std::uint8_t> palettes;
    for (Colour colour : palette) {
      palettes.insert(palettes.end(), {BlueOf(colour), GreenOf(colour), RedOf(colour)});
      if (!core) palettes.push_back(0);
    }
    const std::size_t offset = 14 + 4 + info.size() + palettes.size() + gap;

    std::vector<std::uint8_t> file(signature.begin(), signature.end());
    Put32(file, static_cast<std::uint32_t>(offset + pixels.size()));
    Put32(file, 0);
    Put32(file, pixelOffset.value_or(static_cast<std::uint32_t>(offset)));
    Put32(file, headerSize);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), palettes.begin(), palettes.end());
    file.resize(file.size() + gap);
    file.insert(file.end(), pixels.begin(), pixels.end());
    if (length) file.resize(*length);
    return file;
  }
};

// The default file with one change.
inline Bmp Changed(const std::function<void(Bmp&)>& change) {
  Bmp bmp;
  change(bmp);
  return bmp;
}

}  // namespace daljice::testing_bytes
