#pragma once
// Colours are 32-bit values laid out as 0x00BBGGRR: red in the lowest byte, then green, then blue.
// Every colour a pixel can hold has a zero top byte; kNoColour is what a read outside the picture
// yields and equals none of them. Colour tests compare whole values: (255, 255, 1) is not yellow.
#include <cstdint>

namespace daljice {

using Colour = std::uint32_t;

constexpr Colour RgbColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return Colour{r} | (Colour{g} << 8) | (Colour{b} << 16);
}
constexpr std::uint8_t RedOf(Colour c) { return c & 0xFF; }
constexpr std::uint8_t GreenOf(Colour c) { return (c >> 8) & 0xFF; }
constexpr std::uint8_t BlueOf(Colour c) { return (c >> 16) & 0xFF; }

inline constexpr Colour kNoColour = 0xFFFFFFFF;
inline constexpr Colour kBlack = 0x00000000;      // a pixel that becomes a point
inline constexpr Colour kScanRed = 0x000000FF;    // painted on every pixel the scan has read
inline constexpr Colour kPointYellow = 0x0000FFFF;  // painted on points, searched for by the trace
inline constexpr Colour kTraceBlue = 0x00FF0000;  // painted on traced steps outside segments
inline constexpr Colour kWhite = 0x00FFFFFF;

}  // namespace daljice
