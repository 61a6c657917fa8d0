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
// output could not be written, 2 a usage error.
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>

#include "cli/Help.h"
#include "drawing/Overlay.h"
#include "cli/PictureFiles.h"
#include "cli/Progress.h"
#include "files/FileActions.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingPreset.h"
#include "drawing/Hints.h"
#include "drawing/SegmentLines.h"
#include "recognition/MemoryWindow.h"
#include "recognition/RecognitionRun.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"

namespace {

namespace fs = std::filesystem;
using daljice::kSettingCount;
using daljice::kSettings;
using daljice::kStandardStream;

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
  daljice::PointRule points;  // --dark, --thin
  std::string darkText;       // --dark as given: N or auto
  bool darkAuto = false;      // --dark auto: the darkness of each picture's own ink and paper
  int passes = 1;             // --passes
  int pairDistance = 0;       // --pair-distance; 0: every pair
  bool refine = false;        // --refine
  bool drawing = false;       // --drawing: the preset, resolved into the fields above

  // Any drawing option runs the passes of DrawingRun instead of the plain run.
  bool DrawingMode() const { return drawing || refine || passes > 1 || pairDistance > 0; }

  // A picture goes to standard output; the lists then go to standard error.
  bool PictureToStdout() const { return markedFile == kStandardStream || overlayFile == kStandardStream; }
};

// Where one picture's outputs go.
struct Job {
  std::optional<std::string> picture;  // none: the built-in picture
  std::string saveFolder;
  std::string markedFile;
  std::string overlayFile;
  bool pictureFolders = false;  // several pictures: the marked and overlay files' folders are created
};

// What one picture's recognition printed, ready to be written in order.
struct Outcome {
  std::string out;      // the lists or the JSON object
  std::string err;      // failure and timing lines
  std::string picture;  // BMP bytes for standard output
  bool failed = false;
};

// Runs `step`; the message of what it threw, if anything. Running out of memory fails one
// picture, not the program: the memory is free again once the step has unwound.
std::optional<std::string> FailureOf(const std::function<void()>& step) {
  try {
    step();
    return std::nullopt;
  } catch (const daljice::Error& error) {
    return error.Detailed();
  } catch (const std::bad_alloc&) {
    return "Out of memory";
  } catch (const std::exception& error) {
    return error.what();
  }
}

// A setting on the command line is a whole number with an optional sign, within 32 bits.
// The warnings of a finished run: no point although the picture holds ink, no line or no segment,
// and after a plain run segments that pass by most of the points.
std::vector<std::string> RunHints(const Options& options, daljice::MemoryWindow& window,
                                  const daljice::WorkingTables& tables, const daljice::PointRule& rule,
                                  long long points, long long darkPixels) {
  const std::string dark = "--dark " + std::to_string(daljice::kHintDarkness);
  const daljice::HintWords words{options.DrawingMode() ? "" : "--drawing", dark};
  std::vector<std::string> hints = {daljice::NoPointHint(rule, points, darkPixels, words),
                                    daljice::NoResultHint(window, static_cast<long long>(window.segments.size()), tables)};
  if (!options.DrawingMode()) {
    const int n = tables.points.Count();
    const std::span<const daljice::Point> found(n > 0 ? &tables.points[1] : nullptr, static_cast<std::size_t>(n));
    hints.push_back(daljice::LittleInkHint(found, window.segments,
                                           daljice::ReadIntSetting(window.Field(daljice::Setting::SearchWidth)), words));
  }
  std::erase(hints, std::string());
  return hints;
}

std::string CheckWholeNumber(const std::string& text, long long least) {
  const std::size_t start = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  bool digits = start < text.size();
  for (std::size_t i = start; i < text.size(); ++i) digits = digits && text[i] >= '0' && text[i] <= '9';
  long long value = 0;
  const char* first = text.data() + (digits && text[0] == '+' ? 1 : 0);
  const bool fits = digits && std::from_chars(first, text.data() + text.size(), value).ec == std::errc() &&
                    value >= least && value <= 2147483647LL;
  if (fits) return {};
  if (least == 1) return "must be a whole number of at least 1";
  if (least == 0) return "must be a whole number of at least 0";
  return digits ? "must be a whole number within -2147483648..2147483647" : "must be a whole number";
}

std::string CheckDarkness(const std::string& text) {
  if (text == "auto") return {};
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 255) {
    return "must be a whole number from 0 to 255, or auto";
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
    // JSON arrays count from 0, the line list from 1.
    segments.push_back({{"start", {s.startX, s.startY}}, {"end", {s.endX, s.endY}}, {"line", s.line - 1}});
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

// Under --drawing real coordinates are given to 0.01 px, which is finer than any fit is good for.
nlohmann::json PointJson(double x, double y, bool hundredths) {
  if (hundredths) return nlohmann::json::array({daljice::Hundredths(x), daljice::Hundredths(y)});
  return nlohmann::json::array({x, y});
}

nlohmann::json RealSegmentJson(const daljice::RealSegment& s, bool hundredths) {
  return {{"start", PointJson(s.x0, s.y0, hundredths)}, {"end", PointJson(s.x1, s.y1, hundredths)}};
}

// The lists of a drawing run in place of the last pass's: every pass's lines and segments, each
// with its pass; the segments with their ends on the line; the refined segments. Under --drawing
// "segments" holds the refined ones (what a consumer of drawings wants) and "listed_segments" the
// listed ones.
void AddDrawingJson(nlohmann::json& result, const daljice::DrawingResult& drawing, bool preset) {
  nlohmann::json lines = nlohmann::json::array();
  for (const daljice::DrawnLine& line : drawing.lines) {
    lines.push_back({{"a", line.a}, {"b", line.b}, {"votes", line.votes}, {"pass", line.pass}});
  }
  nlohmann::json segments = nlohmann::json::array();
  for (const daljice::DrawnSegment& s : drawing.segments) {
    segments.push_back({{"start", {s.raw.startX, s.raw.startY}},
                        {"end", {s.raw.endX, s.raw.endY}},
                        {"line", s.raw.line - 1},
                        {"pass", s.pass},
                        {"on_line", RealSegmentJson(s.onLine, preset)}});
  }
  nlohmann::json refined = nlohmann::json::array();
  for (const daljice::RealSegment& s : drawing.refined) refined.push_back(RealSegmentJson(s, preset));
  result["points"] = drawing.points;
  result["pairs"] = drawing.pairs;
  result["passes"] = drawing.passes;
  result["lines"] = lines;
  if (preset) {
    result["segments"] = refined;
    result["listed_segments"] = segments;
  } else {
    result["segments"] = segments;
    result["refined"] = refined;
  }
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

// The "NAME: " that starts a picture's lines on stderr; none for the built-in picture.
std::string WhoOf(const Job& job) { return job.picture ? daljice::DisplayNameOf(*job.picture) + ": " : ""; }

// The JSON object of a picture that failed before its run.
std::string ErrorJson(const Job& job, const std::string& message) {
  nlohmann::json result = {{"error", message}};
  if (job.picture) result["file"] = *job.picture;
  return result.dump() + "\n";
}

// One line on stderr for a failure, naming the picture once: "Cannot open file NAME" names it
// already. Control characters (of a name in the message too) are written escaped.
std::string FailureLine(const Job& job, const std::string& message) {
  const bool named = job.picture && message.rfind("Cannot open file " + *job.picture, 0) == 0;
  return "razpoznaj: " + (named ? "" : WhoOf(job)) + daljice::EscapeControlCharacters(message) + "\n";
}

void WriteOutputs(const Job& job, const daljice::MemoryWindow& window, const daljice::Picture& original,
                  const daljice::WorkingTables& tables, const daljice::DrawingResult* drawing, bool runFailed,
                  Outcome& outcome) {
  const auto createFolder = [](const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw daljice::Error("Cannot create folder " + folder + ": " + error.message());
  };
  if (job.pictureFolders) {
    for (const std::string& file : {job.markedFile, job.overlayFile}) {
      if (!file.empty()) createFolder(fs::path(file).parent_path().string());
    }
  }
  const auto writePicture = [&](const std::string& file, const daljice::Picture& picture) {
    if (file == kStandardStream) {
      const std::vector<std::uint8_t> bytes = daljice::EncodeBmp(picture);
      outcome.picture.assign(bytes.begin(), bytes.end());
    } else if (!file.empty()) {
      daljice::WritePictureFile(file, picture);
    }
  };
  writePicture(job.markedFile, window.picture);
  if (!job.overlayFile.empty()) {
    // A drawing's dozens of lines across the picture would hide its strokes: only its segments.
    writePicture(job.overlayFile, drawing != nullptr
                                      ? daljice::DrawOverlay(original, {}, drawing->refined)
                                      : daljice::DrawOverlay(original, daljice::OverlayLinesOf(tables), window.segments));
  }
  // Results of a run that stopped half-way are not saved: they would pass for complete ones.
  if (!job.saveFolder.empty() && !runFailed) {
    createFolder(job.saveFolder);
    daljice::SaveResultsToFolder(job.saveFolder, window.memo1, window.memo2);
  }
}

// Recognises one picture on a fresh window with the given tables. Nothing here throws: every
// failure becomes the outcome's message.
Outcome Recognise(const Options& options, const Job& job, bool batch, daljice::WorkingTables& tables) {
  Outcome outcome;
  const auto fail = [&](const std::string& message) {
    outcome.err += FailureLine(job, message);
    outcome.failed = true;
  };

  // The picture as loaded is kept for the overlay; the window's copy gets painted.
  std::optional<daljice::MemoryWindow> window;
  daljice::Picture original;
  if (const auto error = FailureOf([&] {
        daljice::Picture picture =
            job.picture ? daljice::LoadNamedPicture(*job.picture) : daljice::DefaultPicture();
        if (!job.overlayFile.empty()) original = picture;
        window.emplace(std::move(picture));
      })) {
    const std::string& message = *error;
    fail(message);
    if (options.json) {
      outcome.out = ErrorJson(job, message);
    } else if (batch) {
      outcome.out = daljice::EscapeControlCharacters(*job.picture) + ":\n";
    }
    return outcome;
  }

  for (const auto& info : kSettings) {
    const std::string& text = options.settings[static_cast<int>(info.setting)];
    if (!text.empty()) window->Field(info.setting) = text;
  }
  daljice::StageTimings timings;
  daljice::RunOptions runOptions;
  runOptions.pairs = options.exact ? daljice::PairPath::Exact : daljice::PairPath::Fast;
  runOptions.timings = &timings;
  runOptions.points = options.points;
  if (options.darkAuto) runOptions.points = daljice::AutoPointRule(window->picture, runOptions.points);
  runOptions.maxPairDistance = options.pairDistance;
  runOptions.traceFromEntry = options.DrawingMode();
  const long long darkPixels = daljice::CountDarkerThan(window->picture, daljice::kHintDarkness);
  // A single picture's long run shows its progress; a batch has its bar instead.
  daljice::RunStatus status(!batch && ::isatty(STDERR_FILENO));
  window->onPump = [&] { status.Update(window->caption, window->label1, window->label2); };
  std::optional<daljice::DrawingResult> drawing;
  std::optional<std::string> runError;
  if (options.DrawingMode()) {
    daljice::DrawingOptions drawingOptions;
    drawingOptions.run = runOptions;
    drawingOptions.passes = options.passes;
    drawing.emplace();
    runError = FailureOf([&] { daljice::DrawingRun(*window, tables, drawingOptions, *drawing); });
    timings = drawing->timings;
  } else {
    runError = FailureOf([&] { daljice::RecognitionRun(*window, tables, runOptions); });
  }
  window->onPump = nullptr;
  status.Finish();
  if (runError) fail(*runError);
  // With refining on, the segment list gives the refined segments: ends on the strokes.
  if (drawing && options.refine && !runError) window->memo2 = daljice::SegmentListLines(drawing->refined);
  if (options.timings) outcome.err += TimingsText(WhoOf(job), timings);
  const long long points = drawing ? drawing->points : tables.points.Count();
  std::vector<std::string> warnings;
  if (!runError) {
    for (std::string warning : RunHints(options, *window, tables, runOptions.points, points, darkPixels)) {
      if (!warning.empty()) warnings.push_back(std::move(warning));
    }
  }
  for (const std::string& warning : warnings) outcome.err += "razpoznaj: " + WhoOf(job) + warning + "\n";

  std::optional<nlohmann::json> result;
  if (options.json) {
    result = ResultJson(job, *window, tables);
    if (drawing) AddDrawingJson(*result, *drawing, options.drawing);
    if (runError) (*result)["error"] = *runError;
    if (!warnings.empty()) (*result)["warnings"] = warnings;
  } else {
    if (batch) outcome.out += daljice::EscapeControlCharacters(*job.picture) + ":\n";
    for (const std::string& line : window->memo1) outcome.out += line + "\n";
    for (const std::string& line : window->memo2) outcome.out += line + "\n";
  }

  if (const auto error = FailureOf([&] { WriteOutputs(job, *window, original, tables, drawing ? &*drawing : nullptr, runError.has_value(), outcome); })) {
    fail(*error);
    // A run's own error comes first; an output that failed after a good run is the error.
    if (result && !runError) (*result)["error"] = *error;
  }
  if (result) outcome.out = result->dump() + "\n";
  return outcome;
}

std::string StemOf(const std::string& name) { return fs::path(name).stem().string(); }

// A name the picture writer can honour: ".png" gets PNG, ".bmp" or no extension BMP.
bool IsPictureName(const std::string& name) {
  std::string extension = daljice::ExtensionOf(name);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension.empty() || extension == "bmp" || extension == "png";
}

// What is wrong with the options as a whole, "" when nothing is.
std::string CheckOptions(const Options& options) {
  const bool several = options.pictures.size() > 1;
  if (std::count(options.pictures.begin(), options.pictures.end(), kStandardStream) > 1) {
    return "standard input (-) can be read only once";
  }
  if (options.markedFile == kStandardStream && options.overlayFile == kStandardStream) {
    return "--marked - and --overlay - cannot both write to standard output";
  }
  const std::pair<std::string, std::string> outputs[] = {{"--marked", options.markedFile},
                                                         {"--overlay", options.overlayFile}};
  for (const auto& [option, file] : outputs) {
    if (file == kStandardStream && several) return option + " - writes one picture; name a folder for several";
    if (file == kStandardStream && ::isatty(STDOUT_FILENO)) {
      return option + " - would write a picture to the terminal; redirect standard output";
    }
    // A name that promises another kind would hold BMP bytes.
    if (!file.empty() && !several && !IsPictureName(file)) {
      return option + " " + file + ": only BMP and PNG pictures can be written (name the file .bmp or .png)";
    }
  }
  return {};
}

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
      job.pictureFolders = true;
      job.markedFile = under(options.markedFile, stem + ".bmp");
      job.overlayFile = under(options.overlayFile, stem + ".bmp");
    }
    jobs.push_back(job);
  }
  return jobs;
}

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
  daljice::ProgressBar progress(jobs.size(), batch && ::isatty(STDERR_FILENO));

  auto work = [&] {
    std::unique_ptr<daljice::WorkingTables> tables;
    const std::optional<std::string> noTables =
        FailureOf([&] { tables = std::make_unique<daljice::WorkingTables>(); });
    for (std::size_t i; (i = next++) < jobs.size();) {
      Outcome outcome;
      if (noTables) {
        outcome.err = FailureLine(jobs[i], *noTables);
        outcome.failed = true;
      } else {
        outcome = Recognise(options, jobs[i], batch, *tables);
      }
      progress.Step();
      std::lock_guard<std::mutex> guard(lock);
      outcomes[i] = std::move(outcome);
      ready.notify_all();
    }
  };
  std::vector<std::thread> threads;
  try {
    for (std::size_t t = 0; t < workers; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had (a limit on processes or on memory): fewer workers do the same.
  }
  if (threads.empty()) work();

  // The lists are the program's output unless a picture is: then they go to stderr.
  std::ostream& lists = options.PictureToStdout() ? std::cerr : std::cout;
  bool anyFailed = false;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::unique_lock<std::mutex> guard(lock);
    ready.wait(guard, [&] { return outcomes[i].has_value(); });
    const Outcome outcome = std::move(*outcomes[i]);
    guard.unlock();
    progress.Print([&] {
      lists << outcome.out << std::flush;
      std::cerr << outcome.err << std::flush;
    });
    if (!outcome.picture.empty()) {
      std::cout.write(outcome.picture.data(), static_cast<std::streamsize>(outcome.picture.size())) << std::flush;
      if (!std::cout) {
        std::cerr << "razpoznaj: " << WhoOf(jobs[i]) << "Stream write error (standard output)\n";
        anyFailed = true;
      }
    }
    anyFailed = anyFailed || outcome.failed;
  }
  for (std::thread& thread : threads) thread.join();
  progress.Finish();
  return anyFailed ? kExitFailed : 0;
}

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

// What --drawing turns on; an option given on the command line keeps its own value.
std::string DrawingHelp() {
  return "The settings for line drawings (floor plans, sketches, scans): " + daljice::DrawingPresetOptions() +
         "; options given beside it win. Any drawing option also traces each line from where it enters the "
         "picture. JSON \"segments\" then lists the refined segments and "
         "\"listed_segments\" the listed ones, their coordinates to 0.01 px; the segment list and the saved "
         "Koordinate.txt give the refined segments, their ends rounded to whole pixels.";
}

void ApplyDrawingPreset(const CLI::App& app, Options& options) {
  const daljice::DrawingPresetValues& preset = daljice::DrawingPreset();
  if (app.count("--dark") == 0) options.darkAuto = preset.darkAuto;
  options.points.thin = options.points.thin || preset.thin;
  if (app.count("--passes") == 0) options.passes = preset.passes;
  if (app.count("--pair-distance") == 0) options.pairDistance = preset.pairDistance;
  options.refine = options.refine || preset.refine;
  for (const daljice::PresetSetting& setting : preset.settings) {
    std::string& text = options.settings[static_cast<int>(setting.setting)];
    if (text.empty()) text = setting.text;
  }
}

int Main(int argc, char** argv) {
  CLI::App app{"Finds straight line segments in BMP and PNG pictures: collects the black pixels, counts the "
               "lines through every pair of them, merges the strongest into averaged lines and "
               "traces each line to list where its segments start and end."};
  app.set_version_flag("--version", std::string("razpoznaj ") + DALJICE_VERSION, "Print the version and exit");
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.footer("Black means exactly 0,0,0 (see --dark). Output: the coefficient lines (\"a=90, b=-184\") and then "
             "the segment lines (\"Z: X=184,Y=30\", \"K: X=184,Y= 257\"); when a picture goes to "
             "standard output (--marked - or --overlay -), they go to standard error. Exit status 0 "
             "on success, 1 when a picture failed, 2 on a usage error. See razpoznaj(1).");
  app.formatter_fn([](const CLI::App* shown, const std::string&, CLI::AppFormatMode) {
    return daljice::HelpText(*shown);
  });
  Options options;
  app.add_option("pictures", options.pictures,
                 "BMP or PNG pictures to recognise, each on its own; - reads one from standard input, "
                 "and a name without an extension (/dev/stdin) is read by its content. Default: the "
                 "built-in 400 x 300 picture with one vertical segment.");
  for (const auto& info : kSettings) {
    const std::string name = "--" + std::string(info.option);
    std::string& target = options.settings[static_cast<int>(info.setting)];
    app.add_option(name, target, std::string(info.help) + " Default " + std::string(info.defaultText) + ".")
        ->check(CLI::Validator([](std::string& text) { return CheckWholeNumber(text, -2147483648LL); }, ""))
        ->type_name("N");
  }
  app.add_flag("--json", options.json,
               "Print one JSON object per picture (JSON Lines) with the counters, captions, lists, "
               "lines with their votes, and segments with the index of their line.");
  app.add_option("--save", options.saveFolder,
                 "Also write a-b.txt and Koordinate.txt into this folder, creating it (with several "
                 "pictures: into DIR/<picture name>/).")
      ->type_name("DIR");
  app.add_option("--marked", options.markedFile,
                 "Also write the painted picture (red, yellow and blue marks), as PNG for a .png "
                 "name and as 24-bit BMP otherwise; - writes BMP to standard output (with several pictures: a folder receiving <picture "
                 "name>.bmp).")
      ->type_name("FILE.bmp");
  app.add_option("--overlay", options.overlayFile,
                 "Also write the original picture with the averaged lines in grey and the listed "
                 "segments in green; - writes it to standard output (with several pictures: a "
                 "folder receiving <picture name>.bmp).")
      ->type_name("FILE.bmp");
  app.add_option("--dark", options.darkText,
                 "Count a pixel as a point when each of its red, green and blue values is at most N "
                 "(0 to 255), for grey, anti-aliased or scanned drawings; auto takes, for each picture, "
                 "the level halfway between its paper (the median pixel) and its ink (the darkest "
                 "thousandth of its pixels), and fainter pixels that join a point. Default 0: exactly black.")
      ->check(CLI::Validator([](std::string& text) { return CheckDarkness(text); }, ""))
      ->type_name("N");
  app.add_flag("--thin", options.points.thin,
               "Reduce strokes several pixels wide to their one-pixel centre lines before the points "
               "are collected, so a thick wall gives one line of points.");
  app.add_option("--passes", options.passes,
                 "Run the recognition up to N times: after each run the points within the search width "
                 "of its listed segments are taken out and it runs again on the rest, until N runs or one "
                 "that lists nothing. Default 1.")
      ->check(CLI::Validator([](std::string& text) { return CheckWholeNumber(text, 1); }, ""))
      ->type_name("N");
  app.add_option("--pair-distance", options.pairDistance,
                 "Count only the pairs of points at most N pixels apart instead of every pair: linear in "
                 "the points of a line drawing, where every pair would be too many. Default 0: every pair.")
      ->check(CLI::Validator([](std::string& text) { return CheckWholeNumber(text, 0); }, ""))
      ->type_name("N");
  app.add_flag("--refine", options.refine,
               "Also give each listed segment its ends on a line fitted to the points that support it "
               "(JSON \"on_line\"), and the refined segments: those, cut where their points leave a gap "
               "of more than 3 pixels, with segments of different lines that lie on each other merged "
               "into one (JSON \"refined\"); --overlay draws the refined segments only. The segment list "
               "and the saved Koordinate.txt give the refined segments, their ends rounded to whole pixels.");
  app.add_flag("--drawing", options.drawing, DrawingHelp());
  app.add_flag("--exact", options.exact,
               "Compute every pair with the plain extended-precision transform instead of the fast "
               "path (same results, many times slower; for checking; at most 100,000,000 pairs).");
  app.add_flag("--timings", options.timings, "Print the time of each stage to standard error.");
  app.add_option("-j,--jobs", options.jobs, "Recognise this many pictures at once (default: one per core).")
      ->check(CLI::Validator([](std::string& text) { return CheckWholeNumber(text, 1); }, ""))
      ->type_name("N");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "razpoznaj: " << daljice::UsageMessage(e) << " (see razpoznaj --help)\n";
    return kExitUsage;
  }
  if (options.darkText == "auto") {
    options.darkAuto = true;
  } else if (!options.darkText.empty()) {
    options.points.darkness = std::stoi(options.darkText);
  }
  if (options.drawing) ApplyDrawingPreset(app, options);
  std::string usageError = CheckOptions(options);
  const std::vector<Job> jobs = JobsOf(options, usageError);
  if (!usageError.empty()) {
    std::cerr << "razpoznaj: " << usageError << "\n";
    return kExitUsage;
  }
  if (options.pictures.empty()) WarnOfUnreadInput();
  return RunJobs(options, jobs);
}

}  // namespace

int main(int argc, char** argv) {
  // Each picture's failures are caught with it; this is for what lies around them.
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "razpoznaj: Out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << "razpoznaj: " << error.what() << "\n";
  }
  return kExitFailed;
}
