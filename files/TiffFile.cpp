/*
 * Turns one page of a TIFF held in memory into a picture, with libtiff doing the parsing and
 * decompression. DecodeTiff drives it: it opens the bytes through MemoryFile's callbacks, selects
 * the page, gathers its tags into a Page and checks the declared size before creating the output.
 * ReadsBySample then picks one of two paths, unpacking raw samples here or taking finished RGBA
 * pixels from libtiff, and both put their pixels in stored positions into the same
 * OrientedPicture. MemoryFile must outlive the TIFF handle, because libtiff keeps a pointer to it
 * for reads, messages and closing.
 */
#include "files/TiffFile.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/SampleRules.h"
#include "surface/Error.h"

namespace daljice {
namespace {

constexpr tmsize_t kMaxLibraryAllocation = tmsize_t{1} << 28;  // 256 MiB

[[noreturn]] void Refuse(const std::string& reason) { throw Error("TIFF image is not valid (" + reason + ")"); }

// The file held in memory, as libtiff's client procedures see it. The first error libtiff reports
// is kept as the reason of the refusal that follows it.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  toff_t at = 0;
  std::string error;

  // Copies what is left when less than `size` remains: with 100 bytes, a position of 95 and a
  // request for 10, it returns 5. A position at or past the end gives 0, which also keeps the
  // subtraction below from wrapping.
  static tmsize_t Read(thandle_t handle, void* out, tmsize_t size) {
    auto& file = *static_cast<MemoryFile*>(handle);
    if (size <= 0 || file.at >= file.bytes.size()) return 0;
    const auto take = static_cast<tmsize_t>(std::min<toff_t>(static_cast<toff_t>(size), file.bytes.size() - file.at));
    std::copy_n(file.bytes.data() + file.at, take, static_cast<std::uint8_t*>(out));
    file.at += static_cast<toff_t>(take);
    return take;
  }
  // The file is opened for reading only, so a write reports failure.
  static tmsize_t Write(thandle_t, void*, tmsize_t) { return -1; }
  // The position may land past the end; Read then returns 0. As toff_t is unsigned, a backward
  // step arrives as a huge offset and the wrapping addition brings it to the right place.
  static toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    auto& file = *static_cast<MemoryFile*>(handle);
    const toff_t base = whence == SEEK_CUR ? file.at : whence == SEEK_END ? file.bytes.size() : 0;
    file.at = base + offset;
    return file.at;
  }
  // Nothing to release: the span only borrows the caller's bytes.
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
  // Mapping hands libtiff the bytes themselves, so strips are decoded without a copy.
  static int Map(thandle_t handle, void** base, toff_t* size) {
    auto& file = *static_cast<MemoryFile*>(handle);
    *base = const_cast<std::uint8_t*>(file.bytes.data());  // read-only: the file is opened for reading
    *size = file.bytes.size();
    // 1 tells libtiff that the mapping succeeded, so it takes its data from the pointer and not
    // through Read.
    return 1;
  }
  static void Unmap(thandle_t, void*, toff_t) {}

  static int OnError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    auto& file = *static_cast<MemoryFile*>(user);
    // Later errors are often consequences of the first, so they do not replace it. The text is not
    // cleared between steps: an error met while opening is still the reason given if a later step
    // refuses the file.
    if (file.error.empty()) {
      char text[512];
      std::vsnprintf(text, sizeof text, format, arguments);
      file.error = text;
    }
    return 1;  // handled: the global handler does not print it
  }
  static int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }
};

// libtiff reports some failures before a handle exists, through its global handlers, which print
// to the terminal: those are silenced once for the process.
void SilenceGlobalHandlers() {
  // A function-local static is initialised once even when several threads arrive together, so the
  // process-wide handlers are set a single time.
  static const bool silenced = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)silenced;
}

struct TiffClose {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffClose>;

struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// Gives an empty handle when libtiff rejects the header; the caller checks for it. The limit and
// the handlers must be set before the open call, which already parses the first directory. The
// options may be freed on return because libtiff takes its own copy of them.
TiffHandle Open(MemoryFile& file) {
  SilenceGlobalHandlers();
  const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) throw std::bad_alloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibraryAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &MemoryFile::OnError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &MemoryFile::OnWarning, &file);
  TIFF* tiff = TIFFClientOpenExt("picture", "r", &file, &MemoryFile::Read, &MemoryFile::Write, &MemoryFile::Seek,
                                 &MemoryFile::Close, &MemoryFile::Size, &MemoryFile::Map, &MemoryFile::Unmap,
                                 options.get());
  return TiffHandle(tiff);
}

// `otherwise` serves for failures that libtiff signals only by its return value, without a
// message.
[[noreturn]] void RefuseWithLibraryReason(const MemoryFile& file, const char* otherwise) {
  Refuse(file.error.empty() ? otherwise : file.error);
}

template <typename T>
T FieldOr(TIFF* tiff, ttag_t tag, T otherwise) {
  // libtiff writes through this pointer without knowing its type, so T must be exactly the type it
  // stores for the tag; a wider or narrower one would corrupt the value or its neighbours.
  T value{};
  return TIFFGetFieldDefaulted(tiff, tag, &value) == 1 ? value : otherwise;
}

double DotsPerInch(TIFF* tiff) {
  float resolution = 0;
  // Written as !(resolution > 0) so that NaN is turned away along with zero and negative values; 0
  // stands for an unknown resolution.
  if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolution) != 1 || !(resolution > 0)) return 0;
  switch (FieldOr<std::uint16_t>(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)) {
    case RESUNIT_INCH: return resolution;
    // 100 dots per centimetre become 254 per inch.
    case RESUNIT_CENTIMETER: return resolution * 2.54;
    default: return 0;  // an aspect ratio only
  }
}

// What a page declares, read from its directory.
struct Page {
  // Both stay 0 when the tags are missing, and DecodeTiff refuses such a page.
  std::uint32_t width = 0, height = 0;
  std::uint16_t samples = 1, bits = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  // 0 marks a kind that ColourOf cannot handle, which sends the page to the RGBA reader.
  int colourSamples = 0;  // 1 grey or palette, 3 RGB
  bool alpha = false, premultiplied = false;
  // These point into libtiff's own copy of the directory: they hold only while the handle is open
  // and stays on this page.
  const std::uint16_t* map[3] = {nullptr, nullptr, nullptr};  // a palette's red, green, blue
  bool map8Bits = false;
};

Page ReadPage(TIFF* tiff) {
  Page page;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height);
  page.samples = FieldOr<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  page.bits = FieldOr<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  page.planar = FieldOr<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  page.format = FieldOr<std::uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
  page.orientation = FieldOr<std::uint16_t>(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  // libtiff has no default for this tag, so a missing one is inferred from the sample count: three
  // or more samples are taken as RGB, fewer as grey with 0 as black.
  if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page.photometric) != 1) {
    page.photometric = page.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  }
  switch (page.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: page.colourSamples = 1; break;
    case PHOTOMETRIC_PALETTE:
      // A palette page without a colour map keeps colourSamples at 0 and so is not read by sample.
      if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &page.map[0], &page.map[1], &page.map[2]) == 1) page.colourSamples = 1;
      break;
    case PHOTOMETRIC_RGB: page.colourSamples = 3; break;
    default: break;
  }
  std::uint16_t extras = 0;
  const std::uint16_t* kinds = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extras, &kinds) == 1 && extras > 0 && kinds != nullptr) {
    // Only the first extra sample can be alpha, as ColourOf looks for it right after the colour
    // samples. An extra of unspecified kind is skipped over and the page counts as opaque.
    page.alpha = kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA;
    page.premultiplied = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
  }
  if (page.map[0] != nullptr && page.bits <= 16) {
    // Each channel of the map has one entry for every possible index, 16 for a 4-bit page. The
    // bound on bits keeps the shift, and the scan below, within the map.
    const std::size_t entries = std::size_t{1} << page.bits;
    // One entry of 256 or more in any channel makes the whole map 16-bit. Without this test an
    // 8-bit map's 255 would be read as 255 of 65535, nearly black.
    page.map8Bits = std::all_of(page.map, page.map + 3, [&](const std::uint16_t* channel) {
      return std::all_of(channel, channel + entries, [](std::uint16_t v) { return v < 256; });
    });
  }
  return page;
}

// Whether the page is read sample by sample here; the others go through libtiff's RGBA reader.
bool ReadsBySample(const Page& page) {
  // At these widths a sample below 16 bits never straddles two bytes, which the single-byte shifts
  // in SampleAt and IndexAt rely on.
  const bool bits = page.bits == 1 || page.bits == 2 || page.bits == 4 || page.bits == 8 || page.bits == 16;
  // With one sample a pixel, separate planes and interleaved samples are laid out alike.
  const bool planes = page.planar == PLANARCONFIG_CONTIG || page.samples == 1;
  // IndexAt reads indexes of at most 8 bits.
  const bool palette = page.photometric != PHOTOMETRIC_PALETTE || page.bits <= 8;
  // The sample count must cover all that ColourOf reads, 4 for RGB with alpha; otherwise it would
  // read into the next pixel and past the end of the row.
  return bits && planes && palette && page.format == SAMPLEFORMAT_UINT && page.colourSamples > 0 &&
         page.samples >= page.colourSamples + (page.alpha ? 1 : 0);
}

// Sample `index` of a row of packed samples, as 16 bits (an n-bit sample scaled to 8 bits first,
// as PNG's are, then 257 times that).
std::uint32_t SampleAt(const std::uint8_t* row, std::size_t index, int bits) {
  switch (bits) {
    case 16: return reinterpret_cast<const std::uint16_t*>(row)[index];  // libtiff gives native order
    case 8: return 257u * row[index];
    default: {
      const std::size_t bit = index * static_cast<std::size_t>(bits);
      const std::uint32_t max = (1u << bits) - 1;
      // The first sample sits in the highest bits. For 2-bit samples, index 1 of the byte 0x20
      // starts at bit 2, is shifted right by 4 and gives 2; scaled, that is 2 * 255 / 3 = 170,
      // then 43690.
      const std::uint32_t value = (row[bit / 8] >> (8 - bits - bit % 8)) & max;
      return 257u * (value * 255 / max);
    }
  }
}

// The raw index of a palette sample (no scaling).
std::uint32_t IndexAt(const std::uint8_t* row, std::size_t index, int bits) {
  // An index must stay unscaled, since it selects a map entry. The fourth 4-bit index (index 3)
  // starts at bit 12, the low half of byte 1.
  if (bits == 8) return row[index];
  const std::size_t bit = index * static_cast<std::size_t>(bits);
  return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// Works on 16-bit values throughout and rounds to 8 bits only at the end, so inversion and
// compositing do not add a rounding of their own.
Colour ColourOf(const Page& page, const std::uint8_t* row, std::uint32_t x) {
  // Counted in samples, not bytes, and stepping over all the extras: pixel 2 of a 4-sample page
  // starts at sample 8.
  const std::size_t first = static_cast<std::size_t>(x) * page.samples;
  std::uint32_t channel[3];
  if (page.photometric == PHOTOMETRIC_PALETTE) {
    const std::uint32_t index = IndexAt(row, first, page.bits);
    for (int c = 0; c < 3; ++c) channel[c] = page.map8Bits ? 257u * page.map[c][index] : page.map[c][index];
  } else if (page.colourSamples == 1) {
    const std::uint32_t grey = SampleAt(row, first, page.bits);
    channel[0] = channel[1] = channel[2] = page.photometric == PHOTOMETRIC_MINISWHITE ? kFullSample16 - grey : grey;
  } else {
    for (int c = 0; c < 3; ++c) channel[c] = SampleAt(row, first + c, page.bits);
  }
  if (page.alpha) {
    // In a palette page the alpha follows the index and, unlike it, is scaled.
    const std::uint32_t alpha = SampleAt(row, first + page.colourSamples, page.bits);
    for (std::uint32_t& value : channel) {
      value = page.premultiplied ? PremultipliedOverWhite(value, alpha) : OverWhite(value, alpha);
    }
  }
  return RgbColour(To8Bits(channel[0]), To8Bits(channel[1]), To8Bits(channel[2]));
}

// Reads the page row by row: scanlines of a page in strips, a band of tiles at a time otherwise.
void ReadBySample(TIFF* tiff, const MemoryFile& file, const Page& page, OrientedPicture& out) {
  const std::uint64_t rowBytes = TIFFScanlineSize64(tiff);
  if (rowBytes == 0) RefuseWithLibraryReason(file, "no scanline size");
  if (TIFFIsTiled(tiff) == 0) {
    std::vector<std::uint8_t> row(rowBytes);
    for (std::uint32_t y = 0; y < page.height; ++y) {
      // Rows are asked for in increasing order, because a compressed strip decodes sequentially
      // and going back would mean decoding it again from its start.
      if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) RefuseWithLibraryReason(file, "a row cannot be read");
      for (std::uint32_t x = 0; x < page.width; ++x) out.Put(static_cast<int>(x), static_cast<int>(y), ColourOf(page, row.data(), x));
    }
    return;
  }
  std::uint32_t tileWidth = 0, tileHeight = 0;
  TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
  TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
  const std::uint64_t tileBytes = TIFFTileSize64(tiff);
  const std::uint64_t tileRowBytes = TIFFTileRowSize64(tiff);
  if (tileWidth == 0 || tileHeight == 0 || tileBytes == 0 || tileRowBytes == 0) {
    RefuseWithLibraryReason(file, "no tile size");
  }
  // A band is one row of tiles, joined into full-width rows so that ColourOf can treat them like
  // scanlines. Both buffers are checked against the limit before they are allocated, as they are
  // not libtiff's allocations and its own cap does not cover them.
  const std::uint64_t bandBytes = rowBytes * tileHeight;
  if (tileBytes > static_cast<std::uint64_t>(kMaxLibraryAllocation) || bandBytes > static_cast<std::uint64_t>(kMaxLibraryAllocation)) {
    Refuse("its tiles of " + DeclaredPixels(tileWidth, tileHeight) + " take more than 256 MiB a row of tiles");
  }
  std::vector<std::uint8_t> tile(tileBytes), band(bandBytes);
  const std::uint64_t bitsPerPixel = std::uint64_t{page.bits} * page.samples;
  for (std::uint32_t top = 0; top < page.height; top += tileHeight) {
    // The last band may be shorter: a height of 100 with tiles of 64 leaves 36 rows.
    const std::uint32_t rows = std::min(tileHeight, page.height - top);
    for (std::uint32_t left = 0; left < page.width; left += tileWidth) {
      // libtiff delivers a whole tile even at the right and bottom edges; the padding there is
      // dropped by `take` and `rows`.
      if (TIFFReadTile(tiff, tile.data(), left, top, 0, 0) < 0) RefuseWithLibraryReason(file, "a tile cannot be read");
      // Tiles start on whole bytes; so does a band's row at a tile's left edge, as bits * samples
      // * tile width is a whole number of bytes for every tile width TIFF allows (a multiple of 16).
      const std::uint64_t at = left * bitsPerPixel / 8;
      // For a 1-bit page 20 pixels wide with tiles of 16, a row has 3 bytes. The second tile
      // starts at byte 2 and only 1 of its 2 bytes is copied; copying both would spill into the
      // next row.
      const std::uint64_t take = std::min(tileRowBytes, rowBytes - at);
      for (std::uint32_t r = 0; r < rows; ++r) {
        std::copy_n(tile.data() + r * tileRowBytes, take, band.data() + r * rowBytes + at);
      }
    }
    for (std::uint32_t r = 0; r < rows; ++r) {
      for (std::uint32_t x = 0; x < page.width; ++x) {
        out.Put(static_cast<int>(x), static_cast<int>(top + r), ColourOf(page, band.data() + r * rowBytes, x));
      }
    }
  }
}

// Every other kind, through libtiff's RGBA reader: 8 bits a channel, alpha premultiplied.
void ReadThroughRgba(TIFF* tiff, const MemoryFile& file, const Page& page, OrientedPicture& out) {
  // Zeroed so that an empty message can be told from one libtiff has written.
  char message[1024] = {};
  if (TIFFRGBAImageOK(tiff, message) != 1) Refuse(message[0] != '\0' ? message : "its kind of picture is not read");
  TIFFRGBAImage image{};
  // The 0 asks libtiff not to stop at a decoding error, whereas ReadBySample refuses the page at
  // the first row or tile that fails.
  if (TIFFRGBAImageBegin(&image, tiff, 0, message) != 1) Refuse(message[0] != '\0' ? message : "cannot be read");
  // Asked for as stored, rows from the top: the orientation is applied below, as for every kind.
  image.req_orientation = image.orientation;
  // DecodeTiff has already held width times height to maxPixels, which bounds this buffer at 4
  // bytes a pixel.
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(page.width) * page.height);
  const int got = TIFFRGBAImageGet(&image, raster.data(), page.width, page.height);
  // Released before the result is checked, since the refusal throws.
  TIFFRGBAImageEnd(&image);
  if (got != 1) RefuseWithLibraryReason(file, "cannot be read");
  for (std::uint32_t y = 0; y < page.height; ++y) {
    const std::uint32_t* row = raster.data() + static_cast<std::size_t>(y) * page.width;
    for (std::uint32_t x = 0; x < page.width; ++x) {
      // Multiplying by 257 widens 8 bits to 16 exactly (255 becomes 65535), so the compositing
      // rule of ColourOf applies here too.
      const std::uint32_t p = row[x], alpha = 257u * TIFFGetA(p);
      const auto channel = [&](std::uint32_t value) { return To8Bits(PremultipliedOverWhite(257u * value, alpha)); };
      out.Put(static_cast<int>(x), static_cast<int>(y), RgbColour(channel(TIFFGetR(p)), channel(TIFFGetG(p)), channel(TIFFGetB(p))));
    }
  }
}

}  // namespace

bool LooksLikeTiff(std::span<const std::uint8_t> file) {
  if (file.size() < 4) return false;
  // The version number follows the byte order mark in that same order, so its low byte comes first
  // here and last in the big-endian form. 42 is classic TIFF, 43 BigTIFF.
  const bool little = file[0] == 'I' && file[1] == 'I' && (file[2] == 42 || file[2] == 43) && file[3] == 0;
  const bool big = file[0] == 'M' && file[1] == 'M' && file[2] == 0 && (file[3] == 42 || file[3] == 43);
  return little || big;
}

ReadPicture DecodeTiff(std::span<const std::uint8_t> file, int page, std::uint64_t maxPixels, bool grey) {
  if (!LooksLikeTiff(file)) Refuse("no TIFF signature");
  // Declared before the handle so that it is destroyed after it: TIFFClose still calls back with
  // this object.
  MemoryFile memory{file, 0, {}};
  const TiffHandle tiff = Open(memory);
  if (!tiff) RefuseWithLibraryReason(memory, "cannot be opened");
  const int pages = TIFFNumberOfDirectories(tiff.get());
  if (page < 0 || page >= pages || TIFFSetDirectory(tiff.get(), static_cast<tdir_t>(page)) != 1) {
    // Pages count from 0 here but from 1 in the message: asking for 5 in a file of 3 reports page
    // 6. When the first page is wanted and none was counted, libtiff's own reason says more.
    if (page != 0 || pages > 0) {
      Refuse("it has " + std::to_string(pages) + (pages == 1 ? " page" : " pages") + "; page " +
             std::to_string(page + 1) + " was asked for");
    }
    RefuseWithLibraryReason(memory, "no page");
  }
  const Page declared = ReadPage(tiff.get());
  if (declared.width == 0 || declared.height == 0) {
    Refuse("it declares " + DeclaredPixels(declared.width, declared.height));
  }
  // Multiplied in 64 bits, as 70000 × 70000 would already wrap in 32. This has to come before the
  // output picture, which is sized from these numbers.
  if (std::uint64_t{declared.width} * declared.height > maxPixels) Refuse(TooLargeText(declared.width, declared.height));

  OrientedPicture out(static_cast<int>(declared.width), static_cast<int>(declared.height), declared.orientation, grey);
  if (ReadsBySample(declared)) {
    ReadBySample(tiff.get(), memory, declared, out);
  } else {
    ReadThroughRgba(tiff.get(), memory, declared, out);
  }
  // The resolution comes from the directory still selected, so it belongs to the decoded page,
  // while `pages` counts the whole file.
  return out.Take(PictureFacts{DotsPerInch(tiff.get()), pages});
}

}  // namespace daljice
