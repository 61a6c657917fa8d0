#include "files/PngFile.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "files/SampleRules.h"
#include "surface/GreyPlane.h"
#include "surface/Error.h"

namespace daljice {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkFrame = 12;                  // length, type, and the CRC after the data
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;    // PNG's own limit, 2^31 - 1

// Deflate's best ratio is 1032 to 1 (a 258-byte match in two bits); image data that would need
// more than that from the file's compressed bytes cannot be there. The slack covers the zlib
// header and the smallest pictures.
constexpr std::uint64_t kDeflateRatio = 1032;
constexpr std::uint64_t kDeflateSlack = 1024;

// The decoder sees no ancillary chunk but the transparency key (IsKept below); its limits on the
// chunks it keeps are a second guard only: a palette and a key take at most 1,792 bytes.
constexpr std::size_t kMaxKeptChunk = std::size_t{1} << 16;
constexpr std::size_t kMaxKeptCache = std::size_t{1} << 20;

[[noreturn]] void Refuse(const std::string& reason) { throw Error("PNG image is not valid (" + reason + ")"); }

std::uint32_t Get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         std::uint32_t{bytes[at + 3]};
}

std::string ChunkName(std::span<const std::uint8_t> type) {
  std::string name;
  for (const std::uint8_t c : type) name += (c >= 0x21 && c <= 0x7E) ? static_cast<char>(c) : '?';
  return name;
}

// What the chunk structure says, read before the decoder sees the file.
struct Layout {
  std::uint32_t width = 0, height = 0;
  std::uint8_t depth = 0, colourType = 0, interlace = 0;
  std::uint64_t idatBytes = 0;  // the compressed image data, all IDAT chunks together
  // The parts of the file the decoder reads, as offset and length: the signature and the chunks
  // that make the picture, whole.
  std::vector<std::pair<std::size_t, std::size_t>> kept;
};

// Ancillary chunks (the first letter in lower case) other than the transparency key say nothing
// about the pixels as they are read here (files/PngFile.h), so the decoder never sees them: no text,
// profile or Exif of any size is parsed, inflated or held. Critical chunks, known or not, go to
// the decoder, which refuses the unknown ones.
bool IsKept(const std::string& name) { return (name[0] >= 'A' && name[0] <= 'Z') || name == "tRNS"; }

// Walks the chunks up to IEND (or the end of the file): every chunk must lie within the file, so a
// declared length past its end is refused here, at once, rather than read for; a kept chunk must
// have its right CRC (an ancillary one with a wrong CRC is dropped, as libpng does). The order of
// the chunks and their content are the decoder's to check.
Layout ReadLayout(std::span<const std::uint8_t> file) {
  Layout layout;
  layout.kept.emplace_back(0, kSignature.size());
  std::size_t at = kSignature.size();
  bool first = true;
  while (at < file.size()) {
    if (file.size() - at < kChunkFrame) {
      Refuse("the file ends inside a chunk header at byte " + GroupedDigits(at));
    }
    const std::uint32_t length = Get32(file, at);
    const std::string name = ChunkName(file.subspan(at + 4, 4));
    if (length > kMaxChunkLength) {
      Refuse("the " + name + " chunk at byte " + GroupedDigits(at) + " declares " + GroupedDigits(length) +
             " bytes, more than PNG allows");
    }
    const std::uint64_t holds = file.size() - at - kChunkFrame;
    if (length > holds) {
      Refuse("the " + name + " chunk at byte " + GroupedDigits(at) + " declares " + GroupedDigits(length) +
             " bytes; the file holds " + GroupedDigits(holds) + " after its header");
    }
    const auto data = file.subspan(at + 8, length);
    if (first) {
      if (name != "IHDR" || length != 13) Refuse("the first chunk is not a 13-byte IHDR chunk");
      layout.width = Get32(data, 0);
      layout.height = Get32(data, 4);
      layout.depth = data[8];
      layout.colourType = data[9];
      layout.interlace = data[12];
      first = false;
    }
    if (IsKept(name)) {
      const uLong crc = crc32(crc32(0, nullptr, 0), file.data() + at + 4, static_cast<uInt>(length + 4));
      const bool critical = name[0] >= 'A' && name[0] <= 'Z';
      if (crc == Get32(file, at + 8 + length)) {
        layout.kept.emplace_back(at, kChunkFrame + length);
      } else if (critical) {
        Refuse("the " + name + " chunk at byte " + GroupedDigits(at) + " has a wrong checksum (CRC)");
      }
    }
    if (name == "IDAT") layout.idatBytes += length;
    at += kChunkFrame + length;
    if (name == "IEND") break;
  }
  if (first) Refuse("no IHDR chunk");
  return layout;
}

// The decoder's input: the kept parts of the file, one after the other.
struct KeptStream {
  std::span<const std::uint8_t> file;
  const Layout* layout;
  std::size_t part = 0, offset = 0;  // where the next byte comes from

  static int Read(spng_ctx*, void* user, void* destination, std::size_t length) {
    auto& stream = *static_cast<KeptStream*>(user);
    auto* out = static_cast<std::uint8_t*>(destination);
    while (length > 0) {
      if (stream.part == stream.layout->kept.size()) return SPNG_IO_EOF;
      const auto [start, size] = stream.layout->kept[stream.part];
      const std::size_t take = std::min(length, size - stream.offset);
      std::copy_n(stream.file.data() + start + stream.offset, take, out);
      out += take;
      length -= take;
      stream.offset += take;
      if (stream.offset == size) {
        ++stream.part;
        stream.offset = 0;
      }
    }
    return 0;
  }
};

struct Pass {
  int x0, y0, dx, dy;
};
// Adam7's seven passes; a picture without interlacing is one pass over every pixel.
constexpr std::array<Pass, 7> kAdam7 = {{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
constexpr Pass kWhole = {0, 0, 1, 1};

int ChannelsOf(std::uint8_t colourType) {
  switch (colourType) {
    case 0: return 1;  // grey
    case 2: return 3;  // true colour
    case 3: return 1;  // palette
    case 4: return 2;  // grey and alpha
    case 6: return 4;  // true colour and alpha
    default: return 0;
  }
}

// The bytes the image data inflates to: each row of each pass, with its filter byte.
std::uint64_t InflatedBytes(const Layout& layout) {
  const std::uint64_t bits = static_cast<std::uint64_t>(ChannelsOf(layout.colourType)) * layout.depth;
  std::uint64_t total = 0;
  const auto add = [&](const Pass& pass) {
    const std::uint64_t columns = layout.width > static_cast<std::uint32_t>(pass.x0)
                                      ? (layout.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
    const std::uint64_t rows = layout.height > static_cast<std::uint32_t>(pass.y0)
                                   ? (layout.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
    if (columns > 0 && rows > 0) total += rows * (1 + (columns * bits + 7) / 8);
  };
  if (layout.interlace == 1) {
    for (const Pass& pass : kAdam7) add(pass);
  } else {
    add(kWhole);
  }
  return total;
}

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

void Check(int result) {
  if (result != 0) Refuse(spng_strerror(result));
}

}  // namespace

bool LooksLikePng(std::span<const std::uint8_t> file) {
  return file.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), file.begin());
}

namespace {

// A decoded pixel kept as a colour, or as its grey alone.
void Keep(Colour& to, Colour colour) { to = colour; }
void Keep(std::uint8_t& to, Colour colour) { to = GreyOf(colour); }

// The picture as `Held` holds it: a Picture, or a GreyPlane.
template <typename Held>
Held DecodePngAs(std::span<const std::uint8_t> file) {
  if (!LooksLikePng(file)) Refuse("no PNG signature");
  const Layout layout = ReadLayout(file);

  Context context(spng_ctx_new(0));
  if (!context) throw std::bad_alloc();
  spng_ctx* ctx = context.get();
  Check(spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD));
  Check(spng_set_chunk_limits(ctx, kMaxKeptChunk, kMaxKeptCache));
  KeptStream stream{file, &layout};
  Check(spng_set_png_stream(ctx, &KeptStream::Read, &stream));
  spng_ihdr header{};
  const int headerRead = spng_get_ihdr(ctx, &header);  // checks the header's fields
  // For the widest pictures (2^31 - 1 pixels of 3 bytes or more) the decoder's row size overflows
  // before their size can be looked at: they are too large, and say so as the others do.
  if (headerRead == SPNG_EOVERFLOW && std::uint64_t{layout.width} * layout.height > kMaxHeldPixels) {
    Refuse(TooLargeText(layout.width, layout.height));
  }
  Check(headerRead);

  const std::uint64_t width = header.width, height = header.height;
  if (width * height > kMaxHeldPixels) Refuse(TooLargeText(width, height));
  const std::uint64_t inflated = InflatedBytes(layout);
  if (inflated > kDeflateRatio * layout.idatBytes + kDeflateSlack) {
    Refuse("it declares " + DeclaredPixels(width, height) + ", " + GroupedDigits(inflated) +
           " bytes of image data, more than its " + GroupedDigits(layout.idatBytes) +
           " compressed bytes can hold");
  }

  // Transparency keys (tRNS) become alpha; gamma is never applied: the samples are taken as they
  // stand, as the file's own numbers. Every format arrives as 16-bit RGBA, one row at a time.
  Check(spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA16, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
  Held picture(static_cast<int>(width), static_cast<int>(height));
  std::vector<std::uint16_t> row(static_cast<std::size_t>(width) * 4);
  const bool interlaced = header.interlace_method == SPNG_INTERLACE_ADAM7;
  for (;;) {
    spng_row_info info{};
    int result = spng_get_row_info(ctx, &info);
    if (result == SPNG_EOI) break;
    Check(result);
    result = spng_decode_row(ctx, row.data(), row.size() * sizeof row[0]);
    if (result != 0 && result != SPNG_EOI) Refuse(spng_strerror(result));
    // An interlaced pass's row holds its own pixels at their places in the row, and leftovers of
    // the row before elsewhere: only the pass's pixels are taken.
    const Pass pass = interlaced && info.pass >= 0 && info.pass < 7 ? kAdam7[info.pass] : kWhole;
    if (info.row_num >= height) Refuse("row out of range");
    auto* out = picture.Row(static_cast<int>(info.row_num));
    for (std::uint64_t x = pass.x0; x < width; x += pass.dx) {
      const std::uint16_t* pixel = row.data() + x * 4;
      const std::uint32_t alpha = pixel[3];
      Keep(out[x], RgbColour(To8Bits(OverWhite(pixel[0], alpha)), To8Bits(OverWhite(pixel[1], alpha)),
                             To8Bits(OverWhite(pixel[2], alpha))));
    }
    if (result == SPNG_EOI) break;
  }
  return picture;
}

}  // namespace

Picture DecodePng(std::span<const std::uint8_t> file) { return DecodePngAs<Picture>(file); }
GreyPlane DecodePngGrey(std::span<const std::uint8_t> file) { return DecodePngAs<GreyPlane>(file); }

double PngDotsPerInch(std::span<const std::uint8_t> file) {
  if (!LooksLikePng(file)) return 0;
  constexpr double kInchesPerMetre = 0.0254;
  for (std::size_t at = kSignature.size(); file.size() - at >= kChunkFrame;) {
    const std::uint32_t length = Get32(file, at);
    if (length > file.size() - at - kChunkFrame) return 0;
    const std::string name = ChunkName(file.subspan(at + 4, 4));
    if (name == "IDAT" || name == "IEND") return 0;
    if (name == "pHYs" && length == 9 && file[at + 8 + 8] == 1) return Get32(file, at + 8) * kInchesPerMetre;
    at += kChunkFrame + length;
  }
  return 0;
}

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
  if (picture.Width() <= 0 || picture.Height() <= 0) Refuse("empty picture");
  const std::size_t stride = static_cast<std::size_t>(picture.Width()) * 3;
  std::vector<std::uint8_t> rgb(stride * static_cast<std::size_t>(picture.Height()));
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* out = rgb.data() + static_cast<std::size_t>(y) * stride;
    const Colour* in = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x) {
      *out++ = RedOf(in[x]);
      *out++ = GreenOf(in[x]);
      *out++ = BlueOf(in[x]);
    }
  }

  Context context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!context) throw std::bad_alloc();
  spng_ctx* ctx = context.get();
  Check(spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1));
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(picture.Width());
  header.height = static_cast<std::uint32_t>(picture.Height());
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  Check(spng_set_ihdr(ctx, &header));
  Check(spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE));
  std::size_t size = 0;
  int error = 0;
  const std::unique_ptr<std::uint8_t, decltype(&std::free)> buffer(
      static_cast<std::uint8_t*>(spng_get_png_buffer(ctx, &size, &error)), &std::free);
  if (!buffer) Refuse(spng_strerror(error));
  return std::vector<std::uint8_t>(buffer.get(), buffer.get() + size);
}

}  // namespace daljice
