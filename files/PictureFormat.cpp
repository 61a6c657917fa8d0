#include "files/PictureFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "files/JpegFile.h"
#include "files/PngFile.h"
#include "files/TiffFile.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"

namespace daljice {
namespace {

using namespace std::string_view_literals;

bool StartsWith(std::span<const std::uint8_t> head, std::string_view prefix, std::size_t at = 0) {
  return head.size() >= at + prefix.size() && std::memcmp(head.data() + at, prefix.data(), prefix.size()) == 0;
}

// Kinds of file that are not read, told by their first bytes: the signature, where it stands, and
// the message.
struct OtherKind {
  std::string_view signature;
  std::size_t at;
  std::string_view message;
};
constexpr std::string_view kToPng = ": not read; convert it to PNG";
constexpr OtherKind kOtherKinds[] = {
    {"GIF87a"sv, 0, "a GIF picture"},
    {"GIF89a"sv, 0, "a GIF picture"},
    {"WEBP"sv, 8, "a WebP picture"},  // after "RIFF" and a length, checked below
    {"%PDF-"sv, 0, "a PDF document: not read; export its page as PNG"},
    {"%!PS"sv, 0, "a PostScript document: not read; export its page as PNG"},
    {"\x00\x00\x00\x0CjP  "sv, 0, "a JPEG 2000 picture"},
    {"\xFF\x4F\xFF\x51"sv, 0, "a JPEG 2000 picture"},
    {"ftypheic"sv, 4, "a HEIF picture"},
    {"ftypheix"sv, 4, "a HEIF picture"},
    {"ftypmif1"sv, 4, "a HEIF picture"},
    {"ftypavif"sv, 4, "an AVIF picture"},
    {"\xFF\x0A"sv, 0, "a JPEG XL picture"},
    {"\x00\x00\x00\x0CJXL "sv, 0, "a JPEG XL picture"},
    {"8BPS"sv, 0, "a Photoshop picture"},
    {"\x00\x00\x01\x00"sv, 0, "a Windows icon"},
    {"\xD7\xCD\xC6\x9A"sv, 0, "a Windows metafile"},
    {"\x01\x00\x00\x00"sv, 0, "a Windows metafile (EMF)"},  // its " EMF" at byte 40 is checked below
    {"qoif"sv, 0, "a QOI picture"},
    {"<svg"sv, 0, "an SVG drawing: not read; export it as PNG"},
    {"<?xml"sv, 0, "an XML file (an SVG drawing?): not read; export it as PNG"},
    {"PK\x03\x04"sv, 0, "a ZIP archive, not a picture"},
    {"\x1F\x8B"sv, 0, "a gzip archive, not a picture"},
    {"AC10"sv, 0, "a DWG drawing, not a picture"},
};

bool Matches(std::span<const std::uint8_t> head, const OtherKind& kind) {
  if (!StartsWith(head, kind.signature, kind.at)) return false;
  if (kind.signature == "WEBP") return StartsWith(head, "RIFF");
  if (kind.signature == "\x01\x00\x00\x00"sv) return StartsWith(head, " EMF", 40);
  return true;
}

// PBM, PGM, PPM and PAM: "P1" to "P7" followed by white space.
bool IsNetpbm(std::span<const std::uint8_t> head) {
  return head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7' &&
         std::strchr(" \t\r\n", head[2]) != nullptr && head[2] != '\0';
}

// Text: no control character but white space, and no byte that UTF-8 never holds.
bool LooksLikeText(std::span<const std::uint8_t> head) {
  return !head.empty() && std::all_of(head.begin(), head.end(), [](std::uint8_t c) {
    return c >= 0x20 ? c != 0x7F && c != 0xC0 && c != 0xC1 && c < 0xF5 : std::strchr("\t\n\r\f", c) != nullptr && c != 0;
  });
}

}  // namespace

std::optional<PictureFormat> FormatOfContent(std::span<const std::uint8_t> head) {
  if (StartsWith(head, "BM")) return PictureFormat::Bmp;
  if (LooksLikePng(head)) return PictureFormat::Png;
  if (LooksLikeTiff(head)) return PictureFormat::Tiff;
  if (LooksLikeJpeg(head)) return PictureFormat::Jpeg;
  return std::nullopt;
}

std::optional<PictureFormat> FormatOfExtension(std::string_view extension) {
  std::string lower(extension);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == "bmp") return PictureFormat::Bmp;
  if (lower == "png") return PictureFormat::Png;
  if (lower == "tif" || lower == "tiff") return PictureFormat::Tiff;
  if (lower == "jpg" || lower == "jpeg" || lower == "jpe" || lower == "jfif") return PictureFormat::Jpeg;
  return std::nullopt;
}

std::string OtherKindOf(std::span<const std::uint8_t> head, bool guess) {
  for (const OtherKind& kind : kOtherKinds) {
    if (!Matches(head, kind)) continue;
    std::string message(kind.message);
    if (message.find(':') == std::string::npos && message.find(',') == std::string::npos) message += kToPng;
    return message;
  }
  if (IsNetpbm(head)) return "a PNM (PBM, PGM or PPM) picture" + std::string(kToPng);
  if (!guess) return {};
  const std::span<const std::uint8_t> start = head.first(std::min<std::size_t>(head.size(), 4096));
  if (LooksLikeText(start)) return "a text file, not a picture";
  if (!start.empty() && std::all_of(start.begin(), start.end(), [](std::uint8_t c) { return c == 0; })) {
    return "not a picture: its first " + GroupedDigits(start.size()) + " bytes are all zero";
  }
  return {};
}

namespace {

std::uint32_t Little32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}
std::uint32_t Big32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

// A BMP's width and height as its information header states them (signs dropped: a top-down
// picture's height is negative); nothing when the head is too short to hold them.
std::optional<std::pair<std::uint64_t, std::uint64_t>> BmpDeclaredSize(std::span<const std::uint8_t> head) {
  if (head.size() < 26) return std::nullopt;
  const std::uint32_t headerSize = Little32(head, 14);
  if (headerSize == 12) return std::pair<std::uint64_t, std::uint64_t>{head[18] | head[19] << 8, head[20] | head[21] << 8};
  const auto magnitude = [](std::uint32_t v) {
    return static_cast<std::uint64_t>(v & 0x80000000u ? 0x100000000ull - v : v);
  };
  return std::pair{magnitude(Little32(head, 18)), magnitude(Little32(head, 22))};
}

// The BMP reader decodes to colour only: a grey plane asked for is made from its picture, which is
// then let go (the same greys, without the memory saved while decoding).
ReadPicture BmpAsAsked(Picture picture, const ReadChoices& choices) {
  if (!choices.grey) return {std::move(picture), {}, {}};
  GreyPlane grey = GreyPlaneOf(picture);
  return {Picture(), {}, std::move(grey)};
}

}  // namespace

std::size_t PictureBytesAtMost(std::span<const std::uint8_t> head, std::size_t otherwise) {
  const std::optional<PictureFormat> format = FormatOfContent(head);
  if (!format) return head.size();
  switch (*format) {
    case PictureFormat::Bmp: {
      const auto size = BmpDeclaredSize(head);
      if (!size) return head.size();
      const auto [width, height] = *size;
      if (width * height > kMaxHeldPixels) DecodeBmp(head);  // refuses it, as the whole file would be
      // At most four bytes a pixel and a row's padding (RLE codes take at most two bytes a pixel
      // and two a row), after the headers and palette the pixel offset leaves room for.
      const std::uint64_t bound = std::uint64_t{Little32(head, 10)} + (4 * width + 8) * height + kPictureHeadBytes;
      return static_cast<std::size_t>(std::min<std::uint64_t>(bound, otherwise));
    }
    case PictureFormat::Png:
      if (head.size() >= 24 && std::uint64_t{Big32(head, 16)} * Big32(head, 20) > kMaxHeldPixels) {
        throw Error("PNG image is not valid (" + TooLargeText(Big32(head, 16), Big32(head, 20)) + ")");
      }
      return otherwise;
    case PictureFormat::Jpeg: CheckJpegDeclaredSize(head); return otherwise;
    case PictureFormat::Tiff: return otherwise;
  }
  return otherwise;
}

ReadPicture DecodePicture(std::span<const std::uint8_t> file, PictureFormat fallback, const ReadChoices& choices) {
  if (file.empty()) throw Error(std::string(kEmptyFileMessage));
  const std::optional<PictureFormat> format = FormatOfContent(file);
  if (!format) {
    if (const std::string other = OtherKindOf(file, false); !other.empty()) throw Error(other);
  }
  switch (format.value_or(fallback)) {
    case PictureFormat::Bmp: return BmpAsAsked(DecodeBmp(file), choices);
    case PictureFormat::Png:
      if (choices.grey) return {Picture(), {PngDotsPerInch(file), 0}, DecodePngGrey(file)};
      return {DecodePng(file), {PngDotsPerInch(file), 0}, {}};
    case PictureFormat::Tiff: return DecodeTiff(file, choices.page, choices.maxPixels, choices.grey);
    case PictureFormat::Jpeg: return DecodeJpeg(file, choices.maxPixels, choices.grey);
  }
  return BmpAsAsked(DecodeBmp(file), choices);
}

ReadPicture DecodeByContent(std::span<const std::uint8_t> file, const ReadChoices& choices) {
  if (!file.empty() && !FormatOfContent(file)) {
    if (const std::string other = OtherKindOf(file, true); !other.empty()) throw Error(other);
  }
  return DecodePicture(file, PictureFormat::Bmp, choices);
}

}  // namespace daljice
