// razpoznaj's option parser over any argument list: the input split at its NUL bytes into at most
// 64 arguments after the program's name, parsed (ParseCommandLine), checked (CheckOptions) and
// planned (JobsOf) as main() does. A usage error, the help and the version are expected outcomes;
// an exception, a crash or undefined behaviour is a finding, and so is a plan that breaks its
// rules: one job per picture (the built-in one when none is named), each writing under its own
// name in a batch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <set>
#include <streambuf>
#include <optional>
#include <algorithm>
#include <string>
#include <vector>

#include "cli/Jobs.h"
#include "cli/Options.h"

namespace {

using namespace daljice;

constexpr std::size_t kMostArguments = 64;

std::vector<std::string> ArgumentsOf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments = {"razpoznaj"};
  std::string current;
  for (std::size_t i = 0; i < size && arguments.size() <= kMostArguments; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (!current.empty() && arguments.size() <= kMostArguments) arguments.push_back(current);
  return arguments;
}

struct Parsed {
  std::optional<int> status;
  std::string usageError;
  std::vector<Job> jobs;
  Options options;
};

Parsed Parse(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  Parsed parsed;
  parsed.status = ParseCommandLine(static_cast<int>(arguments.size()), argv.data(), parsed.options);
  if (parsed.status) return parsed;
  parsed.usageError = CheckOptions(parsed.options);
  parsed.jobs = JobsOf(parsed.options, parsed.usageError);
  return parsed;
}

}  // namespace

// The help and the usage errors are printed; here they would only cost time.
class Discarded : public std::streambuf {
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static Discarded discarded;
  std::cout.rdbuf(&discarded);
  std::cerr.rdbuf(&discarded);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = ArgumentsOf(data, size);
  const Parsed parsed = Parse(arguments);
  if (parsed.status || !parsed.usageError.empty()) return 0;
  const Options& options = parsed.options;
  if (parsed.jobs.size() != std::max<std::size_t>(1, options.pictures.size())) std::abort();
  if (options.pictures.size() > 1) {
    // A batch writes each picture's outputs under a name of its own.
    std::set<std::string> names;
    for (const Job& job : parsed.jobs) {
      for (const std::string& file : job.outputs) {
        if (!file.empty() && !names.insert(file).second) std::abort();
      }
      if (!job.saveFolder.empty() && !names.insert(job.saveFolder).second) std::abort();
    }
  }
  return 0;
}
