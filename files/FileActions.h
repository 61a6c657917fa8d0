#pragma once
// The file side of both front ends: loading a picture by name ("Odpri", "Osvezi"), writing the two
// result lists ("Shrani") and writing pictures. Standard library only, and libspng, libtiff and
// libjpeg-turbo for PNG, TIFF and JPEG files.
//
// Every file is written atomically: the bytes go to a temporary file in the target's folder
// (named ".<name>.XXXXXX", so a leftover of a killed process is recognisable), which is flushed to
// disk and then renamed over the target; the folder is flushed after the rename. A failed or
// interrupted write never leaves the target half-written: it keeps its old content or does not
// appear. A failed write removes its temporary; a killed process cannot, and no later write
// removes it for it, since by its name it cannot be told from one another process writes now.
//
// The two result lists are saved as a pair: both temporaries are complete before either target is
// renamed, a second save into the same folder (another process, or another thread) waits for the
// first on an advisory lock of the folder (flock on the folder itself), and a failure anywhere
// leaves both targets as they were. So a folder always holds one save's pair.
//
// Failures throw daljice::Error with the exact messages the window shows, and the longer texts
// the command line prints (Error::Detailed), which name the file and give the system's reason:
//   "Unknown picture file extension (.%s)"  the name's extension names no picture format (any
//                                           case) and the file is no picture or cannot be read;
//                                           %s is the extension as typed, empty when there is none
//   "The file is empty (0 bytes)", "a GIF picture: not read; convert it to PNG", ...
//                                           what the file holds instead (files/PictureFormat.h)
//   "Cannot open file %s"                   the file cannot be opened or read; %s is the name
//                                           (detailed: "Cannot open file %s: <reason>", for
//                                           instance "No such file or directory", "Is a
//                                           directory", "Not a regular file")
//   "Bitmap image is not valid", "Stream read error"   from the BMP reader (surface/BmpFile.h)
//   "PNG image is not valid (%s)"           from the PNG reader (files/PngFile.h)
//   "TIFF image is not valid (%s)", "JPEG image is not valid (%s)"   from the TIFF and JPEG readers
//                                           (files/TiffFile.h, files/JpegFile.h)
//   "Cannot create file %s"                 a result file cannot be created or renamed into place;
//                                           %s is its full path (detailed: "Cannot create file %s:
//                                           <reason>", for instance "Read-only file system", "No
//                                           space left on device" when no inode is left)
//   "Stream write error"                    writing or flushing a result file failed (detailed:
//                                           "Cannot write file %s: <reason>", for instance "No
//                                           space left on device")
//   "Cannot create file %s", "Stream write error"   likewise for a picture file
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/PictureFormat.h"
#include "surface/Picture.h"
#include "surface/Platform.h"

namespace daljice {

inline constexpr std::string_view kCoefficientFileName = "a-b.txt";
inline constexpr std::string_view kSegmentFileName = "Koordinate.txt";

// The extension of a file name: the text after its last "." provided that no "/", "\" or ":"
// follows it; empty otherwise.
std::string ExtensionOf(std::string_view name);

// Loads a picture file by name. A name whose extension names a picture format (files/
// PictureFormat.h) is read by its content, and by that format's reader when its first bytes are
// none of the four; a name of any other extension is read only when its content is a picture (or
// refused with what it looks like), and refused as an unknown extension otherwise, a missing file
// included. On failure nothing is returned and nothing changes.
Picture LoadPicture(const std::string& name);

// The same, with what the file says about itself, and a page of a TIFF file other than the first.
ReadPicture LoadPictureFile(const std::string& name, const ReadChoices& choices = {});

// A held picture may take 1 GiB; a file that fills it needs at most that much pixel data plus
// headers and a palette. Bytes beyond this are never needed, so they are never read.
inline constexpr std::size_t kMaxPictureFileBytes = (std::size_t{1} << 30) + (std::size_t{1} << 20);

// A picture file's bytes. A picture file is megabytes: its block takes large pages where it is
// large enough, since on first touch each small page costs more than reading it (a 75 MB file
// took about 18,000 page faults).
using PictureBytes = std::vector<std::uint8_t, LargeBlockAllocator<std::uint8_t>>;

// Reads from `fd` into `bytes` (empty before) until the end of what it gives or
// kMaxPictureFileBytes, whichever comes first. `size` is what the file says it holds (0 when it
// cannot say, as a pipe cannot): that much is asked for at once. False, with errno set and `fd`
// left open, when a read fails.
// Bytes already in `bytes` are kept and added to; `limit` bounds them all (kMaxPictureFileBytes at
// most).
bool ReadPictureBytes(int fd, std::size_t size, PictureBytes& bytes, std::size_t limit = kMaxPictureFileBytes);

// Reads a picture file from `fd` as ReadPictureBytes does, but no further than what its first bytes
// declare it can need (PictureBytesAtMost, files/PictureFormat.h): kPictureHeadBytes first, then
// the rest up to that bound. A header that declares too large a picture throws its reader's
// refusal before anything more is read; false, with errno set, when a read fails.
bool ReadPictureFile(int fd, std::size_t size, PictureBytes& bytes);

// Writes bytes to a file atomically (see above). A new file gets 0666 less the umask, an existing
// one keeps its mode. A symbolic link at `path` is followed: the file it leads to is replaced (or
// created), the link stays. Only a regular file is replaced: a folder, device, FIFO or socket
// under the name (or at the end of its links) is refused, "Cannot create file %s: Not a regular
// file" ("Is a directory" for a folder).
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// Writes lines to a file, each followed by CR LF; an empty list gives an empty file.
void WriteListFile(const std::string& path, const std::vector<std::string>& lines);

// Writes a picture: as PNG when the name ends in ".png" (any case), as a 24-bit BMP otherwise.
void WritePictureFile(const std::string& path, const Picture& picture);

// Writes the coefficient list to "a-b.txt" and the segment list to "Koordinate.txt" in a folder
// ("" is the current folder), as a pair (see above), each as WriteFileAtomically writes a file
// (links followed, only regular files replaced). A failure on either leaves both unchanged; a
// process killed between the two renames can leave the new first list beside the old second.
void SaveResultsToFolder(const std::string& folder, const std::vector<std::string>& coefficients,
                         const std::vector<std::string>& segments);

// The folder of a name confirmed in the save dialog: the name up to its last "/" ("" when it has
// none). The name itself is not written.
std::string FolderOfConfirmedName(const std::string& name);

}  // namespace daljice
