#include "surface/BmpFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "surface/Error.h"

namespace daljice {
namespace {

constexpr char kReadError[] = "Stream read error";
constexpr char kNotValid[] = "Bitmap image is not valid";

void Require(bool ok, const char* message) {
  if (!ok) throw Error(message);
}

// The refusal of a file that is no BMP the reader knows, saying what it found: "Bitmap image is
// not valid" for the window, and that with the reason for the command line (Error::Detailed).
[[noreturn]] void Refuse(const std::string& reason) {
  throw Error(kNotValid, std::string(kNotValid) + " (" + reason + ")");
}
void RequireValid(bool ok, const std::function<std::string()>& reason) {
  if (!ok) Refuse(reason());
}

std::string Hex(std::uint32_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return "0x" + text;
}

// Little-endian reads over a span. Running off its end means the file stops before a part it
// declares, so every read is checked and fails with the read error.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return bytes_.size() - pos_; }

  void Seek(std::uint64_t pos) {
    Require(pos <= bytes_.size(), kReadError);
    pos_ = static_cast<std::size_t>(pos);
  }
  void Skip(std::uint64_t count) { Take(count); }
  std::span<const std::uint8_t> Take(std::uint64_t count) {
    Require(count <= Remaining(), kReadError);
    auto taken = bytes_.subspan(pos_, static_cast<std::size_t>(count));
    pos_ += taken.size();
    return taken;
  }
  std::uint8_t Get8() { return Take(1)[0]; }
  std::uint16_t Get16le() {
    auto b = Take(2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  std::uint32_t Get32le() {
    auto b = Take(4);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

class ByteWriter {
 public:
  void Put8(std::uint8_t value) { bytes_.push_back(value); }
  void Put16le(std::uint16_t value) {
    Put8(value & 0xFF);
    Put8(value >> 8);
  }
  void Put32le(std::uint32_t value) {
    Put16le(value & 0xFFFF);
    Put16le(value >> 16);
  }
  void Reserve(std::size_t size) { bytes_.reserve(size); }
  std::vector<std::uint8_t> Release() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

constexpr std::uint16_t kSignature = 'B' | 'M' << 8;
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;     // OS/2 1.x: 16-bit sizes, 3-byte palette entries
constexpr std::uint32_t kOs2MinHeaderSize = 16;   // OS/2 2.x headers may stop after any field
constexpr std::uint32_t kOs2MaxHeaderSize = 64;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV2HeaderSize = 52;       // adds the three colour masks
constexpr std::uint32_t kV3HeaderSize = 56;       // adds the alpha mask
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;

// Every held pixel is a 4-byte Colour; a picture needing more than kMaxHeldBytes (surface/Error.h)
// is refused before any allocation, whatever the file claims.

// Run-length codes set at most 255 pixels per two bytes. A picture larger than its codes could set,
// with a margin of a megapixel for the small pictures whose codes skip most of them, is refused:
// a few dozen bytes would otherwise cost the time and memory of a gibibyte of pixels.
constexpr std::uint64_t kRunLengthPixelsPerByte = 128;
constexpr std::uint64_t kRunLengthSkipMargin = std::uint64_t{1} << 20;

enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,   // Huffman 1D in OS/2 2.x headers
  kJpeg = 4,        // RLE24 in OS/2 2.x headers
  kPng = 5,
  kAlphaBitFields = 6,
};

bool IsKnownHeaderSize(std::uint32_t size) {
  return size == kCoreHeaderSize || (size >= kOs2MinHeaderSize && size <= kOs2MaxHeaderSize) ||
         size == kV4HeaderSize || size == kV5HeaderSize;
}

// 40, 52 and 56 bytes are also legal OS/2 2.x sizes. They are read as Windows headers: the fields
// both kinds share agree, and only the compression codes from 3 up differ.
bool IsOs2v2HeaderSize(std::uint32_t size) {
  return size >= kOs2MinHeaderSize && size <= kOs2MaxHeaderSize && size != kInfoHeaderSize &&
         size != kV2HeaderSize && size != kV3HeaderSize;
}

// One colour channel of a 16- or 32-bit pixel, selected by a contiguous mask.
class Channel {
 public:
  explicit Channel(std::uint32_t mask)
      : mask_(mask),
        shift_(std::countr_zero(mask)),
        max_(mask >> shift_) {}

  // A mask must be one run of set bits inside the pixel; a channel with no bits says nothing.
  static bool IsValidMask(std::uint32_t mask, int bitCount) {
    if (mask == 0) return false;
    if (bitCount < 32 && (mask >> bitCount) != 0) return false;
    std::uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
  }

  // Scales the n-bit field to 0..255 with rounding: the field's maximum reads 255, a 5-bit 16
  // reads 132. Replicating the high bits, the usual shortcut, is one off for some 5- and 6-bit
  // values and says nothing for fields wider than 8 bits.
  std::uint8_t Of(std::uint32_t pixel) const {
    std::uint64_t value = (pixel & mask_) >> shift_;
    return static_cast<std::uint8_t>((value * 255 + max_ / 2) / max_);
  }

 private:
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  std::uint64_t max_ = 1;
};

struct Header {
  std::uint32_t pixelOffset = 0;
  std::uint32_t headerSize = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;    // the number of rows, positive; topDown tells their order
  bool topDown = false;
  std::uint32_t planes = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t coloursUsed = 0;
  std::array<std::uint32_t, 3> masks{};  // red, green, blue, as stored in a V2 or later header
};

// Reads the file header and the information header, leaving the reader just after the latter.
Header ReadHeaders(ByteReader& reader) {
  Header header;
  const std::uint16_t signature = reader.Get16le();
  RequireValid(signature == kSignature, [&] {
    return "it starts with " + Hex(signature & 0xFF) + " " + Hex(signature >> 8) + ", not \"BM\"";
  });
  reader.Skip(8);  // file size and two reserved words: often wrong in the wild, nothing needs them
  header.pixelOffset = reader.Get32le();
  header.headerSize = reader.Get32le();
  RequireValid(IsKnownHeaderSize(header.headerSize), [&] {
    return "its information header declares " + std::to_string(header.headerSize) +
           " bytes, a size of no BMP header (12, 16 to 64, 108 or 124)";
  });

  // Fields a shorter header leaves out read as zero, which is what they mean when absent.
  std::array<std::uint8_t, kV5HeaderSize - 4> stored{};
  auto present = reader.Take(header.headerSize - 4);
  std::copy(present.begin(), present.end(), stored.begin());
  ByteReader fields(stored);

  if (header.headerSize == kCoreHeaderSize) {
    header.width = fields.Get16le();
    header.height = fields.Get16le();
    header.planes = fields.Get16le();
    header.bitCount = fields.Get16le();
    return header;
  }
  header.width = static_cast<std::int32_t>(fields.Get32le());
  auto height = static_cast<std::int32_t>(fields.Get32le());
  header.topDown = height < 0;
  header.height = height < 0 ? -std::int64_t{height} : height;
  header.planes = fields.Get16le();
  header.bitCount = fields.Get16le();
  header.compression = fields.Get32le();
  fields.Skip(12);  // image size, which RLE writers often get wrong, and the resolution
  header.coloursUsed = fields.Get32le();
  fields.Skip(4);  // important colours
  for (auto& mask : header.masks) mask = fields.Get32le();
  return header;
}

bool HasBitFields(const Header& header) {
  return header.compression == kBitFields || header.compression == kAlphaBitFields;
}

// The name of a compression code as its header kind means it.
std::string CompressionName(std::uint32_t compression, bool os2v2) {
  switch (compression) {
    case kRle8: return "RLE8";
    case kRle4: return "RLE4";
    case kBitFields: return os2v2 ? "Huffman 1D" : "bit fields";
    case kJpeg: return os2v2 ? "RLE24" : "JPEG";
    case kPng: return "PNG";
    case kAlphaBitFields: return "alpha bit fields";
    case 11: case 12: case 13: return "CMYK";
    default: return "unknown";
  }
}

void CheckHeader(const Header& header) {
  const auto bits = [&] { return std::to_string(header.bitCount) + " bits per pixel"; };
  RequireValid(header.planes == 1, [&] { return "it declares " + std::to_string(header.planes) + " planes, not 1"; });
  RequireValid(header.width > 0 && header.height > 0, [&] {
    return "it declares a width of " + std::to_string(header.width) + " and a height of " +
           std::to_string(header.topDown ? -header.height : header.height) +
           "; a BMP needs a width above 0 and a height other than 0";
  });
  bool os2v2 = IsOs2v2HeaderSize(header.headerSize);
  const auto compression = [&] {
    return "compression " + std::to_string(header.compression) + " (" + CompressionName(header.compression, os2v2) + ")";
  };
  // Run-length codes count rows from the bottom; a top-down RLE picture is undefined.
  const auto checkRunLength = [&](std::uint32_t bitCount) {
    RequireValid(header.bitCount == bitCount, [&] {
      return compression() + " needs " + std::to_string(bitCount) + " bits per pixel; it declares " + bits();
    });
    RequireValid(!header.topDown, [&] { return compression() + " of a top-down picture (a negative height)"; });
  };
  switch (header.compression) {
    case kRgb: break;
    case kRle8: checkRunLength(8); break;
    case kRle4: checkRunLength(4); break;
    case kBitFields:
    case kAlphaBitFields:
      RequireValid(!os2v2, [&] { return compression() + " is not supported"; });
      RequireValid(header.bitCount == 16 || header.bitCount == 32,
                   [&] { return compression() + " needs 16 or 32 bits per pixel; it declares " + bits(); });
      break;
    default: Refuse(compression() + " is not supported");  // JPEG, PNG, OS/2 RLE24, CMYK and the unknown
  }
  // After the compression: a JPEG or PNG inside a BMP declares 0 bits, and is refused for what it is.
  switch (header.bitCount) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: Refuse("it declares " + bits() + "; a BMP has 1, 2, 4, 8, 16, 24 or 32");
  }
  auto pixels = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
  if (pixels > kMaxHeldBytes / sizeof(Colour)) {
    Refuse(TooLargeText(header.width, header.height));
  }
}

// Red, green and blue channels of a 16- or 32-bit pixel. The masks of a 40-byte header follow it,
// before the palette; later headers hold them.
std::array<Channel, 3> ReadChannels(ByteReader& reader, const Header& header) {
  std::array<std::uint32_t, 3> masks = header.bitCount == 16
      ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
      : std::array<std::uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
  if (HasBitFields(header)) {
    masks = header.masks;
    if (header.headerSize == kInfoHeaderSize) {
      for (auto& mask : masks) mask = reader.Get32le();
      if (header.compression == kAlphaBitFields) reader.Skip(4);
    }
    constexpr const char* kChannelNames[] = {"red", "green", "blue"};
    for (std::size_t i = 0; i < masks.size(); ++i) {
      RequireValid(Channel::IsValidMask(masks[i], static_cast<int>(header.bitCount)), [&] {
        return "its " + std::string(kChannelNames[i]) + " mask " + Hex(masks[i]) + " is not one run of bits within its " +
               std::to_string(header.bitCount) + " bits per pixel";
      });
    }
    RequireValid((masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0, [&] {
      return "its red, green and blue masks " + Hex(masks[0]) + ", " + Hex(masks[1]) + " and " + Hex(masks[2]) +
             " overlap";
    });
  }
  return {Channel(masks[0]), Channel(masks[1]), Channel(masks[2])};
}

using Palette = std::array<Colour, 256>;

// Entries the file does not store read as black, so any index of the pixel data is defined.
Palette ReadPalette(ByteReader& reader, const Header& header) {
  Palette palette{};
  if (header.bitCount > 8) return palette;
  std::uint64_t count = std::uint64_t{1} << header.bitCount;
  // Entries past 2^bitCount can never be indexed; they need not even be in the file.
  if (header.coloursUsed != 0) count = std::min<std::uint64_t>(count, header.coloursUsed);
  std::uint64_t entrySize = header.headerSize == kCoreHeaderSize ? 3 : 4;
  // OS/2 1.x has no count field, so writers of short palettes let the pixel offset end them.
  std::uint64_t start = reader.Position();
  if (header.pixelOffset < start + count * entrySize)
    count = (header.pixelOffset - start) / entrySize;
  for (std::uint64_t i = 0; i < count; ++i) {
    auto entry = reader.Take(entrySize);
    palette[i] = RgbColour(entry[2], entry[1], entry[0]);
  }
  return palette;
}

struct PixelFormat {
  std::uint32_t bitCount;
  Palette palette;
  std::array<Channel, 3> channels;
};

void DecodeRow(std::span<const std::uint8_t> row, const PixelFormat& format, Colour* out,
               int width) {
  switch (format.bitCount) {
    case 24:
      for (int x = 0; x < width; ++x, row = row.subspan(3))
        out[x] = RgbColour(row[2], row[1], row[0]);
      return;
    case 16:
    case 32: {
      ByteReader pixels(row);
      const auto& [red, green, blue] = format.channels;
      for (int x = 0; x < width; ++x) {
        std::uint32_t pixel = format.bitCount == 16 ? pixels.Get16le() : pixels.Get32le();
        out[x] = RgbColour(red.Of(pixel), green.Of(pixel), blue.Of(pixel));
      }
      return;
    }
    default: {
      // Palette indexes are packed from the most significant bit of each byte.
      int bits = static_cast<int>(format.bitCount);
      unsigned indexMask = (1u << bits) - 1;
      for (int x = 0; x < width; ++x) {
        std::size_t bit = static_cast<std::size_t>(x) * bits;
        unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & indexMask;
        out[x] = format.palette[index];
      }
    }
  }
}

Picture DecodeUncompressed(ByteReader& reader, const Header& header, const PixelFormat& format) {
  std::uint64_t rowBits = static_cast<std::uint64_t>(header.width) * header.bitCount;
  std::uint64_t usedBytes = (rowBits + 7) / 8;
  std::uint64_t stride = (rowBits + 31) / 32 * 4;  // rows are padded to 4 bytes
  // The last row's padding is often left out; its pixels must be there. Checked before the
  // picture is allocated, so a huge declared size in a small file costs nothing.
  std::uint64_t needed = stride * static_cast<std::uint64_t>(header.height - 1) + usedBytes;
  if (needed > reader.Remaining()) {
    throw Error(kReadError, std::string(kReadError) + " (it declares " +
                                DeclaredPixels(header.width, header.height) + " of " +
                                std::to_string(header.bitCount) + " bits, which need " +
                                GroupedDigits(needed) + " bytes; the file holds " +
                                GroupedDigits(reader.Remaining()) + " after its pixel offset)");
  }

  int width = static_cast<int>(header.width);
  int height = static_cast<int>(header.height);
  Picture picture(width, height);
  for (int i = 0; i < height; ++i) {
    auto row = reader.Take(i + 1 < height ? stride : usedBytes);
    DecodeRow(row, format, picture.Row(header.topDown ? i : height - 1 - i), width);
  }
  return picture;
}

// RLE8 and RLE4 codes, painted into `picture`, or only checked when it is null. Pixels the codes
// skip (delta, early end of line or bitmap) keep palette entry 0, as Qt leaves them. A run that
// would leave its row or the picture is refused rather than clipped: no writer produces one.
// Returns the bytes the codes take, up to and including the end of the bitmap.
std::uint64_t RunLengthCodes(ByteReader reader, const Header& header, const Palette& palette,
                             Picture* picture) {
  const std::size_t start = reader.Position();
  int width = static_cast<int>(header.width);
  int height = static_cast<int>(header.height);
  bool rle4 = header.compression == kRle4;
  // Both count up from the bottom-left; each code advances them by at most 255, so they cannot
  // overflow before the data runs out.
  std::int64_t x = 0;
  std::int64_t row = 0;
  auto put = [&](int count, auto indexAt) {
    RequireValid(row < height && x + count <= width, [&] {
      return "its run-length codes leave the picture of " + DeclaredPixels(header.width, header.height) + ": a run of " +
             std::to_string(count) + " pixels at column " + std::to_string(x) + " of row " + std::to_string(row) +
             " from the bottom";
    });
    if (picture) {
      Colour* out = picture->Row(height - 1 - static_cast<int>(row)) + x;
      for (int i = 0; i < count; ++i) out[i] = palette[indexAt(i)];
    }
    x += count;
  };
  // An RLE4 byte holds two pixels, the high nibble first.
  auto nibble = [](std::uint8_t byte, int i) { return i % 2 == 0 ? byte >> 4 : byte & 0x0F; };

  for (;;) {
    std::uint8_t count = reader.Get8();
    std::uint8_t code = reader.Get8();
    if (count != 0) {
      put(count, [&](int i) { return rle4 ? nibble(code, i) : code; });
    } else if (code == 0) {  // end of line
      x = 0;
      ++row;
    } else if (code == 1) {  // end of bitmap
      return reader.Position() - start;
    } else if (code == 2) {  // delta: move right and up
      x += reader.Get8();
      row += reader.Get8();
    } else {  // absolute: `code` literal pixels, padded to a 16-bit boundary
      std::size_t bytes = rle4 ? (code + 1u) / 2 : code;
      auto literal = reader.Take(bytes);
      reader.Skip(bytes % 2);
      put(code, [&](int i) { return rle4 ? nibble(literal[i / 2], i) : literal[i]; });
    }
  }
}

// The codes are checked in full before the picture is allocated: a few bytes can declare a
// gibibyte, and a file that ends early or leaves its picture must not cost that.
Picture DecodeRunLength(ByteReader& reader, const Header& header, const Palette& palette) {
  const std::uint64_t codeBytes = RunLengthCodes(reader, header, palette, nullptr);
  const std::uint64_t pixels = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
  if (pixels > kRunLengthPixelsPerByte * codeBytes + kRunLengthSkipMargin) {
    Refuse("it declares " + DeclaredPixels(header.width, header.height) + ", more than its " +
           GroupedDigits(codeBytes) + " bytes of run-length codes can set");
  }
  Picture picture(static_cast<int>(header.width), static_cast<int>(header.height), palette[0]);
  RunLengthCodes(reader, header, palette, &picture);
  return picture;
}

}  // namespace

Picture DecodeBmp(std::span<const std::uint8_t> file) {
  ByteReader reader(file);
  Header header = ReadHeaders(reader);
  CheckHeader(header);
  PixelFormat format{header.bitCount, {}, ReadChannels(reader, header)};
  // Pixel data overlapping the headers is nonsense; a gap after the palette is allowed.
  RequireValid(header.pixelOffset >= reader.Position(), [&] {
    return "its pixel offset " + std::to_string(header.pixelOffset) + " lies inside its headers, which end at byte " +
           std::to_string(reader.Position());
  });
  format.palette = ReadPalette(reader, header);
  reader.Seek(header.pixelOffset);
  if (header.compression == kRle8 || header.compression == kRle4)
    return DecodeRunLength(reader, header, format.palette);
  return DecodeUncompressed(reader, header, format);
}

std::vector<std::uint8_t> EncodeBmp(const Picture& picture) {
  auto width = static_cast<std::uint64_t>(picture.Width());
  auto height = static_cast<std::uint64_t>(picture.Height());
  // What the reader would refuse is not written either; this also keeps every size in 32 bits.
  Require(width > 0 && height > 0 && width * height * sizeof(Colour) <= kMaxHeldBytes, kNotValid);
  std::uint64_t stride = (width * 3 + 3) / 4 * 4;
  std::uint64_t imageSize = stride * height;
  std::uint64_t pixelOffset = kFileHeaderSize + kInfoHeaderSize;
  constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch

  ByteWriter out;
  out.Reserve(pixelOffset + imageSize);
  out.Put16le(kSignature);
  out.Put32le(static_cast<std::uint32_t>(pixelOffset + imageSize));
  out.Put32le(0);  // reserved
  out.Put32le(static_cast<std::uint32_t>(pixelOffset));
  out.Put32le(kInfoHeaderSize);
  out.Put32le(static_cast<std::uint32_t>(width));
  out.Put32le(static_cast<std::uint32_t>(height));  // positive: bottom-up
  out.Put16le(1);   // planes
  out.Put16le(24);  // bits per pixel
  out.Put32le(kRgb);
  out.Put32le(static_cast<std::uint32_t>(imageSize));
  out.Put32le(kPixelsPerMetre);
  out.Put32le(kPixelsPerMetre);
  out.Put32le(0);  // colours used: no palette
  out.Put32le(0);  // important colours
  for (int y = picture.Height() - 1; y >= 0; --y) {
    const Colour* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x) {
      out.Put8(BlueOf(row[x]));
      out.Put8(GreenOf(row[x]));
      out.Put8(RedOf(row[x]));
    }
    for (std::uint64_t pad = width * 3; pad < stride; ++pad) out.Put8(0);
  }
  return out.Release();
}

}  // namespace daljice
