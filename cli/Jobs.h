#pragma once
// razpoznaj's plan and its running: one job per picture, each recognised on its own as if freshly
// loaded, several at once (-j), the output printed in the order given.
#include <optional>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "recognition/Tables.h"

namespace daljice {

// Where one picture's outputs go.
struct Job {
  std::optional<std::string> picture;  // none: the built-in picture
  std::string saveFolder;
  OutputFiles outputs;
  bool pictureFolders = false;  // several pictures: the output files' folders are created
};

// What one picture's recognition printed, ready to be written in order.
struct Outcome {
  std::string out;             // the lists or the JSON object
  std::string err;             // failure, warning and timing lines
  std::string standardOutput;  // the bytes of an output written to "-"
  bool failed = false;
};

// One job per picture; with several pictures each output goes under its picture's name, in the
// output's folder with the format's extension (DIR/<name>.svg). A name two pictures would share
// sets `usageError`.
std::vector<Job> JobsOf(const Options& options, std::string& usageError);

// Recognises one picture on a fresh window with the given tables and writes its outputs. Nothing
// here throws: every failure becomes the outcome's message.
Outcome Recognise(const Options& options, const Job& job, bool batch, WorkingTables& tables);

// Runs the jobs on worker threads, each with its own working tables, and writes every outcome as
// soon as all before it are written. The exit status: kExitFailed when a picture failed.
int RunJobs(const Options& options, const std::vector<Job>& jobs);

}  // namespace daljice
