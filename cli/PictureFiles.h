#pragma once
// The command line's side of picture files, over the file code it shares with the window.
//
// A picture is named on the command line in one of three ways:
//   "-"                          read from standard input, decoded by its content
//   a name without an extension  ("/dev/stdin", "/dev/fd/3", "picture") read whatever kind of file
//                                it is, pipes included, and decoded by its content
//   a name with an extension     loaded exactly as the window loads it (daljice::LoadPicture)
// Decoded by its content: a file that starts like a BMP, PNG, TIFF or JPEG file is read as one, a
// file that looks like another kind is refused with what it looks like (files/PictureFormat.h),
// any other is read as BMP, with that reader's messages.
//
// The window's messages name the file but not the cause; a terminal user can act on the cause, so
// the command line prints each failure's detailed text (daljice::Error::Detailed): the file it was
// reading or writing and the system's reason, or the size a picture declares and the limit.
#include <string>
#include <string_view>

#include "files/PictureFormat.h"
#include "surface/Picture.h"

namespace daljice {

// The name that stands for standard input (and, for an output picture, standard output).
inline constexpr std::string_view kStandardStream = "-";

// How a picture is named in messages: "(standard input)" for "-", otherwise the name itself with
// its control characters escaped ("\n", "\x1b"), so it cannot split or repaint a line.
std::string DisplayNameOf(const std::string& picture);

// Loads a picture named on the command line (see above). Throws daljice::Error with the window's
// messages: "Cannot open file %s" (for a name without an extension too), "Unknown picture file
// extension (.%s)", the readers' messages; std::bad_alloc when memory runs out.
ReadPicture LoadNamedPicture(const std::string& picture, const ReadChoices& choices = {});

// The bytes of a picture file named `name`: PNG when it ends in ".png" (any case), 24-bit BMP
// otherwise ("-" included), as WritePictureFile writes them.
std::string PictureBytesFor(std::string_view name, const Picture& picture);

}  // namespace daljice
