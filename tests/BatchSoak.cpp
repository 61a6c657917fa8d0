// batch_soak: a long batch through razpoznaj -j 2, watching the process for growth and its output
// for missing or misplaced results.
//
//   batch_soak [--pictures N] [--jobs J] [FOLDER]
//
// Writes N small pictures (default 10000; 40 x 32, each with one horizontal segment in a row that
// depends on its number) into FOLDER (default: a new folder under /tmp, removed afterwards), runs
// razpoznaj --json -j J (default 2) on all of them, and samples the process's resident memory
// and open file descriptors from /proc as its results arrive (start and end: at result 100 and
// at the last tenth). Checks that there is one result per picture, in the order given, each with
// its own row. Exits 1 on any missing, misplaced or wrong result.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ProcessFigures.h"
#include "TestPictures.h"
#include "surface/BmpFile.h"

namespace fs = std::filesystem;
using daljice::testing_soak::OpenDescriptors;
using daljice::testing_soak::ResidentKiB;

int RowOf(int picture) { return 1 + picture % 30; }

int main(int argc, char** argv) {
  int pictures = 10000, jobs = 2;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--pictures" && i + 1 < argc) pictures = std::atoi(argv[++i]);
    else if (argument == "--jobs" && i + 1 < argc) jobs = std::atoi(argv[++i]);
    else folder = argument;
  }
  const bool own = folder.empty();
  if (own) {
    char name[] = "/tmp/batch-soak-XXXXXX";
    if (::mkdtemp(name) == nullptr) return 2;
    folder = name;
  }
  std::vector<std::string> names;
  for (int i = 0; i < pictures; ++i) {
    daljice::Picture picture(40, 32, daljice::kWhite);
    daljice::testing_pictures::BlackRow(picture, RowOf(i), 5, 34);
    const auto bytes = daljice::EncodeBmp(picture);
    names.push_back(folder + "/p" + std::to_string(i) + ".bmp");
    std::ofstream(names.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  int out[2];
  if (::pipe(out) != 0) return 2;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<std::string> arguments{RAZPOZNAJ_PATH, "--json", "-j", std::to_string(jobs)};
    arguments.insert(arguments.end(), names.begin(), names.end());
    std::vector<char*> argvOut;
    for (std::string& a : arguments) argvOut.push_back(a.data());
    argvOut.push_back(nullptr);
    ::execv(argvOut[0], argvOut.data());
    ::_exit(127);
  }
  ::close(out[1]);
  FILE* results = ::fdopen(out[0], "r");
  int seen = 0, wrong = 0;
  long firstRss = -1, lastRss = -1, firstFds = -1, lastFds = -1, peakRss = 0;
  char* line = nullptr;
  size_t capacity = 0;
  while (::getline(&line, &capacity, results) > 0) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    const bool right = !j.is_discarded() && seen < pictures && j.value("file", "") == names[seen] &&
                       j["segments"].size() == 1 && j["segments"][0]["start"][1] == RowOf(seen);
    if (!right && wrong++ < 5) std::fprintf(stderr, "batch_soak: result %d: %s", seen, line);
    ++seen;
    // The start is taken once both workers have touched their tables, the end while both still
    // hold them: a worker frees its tables when it runs out of pictures, and the results read
    // here lag behind the work by up to a few hundred pictures.
    const int start = std::min(100, pictures / 2), end = std::max(start, pictures - pictures / 10);
    if (seen == start || seen % 1000 == 0 || seen == end) {
      const long rss = ResidentKiB(pid), fds = OpenDescriptors(pid);
      if (seen == start) firstRss = rss, firstFds = fds;
      if (seen <= end) lastRss = rss, lastFds = fds;
      peakRss = std::max(peakRss, rss);
      std::printf("result %5d  VmRSS %7ld KiB  fds %3ld\n", seen, rss, fds);
      std::fflush(stdout);
    }
  }
  std::free(line);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::printf("%d pictures, %d results, %d wrong or out of order; exit status %d; VmRSS %ld -> %ld KiB "
              "(peak sampled %ld), fds %ld -> %ld\n",
              pictures, seen, wrong, WIFEXITED(status) ? WEXITSTATUS(status) : -1, firstRss, lastRss, peakRss,
              firstFds, lastFds);
  if (own) fs::remove_all(folder);
  return seen == pictures && wrong == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
