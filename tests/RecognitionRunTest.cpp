// Whole recognition runs over pictures built in code, and the stages on small fixtures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestPictures.h"
#include "recognition/MemoryWindow.h"
#include "recognition/RecognitionRun.h"
#include "TestNames.h"

namespace daljice {
namespace {

using namespace testing_pictures;
using Lines = std::vector<std::string>;

struct GoldenRun {
  std::string name;
  std::function<Picture()> picture;
  SettingTexts settings;
  Lines coefficientLines;
  Lines segmentLines;
  int points;
  int pairs;
};
DALJICE_PRINT_ROW_AS_TEXT(GoldenRun)

class GoldenRuns : public testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenRuns, GiveTheirListsAndCounts) {
  const GoldenRun& run = GetParam();
  const RunOutcome outcome = RunPicture(run.picture(), run.settings);
  ASSERT_FALSE(outcome.stopped) << outcome.message;
  EXPECT_EQ(outcome.coefficientLines, run.coefficientLines);
  EXPECT_EQ(outcome.segmentLines, run.segmentLines);
  EXPECT_EQ(outcome.points, run.points);
  EXPECT_EQ(outcome.pairs, run.pairs);
  EXPECT_EQ(outcome.caption, "Program");
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GoldenRuns,
    testing::Values(
        GoldenRun{"DefaultPicture", DefaultPicture, {}, {"a=90, b=-184"},
                  {"Z: X=184,Y=30", "K: X=184,Y= 257"}, 229, 26106},
        // The seed (152, 15) takes the candidates of 152..154; those of 155 are three degrees
        // from it and form a second line over the same segment.
        GoldenRun{"SlopeOneHalfListedTwice", SlopeOneHalf, {}, {"a=153, b=19", "a=155, b=24"},
                  {"Z: X=20,Y=30", "K: X=179,Y= 110", "Z: X=20,Y=30", "K: X=179,Y= 110"}, 161, 12880},
        // The last collected point (100, 149) never gets a mark: the vertical run ends a row short.
        GoldenRun{"CrossingSegments", Crossing, {}, {"a=0, b=100", "a=90, b=-100"},
                  {"Z: X=50,Y=100", "K: X=149,Y= 100", "Z: X=100,Y=50", "K: X=100,Y= 148"}, 199, 19701},
        GoldenRun{"RisingDiagonal", RisingDiagonal, {}, {"a=45, b=179"},
                  {"Z: X=31,Y=148", "K: X=129,Y= 50"}, 100, 4950},
        GoldenRun{"GapOfFiveSplitsTheRun", [] { return RowWithGap(85); }, {}, {"a=0, b=50"},
                  {"Z: X=20,Y=50", "K: X=79,Y= 50", "Z: X=85,Y=50", "K: X=138,Y= 50"}, 115, 6555},
        GoldenRun{"GapOfFourIsBridged", [] { return RowWithGap(84); }, {}, {"a=0, b=50"},
                  {"Z: X=20,Y=50", "K: X=138,Y= 50"}, 116, 6670},
        // The walk's first step is at X = 2, whose square already covers columns 1..5.
        GoldenRun{"RunFromColumnZeroStartsAtColumnFive", RunFromColumnZero, {}, {"a=0, b=20"},
                  {"Z: X=5,Y=20", "K: X=58,Y= 20"}, 60, 1770},
        GoldenRun{"RunToLastColumnListedWithWidthTwo", RunToLastColumn, {{Setting::SearchWidth, "2"}},
                  {"a=0, b=20"}, {"Z: X=60,Y=20", "K: X=119,Y= 20"}, 61, 1830},
        // With W = 3 the square of the step past the edge still reaches into the run, which stays
        // open when the walk ends.
        GoldenRun{"RunToLastColumnOpenWithWidthThree", RunToLastColumn, {{Setting::SearchWidth, "3"}},
                  {"a=0, b=20"}, {}, 61, 1830},
        GoldenRun{"OffsetsBeyondTwoThousandOnAWidePicture", WideWithFarColumn, {}, {"a=90, b=-2500"},
                  {"Z: X=2500,Y=5", "K: X=2500,Y= 33"}, 30, 435},
        GoldenRun{"NoBlackPixels", [] { return Picture(50, 40); }, {}, {}, {}, 0, 0},
        GoldenRun{"NearBlackIsNoPoint", [] { return Picture(30, 30, RgbColour(1, 1, 1)); }, {}, {}, {}, 0, 0},
        GoldenRun{"OneBlackPixelMakesNoPair", [] { return Drawn(30, 30, [](int x, int y) { return x == 3 && y == 4; }); },
                  {}, {}, {}, 1, 0}),
    [](const auto& info) { return info.param.name; });

TEST(RecognitionRun, DefaultPictureEndsWithTheCountersOfItsLastUpdates) {
  MemoryWindow window;
  WorkingTables tables;
  RecognitionRun(window, tables);
  EXPECT_EQ(window.pointCounter, "26000");  // the last multiple of 1000 counted
  EXPECT_EQ(window.pairCounter, "26105");  // the pairs formed before the last first point
  // Every 10th row (30), once per first point (228), every 1000 pairs (26), every 100 steps (3).
  EXPECT_EQ(window.pumps, 30 + 228 + 26 + 3);
  ASSERT_EQ(tables.candidates.Count(), 1);
  EXPECT_EQ(tables.candidates[1], (Cell{90, -184}));
  EXPECT_EQ(tables.frequency.At(-184, 90), 26106);
  EXPECT_EQ(tables.angleTotals[90], 26106);
}

TEST(RecognitionRun, PaintsScanPointAndTraceMarks) {
  MemoryWindow window;
  WorkingTables tables;
  RecognitionRun(window, tables);
  const Picture& p = window.picture;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      Colour expected = kScanRed;
      if (x == 184 && y >= 30 && y <= 257) expected = kPointYellow;  // (184, 258) is never a first point
      if (x == 184 && ((y >= 2 && y <= 26) || y >= 259)) expected = kTraceBlue;
      ASSERT_EQ(p.At(x, y), expected) << x << ", " << y;
    }
  }
}

TEST(RecognitionRun, WithoutPointsKeepsThePairCounterAndEmptiesTheLists) {
  MemoryWindow window(Picture(20, 20));
  window.coefficientLines = {"old"};
  WorkingTables tables;
  RecognitionRun(window, tables);
  EXPECT_EQ(window.pointCounter, "0");
  EXPECT_EQ(window.pairCounter, "Label2");
  EXPECT_TRUE(window.coefficientLines.empty());
  EXPECT_TRUE(window.segmentLines.empty());
}

TEST(RecognitionRun, SecondRunOnTheMarkedPictureFindsNoPoints) {
  MemoryWindow window;
  WorkingTables tables;
  RecognitionRun(window, tables);
  RecognitionRun(window, tables);
  EXPECT_EQ(tables.points.Count(), 0);
  EXPECT_TRUE(window.coefficientLines.empty());
  EXPECT_TRUE(window.segmentLines.empty());
  EXPECT_EQ(window.pointCounter, "0");
  EXPECT_EQ(window.pairCounter, "26105");
  EXPECT_EQ(window.caption, "Program");
}

TEST(RecognitionRun, ReadsEachSettingWhenItsStageNeedsIt) {
  MemoryWindow window;
  WorkingTables tables;
  // Changed during the scan, before any stage reads it: the trace uses the new value.
  window.onPump = [&] { window.Field(Setting::MinLength) = "300"; };
  RecognitionRun(window, tables);
  EXPECT_EQ(window.coefficientLines, (Lines{"a=90, b=-184"}));
  EXPECT_TRUE(window.segmentLines.empty());
}

// Beyond what fixed tables would hold (2000 points, 1000 candidates, 100 lines) a run takes
// everything and ends with its lists.
struct BeyondCase {
  std::string name;
  std::function<Picture()> picture;
  SettingTexts settings;
  int points, candidates;
  int lines;  // at least
};
DALJICE_PRINT_ROW_AS_TEXT(BeyondCase)

class BeyondFixedTables : public testing::TestWithParam<BeyondCase> {};

TEST_P(BeyondFixedTables, RunsToTheEndWithEverything) {
  const BeyondCase& c = GetParam();
  MemoryWindow window(c.picture());
  for (const auto& [setting, text] : c.settings) window.Field(setting) = text;
  WorkingTables tables;
  ASSERT_NO_THROW(RecognitionRun(window, tables));
  EXPECT_EQ(window.caption, "Program");
  EXPECT_EQ(tables.points.Count(), c.points);
  EXPECT_EQ(tables.pairs.Count(), static_cast<long long>(c.points) * (c.points - 1) / 2);
  EXPECT_EQ(tables.candidates.Count(), c.candidates);
  EXPECT_GE(tables.lines.Count(), c.lines);
  EXPECT_EQ(window.coefficientLines.size(), static_cast<std::size_t>(tables.lines.Count()));
}

// Twenty points in general position: their pairs fall in well over 100 distinct cells.
Picture Scattered() {
  Picture p(300, 300);
  for (int i = 0; i < 20; ++i) p.At((i * 97 + 13) % 300, (i * i * 31 + 7 * i) % 300) = kBlack;
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Capacities, BeyondFixedTables,
    testing::Values(
        // A block of 21 rows of 100.
        BeyondCase{"MoreThan2000Points", [] { return Drawn(100, 30, [](int, int y) { return y < 21; }); }, {},
                   2100, 292, 15},
        // A negative factor passes every cell of every selected inclination, empty ones included:
        // 4001 offsets of inclination 90, merged 9 at a time; on the crossing, the 4001 of each of the 180
        // inclinations that have pairs.
        BeyondCase{"NegativeOffsetFactorPassesEveryCell", DefaultPicture, {{Setting::OffsetFactor, "-1"}},
                   229, 4001, 445},
        BeyondCase{"NegativeFactorsPassEveryCellOfEveryInclinationWithPairs", Crossing,
                   {{Setting::AngleFactor, "-1"}, {Setting::OffsetFactor, "-1"}}, 199, 180 * 4001, 1000},
        BeyondCase{"MoreThan100Lines", Scattered,
                   {{Setting::AngleFactor, "0"}, {Setting::OffsetFactor, "0"}, {Setting::AngleTolerance, "-1"}},
                   20, 174, 101}),
    [](const auto& info) { return info.param.name; });

TEST(BeyondFixedTables, PointsPastTheOldLimitAreCollectedInScanOrder) {
  MemoryWindow window(Drawn(100, 30, [](int, int y) { return y < 21; }));
  WorkingTables tables;
  RecognitionRun(window, tables);
  EXPECT_EQ(tables.points[2001], (Point{0, 20}));
  EXPECT_EQ(tables.points[2100], (Point{99, 20}));
  EXPECT_EQ(window.pairCounter, "2203949");  // the pairs before the last first point: 2100 * 2099 / 2 - 1
}

// Grouping on a hand-made candidate list.
class Grouping : public testing::Test {
 protected:
  Lines Group(std::vector<Cell> cells) {
    for (const Cell& c : cells) tables.candidates.Append(c);
    RunContext run(window, tables);
    GroupCandidates(run);
    return window.coefficientLines;
  }
  MemoryWindow window{Picture(10, 10)};
  WorkingTables tables;
};

TEST_F(Grouping, MergesAgainstTheSeedNotTheGrowingMean) {
  EXPECT_EQ(Group({{90, -184}, {90, -183}, {91, -180}, {93, -184}}), (Lines{"a=90, b=-182", "a=93, b=-184"}));
  EXPECT_EQ(tables.lines[1].a, Real6::Store(271.0L / 3));
  EXPECT_EQ(tables.lines[1].b, Real6::Store(-547.0L / 3));
}

TEST_F(Grouping, RoundsHalvesToEven) { EXPECT_EQ(Group({{90, 10}, {91, 11}}), (Lines{"a=90, b=10"})); }

TEST_F(Grouping, NeverJoinsInclinationsZeroAnd179) {
  EXPECT_EQ(Group({{0, 50}, {179, 50}}), (Lines{"a=0, b=50", "a=179, b=50"}));
}

TEST_F(Grouping, NegativeToleranceMergesNothing) {
  window.Field(Setting::AngleTolerance) = "-1";
  EXPECT_EQ(Group({{90, 10}, {90, 10}}), (Lines{"a=90, b=10", "a=90, b=10"}));
}

// Tracing on pictures that already hold point marks, as the pair stage would have left them.
class Tracing : public testing::Test {
 protected:
  void SetUp() override { window.ClearLists(); }
  void Trace(Extended a, Extended b) {
    RunContext run(window, tables);
    TraceLine(run, {Real6::Store(a), Real6::Store(b)});
  }
  void MarkRow(int row, int first, int last) {
    for (int x = first; x <= last; ++x) window.picture.At(x, row) = kPointYellow;
  }
  MemoryWindow window{Picture(100, 60)};
  WorkingTables tables;
};

// With W = 0 the square is the single pixel (X + 1, Y + 1): walking row 29 finds the marks of row 30.
TEST_F(Tracing, PaintsTheStepAtWhichARunCloses) {
  window.Field(Setting::SearchWidth) = "0";
  MarkRow(30, 21, 40);
  Trace(0, 29);
  EXPECT_EQ(window.segmentLines, (Lines{"Z: X=21,Y=30", "K: X=40,Y= 30"}));
  EXPECT_EQ(window.picture.At(39, 29), kWhite);      // inside the run: not painted
  EXPECT_EQ(window.picture.At(40, 29), kTraceBlue);  // the step that closed it
  EXPECT_EQ(window.picture.At(19, 29), kTraceBlue);
}

// A square 41 pixels wide: the last mark in scan order is the lowest one of the rightmost column
// holding any, wherever the columns lie in the square. The walk along row 30 starts at X = 2 with
// columns 0..23 (rows 11..51) and sees column 30 from X = 9 until X = 49.
TEST_F(Tracing, WideSquareKeepsTheLowestMarkOfItsRightmostMarkedColumn) {
  window.Field(Setting::SearchWidth) = "20";
  for (const auto& [x, y] : {std::pair{5, 40}, {5, 45}, {3, 50}, {30, 12}, {30, 49}, {29, 51}}) {
    window.picture.At(x, y) = kPointYellow;
  }
  Trace(0, 30);
  EXPECT_EQ(window.segmentLines, (Lines{"Z: X=5,Y=45", "K: X=30,Y= 49"}));
}

TEST_F(Tracing, RunNoLongerThanMinLengthIsNeitherListedNorPainted) {
  MarkRow(30, 40, 50);  // 11 marks: length 10
  Trace(0, 30);
  EXPECT_TRUE(window.segmentLines.empty());
  EXPECT_EQ(window.picture.At(45, 30), kPointYellow);
  EXPECT_EQ(window.picture.At(20, 30), kTraceBlue);
}

TEST_F(Tracing, NegativeSearchWidthFindsNothingAndPaintsEveryStep) {
  window.Field(Setting::SearchWidth) = "-1";
  MarkRow(30, 10, 80);
  Trace(0, 30);
  EXPECT_TRUE(window.segmentLines.empty());
  for (int x = 2; x < 100; ++x) ASSERT_EQ(window.picture.At(x, 30), kTraceBlue) << x;  // steps start at X = 2
}

TEST_F(Tracing, OffsetBeyondThePictureListsNothing) {
  MarkRow(30, 10, 80);
  Trace(0, 75);
  EXPECT_TRUE(window.segmentLines.empty());
}

TEST_F(Tracing, TwoLinesOverTheSameRunBothListIt) {
  MarkRow(30, 10, 80);
  Trace(0, 30);
  Trace(1, 30);
  ASSERT_EQ(window.segmentLines.size(), 4u);
  EXPECT_EQ(window.segmentLines[0], window.segmentLines[2]);
}

}  // namespace
}  // namespace daljice
