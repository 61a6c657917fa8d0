#pragma once
// The hints after a run that found little: why, and which option leads on. razpoznaj prints them
// as warnings on stderr (and in the JSON "warnings"); the window shows them in its status bar. The
// drawing mode is spelled the way the front end turns it on ("--drawing", or the window's menu
// entry), so that the hint names something the user can do right there.
#include <span>
#include <string>
#include <string_view>

#include "recognition/PointMask.h"
#include "recognition/RunWindow.h"
#include "recognition/Tables.h"

namespace daljice {

// Pixels darker than this in every channel are what a hint counts as ink.
inline constexpr int kHintDarkness = 128;

enum class OptionSpelling { CommandLine, Python };

// An option with an optional value as `spelling` writes it: "--angle-factor", "--dark 128";
// "angle_factor", "dark=128".
std::string OptionText(OptionSpelling spelling, std::string_view option, std::string_view value = {});

// How a front end spells what the hints suggest.
struct HintWords {
  std::string_view drawing;  // "--drawing"; "" when the drawing mode is on already
  std::string_view dark;     // "--dark 128"; "" when the front end offers no such option
  bool fieldLabels = false;  // settings named by their fields' labels ("Faktor kot (%)"), not options
  bool keywords = false;     // settings named as keywords ("angle_factor"), not options
};

// Why a run found no point although the picture holds dark pixels (`darkPixels`, counted before
// the run with CountDarkerThan(picture, kHintDarkness)); "" when it found points, when the picture
// has no dark pixel or when `rule` took dark pixels already.
// "no pixel is exactly black; 120 pixels are darker than 128: for a drawing try --drawing (or
// --dark 128)".
std::string NoPointHint(const PointRule& rule, long long points, long long darkPixels, const HintWords& words);

// Why a run over points ended without a line, or with lines but no segment: the setting that
// stopped it ("try a lower --angle-factor"). "" when the run listed segments (`segments` > 0) or
// had fewer than two points. Reads the settings' texts from `window` and the counts from `tables`.
std::string NoResultHint(RunWindow& window, long long segments, const WorkingTables& tables,
                         const HintWords& words = {});
// The same from the counts the tables held: points, selected inclinations and lines.
std::string NoResultHint(RunWindow& window, long long segments, long long points, long long selectedAngles,
                         long long lines, const HintWords& words = {});

// For a plain run whose listed segments pass by most of its points, as on a drawing of many
// strokes, thick walls or oblique lines: "the listed segments pass by 73% of the 12,345 points:
// for a line drawing try --drawing". A point is passed by when no segment explains it (Explains,
// within the search width). "" when they explain at least half of them, when there are fewer than
// kLittleInkPoints points, or when nothing was listed (NoResultHint speaks then).
inline constexpr long long kLittleInkPoints = 200;
std::string LittleInkHint(std::span<const Point> points, std::span<const Segment> segments, int searchWidth,
                          const HintWords& words);
// The same from the counts: `points`, of which `passedBy` (PointsPassedBy) no segment explains.
std::string LittleInkHint(long long points, long long passedBy, bool listed, const HintWords& words);
// How many of the points no segment explains (Explains, within the search width).
long long PointsPassedBy(std::span<const Point> points, std::span<const Segment> segments, int searchWidth);

// Digits in groups of three, with a sign: 28545 gives "28,545", -28545 "-28,545" (the unsigned
// GroupedDigits of surface/Error.h with the sign before it).
std::string GroupedDigits(long long value);

// The stroke engine found no segment: how much ink it saw, and at which level.
// "no straight stroke found among 120 pixels at least 85 darker than their paper"
std::string NoStrokeHint(long long inkPixels, int inkLevel);

}  // namespace daljice
