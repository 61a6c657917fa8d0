#include "files/FileActions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "files/PngFile.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"

namespace daljice {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A held picture may take 1 GiB; a file that fills it needs at most that much pixel data plus
// headers and a palette. Bytes beyond this are never needed, so they are never read.
constexpr std::size_t kMaxPictureFileBytes = (std::size_t{1} << 30) + (std::size_t{1} << 20);

std::vector<std::uint8_t> ReadWholeFile(const std::string& name) {
  const auto cannotOpen = [&] { return Error("Cannot open file " + name); };
  // The system would stop the name at a NUL and open another file than the one named.
  if (name.find('\0') != std::string::npos) throw cannotOpen();
  // Without O_NONBLOCK, opening a FIFO waits for a writer forever; anything but a regular file
  // is refused below anyway, and reads of a regular file never block.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw cannotOpen();
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw cannotOpen();
  }
  // Read straight into the bytes, as many as the file says it holds and then a chunk at a time
  // while it still gives more (a file may grow while it is read): a picture is megabytes, and a
  // copy through a buffer cost more than the read.
  std::vector<std::uint8_t> bytes;
  std::size_t filled = 0;
  constexpr std::size_t kChunk = 1 << 16;
  bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), kMaxPictureFileBytes));
  while (true) {
    if (filled == bytes.size()) {
      if (filled == kMaxPictureFileBytes) break;
      bytes.resize(std::min(filled + kChunk, kMaxPictureFileBytes));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      throw cannotOpen();
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(filled);
  return bytes;
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

// The mode a newly created file would get: the existing file's, or 0666 less the umask.
mode_t ModeForNewFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
  static std::mutex umaskLock;  // umask can only be read by setting it
  std::lock_guard<std::mutex> guard(umaskLock);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

std::string ExtensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view after = name.substr(dot + 1);
  if (after.find_first_of("/\\:") != std::string_view::npos) return {};
  return std::string(after);
}

Picture LoadPicture(const std::string& name) {
  const std::string extension = ExtensionOf(name);
  const bool png = EqualsIgnoringCase(extension, "png");
  if (!png && !EqualsIgnoringCase(extension, "bmp")) {
    throw Error("Unknown picture file extension (." + extension + ")");
  }
  const std::vector<std::uint8_t> bytes = ReadWholeFile(name);
  return png ? DecodePng(bytes) : DecodeBmp(bytes);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const auto cannotCreate = [&] { return Error("Cannot create file " + path); };
  if (path.find('\0') != std::string::npos) throw cannotCreate();  // see ReadWholeFile
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) throw cannotCreate();

  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = folder + "." + base + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw cannotCreate();
  const auto fail = [&](Error error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw error;
  };
  if (::fchmod(fd, ModeForNewFile(path)) != 0) fail(cannotCreate());
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) fail(Error("Stream write error"));
  if (::close(fd) != 0) {
    ::unlink(temporary.c_str());
    throw Error("Stream write error");
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw cannotCreate();
  }
  // The rename itself lives in the folder: flushing the folder keeps it over a power failure.
  // The target is complete by now either way, so a folder that cannot be flushed (some file
  // systems refuse) is no failure of the write.
  const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
}

void WriteListFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  WriteFileAtomically(path, text);
}

void WritePictureFile(const std::string& path, const Picture& picture) {
  const bool png = EqualsIgnoringCase(ExtensionOf(path), "png");
  const std::vector<std::uint8_t> bytes = png ? EncodePng(picture) : EncodeBmp(picture);
  WriteFileAtomically(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

void SaveResultsToFolder(const std::string& folder, const std::vector<std::string>& coefficients,
                         const std::vector<std::string>& segments) {
  WriteListFile(JoinPath(folder, kCoefficientFileName), coefficients);
  WriteListFile(JoinPath(folder, kSegmentFileName), segments);
}

std::string FolderOfConfirmedName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {};
  return name.substr(0, slash + 1);
}

}  // namespace daljice
