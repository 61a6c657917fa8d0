#pragma once
// Which reader a picture file goes to: a file is BMP, PNG, TIFF or JPEG by its first bytes,
// whatever its name. A name's extension only chooses the reader (and so the messages) of a file
// whose first bytes are none of these, and the window's refusal of names of other kinds
// (files/FileActions.h).
//
// A file that is none of the four is refused with what its first bytes look like, where they look
// like something known, for instance:
//   "a GIF picture: not read; convert it to PNG"
//   "a PDF document: not read; export its page as PNG"
//   "a text file, not a picture"
// (the table kOtherKinds in files/PictureFormat.cpp lists them all), and an empty file with
//   "The file is empty (0 bytes)"
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/ReadPicture.h"
#include "surface/Error.h"

namespace daljice {

enum class PictureFormat { Bmp, Png, Tiff, Jpeg };

// The format of a file by its first bytes; nothing when they are none of the four.
std::optional<PictureFormat> FormatOfContent(std::span<const std::uint8_t> head);

// The format a name's extension names ("bmp"; "png"; "tif", "tiff"; "jpg", "jpeg", "jpe", "jfif";
// any case); nothing for any other extension.
std::optional<PictureFormat> FormatOfExtension(std::string_view extension);

// What a file's first bytes that are none of the four look like, as the refusal's message; empty
// when they look like nothing known. Kinds told by a signature only, unless `guess` is set: then
// text and a run of zero bytes are named too.
std::string OtherKindOf(std::span<const std::uint8_t> head, bool guess);

inline constexpr std::string_view kEmptyFileMessage = "The file is empty (0 bytes)";

// The first bytes of a picture file that are read before any more: enough for every header.
inline constexpr std::size_t kPictureHeadBytes = std::size_t{1} << 16;

// The most bytes a picture file whose first bytes are `head` (kPictureHeadBytes of them, or the
// whole file when it is shorter) can need: a BMP's declared pixels at four bytes each and its
// headers, no more than `head` for a file that is none of the four formats (its refusal needs no
// more), `otherwise` for PNG, TIFF and JPEG, whose size their headers do not bound. A BMP, PNG or
// JPEG header that declares more pixels than a picture may hold is refused here, with its
// reader's message, before the rest of the file is read.
std::size_t PictureBytesAtMost(std::span<const std::uint8_t> head, std::size_t otherwise);

// How a picture is read beyond its bytes.
struct ReadChoices {
  int page = 0;  // of a TIFF file, 0 for the first
  // The most pixels a TIFF or JPEG picture may declare; less than the limit of every held picture
  // only where a caller bounds the cost of one input (the fuzz targets).
  std::uint64_t maxPixels = kMaxHeldPixels;
  // The picture as its grey plane alone (ReadPicture::grey), for a run that reads nothing else
  // of it: a quarter of the colour picture's memory.
  bool grey = false;
};

// Decodes a whole picture file held in memory: by its content when its first bytes name one of the
// four formats, by `fallback`'s reader (with that reader's messages) otherwise. An empty file, or
// one whose first bytes look like another kind (OtherKindOf without guessing), is refused with
// that message.
ReadPicture DecodePicture(std::span<const std::uint8_t> file, PictureFormat fallback, const ReadChoices& choices = {});

// Decodes a picture file by its content alone, as a name without an extension or standard input is
// read: a file that is none of the four and looks like another kind (OtherKindOf, guessing) is
// refused with that message, any other goes to the BMP reader.
ReadPicture DecodeByContent(std::span<const std::uint8_t> file, const ReadChoices& choices = {});

}  // namespace daljice
