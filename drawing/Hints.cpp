/*
 * Builds the sentences shown after a run that found little. Each hint function first tests whether
 * its case applies and returns an empty string when it does not, so a caller can ask without
 * checking first; NoStrokeHint alone has no such test. Option and field names go through
 * HintWords, so one sentence serves the command line, Python and the window.
 */
#include "drawing/Hints.h"

#include <algorithm>
#include <cstdint>

#include "drawing/Drawing.h"
#include "surface/Error.h"

namespace daljice {
namespace {

std::string DrawingSuggestion(const HintWords& words) {
  // With the drawing mode already on, the darkness option is all that is left to suggest.
  if (words.drawing.empty()) return "try " + std::string(words.dark);
  std::string text = "for a drawing try " + std::string(words.drawing);
  if (!words.dark.empty()) text += " (or " + std::string(words.dark) + ")";
  return text;
}

// The label built by appending: GCC 12 warns (-Wrestrict, wrongly) of a literal put before a
// temporary string.
std::string SettingName(Setting setting, const HintWords& words) {
  const SettingInfo& info = InfoOf(setting);
  // Keywords win over field labels when both are set; with neither, the command-line spelling is
  // used.
  if (words.keywords || !words.fieldLabels) {
    return OptionText(words.keywords ? OptionSpelling::Python : OptionSpelling::CommandLine, info.option);
  }
  std::string_view label = info.label;
  // A field's label may end in a colon, which would look odd inside the quotes.
  if (label.ends_with(':')) label.remove_suffix(1);
  std::string name = "\"";
  name += label;
  name += '"';
  return name;
}

}  // namespace

std::string OptionText(OptionSpelling spelling, std::string_view option, std::string_view value) {
  const bool commandLine = spelling == OptionSpelling::CommandLine;
  std::string text = commandLine ? "--" : "";
  // Python names cannot hold a hyphen, so "angle-factor" becomes "angle_factor"; the command line
  // keeps it.
  for (char c : option) text += commandLine || c != '-' ? c : '_';
  if (!value.empty()) text.append(commandLine ? " " : "=").append(value);
  return text;
}

std::string GroupedDigits(long long value) {
  // Built by appending: GCC 12 warns (-Wrestrict, wrongly) of inserting into a string in place.
  std::string grouped = value < 0 ? "-" : "";
  // Negated as unsigned, because the lowest long long has no positive counterpart and negating it
  // directly would overflow. The unsigned type also picks the other GroupedDigits below, not this
  // one again.
  const auto magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  grouped += GroupedDigits(magnitude);
  return grouped;
}

std::string NoPointHint(const PointRule& rule, long long points, long long darkPixels, const HintWords& words) {
  if (points > 0 || darkPixels == 0 || rule.darkness >= kHintDarkness) return {};
  const std::string none = rule.darkness == 0 ? "no pixel is exactly black"
                                              : "no pixel is as dark as " + std::to_string(rule.darkness);
  return none + "; " + GroupedDigits(darkPixels) + " pixels are darker than " + std::to_string(kHintDarkness) + ": " +
         DrawingSuggestion(words);
}

std::string NoResultHint(RunWindow& window, long long segments, const WorkingTables& tables,
                         const HintWords& words) {
  return NoResultHint(window, segments, tables.points.Count(), tables.selectedAngles.Count(), tables.lines.Count(), words);
}

std::string NoResultHint(RunWindow& window, long long segments, long long points, long long selectedAngles,
                         long long lines, const HintWords& words) {
  // Fewer than two points form no pair, so no setting could have helped.
  if (points < 2 || segments > 0) return {};
  const std::string gave = GroupedDigits(points) + " points gave ";
  // The counts are tested in the order in which the run narrows down: inclinations, then offsets,
  // then segments. The first one at zero names the setting to lower; testing lines first would
  // blame the offsets when no inclination was selected at all.
  if (selectedAngles == 0) {
    return gave + "no line: no inclination holds more than " + window.FieldText(Setting::AngleFactor) +
           "% of the mean pair count per degree; try a lower " + SettingName(Setting::AngleFactor, words);
  }
  if (lines == 0) {
    return gave + "no line: no offset of the strongest inclinations holds more than " +
           window.FieldText(Setting::OffsetFactor) + "% of a hundredth of their pairs; try a lower " + SettingName(Setting::OffsetFactor, words);
  }
  return gave + GroupedDigits(lines) + (lines == 1 ? " line" : " lines") +
         " but no segment longer than " + window.FieldText(Setting::MinLength) +
         " pixels; try a lower " + SettingName(Setting::MinLength, words) + " or a larger " +
         SettingName(Setting::SearchWidth, words);
}

// Each point is tried against the segments until one explains it, so the cost grows with points
// times segments.
long long PointsPassedBy(std::span<const Point> points, std::span<const Segment> segments, int searchWidth) {
  std::vector<RealSegment> listed;
  listed.reserve(segments.size());
  for (const Segment& s : segments) listed.push_back({double(s.startX), double(s.startY), double(s.endX), double(s.endY)});
  // A negative search width counts as 0, leaving only points exactly on a segment explained.
  const double width = std::max(0, searchWidth);
  long long passedBy = 0;
  for (const Point& p : points) {
    const bool explained = std::any_of(listed.begin(), listed.end(), [&](const RealSegment& s) { return Explains(s, p, width); });
    if (!explained) ++passedBy;
  }
  return passedBy;
}

std::string LittleInkHint(long long count, long long passedBy, bool listed, const HintWords& words) {
  if (count < kLittleInkPoints || !listed) return {};
  // Exactly half passed by is still silent: 100 of 200 gives no hint, 101 of 200 does. The
  // percentage is cut down to a whole number, so that case reads 50%.
  if (2 * passedBy <= count) return {};
  const long long percent = passedBy * 100 / count;
  return "the listed segments pass by " + std::to_string(percent) + "% of the " + GroupedDigits(count) +
         " points: for a line drawing try " + std::string(words.drawing);
}

std::string LittleInkHint(std::span<const Point> points, std::span<const Segment> segments, int searchWidth,
                          const HintWords& words) {
  const long long count = static_cast<long long>(points.size());
  // The same tests as in the overload below the call, made early to spare the costly count of
  // passed-by points.
  if (count < kLittleInkPoints || segments.empty()) return {};
  return LittleInkHint(count, PointsPassedBy(points, segments, searchWidth), true, words);
}

// `inkLevel` is a distance below the paper, not a channel value as a point rule's darkness is.
std::string NoStrokeHint(long long inkPixels, int inkLevel) {
  std::string text = "no straight stroke found among ";
  text.append(GroupedDigits(inkPixels)).append(" pixels at least ").append(std::to_string(inkLevel));
  text.append(" darker than their paper");
  return text;
}

}  // namespace daljice
