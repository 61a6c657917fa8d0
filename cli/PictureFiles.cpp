#include "cli/PictureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include "files/FileActions.h"
#include "files/PngFile.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"

namespace daljice {
namespace {

constexpr std::string_view kCannotOpen = "Cannot open file ";
constexpr std::string_view kCannotCreate = "Cannot create file ";

// As for a picture file opened by the window: a held picture may take 1 GiB, so a file that fills
// it needs at most that much pixel data plus headers and a palette; more is never read.
constexpr std::size_t kMaxPictureBytes = (std::size_t{1} << 30) + (std::size_t{1} << 20);

std::string ReasonOf(int error) { return std::generic_category().message(error); }

// Reads everything from fd up to the limit; false (with errno set) on a read error.
bool ReadAll(int fd, std::vector<std::uint8_t>& bytes) {
  std::uint8_t buffer[1 << 16];
  while (bytes.size() < kMaxPictureBytes) {
    const std::size_t want = std::min(sizeof buffer, kMaxPictureBytes - bytes.size());
    const ssize_t got = ::read(fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return true;
}

std::vector<std::uint8_t> ReadStandardInput() {
  std::vector<std::uint8_t> bytes;
  if (!ReadAll(STDIN_FILENO, bytes)) throw Error("Stream read error: " + ReasonOf(errno));
  return bytes;
}

// A name without an extension may be a pipe (/dev/stdin, /dev/fd/N of a shell's process
// substitution): it is opened without O_NONBLOCK, so the open waits for the writer as cat's would.
std::vector<std::uint8_t> ReadAnyFile(const std::string& name) {
  const auto cannotOpen = [&] { return Error(std::string(kCannotOpen) + name); };
  if (name.find('\0') != std::string::npos) throw cannotOpen();
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw cannotOpen();
  struct stat info {};
  std::vector<std::uint8_t> bytes;
  const bool read = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode) && ReadAll(fd, bytes);
  ::close(fd);
  if (!read) throw cannotOpen();
  return bytes;
}

// Why `name` cannot be opened for reading, as far as looking at it now tells; "" when it can.
std::string WhyCannotOpen(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ReasonOf(errno);
  struct stat info {};
  std::string reason;
  if (::fstat(fd, &info) != 0) {
    reason = ReasonOf(errno);
  } else if (S_ISDIR(info.st_mode)) {
    reason = ReasonOf(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    reason = "Not a regular file";
  } else {
    char byte;
    if (::read(fd, &byte, 1) < 0) reason = ReasonOf(errno);
  }
  ::close(fd);
  return reason;
}

// Why a file cannot be created at `path`, as far as looking at it now tells; "" when it could be.
std::string WhyCannotCreate(const std::string& path) {
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return ReasonOf(EISDIR);
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat folderInfo {};
  if (::stat(folder.c_str(), &folderInfo) != 0) return ReasonOf(errno);
  if (!S_ISDIR(folderInfo.st_mode)) return ReasonOf(ENOTDIR);
  // The atomic writer creates a temporary file beside the target and renames it: both need a
  // writable folder.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return ReasonOf(errno);
  if (exists && ::access(path.c_str(), W_OK) != 0) return ReasonOf(errno);
  return {};
}

}  // namespace

std::string DisplayNameOf(const std::string& picture) {
  return picture == kStandardStream ? "(standard input)" : picture;
}

Picture LoadNamedPicture(const std::string& picture) {
  const auto decode = [](const std::vector<std::uint8_t>& bytes) {
    return LooksLikePng(bytes) ? DecodePng(bytes) : DecodeBmp(bytes);
  };
  if (picture == kStandardStream) return decode(ReadStandardInput());
  if (ExtensionOf(picture).empty()) return decode(ReadAnyFile(picture));
  return LoadPicture(picture);
}

std::string PictureBytesFor(std::string_view name, const Picture& picture) {
  std::string extension = ExtensionOf(name);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::vector<std::uint8_t> bytes = extension == "png" ? EncodePng(picture) : EncodeBmp(picture);
  return {bytes.begin(), bytes.end()};
}

std::string WithReason(const std::string& message) {
  const auto named = [&](std::string_view prefix) {
    return message.size() > prefix.size() && message.compare(0, prefix.size(), prefix) == 0;
  };
  std::string reason;
  if (named(kCannotOpen)) reason = WhyCannotOpen(message.substr(kCannotOpen.size()));
  if (named(kCannotCreate)) reason = WhyCannotCreate(message.substr(kCannotCreate.size()));
  return reason.empty() ? message : message + ": " + reason;
}

}  // namespace daljice
