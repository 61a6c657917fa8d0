#include "cli/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string_view>
#include <system_error>

namespace daljice {
namespace {

bool reported = false;

}  // namespace

void GuardStandardDescriptors() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int standIn = ::open("/dev/null", O_RDONLY);
    if (standIn >= 0 && standIn != fd) {
      ::dup2(standIn, fd);
      ::close(standIn);
    }
  }
}

void Report(int error) {
  reported = true;
  std::cout.setstate(std::ios::badbit);
  std::cerr << "razpoznaj: Cannot write standard output: " << std::generic_category().message(error == 0 ? EIO : error)
            << "\n"
            << std::flush;
}

bool WriteStandardOutput(std::string_view text) {
  if (reported) return false;
  errno = 0;
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size())).flush();
  if (std::cout) return true;
  Report(errno);  // the failed write's, taken before anything else can set it
  return false;
}

bool FlushStandardOutput() {
  if (reported) return false;
  // A write that failed before (a library's, such as the help's) left its reason in errno, as far
  // as nothing has set it since.
  const bool failedBefore = !std::cout;
  const int before = errno;
  errno = 0;
  std::cout.flush();
  if (std::cout && !failedBefore && std::fflush(stdout) == 0) return true;
  Report(errno != 0 ? errno : before);
  return false;
}

void NoteStandardOutputReported() { reported = true; }

}  // namespace daljice
