// razpoznaj: the recognition on the command line, over the same core and file code as the window.
//
//   razpoznaj [options] [PICTURE.bmp ...]
//
// Without a picture it runs on the built-in one; "-" reads a picture (BMP or PNG) from standard
// input. Several
// pictures are recognised each on its own, as if freshly loaded, possibly several at once (-j),
// with the output in the order given. A failure is one line on stderr, "razpoznaj: ", the picture's
// name and the message; a picture that fails, even for want of memory, leaves the others to run.
// Exit status: 0 success, 1 a picture could not be loaded, its run stopped with an error or an
// output could not be written (standard output included), 2 a usage error.
//
// The parts are the library daljice_cli: Options.h (parsing and checks), Jobs.h (the plan and
// its running), Outputs.h (the table of output formats), Report.h (JSON and failure lines).
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <new>

#include "cli/Jobs.h"
#include "cli/Options.h"
#include "cli/StandardOutput.h"

namespace {

// Without a picture the built-in one is recognised, even when standard input holds something: a
// script or a loop may leave any standard input to a program, and reading it by default could wait
// forever or eat the loop's lines. Someone who piped a picture in is told how to have it read.
void WarnOfUnreadInput() {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) return;
  if (S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode) || S_ISSOCK(info.st_mode)) {
    std::cerr << "razpoznaj: no picture named, recognising the built-in one (name - to read standard input)\n";
  }
}

int Main(int argc, char** argv) {
  daljice::Options options;
  if (const std::optional<int> status = daljice::ParseCommandLine(argc, argv, options)) return *status;
  std::string usageError = daljice::CheckOptions(options);
  const std::vector<daljice::Job> jobs = daljice::JobsOf(options, usageError);
  if (!usageError.empty()) {
    std::cerr << "razpoznaj: " << usageError << "\n";
    return daljice::kExitUsage;
  }
  if (options.pictures.empty()) WarnOfUnreadInput();
  return daljice::RunJobs(options, jobs);
}

}  // namespace

int main(int argc, char** argv) {
  // Each picture's failures are caught with it; this is for what lies around them.
  daljice::GuardStandardDescriptors();
  try {
    const int status = Main(argc, argv);
    const bool written = daljice::FlushStandardOutput();
    return written || status != 0 ? status : daljice::kExitFailed;
  } catch (const std::bad_alloc&) {
    std::cerr << "razpoznaj: Out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << "razpoznaj: " << error.what() << "\n";
  }
  return daljice::kExitFailed;
}
