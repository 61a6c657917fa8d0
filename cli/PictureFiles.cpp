/*
 * Reads the pictures named on the command line and encodes pictures for output. LoadNamedPicture
 * chooses the route by the name: standard input and names without an extension are read here and
 * decoded by content, the others go to LoadPictureFile. A failed system call becomes an Error
 * carrying the system's reason. PictureBytesFor works the other way and returns the bytes without
 * opening a file.
 */
#include "cli/PictureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include "files/FileActions.h"
#include "files/PictureFormat.h"
#include "files/PngFile.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"

namespace daljice {
namespace {

std::string ReasonOf(int error) { return std::generic_category().message(error); }

PictureBytes ReadStandardInput() {
  PictureBytes bytes;
  if (!ReadPictureFile(STDIN_FILENO, 0, bytes)) {
    // errno is turned into text at once, before a later call can change it.
    const std::string reason = ReasonOf(errno);
    throw Error("Stream read error: " + reason, "Cannot read standard input: " + reason);
  }
  return bytes;
}

// A name without an extension may be a pipe (/dev/stdin, /dev/fd/N of a shell's process
// substitution): it is opened without O_NONBLOCK, so the open waits for the writer as cat's would.
PictureBytes ReadAnyFile(const std::string& name) {
  // c_str() would end at the NUL, so "a\0b" would open the file "a".
  if (name.find('\0') != std::string::npos) throw CannotOpenFile(name, "the name holds a NUL byte");
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw CannotOpenFile(name, ReasonOf(errno));
  struct stat info {};
  PictureBytes bytes;
  std::string reason;
  // These branches record the reason instead of throwing, so that close is reached first, and they
  // read errno before close can overwrite it. Only a regular file passes on its st_size; a pipe
  // passes 0.
  if (::fstat(fd, &info) != 0) {
    reason = ReasonOf(errno);
  } else if (S_ISDIR(info.st_mode)) {
    reason = ReasonOf(EISDIR);
  } else if (!ReadPictureFile(fd, S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0, bytes)) {
    reason = ReasonOf(errno);
  }
  ::close(fd);
  if (!reason.empty()) throw CannotOpenFile(name, reason);
  return bytes;
}

}  // namespace

std::string DisplayNameOf(const std::string& picture) {
  return picture == kStandardStream ? "(standard input)" : EscapeControlCharacters(picture);
}

ReadPicture LoadNamedPicture(const std::string& picture, const ReadChoices& choices) {
  if (picture == kStandardStream) return DecodeByContent(ReadStandardInput(), choices);
  if (ExtensionOf(picture).empty()) return DecodeByContent(ReadAnyFile(picture), choices);
  return LoadPictureFile(picture, choices);
}

std::string PictureBytesFor(std::string_view name, const Picture& picture) {
  std::string extension = ExtensionOf(name);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::vector<std::uint8_t> bytes = extension == "png" ? EncodePng(picture) : EncodeBmp(picture);
  // The iterator pair copies every byte, zeros included, where a C string would end at the first
  // zero.
  return {bytes.begin(), bytes.end()};
}

}  // namespace daljice
