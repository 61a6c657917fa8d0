#pragma once
// The file side of both front ends: loading a picture by name ("Odpri", "Osvezi"), writing the two
// result lists ("Shrani") and writing pictures. Standard library only, and libpng for PNG files.
//
// Every file is written atomically: the bytes go to a temporary file in the target's folder
// (named ".<name>.XXXXXX", so a leftover of a killed process is recognisable), which is flushed to
// disk and then renamed over the target. A failed or interrupted write never leaves the target
// half-written: it keeps its old content or does not appear.
//
// Failures throw daljice::Error with the exact messages the user sees:
//   "Unknown picture file extension (.%s)"  the name's extension is neither "bmp" nor "png" (any
//                                           case); %s is the extension as typed, empty when there
//                                           is none
//   "Cannot open file %s"                   the file cannot be opened or read; %s is the name
//   "Bitmap image is not valid", "Stream read error"   from the BMP reader (surface/BmpFile.h)
//   "PNG image is not valid (%s)"           from the PNG reader (files/PngFile.h)
//   "Cannot create file %s"                 a result file cannot be created; %s is its full path
//   "Stream write error"                    writing a result file failed
//   "Cannot create file %s", "Stream write error"   likewise for a picture file
#include <string>
#include <string_view>
#include <vector>

#include "surface/Picture.h"

namespace daljice {

inline constexpr std::string_view kCoefficientFileName = "a-b.txt";
inline constexpr std::string_view kSegmentFileName = "Koordinate.txt";

// The extension of a file name: the text after its last "." provided that no "/", "\" or ":"
// follows it; empty otherwise.
std::string ExtensionOf(std::string_view name);

// Loads a picture file by name: a ".bmp" name as BMP, a ".png" name as PNG. On failure nothing is
// returned and nothing changes.
Picture LoadPicture(const std::string& name);

// Writes bytes to a file atomically (see above). A new file gets 0666 less the umask, an existing
// one keeps its mode; a symbolic link at `path` is replaced, not written through.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// Writes lines to a file, each followed by CR LF; an empty list gives an empty file.
void WriteListFile(const std::string& path, const std::vector<std::string>& lines);

// Writes a picture: as PNG when the name ends in ".png" (any case), as a 24-bit BMP otherwise.
void WritePictureFile(const std::string& path, const Picture& picture);

// Writes the coefficient list to "a-b.txt" and then the segment list to "Koordinate.txt" in a
// folder ("" is the current folder). A failure on the first file leaves the second unwritten.
void SaveResultsToFolder(const std::string& folder, const std::vector<std::string>& coefficients,
                         const std::vector<std::string>& segments);

// The folder of a name confirmed in the save dialog: the name up to its last "/" ("" when it has
// none). The name itself is not written.
std::string FolderOfConfirmedName(const std::string& name);

}  // namespace daljice
