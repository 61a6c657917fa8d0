#pragma once
// razpoznaj's options: what the command line asked for, parsed and checked as a whole. Each
// option is registered once with its help (HelpText makes --help from the registrations); the
// settings come from the settings table, the outputs from the outputs table (Outputs.h).
#include <optional>
#include <string>
#include <vector>

#include "cli/Outputs.h"
#include "drawing/PictureRun.h"

namespace daljice {

inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Options {
  std::vector<std::string> pictures;
  RunRequest request;            // the run of each picture, --drawing's preset applied
  bool json = false;
  std::string saveFolder;
  OutputFiles outputs;           // one file (or folder) per row of kOutputs
  OutputOptions outputOptions;   // what shapes the outputs
  int jobs = 0;                  // 0: one per core
  bool scaleStated = false;      // --scale was given
  double dpi = 0;                // --dpi: the pictures' resolution whatever they state; 0 none
  int page = 0;                  // --page N less one: the page of a TIFF file read, 0 the first
  bool timings = false;

  // An output goes to standard output; the lists then go to standard error.
  bool AnyToStandardOutput() const;
};

// Parses the command line into `options`. Nothing: go on. Otherwise the exit status, after the
// help, the version or a usage error ("razpoznaj: ... (see razpoznaj --help)") was printed.
std::optional<int> ParseCommandLine(int argc, char** argv, Options& options);

// The outputs' options for one picture: with --units of a length and no --scale, the scale is the
// picture's own, DXF units per pixel = units per inch / dpi, by --dpi or else the resolution the
// file states (`statedDpi`, 0 when none). `usedDpi` is set to the resolution taken, 0 when none.
OutputOptions OutputOptionsFor(const Options& options, double statedDpi, double& usedDpi);

// What is wrong with the options as a whole, "" when nothing is.
std::string CheckOptions(const Options& options);

}  // namespace daljice
