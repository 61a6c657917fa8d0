// Preloaded into razpoznaj by the kill loop (LD_PRELOAD): counts the calls that put a file on
// disk (write, fsync, fdatasync, rename, renameat2) and kills the process with SIGKILL on call number
// DALJICE_KILL_AT, before the call happens. So kill point N shows the state after N - 1 calls.
//
// DALJICE_WRITE_CHUNK, when set, passes at most that many bytes to each write: the writer then
// sees short writes and loops, and the loop gets kill points in the middle of a file, not only
// between files.
//
// Built without sanitizers: under AddressSanitizer this library is found before the runtime's own
// interceptors, and RTLD_NEXT hands each call on to them.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

long FromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  return text == nullptr ? 0 : std::atol(text);
}

std::atomic<long> calls{0};

void Count() {
  static const long killAt = FromEnvironment("DALJICE_KILL_AT");
  if (++calls == killAt) {
    ::kill(::getpid(), SIGKILL);
    for (;;) ::pause();  // SIGKILL cannot be caught; this only keeps the call from going on
  }
}

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  static const long chunk = FromEnvironment("DALJICE_WRITE_CHUNK");
  Count();
  if (chunk > 0 && size > static_cast<size_t>(chunk)) size = static_cast<size_t>(chunk);
  return real(fd, buffer, size);
}

int fsync(int fd) {
  static const auto real = Next<int (*)(int)>("fsync");
  Count();
  return real(fd);
}

int fdatasync(int fd) {
  static const auto real = Next<int (*)(int)>("fdatasync");
  Count();
  return real(fd);
}

int rename(const char* from, const char* to) {
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  Count();
  return real(from, to);
}

// The saved lists swap the first target with its temporary (RENAME_EXCHANGE).
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
  static const auto real = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  Count();
  return real(fromFolder, from, toFolder, to, flags);
}

}  // extern "C"
