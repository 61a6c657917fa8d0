// razpoznaj: the recognition on the command line, over the same core and file code as the window.
//
//   razpoznaj [options] [PICTURE.bmp]
//
// Without a picture it runs on the built-in one. Exit status: 0 success, 1 the picture could not be
// loaded or the run stopped with an error (the message on stderr), 2 a usage error.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/FileActions.h"
#include "recognition/MemoryWindow.h"
#include "recognition/RecognitionRun.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"

namespace {

using daljice::kSettings;
using daljice::kSettingCount;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct Options {
  std::optional<std::string> picture;
  std::array<std::string, kSettingCount> settings;
  bool json = false;
  std::string saveFolder;
  std::string markedFile;
};

// A setting on the command line is a whole number with an optional sign, within 32 bits.
std::string CheckWholeNumber(const std::string& text) {
  std::size_t start = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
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

nlohmann::json ResultJson(const daljice::MemoryWindow& window, const daljice::WorkingTables& tables,
                          const std::optional<std::string>& error) {
  nlohmann::json lines = nlohmann::json::array();
  for (int k = 1; k <= tables.lines.Count(); ++k) {
    lines.push_back({{"a", static_cast<double>(tables.lines[k].a.Load())},
                     {"b", static_cast<double>(tables.lines[k].b.Load())}});
  }
  nlohmann::json segments = nlohmann::json::array();
  for (const daljice::Segment& s : window.segments) {
    segments.push_back({{"start", {s.startX, s.startY}}, {"end", {s.endX, s.endY}}});
  }
  nlohmann::json result = {
      {"width", window.picture.Width()},
      {"height", window.picture.Height()},
      {"points", tables.points.Count()},
      {"pairs", tables.pairs.Count()},
      {"caption", window.caption},
      {"label1", window.label1},
      {"label2", window.label2},
      {"memo1", window.memo1},
      {"memo2", window.memo2},
      {"lines", lines},
      {"segments", segments},
  };
  if (error) result["error"] = *error;
  return result;
}

int Recognise(const Options& options) {
  daljice::Picture picture;
  try {
    picture = options.picture ? daljice::LoadPicture(*options.picture) : daljice::DefaultPicture();
  } catch (const daljice::Error& error) {
    std::cerr << "razpoznaj: " << error.what() << "\n";
    if (options.json) std::cout << nlohmann::json{{"error", error.what()}}.dump() << "\n";
    return kExitFailed;
  }

  daljice::MemoryWindow window(std::move(picture));
  for (const auto& info : kSettings) {
    const std::string& text = options.settings[static_cast<int>(info.setting)];
    if (!text.empty()) window.Field(info.setting) = text;
  }
  auto tables = std::make_unique<daljice::WorkingTables>();
  std::optional<std::string> error;
  try {
    daljice::RecognitionRun(window, *tables);
  } catch (const daljice::Error& e) {
    error = e.what();
  }

  int status = error ? kExitFailed : 0;
  if (options.json) {
    std::cout << ResultJson(window, *tables, error).dump() << "\n";
  } else {
    for (const std::string& line : window.memo1) std::cout << line << "\n";
    for (const std::string& line : window.memo2) std::cout << line << "\n";
  }
  if (error) std::cerr << "razpoznaj: " << *error << "\n";

  try {
    if (!options.markedFile.empty()) {
      const std::vector<std::uint8_t> bytes = daljice::EncodeBmp(window.picture);
      std::ofstream out(options.markedFile, std::ios::binary | std::ios::trunc);
      if (!out) throw daljice::Error("Cannot create file " + options.markedFile);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      out.close();
      if (!out) throw daljice::Error("Stream write error");
    }
    if (!options.saveFolder.empty() && !error) {
      daljice::SaveResultsToFolder(options.saveFolder, window.memo1, window.memo2);
    }
  } catch (const daljice::Error& e) {
    std::cerr << "razpoznaj: " << e.what() << "\n";
    status = kExitFailed;
  }
  std::cout.flush();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Finds straight line segments in a BMP picture: collects its black pixels, counts the "
               "lines through every pair of them, merges the strongest into averaged lines and "
               "traces each line to list where its segments start and end."};
  app.set_version_flag("--version", std::string("razpoznaj ") + DALJICE_VERSION);
  Options options;
  app.add_option("picture", options.picture, "The BMP picture to recognise (default: the built-in "
                                             "400 x 300 picture with one vertical segment)");
  for (const auto& info : kSettings) {
    const std::string name = "--" + std::string(info.option);
    std::string& target = options.settings[static_cast<int>(info.setting)];
    app.add_option(name, target,
                   std::string(info.help) + " Default " + std::string(info.defaultText) + ".")
        ->type_name("N")
        ->check(CLI::Validator(CheckWholeNumber, "N"));
  }
  app.add_flag("--json", options.json, "Print one JSON object with the counters, captions, lists, "
                                       "lines and segments");
  app.add_option("--save", options.saveFolder,
                 "Also write a-b.txt and Koordinate.txt into this folder")->type_name("DIR");
  app.add_option("--marked", options.markedFile,
                 "Also write the painted picture (red, yellow and blue marks) as a 24-bit BMP")
      ->type_name("FILE.bmp");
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
  return Recognise(options);
}
