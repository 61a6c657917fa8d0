#include "files/FileActions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/fs.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "files/PictureFormat.h"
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

std::string ReasonOf(int error) { return std::generic_category().message(error); }

Error CannotCreate(const std::string& path, const std::string& reason) {
  const std::string message = "Cannot create file " + path;
  return Error(message, message + ": " + reason);
}
Error CannotWrite(const std::string& path, const std::string& reason) {
  return Error("Stream write error", "Cannot write file " + path + ": " + reason);
}
constexpr char kNulInName[] = "the name holds a NUL byte";

PictureBytes ReadWholeFile(const std::string& name) {
  // The system would stop the name at a NUL and open another file than the one named. The name
  // goes into the message escaped: a message is C text, which would end at the NUL.
  if (name.find('\0') != std::string::npos) throw CannotOpenFile(EscapeControlCharacters(name), kNulInName);
  // Without O_NONBLOCK, opening a FIFO waits for a writer forever; anything but a regular file
  // is refused below anyway, and reads of a regular file never block.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw CannotOpenFile(name, ReasonOf(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const std::string reason = S_ISDIR(info.st_mode) ? ReasonOf(EISDIR) : "Not a regular file";
    ::close(fd);
    throw CannotOpenFile(name, reason);
  }
  PictureBytes bytes;
  if (!ReadPictureFile(fd, static_cast<std::size_t>(info.st_size), bytes)) {
    const int error = errno;
    ::close(fd);
    throw CannotOpenFile(name, ReasonOf(error));
  }
  ::close(fd);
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

bool ReadPictureBytes(int fd, std::size_t size, PictureBytes& bytes, std::size_t limit) {
  // Read straight into the bytes, as many as the file says it holds and then a chunk at a time
  // while it still gives more (a file may grow while it is read, and a pipe says nothing): a
  // picture is megabytes, and a copy through a buffer cost more than the read. One byte more than
  // the file holds lets the read that finds its end do so without growing (and so moving) the
  // bytes.
  std::size_t filled = bytes.size();
  constexpr std::size_t kChunk = 1 << 16;
  limit = std::min(limit, kMaxPictureFileBytes);
  if (filled >= limit) return true;
  bytes.resize(std::max(filled, std::min(size, limit - 1) + 1));
  while (true) {
    if (filled == bytes.size()) {
      if (filled == limit) break;
      bytes.resize(std::min(filled + kChunk, limit));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return true;
}

bool ReadPictureFile(int fd, std::size_t size, PictureBytes& bytes) {
  if (!ReadPictureBytes(fd, std::min(size, kPictureHeadBytes), bytes, kPictureHeadBytes)) return false;
  if (bytes.size() < kPictureHeadBytes) return true;  // the whole file
  return ReadPictureBytes(fd, size, bytes, PictureBytesAtMost(bytes, kMaxPictureFileBytes));
}

Picture LoadPicture(const std::string& name) { return LoadPictureFile(name).picture; }

ReadPicture LoadPictureFile(const std::string& name, const ReadChoices& choices) {
  const std::string extension = ExtensionOf(name);
  if (const std::optional<PictureFormat> named = FormatOfExtension(extension)) {
    return DecodePicture(ReadWholeFile(name), *named, choices);
  }
  // A name of another kind is refused as the window always refused it, unless its content is a
  // picture after all, or says what it is.
  const Error unknown("Unknown picture file extension (." + extension + ")");
  PictureBytes bytes;
  try {
    bytes = ReadWholeFile(name);
  } catch (const Error&) {
    throw unknown;
  }
  if (FormatOfContent(bytes)) return DecodePicture(bytes, PictureFormat::Bmp, choices);
  if (const std::string other = OtherKindOf(bytes, true); !other.empty()) throw Error(other);
  throw unknown;
}

namespace {

std::string ListText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// The folder part of a path, with its final "/" ("" for a name alone), and the name after it.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Where a write to `path` lands: `path` itself, or the file its symbolic links lead to (a link
// that leads nowhere yet, to the name it leads to), so the link stays and its file is replaced.
// Only a regular file is ever replaced: a device, FIFO or socket under the name is not ours to
// turn into a file (as root, "/dev/full" would otherwise become one), and is refused. Errors name
// `path`, the name the user gave.
std::string TargetOf(const std::string& path) {
  constexpr int kMostLinks = 40;  // as the system's own limit on a name's links
  std::string current = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) return current;  // a new file; a missing folder fails at its creation
      throw CannotCreate(path, ReasonOf(errno));
    }
    if (S_ISREG(info.st_mode)) return current;
    if (S_ISDIR(info.st_mode)) throw CannotCreate(path, ReasonOf(EISDIR));
    if (!S_ISLNK(info.st_mode)) throw CannotCreate(path, "Not a regular file");
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0) + 256, '\0');
    const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
    if (length < 0) throw CannotCreate(path, ReasonOf(errno));
    if (static_cast<std::size_t>(length) == link.size()) throw CannotCreate(path, ReasonOf(ENAMETOOLONG));
    // What the link leads to, when it leads anywhere, is looked at whole: a link of /proc/self/fd
    // ("/dev/stdout") reads as "pipe:[123]", the name of nothing, for a pipe.
    if (::stat(current.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      throw CannotCreate(path, S_ISDIR(info.st_mode) ? ReasonOf(EISDIR) : "Not a regular file");
    }
    link.resize(static_cast<std::size_t>(length));
    current = link.front() == '/' ? link : SplitPath(current).first + link;
  }
  throw CannotCreate(path, ReasonOf(ELOOP));
}

// A temporary file beside the file a write to `path` replaces (TargetOf) holding `bytes`, flushed
// to disk and closed: what a rename makes the target. Removed again on any failure.
class Temporary {
 public:
  Temporary(const std::string& path, std::string_view bytes) : path_(path) {
    if (path.find('\0') != std::string::npos) {
      throw CannotCreate(EscapeControlCharacters(path), kNulInName);  // see ReadWholeFile
    }
    target_ = TargetOf(path);
    if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0) {
      throw CannotCreate(path, ReasonOf(errno));
    }
    const auto [folder, base] = SplitPath(target_);
    name_ = folder + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(name_.data());
    if (fd < 0) {
      const int error = errno;
      name_.clear();
      throw CannotCreate(path, ReasonOf(error));
    }
    const auto fail = [&](Error error) {
      ::close(fd);
      Remove();
      throw error;
    };
    if (::fchmod(fd, ModeForNewFile(target_)) != 0) fail(CannotCreate(path, ReasonOf(errno)));
    if (!WriteAll(fd, bytes)) fail(CannotWrite(path, ReasonOf(errno == 0 ? EIO : errno)));
    if (::fsync(fd) != 0) fail(CannotWrite(path, ReasonOf(errno)));
    if (::close(fd) != 0) {
      const int error = errno;
      Remove();
      throw CannotWrite(path, ReasonOf(error));
    }
  }
  ~Temporary() { Remove(); }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  const std::string& Name() const { return name_; }
  // The file the rename replaces.
  const std::string& Target() const { return target_; }
  // The temporary is the target now, or gone: nothing to remove.
  void Release() { name_.clear(); }

 private:
  void Remove() {
    if (!name_.empty()) ::unlink(name_.c_str());
    name_.clear();
  }
  std::string path_;
  std::string target_;
  std::string name_;
};

// The rename itself lives in the folder: flushing the folder keeps it over a power failure. The
// target is complete by now either way, so a folder that cannot be flushed (some file systems
// refuse) is no failure of the write.
void FlushFolderOf(const std::string& path) {
  const std::string folder = SplitPath(path).first;
  const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
}

void RenameOver(Temporary& temporary, const std::string& path) {
  if (::rename(temporary.Name().c_str(), temporary.Target().c_str()) != 0) throw CannotCreate(path, ReasonOf(errno));
  temporary.Release();
}

// An advisory lock on a folder (flock on the folder itself, so no lock file is left behind) for
// as long as it lives. Saves into one folder by two processes, or two threads, take turns. A
// folder that cannot be opened for reading (a folder with write but no read permission) is saved
// into without the lock.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  Temporary temporary(path, bytes);
  RenameOver(temporary, path);
  FlushFolderOf(temporary.Target());
}

void WriteListFile(const std::string& path, const std::vector<std::string>& lines) {
  WriteFileAtomically(path, ListText(lines));
}

void WritePictureFile(const std::string& path, const Picture& picture) {
  const bool png = EqualsIgnoringCase(ExtensionOf(path), "png");
  const std::vector<std::uint8_t> bytes = png ? EncodePng(picture) : EncodeBmp(picture);
  WriteFileAtomically(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

void SaveResultsToFolder(const std::string& folder, const std::vector<std::string>& coefficients,
                         const std::vector<std::string>& segments) {
  const std::string first = JoinPath(folder, kCoefficientFileName);
  const std::string second = JoinPath(folder, kSegmentFileName);
  // A second save into this folder, by this process or another, waits here for the first.
  const FolderLock lock(folder);
  // Both temporaries complete before either target changes.
  Temporary firstTemporary(first, ListText(coefficients));
  Temporary secondTemporary(second, ListText(segments));
  // A folder, device or link to one under either name was refused with its temporary, before
  // either target changed.
  const std::string& firstTarget = firstTemporary.Target();
  const std::string& secondTarget = secondTemporary.Target();
  // The first target is swapped with its temporary where the file system can (its old content
  // then waits under the temporary's name), so a failing second rename can swap it back.
  // A first target that did not exist is removed again instead.
  const bool swapped =
      ::renameat2(AT_FDCWD, firstTemporary.Name().c_str(), AT_FDCWD, firstTarget.c_str(), RENAME_EXCHANGE) == 0;
  const bool wasAbsent = !swapped && errno == ENOENT;
  if (!swapped) RenameOver(firstTemporary, first);
  if (::rename(secondTemporary.Name().c_str(), secondTarget.c_str()) != 0) {
    const int error = errno;
    if (swapped) {
      ::renameat2(AT_FDCWD, firstTemporary.Name().c_str(), AT_FDCWD, firstTarget.c_str(), RENAME_EXCHANGE);
    } else if (wasAbsent) {
      ::unlink(firstTarget.c_str());
    }
    throw CannotCreate(second, ReasonOf(error));
  }
  secondTemporary.Release();
  // Swapped: the temporary holds the old list now, and goes (the destructor removes it).
  FlushFolderOf(firstTarget);
  if (SplitPath(secondTarget).first != SplitPath(firstTarget).first) FlushFolderOf(secondTarget);
}

std::string FolderOfConfirmedName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {};
  return name.substr(0, slash + 1);
}

}  // namespace daljice
