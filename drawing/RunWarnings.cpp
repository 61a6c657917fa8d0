#include "drawing/RunWarnings.h"

namespace daljice {
namespace {

// Why a run found no point although the picture holds dark pixels, "" when it did or it has none.
std::string EmptyResultWarning(const PointRule& rule, long long points, long long darkPixels, OptionSpelling spelling) {
  if (points > 0 || darkPixels == 0 || rule.darkness >= kSuggestedDarkness) return {};
  const std::string none = rule.darkness == 0 ? "no pixel is exactly black"
                                              : "no pixel is as dark as " + std::to_string(rule.darkness);
  return none + "; " + GroupedDigits(darkPixels) + " pixels are darker than " + std::to_string(kSuggestedDarkness) +
         ": try " + OptionText(spelling, "dark", std::to_string(kSuggestedDarkness));
}

// Why a run over points ended without a line, or with lines but no segment: the setting that
// stopped it, so the user knows which to change. Empty when the run listed segments.
std::string NoResultWarning(const PictureRun& run, OptionSpelling spelling) {
  const MemoryWindow& window = *run.window;
  const auto text = [&](Setting s) { return window.Field(s); };
  const auto option = [&](Setting s) { return OptionText(spelling, InfoOf(s).option); };
  if (run.points < 2 || !window.segments.empty()) return {};
  const std::string gave = GroupedDigits(run.points) + " points gave ";
  if (run.selectedAngles == 0) {
    return gave + "no line: no inclination holds more than " + text(Setting::AngleFactor) +
           "% of the mean pair count per degree; try a lower " + option(Setting::AngleFactor);
  }
  if (run.lineCount == 0) {
    return gave + "no line: no offset of the strongest inclinations holds more than " + text(Setting::OffsetFactor) +
           "% of a hundredth of their pairs; try a lower " + option(Setting::OffsetFactor);
  }
  return gave + GroupedDigits(run.lineCount) + (run.lineCount == 1 ? " line" : " lines") +
         " but no segment longer than " + text(Setting::MinLength) + " pixels; try a lower " +
         option(Setting::MinLength) + " or a larger " + option(Setting::SearchWidth);
}

}  // namespace

std::string OptionText(OptionSpelling spelling, std::string_view option, std::string_view value) {
  const bool commandLine = spelling == OptionSpelling::CommandLine;
  std::string text = commandLine ? "--" : "";
  for (char c : option) text += commandLine || c != '-' ? c : '_';
  if (!value.empty()) text.append(commandLine ? " " : "=").append(value);
  return text;
}

std::string GroupedDigits(long long value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

std::vector<std::string> RunWarnings(const PictureRun& run, OptionSpelling spelling) {
  std::vector<std::string> warnings;
  if (run.error) return warnings;
  const long long points = run.drawing ? run.drawing->points : run.points;
  for (std::string warning :
       {EmptyResultWarning(run.rule, points, run.darkPixels, spelling), NoResultWarning(run, spelling)}) {
    if (!warning.empty()) warnings.push_back(std::move(warning));
  }
  return warnings;
}

}  // namespace daljice
