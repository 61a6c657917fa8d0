/*
 * Turns a JPEG in memory into an oriented picture with its dots per inch, using the C decoder for
 * the samples. DecodeJpeg passes a Decoding through that decoder as the user pointer: Start checks
 * the size, reads the EXIF fields and allocates the picture, then Row fills it. Refusals and
 * exceptions are parked in the Decoding and thrown once the C frames have returned.
 * CheckJpegDeclaredSize works apart from this, on a file's first bytes alone.
 */
#include "files/JpegFile.h"

#include <exception>
#include <optional>
#include <string>

#include "files/JpegDecode.h"
#include "surface/Error.h"

namespace daljice {
namespace {

constexpr std::size_t kMaxLibraryMemory = std::size_t{1} << 31;
constexpr int kMaxScans = 1000;

[[noreturn]] void Refuse(const std::string& reason) { throw Error("JPEG image is not valid (" + reason + ")"); }

// The few EXIF fields a picture's reading needs, from the TIFF structure inside the APP1 marker:
// IFD0's orientation and resolution. Every offset is checked against the marker's bytes.
struct Exif {
  int orientation = 1;
  double dpi = 0;
};

// Missing or malformed data is no error: whatever was not read keeps its default, orientation 1
// and 0 dpi. The readers get16 and get32 check nothing themselves, so each call needs its offset
// checked first; the test for 8 bytes covers get32(4) and keeps the later subtractions from size
// above zero.
Exif ReadExif(const std::uint8_t* data, std::size_t size) {
  Exif exif;
  if (data == nullptr || size < 8) return exif;
  const bool little = data[0] == 'I' && data[1] == 'I';
  if (!little && !(data[0] == 'M' && data[1] == 'M')) return exif;
  const auto get16 = [&](std::size_t at) -> std::uint32_t {
    return little ? data[at] | data[at + 1] << 8 : data[at] << 8 | data[at + 1];
  };
  const auto get32 = [&](std::size_t at) -> std::uint32_t {
    return little ? get16(at) | get16(at + 2) << 16 : get16(at) << 16 | get16(at + 2);
  };
  const std::uint32_t ifd = get32(4);
  if (ifd > size - 2) return exif;
  const std::uint32_t entries = get16(ifd);
  double resolution = 0;
  std::uint32_t unit = 2;  // inches unless stated
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Entries are 12 bytes each after a two-byte count: with the directory at 8, entry 1 starts at
    // 8 + 2 + 12 = 22. A directory cut short ends the loop and keeps what was found.
    const std::size_t at = ifd + 2 + std::size_t{i} * 12;
    if (at + 12 > size) break;
    const std::uint32_t tag = get16(at), type = get16(at + 2);
    if (tag == 0x0112 && type == 3) exif.orientation = static_cast<int>(get16(at + 8));
    if (tag == 0x0128 && type == 3) unit = get16(at + 8);
    // A rational does not fit in the entry, which holds the offset of its numerator and
    // denominator instead: 300 and 1 give 300. A zero denominator is passed over.
    if (tag == 0x011A && type == 5) {
      const std::uint32_t offset = get32(at + 8);
      if (offset <= size - 8 && get32(offset + 4) != 0) resolution = double(get32(offset)) / get32(offset + 4);
    }
  }
  // Converted after the loop, so the unit counts even if its entry follows the resolution. A unit
  // other than 2 or 3 leaves dpi at 0.
  if (unit == 2) exif.dpi = resolution;
  if (unit == 3) exif.dpi = resolution * 2.54;
  return exif;
}

// State shared by the two callbacks and DecodeJpeg, which initialises it by position, so the order
// of the fields matters. When Start returns 0, either refusal or failure says why.
struct Decoding {
  std::uint64_t maxPixels;
  bool grey;
  std::optional<OrientedPicture> out;
  int colours = 0;
  bool invertedCmyk = false;
  PictureFacts facts;
  std::string refusal;
  std::exception_ptr failure;

  static int Start(void* user, const daljice_jpeg_header* header) {
    auto& decoding = *static_cast<Decoding*>(user);
    try {
      if (header->width == 0 || header->height == 0) {
        decoding.refusal = "it declares " + DeclaredPixels(header->width, header->height);
        return 0;
      }
      if (std::uint64_t{header->width} * header->height > decoding.maxPixels) {
        decoding.refusal = TooLargeText(header->width, header->height);
        return 0;
      }
      const Exif exif = ReadExif(header->exif, header->exif_size);
      decoding.colours = header->colours;
      decoding.invertedCmyk = header->inverted_cmyk != 0;
      if (header->density_unit == 1) decoding.facts.dpi = header->x_density;
      // Dots per centimetre: 118 becomes 299.72 dpi.
      if (header->density_unit == 2) decoding.facts.dpi = header->x_density * 2.54;
      if (decoding.facts.dpi == 0) decoding.facts.dpi = exif.dpi;
      // Comes after the size checks because it allocates; Row relies on it being there.
      decoding.out.emplace(static_cast<int>(header->width), static_cast<int>(header->height), exif.orientation,
                           decoding.grey);
      return 1;
    } catch (...) {
      // An exception must not unwind through the C decoder, so it is kept here for DecodeJpeg to
      // rethrow.
      decoding.failure = std::current_exception();
      return 0;
    }
  }

  // Takes x and y as stored in the file; the orientation was given to the picture when Start made
  // it.
  static void Row(void* user, unsigned y, const unsigned char* samples) {
    auto& decoding = *static_cast<Decoding*>(user);
    OrientedPicture& out = *decoding.out;
    const int width = out.StoredWidth();
    for (int x = 0; x < width; ++x) {
      const unsigned char* s = samples + static_cast<std::size_t>(x) * decoding.colours;
      Colour colour;
      switch (decoding.colours) {
        case DALJICE_JPEG_GREY: colour = RgbColour(s[0], s[0], s[0]); break;
        case DALJICE_JPEG_CMYK: colour = FromCmyk(s, decoding.invertedCmyk); break;
        default: colour = RgbColour(s[0], s[1], s[2]); break;
      }
      out.Put(x, static_cast<int>(y), colour);
    }
  }

  // After plain(), 255 means no ink in either storage form. Adding 127 rounds the division:
  // samples 200 and K 128 give (25600 + 127) / 255 = 100. The largest result is 255, so the cast
  // loses nothing.
  static Colour FromCmyk(const unsigned char* s, bool inverted) {
    const auto plain = [&](int i) -> unsigned { return inverted ? s[i] : 255u - s[i]; };
    const unsigned k = plain(3);
    const auto channel = [&](int i) { return static_cast<std::uint8_t>((plain(i) * k + 127) / 255); };
    return RgbColour(channel(0), channel(1), channel(2));
  }
};

}  // namespace

void CheckJpegDeclaredSize(std::span<const std::uint8_t> head) {
  // Markers and their lengths up to the first frame header (SOF0 to SOF15, less DHT, JPG and DAC).
  std::size_t at = 2;
  // Nine bytes reach from the marker through the frame header's width, so the reads below stay
  // within the head.
  while (at + 9 <= head.size() && head[at] == 0xFF) {
    const std::uint8_t marker = head[at + 1];
    if (marker == 0xFF) {  // fill bytes
      ++at;
      continue;
    }
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // Big-endian, height first: bytes 0x0B 0xB8 are 11 * 256 + 184 = 3000.
      const std::uint32_t height = head[at + 5] << 8 | head[at + 6], width = head[at + 7] << 8 | head[at + 8];
      if (std::uint64_t{width} * height > kMaxHeldPixels) Refuse(TooLargeText(width, height));
      return;
    }
    if (marker == 0xDA || marker == 0xD9) return;  // the data starts: no frame header before it
    // The length counts its own two bytes but not the marker's: a segment at 2 with length 16 puts
    // the next marker at 20.
    at += 2 + (head[at + 2] << 8 | head[at + 3]);
  }
}

bool LooksLikeJpeg(std::span<const std::uint8_t> file) {
  return file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF;
}

ReadPicture DecodeJpeg(std::span<const std::uint8_t> file, std::uint64_t maxPixels, bool grey) {
  if (!LooksLikeJpeg(file)) Refuse("no JPEG signature");
  Decoding decoding{maxPixels, grey, {}, 0, false, {}, {}, {}};
  char message[256] = {};
  const int result = daljice_jpeg_decode(file.data(), file.size(), kMaxLibraryMemory, kMaxScans, &decoding,
                                         &Decoding::Start, &Decoding::Row, message, sizeof message);
  // Tested before the result, since an exception in Start also comes back as DALJICE_JPEG_STOPPED,
  // with refusal left empty.
  if (decoding.failure) std::rethrow_exception(decoding.failure);
  if (result == DALJICE_JPEG_STOPPED) Refuse(decoding.refusal);
  if (result == DALJICE_JPEG_FAILED) Refuse(message);
  return decoding.out->Take(decoding.facts);
}

}  // namespace daljice
