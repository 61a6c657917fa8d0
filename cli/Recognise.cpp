// One picture of razpoznaj: loaded, run (RunPicture), reported and written.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>
#include <system_error>

#include "cli/Jobs.h"
#include "cli/PictureFiles.h"
#include "cli/Progress.h"
#include "cli/Report.h"
#include "drawing/RunWarnings.h"
#include "files/FileActions.h"
#include "surface/Error.h"

namespace daljice {
namespace {

namespace fs = std::filesystem;

void CreateFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw Error("Cannot create folder " + folder + ": " + error.message());
}

// Each asked-for output of the outputs table, then the saved lists; the failures, in that order.
// A run that stopped with an error writes nothing: its outputs would pass for complete ones and
// replace older complete ones. An output that fails leaves the others to be tried, so each file
// holds this run or, where it could not be written, what it held before.
std::vector<Failure> WriteOutputs(const OutputOptions& outputOptions, const Job& job, const PictureRun& run, Outcome& outcome) {
  std::vector<Failure> failures;
  if (run.error) return failures;
  const auto attempt = [&](const std::function<void()>& step) {
    if (std::optional<Failure> failure = FailureOf(step)) failures.push_back(std::move(*failure));
  };
  const OutputContext context{run, outputOptions};
  for (std::size_t row = 0; row < kOutputs.size(); ++row) {
    const std::string& file = job.outputs[row];
    if (file.empty()) continue;
    attempt([&] {
      if (job.pictureFolders) CreateFolder(fs::path(file).parent_path().string());
      const std::string bytes = kOutputs[row].write(context, file);
      if (file == kStandardStream) {
        outcome.standardOutput = bytes;
      } else {
        WriteFileAtomically(file, bytes);
      }
    });
  }
  if (!job.saveFolder.empty()) {
    attempt([&] {
      CreateFolder(job.saveFolder);
      SaveResultsToFolder(job.saveFolder, run.window->coefficientLines, run.window->segmentLines);
    });
  }
  return failures;
}

// Every output reads the picture's colours (the painted picture, the overlay, the vector
// drawings' inks): only a run that writes none may read its picture as greys alone.
bool AnyOutput(const Job& job) {
  return std::any_of(job.outputs.begin(), job.outputs.end(), [](const std::string& file) { return !file.empty(); });
}

bool ReadsOriginal(const Job& job) {
  for (std::size_t row = 0; row < kOutputs.size(); ++row) {
    if (!job.outputs[row].empty() && kOutputs[row].readsOriginal) return true;
  }
  return false;
}

// The lists, or the JSON object, of a run; `outputError` is an output's failure after the run.
std::string ResultText(const Options& options, const Job& job, bool batch, const PictureRun& run,
                       const PictureFacts& facts, double usedDpi,
                       const std::vector<std::string>& warnings, const std::optional<Failure>& outputError) {
  if (options.json) {
    JsonMembers result = ResultJson(job.picture, run, options.request.preset);
    if (facts.pages > 0) result.Set("pages", facts.pages);  // a TIFF file's only
    if (usedDpi > 0) result.Set("dpi", usedDpi);            // only where it made the scale
    // A run's own error comes first; an output that failed after a good run is the error.
    if (run.error) {
      result.Set("error", *run.error);
    } else if (outputError) {
      result.Set("error", outputError->message);
    }
    if (!warnings.empty()) result.Set("warnings", warnings);
    std::string text = result.Dump();
    text += '\n';
    return text;
  }
  std::string out;
  if (batch) out += EscapeControlCharacters(*job.picture) + ":\n";
  for (const std::string& line : run.window->coefficientLines) out += line + "\n";
  for (const std::string& line : run.window->segmentLines) out += line + "\n";
  return out;
}

}  // namespace

Outcome Recognise(const Options& options, const Job& job, bool batch, WorkingTables& tables) {
  Outcome outcome;
  const auto fail = [&](const Failure& failure) {
    outcome.err += FailureLine(job.picture, failure);
    outcome.failed = true;
  };

  // A failure before the run (the picture cannot be loaded, or held) gives no lists.
  const auto failBeforeRun = [&](const Failure& failure) {
    fail(failure);
    if (options.json) {
      outcome.out = ErrorJson(job.picture, failure.message);
    } else if (batch) {
      outcome.out = EscapeControlCharacters(*job.picture) + ":\n";
    }
    return outcome;
  };
  // A picture the run reads as greys alone is decoded straight into them: a quarter of the memory.
  const bool grey = job.picture && ReadsGreyOnly(options.request) && !AnyOutput(job);
  Picture picture;
  GreyPlane greys;
  PictureFacts facts;
  if (const auto error = FailureOf([&] {
        if (!job.picture) {
          picture = DefaultPicture();
          return;
        }
        ReadChoices choices{options.page};
        choices.grey = grey;
        ReadPicture read = LoadNamedPicture(*job.picture, choices);
        picture = std::move(read.picture);
        greys = std::move(read.grey);
        facts = read.facts;
      })) {
    return failBeforeRun(*error);
  }

  // A single picture's long run shows its progress; a batch has its bar instead.
  RunStatus status(!batch && ::isatty(STDERR_FILENO), options.request.pairDistance == 0);
  std::optional<PictureRun> run;
  if (const auto error = FailureOf([&] {
        const auto onPump = [&](const MemoryWindow& window) {
          status.Update(window.caption, window.pointCounter, window.pairCounter);
        };
        run = grey ? RunPicture(std::move(greys), options.request, tables, onPump)
                   : RunPicture(std::move(picture), options.request, tables, ReadsOriginal(job), onPump);
      })) {
    return failBeforeRun(*error);
  }
  status.Finish();
  if (run->error) fail({*run->error});
  if (options.timings) outcome.err += TimingsText(WhoOf(job.picture), *run);
  const std::vector<std::string> warnings = RunWarnings(*run, OptionSpelling::CommandLine);
  for (const std::string& warning : warnings) outcome.err += "razpoznaj: " + WhoOf(job.picture) + warning + "\n";
  double usedDpi = 0;
  const OutputOptions outputOptions = OutputOptionsFor(options, facts.dpi, usedDpi);
  const std::vector<Failure> outputErrors = WriteOutputs(outputOptions, job, *run, outcome);
  for (const Failure& failure : outputErrors) fail(failure);
  const std::optional<Failure> outputError =
      outputErrors.empty() ? std::nullopt : std::optional<Failure>(outputErrors.front());
  outcome.out = ResultText(options, job, batch, *run, facts, usedDpi, warnings, outputError);
  return outcome;
}

}  // namespace daljice
