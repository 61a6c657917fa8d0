// The drawing mode's parts: counting only near pairs, the passes over unexplained points, the ends
// fitted to the supporting points, merging across small gaps, and the ink level of a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "drawing/Chains.h"
#include "drawing/DarkOption.h"
#include "drawing/Drawing.h"
#include "drawing/Hints.h"
#include "drawing/Overlay.h"
#include "recognition/MemoryWindow.h"
#include "recognition/NearPairs.h"
#include "recognition/PairTransform.h"
#include "recognition/PointMask.h"
#include "TestPictures.h"

namespace daljice {
namespace {

using testing_pictures::BlackRow;
using testing_pictures::Drawn;

// Points in scan order: rows from the top, columns from the left.
std::vector<Point> ScanOrder(std::vector<Point> points) {
  std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

void ExpectSegment(const RealSegment& got, const RealSegment& want) {
  EXPECT_NEAR(got.x0, want.x0, 1e-9);
  EXPECT_NEAR(got.y0, want.y0, 1e-9);
  EXPECT_NEAR(got.x1, want.x1, 1e-9);
  EXPECT_NEAR(got.y1, want.y1, 1e-9);
}

std::vector<Cell> NearPairsByHand(const std::vector<Point>& points, long long maxDistance) {
  std::vector<Cell> cells;
  for (std::size_t a = 0; a < points.size(); ++a) {
    for (std::size_t b = a + 1; b < points.size(); ++b) {
      const long long dx = points[b].x - points[a].x, dy = points[b].y - points[a].y;
      if (dx * dx + dy * dy <= maxDistance * maxDistance) cells.push_back(CellOf(TransformPair(points[a], points[b])));
    }
  }
  return cells;
}

TEST(NearPairCells, AreThePairsWithinTheDistanceInThePlainOrder) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(0, 60);
  std::vector<Point> scattered;
  for (int i = 0; i < 300; ++i) scattered.push_back({coordinate(random), coordinate(random)});
  std::vector<Point> stroke;  // a stroke of one row and one column, every distance along it
  for (int t = 0; t < 40; ++t) stroke.push_back({10 + t, 20});
  for (int t = 0; t < 40; ++t) stroke.push_back({30, 21 + t});
  // Beyond the fast path's coordinate limit the exact transform gives the cells.
  const std::vector<Point> far = {{70000, 5}, {70003, 5}, {69999, 8}, {70000, 30}};
  const struct {
    const char* what;
    std::vector<Point> points;
    int maxDistance;
  } cases[] = {
      {"scattered, adjacent only", ScanOrder(scattered), 1},
      {"scattered, diagonal neighbours", ScanOrder(scattered), 2},
      {"scattered, 7", ScanOrder(scattered), 7},
      {"scattered, beyond the picture: every pair", ScanOrder(scattered), 100},
      {"stroke, 5", ScanOrder(stroke), 5},
      {"stroke, 20", ScanOrder(stroke), 20},
      {"far columns", far, 4},
      {"one point", {{3, 3}}, 10},
      {"none", {}, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NearPairCells(c.points, c.maxDistance), NearPairsByHand(c.points, c.maxDistance));
  }
  EXPECT_EQ(NearPairCells(ScanOrder(scattered), 100).size(), ScanOrder(scattered).size() * (ScanOrder(scattered).size() - 1) / 2);
}

// A horizontal line between (20, 50) and (179, 53), a quarter of a degree or so off the row.
std::vector<Point> TiltedRow() {
  std::vector<Point> points;
  for (int x = 20; x <= 179; ++x) points.push_back({x, 50 + (x - 20) * 3 / 159});
  return points;
}

TEST(FittedEnds, FollowTheStrokeRatherThanTheWholeDegreeLine) {
  const std::vector<Point> row = TiltedRow();
  // The run's line is row 51 at 0 degrees; the raw ends are the first and last marks.
  const RealSegment fitted = FittedEnds(GeometryOf(0, 51), {20, 50, 179, 53}, row, 2);
  EXPECT_NEAR(fitted.x0, 20, 0.5);
  EXPECT_NEAR(fitted.y0, 50.1, 0.5);
  EXPECT_NEAR(fitted.x1, 179, 0.5);
  EXPECT_NEAR(fitted.y1, 52.9, 0.75);
  // A narrow band of the run's own line leaves the stroke's ends outside: EndsOnLine clips them.
  const RealSegment onLine = EndsOnLine(GeometryOf(0, 51), {20, 50, 179, 53}, row, 0.5);
  EXPECT_GT(onLine.x0, 25);
  EXPECT_LT(onLine.x1, 170);

  // A column meeting the end of a row hardly tilts the row.
  std::vector<Point> corner;
  for (int x = 10; x <= 60; ++x) corner.push_back({x, 30});
  for (int y = 31; y <= 80; ++y) corner.push_back({60, y});
  const RealSegment along = FittedEnds(GeometryOf(0, 30), {10, 30, 61, 31}, corner, 2);
  EXPECT_NEAR(along.y0, 30, 0.1);
  EXPECT_NEAR(along.y1, 30, 0.1);
  EXPECT_NEAR(along.x1, 60, 0.1);
  // The run's line averaged two parallel strokes and passes between them; the raw ends are on one.
  std::vector<Point> parallel;
  for (int x = 10; x <= 200; ++x) parallel.push_back({x, 615});
  for (int x = 10; x <= 200; ++x) parallel.push_back({x, 620});
  parallel = ScanOrder(parallel);
  const RealSegment between = FittedEnds(GeometryOf(0, 617.5), {10, 620, 200, 620}, parallel, 2);
  EXPECT_NEAR(between.y0, 620, 1e-9);
  EXPECT_NEAR(between.y1, 620, 1e-9);
  // Fewer than two supporting points: the raw ends' feet.
  const RealSegment lone = FittedEnds(GeometryOf(0, 30), {10, 30, 20, 30}, std::vector<Point>{{15, 30}}, 2);
  EXPECT_NEAR(lone.x0, 15, 1e-9);
}

TEST(SplitAtGaps, CutsWhereThePointsLeaveAGap) {
  // Dashes of 15 points, 4 apart, and a lone point within the last gap.
  std::vector<Point> dashes;
  for (int start : {10, 29, 48}) {
    for (int x = start; x < start + 15; ++x) dashes.push_back({x, 40});
  }
  const std::vector<RealSegment> pieces = SplitAtGaps({10, 40, 62, 40}, dashes, 2, 3, 10);
  ASSERT_EQ(pieces.size(), 3u);
  ExpectSegment(pieces[1], {29, 40, 43, 40});
  EXPECT_EQ(SplitAtGaps({10, 40, 62, 40}, dashes, 2, 5, 10).size(), 1u);
  // Pieces not longer than the least length are left out; a segment without points stays.
  EXPECT_EQ(SplitAtGaps({10, 40, 62, 40}, dashes, 2, 3, 14).size(), 0u);
  EXPECT_EQ(SplitAtGaps({10, 90, 62, 90}, dashes, 2, 3, 10).size(), 1u);
}

// A long wall and a short oblique stroke: one run keeps only the wall's direction; the second pass,
// over what the wall leaves, finds the stroke.
Picture WallAndStroke() {
  Picture picture = Drawn(300, 200, [](int x, int y) { return x >= 40 && x <= 80 && y == 160 - (x - 40); });
  BlackRow(picture, 30, 10, 289);
  BlackRow(picture, 180, 10, 289);
  return picture;
}

TEST(DrawingRun, EachPassFindsWhatTheOnesBeforeLeft) {
  const struct {
    int passes, pairDistance;
    int passesRun;
    std::size_t segments;
    int strokePass;  // the pass of the last segment
  } cases[] = {
      {1, 0, 1, 2, 1},    // the plain run: the rows only
      {3, 0, 3, 3, 2},    // the stroke in pass 2; pass 3 finds nothing new
      {3, 20, 2, 3, 1},   // near pairs only: the stroke stands out in pass 1 already
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.passes << " passes, pair distance " << c.pairDistance);
    MemoryWindow window(WallAndStroke());
    auto tables = std::make_unique<WorkingTables>();
    DrawingOptions options;
    options.passes = c.passes;
    options.run.maxPairDistance = c.pairDistance;
    DrawingResult result;
    DrawingRun(window, *tables, options, result);
    EXPECT_EQ(result.passes, c.passesRun);
    ASSERT_EQ(result.segments.size(), c.segments);
    EXPECT_EQ(result.segments.back().pass, c.strokePass);
    // The lists gather every pass; each segment names its line in the gathered list.
    EXPECT_EQ(window.segmentLines.size(), 2 * c.segments);
    EXPECT_EQ(window.coefficientLines.size(), result.lines.size());
    for (const DrawnSegment& s : result.segments) {
      ASSERT_GE(s.raw.line, 1);
      EXPECT_EQ(result.lines[static_cast<std::size_t>(s.raw.line - 1)].pass, s.pass);
    }
    EXPECT_EQ(window.segments.size(), c.segments);
    EXPECT_EQ(result.refined.size(), c.segments);
    if (c.segments == 3) {
      // Its ends on the stroke's line.
      const RealSegment& stroke = result.segments.back().onLine;
      EXPECT_NEAR(stroke.x0 + stroke.y0, 200, 0.5);
      EXPECT_NEAR(stroke.x1 + stroke.y1, 200, 0.5);
    }
  }
}

TEST(DrawingRun, OnePassWithEveryPairListsWhatThePlainRunLists) {
  MemoryWindow plain(WallAndStroke());
  auto tables = std::make_unique<WorkingTables>();
  RecognitionRun(plain, *tables);
  MemoryWindow drawing(WallAndStroke());
  DrawingResult result;
  DrawingRun(drawing, *tables, DrawingOptions{}, result);
  EXPECT_EQ(drawing.coefficientLines, plain.coefficientLines);
  EXPECT_EQ(drawing.segmentLines, plain.segmentLines);
  EXPECT_EQ(drawing.segments, plain.segments);
}

TEST(TraceFromEntry, FollowsALineWhoseWalkStartsBeyondThePicture) {
  // x + y = 250: the line crosses column 0 at row 250, below the picture.
  const Picture picture = Drawn(300, 100, [](int x, int y) { return x >= 160 && x <= 240 && x + y == 250; });
  for (const bool fromEntry : {false, true}) {
    SCOPED_TRACE(fromEntry);
    MemoryWindow window(picture);
    auto tables = std::make_unique<WorkingTables>();
    RunOptions options;
    options.traceFromEntry = fromEntry;
    RecognitionRun(window, *tables, options);
    ASSERT_EQ(window.coefficientLines, std::vector<std::string>{"a=45, b=250"});
    EXPECT_EQ(window.segments.size(), fromEntry ? 1u : 0u);
    if (fromEntry) {
      EXPECT_EQ(window.segments[0], (Segment{161, 89, 240, 10, 1}));
    }
  }
}

TEST(InkDarkness, LiesHalfwayBetweenPaperAndInk) {
  const auto picture = [](Colour paper, Colour ink) {
    Picture p = Drawn(100, 100, [](int x, int) { return x < 5; });
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) p.At(x, y) = p.At(x, y) == kBlack ? ink : paper;
    }
    return p;
  };
  EXPECT_EQ(InkDarkness(picture(kWhite, kBlack)), 127);
  EXPECT_EQ(InkDarkness(picture(RgbColour(230, 225, 220), RgbColour(120, 130, 125))), 180);
  EXPECT_EQ(InkDarkness(picture(kWhite, kWhite)), 0);
  EXPECT_EQ(InkDarkness(Picture(0, 0)), 0);
  EXPECT_EQ(FaintInkDarkness(picture(RgbColour(230, 225, 220), RgbColour(120, 130, 125))), 205);
}

TEST(PointsOf, TakeFaintPixelsOnlyWhereTheyJoinAPoint) {
  // A dark row whose middle is faint, and a faint speck apart from it.
  Picture picture = Drawn(40, 20, [](int x, int y) { return y == 10 && x >= 5 && x <= 34; });
  for (int x = 15; x <= 20; ++x) picture.At(x, 10) = RgbColour(170, 170, 170);
  picture.At(30, 3) = RgbColour(170, 170, 170);
  const auto count = [&](const PointRule& rule) {
    const PointMask mask = PointsOf(picture, rule);
    return std::count(mask.begin(), mask.end(), 1);
  };
  EXPECT_EQ(count({100, false, 0}), 24);
  EXPECT_EQ(count({100, false, 180}), 30);   // the speck stays out
  EXPECT_EQ(count({180, false, 0}), 31);     // a plain limit takes it
  EXPECT_FALSE((PointRule{0, false, 0}).IsDefault() == false);
  EXPECT_FALSE((PointRule{0, false, 180}).IsDefault());
}

// --dark's rule at its edges: both ends of the range are darknesses, "auto" is auto whatever the
// front end made of it as a number, and a text that is no number is refused.
TEST(ReadDarkChoice, TakesAutoOrADarknessFrom0To255) {
  const struct {
    std::string_view text;
    std::optional<long long> number;
    std::optional<DarkChoice> choice;
  } cases[] = {
      {"0", 0, DarkChoice{.darkness = 0}},      {"255", 255, DarkChoice{.darkness = 255}},
      {"256", 256, std::nullopt},               {"-1", -1, std::nullopt},
      {"x", std::nullopt, std::nullopt},        {"auto", std::nullopt, DarkChoice{.automatic = true}},
  };
  for (const auto& [text, number, expected] : cases) {
    const std::optional<DarkChoice> choice = ReadDarkChoice(text, number);
    ASSERT_EQ(choice.has_value(), expected.has_value()) << text;
    if (!choice) continue;
    EXPECT_EQ(choice->automatic, expected->automatic) << text;
    EXPECT_EQ(choice->darkness, expected->darkness) << text;
  }
}

// A hint names a setting the way its front end takes it: an option, a Python keyword or the
// field's label.
TEST(NoResultHint, NamesTheSettingAsItsFrontEndSpellsIt) {
  MemoryWindow window;
  const std::pair<HintWords, std::string> cases[] = {
      {{"", "", false, false}, "--angle-factor"},
      {{"", "", false, true}, "angle_factor"},
      {{"", "", true, false}, "\"Faktor kot (%)\""},
  };
  for (const auto& [words, name] : cases) {
    EXPECT_EQ(NoResultHint(window, 0, 10, 0, 0, words),
              "10 points gave no line: no inclination holds more than 300% of the mean pair count per degree; "
              "try a lower " + name);
  }
  EXPECT_EQ(OptionText(OptionSpelling::CommandLine, "pair-distance", "20"), "--pair-distance 20");
  EXPECT_EQ(OptionText(OptionSpelling::Python, "pair-distance", "20"), "pair_distance=20");
}

TEST(GroupedDigits, GroupsByThreesAfterTheSign) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {-1000, "-1,000"}, {-28545, "-28,545"},
      {std::numeric_limits<long long>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(GroupedDigits(value), text) << value;
}

// Segments whose ends lie on exactly one point, two ends to a point, run on as one polyline.
TEST(Chains, LinkEndsOnOnePointOfTwoEnds) {
  struct Case {
    const char* name;
    std::vector<RealSegment> segments;
    std::vector<std::pair<bool, std::size_t>> chains;  // closed, points
  };
  const Case cases[] = {
      {"a closed square, listed out of order",
       {{0, 0, 10, 0}, {10, 10, 0, 10}, {10, 0, 10, 10}, {0, 10, 0, 0}},
       {{true, 4}}},
      {"an open L and a loose segment", {{5, 5, 20, 5}, {0, 0, 10, 0}, {10, 0, 10, 10}}, {{false, 3}}},
      {"three ends on one point stop every chain", {{0, 0, 10, 0}, {10, 0, 20, 0}, {10, 0, 10, 10}}, {}},
      {"ends a hair apart are no link", {{0, 0, 10, 0}, {10.001, 0, 10, 10}}, {}},
      {"a T's stem on its bar's inside is no link", {{0, 0, 20, 0}, {10, 0, 10, 10}}, {}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<bool, std::size_t>> found;
    for (const Chain& chain : ChainsOf(c.segments)) {
      found.push_back({chain.closed, chain.points.size()});
      EXPECT_EQ(chain.segments.size(), chain.closed ? chain.points.size() : chain.points.size() - 1) << c.name;
    }
    EXPECT_EQ(found, c.chains) << c.name;
  }
  // A closed chain's points go round it, each segment's ends on two neighbouring points.
  const std::vector<RealSegment> square = cases[0].segments;
  const Chain chain = ChainsOf(square).front();
  for (std::size_t k = 0; k < chain.segments.size(); ++k) {
    const RealSegment& s = square[chain.segments[k]];
    const ChainPoint a = chain.points[k], b = chain.points[(k + 1) % chain.points.size()];
    const bool forward = s.x0 == a.x && s.y0 == a.y && s.x1 == b.x && s.y1 == b.y;
    const bool backward = s.x1 == a.x && s.y1 == a.y && s.x0 == b.x && s.y0 == b.y;
    EXPECT_TRUE(forward || backward) << k;
  }
}

// The window's found segments of the stroke engine show each at its width.
TEST(Overlay, StrokesAreDrawnAtTheirWidths) {
  const Picture drawn = DrawOverlay(Picture(60, 40, kWhite), {{10, 10, 50, 10}, {10, 30, 50, 30}}, {5, 0.8});
  std::vector<int> wide, thin;
  for (int y = 0; y < 40; ++y) {
    if (drawn.At(30, y) != kOverlayGreen) continue;
    (y < 20 ? wide : thin).push_back(y);
  }
  EXPECT_EQ(wide, (std::vector<int>{8, 9, 10, 11, 12}));
  EXPECT_EQ(thin, (std::vector<int>{30}));  // never under one pixel
}

}  // namespace
}  // namespace daljice
