// razpoznaj: the recognition on the command line, over the same core and file code as the window.
//
//   razpoznaj [options] [PICTURE.bmp ...]
//
// Without a picture it runs on the built-in one. Several pictures are recognised each on its own,
// as if freshly loaded, possibly several at once (-j), with the output in the order given.
// Exit status: 0 success, 1 a picture could not be loaded or its run stopped with an error (the
// message on stderr), 2 a usage error.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "files/FileActions.h"
#include "cli/Overlay.h"
#include "recognition/MemoryWindow.h"
#include "recognition/RecognitionRun.h"
#include "surface/Error.h"

namespace {

namespace fs = std::filesystem;
using daljice::kSettingCount;
using daljice::kSettings;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct Options {
  std::vector<std::string> pictures;
  std::array<std::string, kSettingCount> settings;
  bool json = false;
  std::string saveFolder;
  std::string markedFile;
  std::string overlayFile;
  int jobs = 0;  // 0: one per core
  bool exact = false;
  bool timings = false;
};

// Where one picture's outputs go.
struct Job {
  std::optional<std::string> picture;  // none: the built-in picture
  std::string saveFolder;
  std::string markedFile;
  std::string overlayFile;
};

// What one picture's recognition printed, ready to be written in order.
struct Outcome {
  std::string out;
  std::string err;
  bool failed = false;
};

// A setting on the command line is a whole number with an optional sign, within 32 bits.
std::string CheckWholeNumber(const std::string& text) {
  const std::size_t start = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (start == text.size()) return "must be a whole number";
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return "must be a whole number";
  }
  long long value = 0;
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  const auto result = std::from_chars(first, text.data() + text.size(), value);
  if (result.ec != std::errc() || value < -2147483648LL || value > 2147483647LL) {
    return "must be a whole number within -2147483648..2147483647";
  }
  return {};
}

nlohmann::json ResultJson(const Job& job, const daljice::MemoryWindow& window,
                          const daljice::WorkingTables& tables) {
  nlohmann::json lines = nlohmann::json::array();
  for (int k = 1; k <= tables.lines.Count(); ++k) {
    const daljice::Line& line = tables.lines[k];
    lines.push_back({{"a", static_cast<double>(line.a.Load())},
                     {"b", static_cast<double>(line.b.Load())},
                     {"votes", line.votes}});
  }
  nlohmann::json segments = nlohmann::json::array();
  for (const daljice::Segment& s : window.segments) {
    segments.push_back({{"start", {s.startX, s.startY}}, {"end", {s.endX, s.endY}}});
  }
  nlohmann::json result = {
      {"width", window.picture.Width()},   {"height", window.picture.Height()},
      {"points", tables.points.Count()},   {"pairs", tables.pairs.Count()},
      {"caption", window.caption},         {"label1", window.label1},
      {"label2", window.label2},           {"memo1", window.memo1},
      {"memo2", window.memo2},             {"lines", lines},
      {"segments", segments},
  };
  if (job.picture) result["file"] = *job.picture;
  return result;
}

std::vector<daljice::OverlayLine> OverlayLinesOf(const daljice::WorkingTables& tables) {
  std::vector<daljice::OverlayLine> lines;
  for (int k = 1; k <= tables.lines.Count(); ++k) {
    lines.push_back({static_cast<double>(tables.lines[k].a.Load()),
                     static_cast<double>(tables.lines[k].b.Load())});
  }
  return lines;
}

std::string TimingsText(const std::string& who, const daljice::StageTimings& t) {
  char text[256];
  const auto ms = [](double seconds) { return seconds * 1e3; };
  std::snprintf(text, sizeof text,
                "razpoznaj: %stimings: scan %.2f ms, pairs %.2f ms, frequency %.2f ms, grouping %.2f ms, "
                "tracing %.2f ms, total %.2f ms\n",
                who.c_str(), ms(t.scan), ms(t.pairs), ms(t.frequency), ms(t.grouping), ms(t.tracing),
                ms(t.scan + t.pairs + t.frequency + t.grouping + t.tracing));
  return text;
}

// Recognises one picture on a fresh window with the given tables. Nothing here throws: every
// failure becomes the outcome's message.
Outcome Recognise(const Options& options, const Job& job, bool batch, daljice::WorkingTables& tables) {
  Outcome outcome;
  const std::string who = job.picture && batch ? *job.picture + ": " : "";
  const auto fail = [&](const std::string& message) {
    outcome.err += "razpoznaj: " + who + message + "\n";
    outcome.failed = true;
  };

  daljice::Picture picture;
  try {
    picture = job.picture ? daljice::LoadPicture(*job.picture) : daljice::DefaultPicture();
  } catch (const daljice::Error& error) {
    fail(error.what());
    if (options.json) {
      nlohmann::json result = {{"error", error.what()}};
      if (job.picture) result["file"] = *job.picture;
      outcome.out = result.dump() + "\n";
    } else if (batch) {
      outcome.out = *job.picture + ":\n";
    }
    return outcome;
  }

  const daljice::Picture original = job.overlayFile.empty() ? daljice::Picture() : picture;
  daljice::MemoryWindow window(std::move(picture));
  for (const auto& info : kSettings) {
    const std::string& text = options.settings[static_cast<int>(info.setting)];
    if (!text.empty()) window.Field(info.setting) = text;
  }
  std::optional<std::string> runError;
  daljice::StageTimings timings;
  daljice::RunOptions runOptions;
  runOptions.pairs = options.exact ? daljice::PairPath::Exact : daljice::PairPath::Fast;
  runOptions.timings = &timings;
  try {
    daljice::RecognitionRun(window, tables, runOptions);
  } catch (const daljice::Error& error) {
    runError = error.what();
    fail(error.what());
  }
  if (options.timings) outcome.err += TimingsText(who, timings);

  if (options.json) {
    nlohmann::json result = ResultJson(job, window, tables);
    if (runError) result["error"] = *runError;
    outcome.out = result.dump() + "\n";
  } else {
    if (batch) outcome.out += *job.picture + ":\n";
    for (const std::string& line : window.memo1) outcome.out += line + "\n";
    for (const std::string& line : window.memo2) outcome.out += line + "\n";
  }

  try {
    if (!job.markedFile.empty()) daljice::WritePictureFile(job.markedFile, window.picture);
    if (!job.overlayFile.empty()) {
      daljice::WritePictureFile(job.overlayFile, daljice::DrawOverlay(original, OverlayLinesOf(tables), window.segments));
    }
    // Results of a run that stopped half-way are not saved: they would pass for complete ones.
    if (!job.saveFolder.empty() && !runError) {
      if (batch) fs::create_directories(job.saveFolder);
      daljice::SaveResultsToFolder(job.saveFolder, window.memo1, window.memo2);
    }
  } catch (const daljice::Error& error) {
    fail(error.what());
  } catch (const fs::filesystem_error&) {
    fail("Cannot create file " + job.saveFolder);
  }
  return outcome;
}

std::string StemOf(const std::string& name) { return fs::path(name).stem().string(); }

// One job per picture; with several pictures each output goes under its picture's name.
std::vector<Job> JobsOf(const Options& options, std::string& usageError) {
  std::vector<Job> jobs;
  if (options.pictures.empty()) {
    jobs.push_back({std::nullopt, options.saveFolder, options.markedFile, options.overlayFile});
    return jobs;
  }
  const bool batch = options.pictures.size() > 1;
  std::map<std::string, std::string> stems;
  for (const std::string& picture : options.pictures) {
    Job job{picture, options.saveFolder, options.markedFile, options.overlayFile};
    if (batch) {
      const std::string stem = StemOf(picture);
      const auto [it, fresh] = stems.emplace(stem, picture);
      if (!fresh && (!options.saveFolder.empty() || !options.markedFile.empty() || !options.overlayFile.empty())) {
        usageError = "pictures " + it->second + " and " + picture + " would write to the same place (" + stem + ")";
      }
      const auto under = [&](const std::string& folder, const std::string& name) {
        return folder.empty() ? std::string() : (fs::path(folder) / name).string();
      };
      job.saveFolder = under(options.saveFolder, stem);
      job.markedFile = under(options.markedFile, stem + ".bmp");
      job.overlayFile = under(options.overlayFile, stem + ".bmp");
    }
    jobs.push_back(job);
  }
  return jobs;
}

class ProgressBar {
 public:
  ProgressBar(std::size_t total, bool shown) : total_(total), shown_(shown) { Draw(); }
  void Step() {
    std::lock_guard<std::mutex> guard(lock_);
    ++done_;
    Draw();
    if (shown_ && done_ == total_) std::fputs("\n", stderr);
  }

 private:
  void Draw() {
    if (!shown_) return;
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(kWidth * done_ / total_);
    std::fprintf(stderr, "\r[%s%s] %zu/%zu", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, '.').c_str(), done_, total_);
    std::fflush(stderr);
  }
  std::size_t total_;
  std::size_t done_ = 0;
  bool shown_;
  std::mutex lock_;
};

// Runs the jobs on `workers` threads, each with its own working tables, and writes every outcome
// as soon as all before it are written.
int RunJobs(const Options& options, const std::vector<Job>& jobs) {
  const bool batch = jobs.size() > 1;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers =
      std::min<std::size_t>(jobs.size(), options.jobs > 0 ? static_cast<std::size_t>(options.jobs) : cores);
  std::vector<std::optional<Outcome>> outcomes(jobs.size());
  std::mutex lock;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0};
  ProgressBar progress(jobs.size(), batch && ::isatty(STDERR_FILENO));

  auto work = [&] {
    auto tables = std::make_unique<daljice::WorkingTables>();
    for (std::size_t i; (i = next++) < jobs.size();) {
      Outcome outcome = Recognise(options, jobs[i], batch, *tables);
      progress.Step();
      std::lock_guard<std::mutex> guard(lock);
      outcomes[i] = std::move(outcome);
      ready.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < workers; ++t) threads.emplace_back(work);

  bool anyFailed = false;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::unique_lock<std::mutex> guard(lock);
    ready.wait(guard, [&] { return outcomes[i].has_value(); });
    const Outcome outcome = std::move(*outcomes[i]);
    guard.unlock();
    std::cout << outcome.out << std::flush;
    std::cerr << outcome.err << std::flush;
    anyFailed = anyFailed || outcome.failed;
  }
  for (std::thread& thread : threads) thread.join();
  return anyFailed ? kExitFailed : 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Finds straight line segments in BMP pictures: collects the black pixels, counts the "
               "lines through every pair of them, merges the strongest into averaged lines and "
               "traces each line to list where its segments start and end."};
  app.set_version_flag("--version", std::string("razpoznaj ") + DALJICE_VERSION);
  app.footer("Black means exactly 0,0,0. Output: the coefficient lines (\"a=90, b=-184\") and then "
             "the segment lines (\"Z: X=184,Y=30\", \"K: X=184,Y= 257\"). Exit status 0 on "
             "success, 1 when a picture failed, 2 on a usage error.");
  Options options;
  app.add_option("pictures", options.pictures,
                 "BMP pictures to recognise, each on its own (default: the built-in 400 x 300 "
                 "picture with one vertical segment)");
  for (const auto& info : kSettings) {
    const std::string name = "--" + std::string(info.option);
    std::string& target = options.settings[static_cast<int>(info.setting)];
    app.add_option(name, target, std::string(info.help) + " Default " + std::string(info.defaultText) + ".")
        ->type_name("N")
        ->check(CLI::Validator(CheckWholeNumber, "N"));
  }
  app.add_flag("--json", options.json,
               "Print one JSON object per picture (JSON Lines) with the counters, captions, lists, "
               "lines with their votes, and segments");
  app.add_option("--save", options.saveFolder,
                 "Also write a-b.txt and Koordinate.txt into this folder (with several pictures: "
                 "into DIR/<picture name>/)")
      ->type_name("DIR");
  app.add_option("--marked", options.markedFile,
                 "Also write the painted picture (red, yellow and blue marks) as a 24-bit BMP "
                 "(with several pictures: a folder receiving <picture name>.bmp)")
      ->type_name("FILE.bmp");
  app.add_option("--overlay", options.overlayFile,
                 "Also write the original picture with the averaged lines in grey and the listed "
                 "segments in green (with several pictures: a folder receiving <picture name>.bmp)")
      ->type_name("FILE.bmp");
  app.add_flag("--exact", options.exact,
               "Compute every pair with the plain extended-precision transform instead of the fast "
               "path (same results, many times slower; for checking)");
  app.add_flag("--timings", options.timings, "Print the time of each stage to stderr");
  app.add_option("-j,--jobs", options.jobs, "Recognise this many pictures at once (default: one per core)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsage;
  }
  std::string usageError;
  const std::vector<Job> jobs = JobsOf(options, usageError);
  if (!usageError.empty()) {
    std::cerr << "razpoznaj: " << usageError << "\nRun with --help for more information.\n";
    return kExitUsage;
  }
  return RunJobs(options, jobs);
}
