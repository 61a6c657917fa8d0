/*
 * Collects the hints about one finished run: the stroke engine's result gets a single check, the
 * other runs a fixed sequence of checks.
 */
#include "drawing/RunWarnings.h"

namespace daljice {

std::vector<std::string> RunWarnings(const PictureRun& run, OptionSpelling spelling) {
  std::vector<std::string> warnings;
  // A failed run returns here, before run.window is dereferenced below.
  if (run.error) return warnings;
  const bool commandLine = spelling == OptionSpelling::CommandLine;
  // Empty after a drawing run, which already used the mode this would name.
  const std::string drawing = run.drawing ? "" : commandLine ? "--drawing" : "drawing=True";
  const std::string dark = OptionText(spelling, "dark", std::to_string(kHintDarkness));
  const HintWords words{drawing, dark, false, !commandLine};
  const long long points = run.drawing ? run.drawing->points : run.points;
  const auto segments = static_cast<long long>(run.window->segments.size());
  if (run.drawing && run.drawing->strokes) {
    // The stroke engine counts no pairs: only an empty result has something to say.
    if (segments == 0) warnings.push_back(NoStrokeHint(run.drawing->points, run.drawing->inkLevel));
    return warnings;
  }
  warnings.push_back(NoPointHint(run.rule, points, run.darkPixels, words));
  warnings.push_back(NoResultHint(*run.window, segments, run.points, run.selectedAngles, run.lineCount, words));
  if (!run.drawing) warnings.push_back(LittleInkHint(run.points, run.pointsPassedBy, segments > 0, words));
  // A hint that does not apply is an empty string; erasing those last keeps the others in order.
  std::erase(warnings, std::string());
  return warnings;
}

}  // namespace daljice
