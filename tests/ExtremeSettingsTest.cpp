// Whole runs with each setting at the edges of its 32-bit range and as texts ReadIntSetting reads
// oddly. Every run must end with its lists, without undefined behaviour (the sanitizer build runs
// these too), however many candidates and lines the setting lets through.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "recognition/MemoryWindow.h"
#include "recognition/RecognitionRun.h"

namespace daljice {
namespace {

using namespace testing_pictures;
using Lines = std::vector<std::string>;

// What a run gives, as far as these cases differ.
enum class Outcome {
  kSegments,          // the lines and segments of the default settings
  kLinesOnly,         // the same lines, no segment listed
  kNothing,           // no line, no segment
  kManyLines,         // more lines than the default settings give: the factor passes empty cells
};

struct Expected {
  Lines coefficientLines, segmentLines;
};

const Expected kDefaultPictureResult = {{"a=90, b=-184"}, {"Z: X=184,Y=30", "K: X=184,Y= 257"}};
const Expected kCrossingResult = {
    {"a=0, b=100", "a=90, b=-100"},
    {"Z: X=50,Y=100", "K: X=149,Y= 100", "Z: X=100,Y=50", "K: X=100,Y= 148"}};

RunOutcome RunWith(Picture picture, Setting setting, const std::string& text) {
  return RunPicture(std::move(picture), {{setting, text}});
}

void ExpectOutcome(const RunOutcome& run, Outcome outcome, const Expected& full) {
  ASSERT_FALSE(run.stopped) << run.message;
  EXPECT_EQ(run.caption, "Program");
  if (outcome == Outcome::kManyLines) {
    EXPECT_GT(run.coefficientLines.size(), full.coefficientLines.size());
    return;
  }
  EXPECT_EQ(run.coefficientLines, outcome == Outcome::kNothing ? Lines{} : full.coefficientLines);
  EXPECT_EQ(run.segmentLines, outcome == Outcome::kSegments ? full.segmentLines : Lines{});
}

struct ExtremeCase {
  Setting setting;
  const char* text;
  Outcome onDefaultPicture;
  Outcome onCrossing;
};

void PrintTo(const ExtremeCase& c, std::ostream* out) {
  *out << InfoOf(c.setting).name << " \"" << c.text << "\"";
}

using enum Outcome;
using S = Setting;

// "$FFFFFFFF" reads -1; "99999999999" stops before its tenth digit and reads 999999999; "-" and
// " " read 0. Factors at or below 0 pass every inclination or every cell with a count above a
// threshold of 0 or less: the crossing's many inclinations, or any inclination's 4001 offset
// cells, all become candidates and give many lines. A negative search width makes the square empty, and a huge
// one sees marks from every step, so the run never closes and nothing is listed.
const ExtremeCase kExtremeCases[] = {
    {S::AngleFactor, "-2147483648", kSegments, kManyLines},
    {S::AngleFactor, "-1", kSegments, kManyLines},
    {S::AngleFactor, "0", kSegments, kManyLines},
    {S::AngleFactor, "1", kSegments, kManyLines},
    {S::AngleFactor, "2147483647", kNothing, kNothing},
    {S::AngleFactor, "$FFFFFFFF", kSegments, kManyLines},
    {S::AngleFactor, "99999999999", kNothing, kNothing},
    {S::AngleFactor, "-", kSegments, kManyLines},
    {S::AngleFactor, " ", kSegments, kManyLines},

    {S::OffsetFactor, "-2147483648", kManyLines, kManyLines},
    {S::OffsetFactor, "-1", kManyLines, kManyLines},
    {S::OffsetFactor, "0", kSegments, kSegments},
    {S::OffsetFactor, "1", kSegments, kSegments},
    {S::OffsetFactor, "2147483647", kNothing, kNothing},
    {S::OffsetFactor, "$FFFFFFFF", kManyLines, kManyLines},
    {S::OffsetFactor, "99999999999", kNothing, kNothing},
    {S::OffsetFactor, "-", kSegments, kSegments},
    {S::OffsetFactor, " ", kSegments, kSegments},

    // The two lines of the crossing are 90 degrees and 200 pixels apart: one tolerance alone,
    // however large, never merges them.
    {S::AngleTolerance, "-2147483648", kSegments, kSegments},
    {S::AngleTolerance, "-1", kSegments, kSegments},
    {S::AngleTolerance, "0", kSegments, kSegments},
    {S::AngleTolerance, "1", kSegments, kSegments},
    {S::AngleTolerance, "2147483647", kSegments, kSegments},
    {S::AngleTolerance, "$FFFFFFFF", kSegments, kSegments},
    {S::AngleTolerance, "99999999999", kSegments, kSegments},
    {S::AngleTolerance, "-", kSegments, kSegments},
    {S::AngleTolerance, " ", kSegments, kSegments},

    {S::OffsetTolerance, "-2147483648", kSegments, kSegments},
    {S::OffsetTolerance, "-1", kSegments, kSegments},
    {S::OffsetTolerance, "0", kSegments, kSegments},
    {S::OffsetTolerance, "1", kSegments, kSegments},
    {S::OffsetTolerance, "2147483647", kSegments, kSegments},
    {S::OffsetTolerance, "$FFFFFFFF", kSegments, kSegments},
    {S::OffsetTolerance, "99999999999", kSegments, kSegments},
    {S::OffsetTolerance, "-", kSegments, kSegments},
    {S::OffsetTolerance, " ", kSegments, kSegments},

    // With W = 0 the square is the one pixel (X + 1, Y + 1), beside both lines.
    {S::SearchWidth, "-2147483648", kLinesOnly, kLinesOnly},
    {S::SearchWidth, "-1", kLinesOnly, kLinesOnly},
    {S::SearchWidth, "0", kLinesOnly, kLinesOnly},
    {S::SearchWidth, "1", kSegments, kSegments},
    {S::SearchWidth, "2147483647", kLinesOnly, kLinesOnly},
    {S::SearchWidth, "$FFFFFFFF", kLinesOnly, kLinesOnly},
    {S::SearchWidth, "99999999999", kLinesOnly, kLinesOnly},
    {S::SearchWidth, "-", kLinesOnly, kLinesOnly},
    {S::SearchWidth, " ", kLinesOnly, kLinesOnly},

    {S::MinLength, "-2147483648", kSegments, kSegments},
    {S::MinLength, "-1", kSegments, kSegments},
    {S::MinLength, "0", kSegments, kSegments},
    {S::MinLength, "1", kSegments, kSegments},
    {S::MinLength, "2147483647", kLinesOnly, kLinesOnly},
    {S::MinLength, "$FFFFFFFF", kSegments, kSegments},
    {S::MinLength, "99999999999", kLinesOnly, kLinesOnly},
    {S::MinLength, "-", kSegments, kSegments},
    {S::MinLength, " ", kSegments, kSegments},
};

class ExtremeSetting : public testing::TestWithParam<ExtremeCase> {};

TEST_P(ExtremeSetting, EndsWithItsLists) {
  const ExtremeCase& c = GetParam();
  {
    SCOPED_TRACE("default picture");
    ExpectOutcome(RunWith(DefaultPicture(), c.setting, c.text), c.onDefaultPicture,
                  kDefaultPictureResult);
  }
  {
    SCOPED_TRACE("crossing segments");
    ExpectOutcome(RunWith(Crossing(), c.setting, c.text), c.onCrossing, kCrossingResult);
  }
}

std::string ExtremeName(const testing::TestParamInfo<ExtremeCase>& info) {
  std::string name(InfoOf(info.param.setting).name);
  name += "_";
  for (const char* p = info.param.text; *p; ++p) {
    if (*p >= '0' && *p <= '9') name += *p;
    else if (*p == '-') name += "Minus";
    else if (*p == '$') name += "Hex";
    else if (*p == 'F') name += "F";
    else if (*p == ' ') name += "Space";
  }
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Settings, ExtremeSetting, testing::ValuesIn(kExtremeCases), ExtremeName);

// The square is clipped to the picture, so the largest search width costs what a width just
// covering the picture costs, and gives the same lists and the same paint. Without the clipping a
// single step would search (2^32 - 1)^2 pixels.
TEST(ExtremeSearchWidth, TracesLikeAWidthJustCoveringThePicture) {
  for (const auto& [name, make] :
       std::vector<std::pair<std::string, std::function<Picture()>>>{{"default", DefaultPicture},
                                                                     {"crossing", Crossing}}) {
    SCOPED_TRACE(name);
    const Picture picture = make();
    // Every step lies within one pixel outside the picture, so this square covers it all.
    const std::string covering = IntText(picture.Width() + picture.Height());
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const RunOutcome small = RunWith(picture, Setting::SearchWidth, covering);
    const auto t1 = Clock::now();
    const RunOutcome huge = RunWith(picture, Setting::SearchWidth, "2147483647");
    const auto t2 = Clock::now();
    EXPECT_FALSE(huge.stopped) << huge.message;
    EXPECT_EQ(huge.coefficientLines, small.coefficientLines);
    EXPECT_EQ(huge.segmentLines, small.segmentLines);
    EXPECT_TRUE(huge.picture == small.picture);
    // Generous, so a loaded machine does not fail it; an unclipped square would never finish.
    EXPECT_LT(t2 - t1, 4 * (t1 - t0) + std::chrono::seconds(2));
  }
}

}  // namespace
}  // namespace daljice
