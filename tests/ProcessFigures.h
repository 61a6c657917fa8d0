#pragma once
// Resident memory and open file descriptors of a process, from /proc, for the soak programs.
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace daljice::testing_soak {

// VmRSS in KiB of `pid` ("self" when 0); -1 when it cannot be read.
inline long ResidentKiB(pid_t pid = 0) {
  std::ifstream status("/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The number of open file descriptors of `pid` ("self" when 0; the listing's own included).
inline long OpenDescriptors(pid_t pid = 0) {
  std::error_code error;
  long count = 0;
  for (std::filesystem::directory_iterator it("/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/fd", error), end;
       !error && it != end; it.increment(error)) {
    ++count;
  }
  return error ? -1 : count;
}

}  // namespace daljice::testing_soak
