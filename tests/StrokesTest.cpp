// The stroke engine on small drawings whose true strokes are known: what it must find, where
// their ends must fall, and what it must leave out.
#include "strokes/Strokes.h"
#include "strokes/SideBySide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace daljice {
namespace {

struct Stroke {
  double x0, y0, x1, y1;
  double width = 1;  // pixels whose centres lie within (width - 1) / 2 of the segment are inked
};

double DistanceToSegment(double px, double py, const Stroke& s) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
}

// A one-pixel stroke is the 8-connected line through its ends (one pixel per step along its
// longer axis); a wider one every pixel within (width - 1) / 2 of it, as a round pen draws it.
void Draw(Picture& picture, const Stroke& s, Colour ink = kBlack) {
  if (s.width <= 1) {
    const int steps = static_cast<int>(std::ceil(std::max(std::abs(s.x1 - s.x0), std::abs(s.y1 - s.y0))));
    for (int k = 0; k <= steps; ++k) {
      const double t = steps > 0 ? static_cast<double>(k) / steps : 0;
      const long long x = std::lround(s.x0 + t * (s.x1 - s.x0)), y = std::lround(s.y0 + t * (s.y1 - s.y0));
      if (picture.Contains(x, y)) picture.At(static_cast<int>(x), static_cast<int>(y)) = ink;
    }
    return;
  }
  const double radius = (s.width - 1) / 2;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      if (DistanceToSegment(x, y, s) <= radius + 1e-9) picture.At(x, y) = ink;
    }
  }
}

Picture Drawn(int width, int height, const std::vector<Stroke>& strokes, Colour paper = kWhite, Colour ink = kBlack) {
  Picture picture(width, height, paper);
  for (const Stroke& s : strokes) Draw(picture, s, ink);
  return picture;
}

// The found segment nearest to the true one (by the sum of its ends' distances, either way round),
// and that sum's half.
double EndError(const std::vector<StrokeSegment>& found, const Stroke& truth) {
  double best = 1e9;
  for (const StrokeSegment& s : found) {
    const double same = std::hypot(s.x0 - truth.x0, s.y0 - truth.y0) + std::hypot(s.x1 - truth.x1, s.y1 - truth.y1);
    const double swapped = std::hypot(s.x0 - truth.x1, s.y0 - truth.y1) + std::hypot(s.x1 - truth.x0, s.y1 - truth.y0);
    best = std::min(best, std::min(same, swapped) / 2);
  }
  return best;
}

struct FindCase {
  std::string name;
  int width, height;
  std::vector<Stroke> strokes;
  double endError;  // the largest mean end-point error allowed for each stroke
};

void PrintTo(const FindCase& c, std::ostream* out) { *out << c.name; }

class StrokesFound : public ::testing::TestWithParam<FindCase> {};

TEST_P(StrokesFound, EachStrokeIsOneSegmentWithItsEndsInPlace) {
  const FindCase& c = GetParam();
  const StrokeResult result = FindStrokes(Drawn(c.width, c.height, c.strokes));
  EXPECT_EQ(result.segments.size(), c.strokes.size());
  for (const Stroke& s : c.strokes) {
    EXPECT_LE(EndError(result.segments, s), c.endError) << s.x0 << "," << s.y0 << " - " << s.x1 << "," << s.y1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, StrokesFound,
    ::testing::Values(
        FindCase{"OnePixelHorizontal", 120, 60, {{10, 20, 100, 20}}, 0.5},
        FindCase{"OnePixelVertical", 60, 120, {{30, 5, 30, 110}}, 0.5},
        FindCase{"OnePixelDiagonal", 120, 120, {{10, 10, 100, 100}}, 0.75},
        // Close pairs of pixels cannot tell two degrees from none; the runs' centres can.
        FindCase{"ShallowTwoDegrees", 420, 60, {{10, 20, 410, 20 + 400 * std::tan(2 * 3.14159265358979 / 180)}}, 0.75},
        FindCase{"ShallowSteep", 60, 420, {{20, 10, 20 + 400 * std::tan(3 * 3.14159265358979 / 180), 410}}, 0.75},
        // A round cap ends (width - 1) / 2 beyond the centre line's end.
        FindCase{"ThickWallWithRoundCaps", 160, 60, {{20, 30, 140, 30, 5}}, 1.0},
        FindCase{"ThickOblique", 160, 160, {{20, 30, 140, 120, 3}}, 1.0},
        // A crossing stroke cuts every run of the other; the pieces join over its ink.
        FindCase{"Crossing", 120, 120, {{10, 60, 110, 60}, {60, 10, 60, 110}}, 0.75},
        FindCase{"ThickCorner", 160, 160, {{20, 20, 140, 20, 5}, {140, 20, 140, 140, 5}}, 1.0},
        // A one-pixel line that steps just where it crosses another: the gap between its pieces
        // is ink but for one sample beside the step.
        FindCase{"ShallowCrossingAtItsStep", 262, 132, {{1, 51, 259, 78}, {133, 5, 144, 129}}, 0.75},
        // A dense drawing's strokes merge into bands: a line crossing one runs through thirty
        // pixels of other ink, and is one segment still.
        FindCase{"ThroughABandOfStrokes",
                 200,
                 80,
                 {{10, 40, 190, 40},
                  {80, 25, 80, 55, 3},
                  {85, 25, 85, 55, 3},
                  {90, 25, 90, 55, 3},
                  {95, 25, 95, 55, 3},
                  {100, 25, 100, 55, 3},
                  {105, 25, 105, 55, 3},
                  {110, 25, 110, 55, 3}},
                 1.0},
        // Hatching: many equal parallel strokes, each on its own.
        FindCase{"HatchFivePixelsApart",
                 200,
                 120,
                 {{20, 20, 180, 20}, {20, 25, 180, 25}, {20, 30, 180, 30}, {20, 35, 180, 35}, {20, 40, 180, 40}},
                 0.5}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return info.param.name; });

TEST(Strokes, ADashedLineKeepsItsDashes) {
  // Gaps of paper are no crossing. A dash is a patch of ink as small as a letter, but its one
  // segment explains it, ends included: a wide dash's ink runs half its width past its segment.
  struct Case {
    const char* name;
    double dx, dy;  // a dash's run along the line
    double width;
  };
  const Case cases[] = {
      {"one pixel, twelve on and five off along a row", 11, 0, 1},
      {"three pixels wide along a row", 11, 0, 3},
      {"two pixels wide and steep", 4.5, 11, 2},
      // The column and the row half each see a short oblique dash, a little apart in direction.
      {"three pixels wide at 45 degrees, once each", 8, 8, 3},
  };
  for (const Case& c : cases) {
    std::vector<Stroke> dashes;
    for (int k = 0; k < 12; ++k) {
      const double x = 10 + k * 1.5 * c.dx, y = 40 + k * 1.5 * c.dy;
      dashes.push_back({x, y, x + c.dx, y + c.dy, c.width});
    }
    const StrokeResult result = FindStrokes(Drawn(320, 260, dashes));
    ASSERT_EQ(result.segments.size(), dashes.size()) << c.name;
    for (const Stroke& d : dashes) EXPECT_LE(EndError(result.segments, d), 1.0) << c.name;
  }
}

// The strokes of a dashed line from (20, 30) along (ux, uy), `repeats` times dash, gap[, dot, gap],
// then a last dash `last` long, and the dots and that last dash apart.
struct DashedLine {
  std::vector<Stroke> dashes, shortPieces;
};
DashedLine DrawnDashes(double ux, double uy, double width, bool dots, double last, int repeats = 8) {
  const double norm = std::hypot(ux, uy);
  ux /= norm;
  uy /= norm;
  const auto piece = [&](double from, double length) {
    return Stroke{20 + from * ux, 30 + from * uy, 20 + (from + length) * ux, 30 + (from + length) * uy, width};
  };
  DashedLine line;
  double at = 0;
  for (int k = 0; k < repeats; ++k) {
    line.dashes.push_back(piece(at, dots ? 16 : 12));
    at += dots ? 21 : 17;
    if (dots) {
      line.shortPieces.push_back(piece(at, 1));
      at += 6;
    }
  }
  if (last > 0) line.shortPieces.push_back(piece(at, last));
  return line;
}

std::vector<Stroke> Both(const DashedLine& line) {
  std::vector<Stroke> all = line.dashes;
  all.insert(all.end(), line.shortPieces.begin(), line.shortPieces.end());
  return all;
}

// A dot-dash line's dots and a dashed line's shorter last dash are shorter than any listed
// segment, but lie on the line of the dashes beside them: each is listed once, along that line.
TEST(Strokes, ADashedLinesDotsAndShortLastDashAreListedOnItsLine) {
  struct Case {
    const char* name;
    double ux, uy;
    double width;
    bool dots;
    double last;  // the last dash's length; 0, none
  };
  const Case cases[] = {
      {"dot-dash along a row", 1, 0, 1, true, 0},
      {"dot-dash, two pixels wide and oblique", 3, 1, 2, true, 0},
      {"dot-dash, steep", 1, 4, 1, true, 0},
      {"dashes ending in a short one", 1, 0, 1, false, 6},
      {"dot-dash ending in a short dash, at 45 degrees", 1, 1, 1, true, 5},
  };
  for (const Case& c : cases) {
    const DashedLine line = DrawnDashes(c.ux, c.uy, c.width, c.dots, c.last);
    const Picture picture = Drawn(340, 340, Both(line));
    const StrokeResult result = FindStrokes(picture);
    ASSERT_EQ(result.segments.size(), line.dashes.size() + line.shortPieces.size()) << c.name;
    for (const Stroke& d : line.dashes) EXPECT_LE(EndError(result.segments, d), 1.0) << c.name;
    for (const Stroke& p : line.shortPieces) {
      const double mx = 0.5 * (p.x0 + p.x1), my = 0.5 * (p.y0 + p.y1);
      const auto on = std::find_if(result.segments.begin(), result.segments.end(), [&](const StrokeSegment& s) {
        return std::hypot(0.5 * (s.x0 + s.x1) - mx, 0.5 * (s.y0 + s.y1) - my) <= 1.0;
      });
      ASSERT_NE(on, result.segments.end()) << c.name << ": nothing at " << mx << "," << my;
      const double cross = (on->x1 - on->x0) * c.uy - (on->y1 - on->y0) * c.ux;
      const double dot = (on->x1 - on->x0) * c.ux + (on->y1 - on->y0) * c.uy;
      EXPECT_LE(std::abs(cross), std::tan(5 * 3.14159265358979 / 180) * std::abs(dot)) << c.name << ": off the line";
    }
    StrokeOptions dashesOnly;
    dashesOnly.dashedLinesShortPieces = false;
    EXPECT_EQ(FindStrokes(picture, dashesOnly).segments.size(), line.dashes.size()) << c.name;
  }
}

// Dashes `dash` long with gaps `gap` long along (ux, uy) from (x, y), `count` of them; with `bend`,
// each dash turns that many degrees from the one before, as on a dashed arc.
std::vector<Stroke> ShortDashes(double x, double y, double ux, double uy, double dash, double gap, int count,
                                double width = 1, double bend = 0) {
  double angle = std::atan2(uy, ux);
  std::vector<Stroke> dashes;
  for (int k = 0; k < count; ++k) {
    const double cx = std::cos(angle), cy = std::sin(angle);
    dashes.push_back({x, y, x + dash * cx, y + dash * cy, width});
    x += (dash + gap) * cx;
    y += (dash + gap) * cy;
    angle += bend * 3.14159265358979 / 180;
  }
  return dashes;
}

// A dashed line whose dashes are all shorter than the shortest segment listed has no dash to read
// beyond: the dashes find each other along their line, and each is listed. A row that is no such
// line lists none of them.
TEST(Strokes, ADashedLineOfShortDashesIsListedDashByDash) {
  struct Case {
    const char* name;
    std::vector<Stroke> dashes;
    bool listed;
  };
  const Case cases[] = {
      {"six on, three off, a degree off the row", ShortDashes(20, 40, 1, 0.0175, 6, 3, 14), true},
      {"two pixels wide and oblique", ShortDashes(20, 30, 3, 1, 7, 4, 10, 2), true},
      {"steep", ShortDashes(40, 10, 1, 5, 6, 4, 12), true},
      // A gap of two or three pixels of paper: the samples next to a dash read its last pixel.
      {"steep, gaps of two pixels and more", ShortDashes(40, 10, 1, 5, 6, 3.5, 12), true},
      {"only three dashes", ShortDashes(20, 40, 1, 0, 6, 3, 3), false},
      {"a dashed arc, each dash turning ten degrees", ShortDashes(60, 20, 1, 0, 6, 3, 12, 1, 10), false},
  };
  for (const Case& c : cases) {
    const StrokeResult result = FindStrokes(Drawn(200, 200, c.dashes));
    if (!c.listed) {
      // Two of an arc's dashes may join over their gap, into a segment long enough to list.
      for (const StrokeSegment& s : result.segments)
        EXPECT_GE(std::hypot(s.x1 - s.x0, s.y1 - s.y0), StrokeOptions{}.minLength) << c.name;
      continue;
    }
    ASSERT_EQ(result.segments.size(), c.dashes.size()) << c.name;
    for (const Stroke& d : c.dashes) EXPECT_LE(EndError(result.segments, d), 1.0) << c.name;
  }
}

// What lies on a dashed line's line beyond it is no dot of it unless it stands alone there and the
// line goes on.
TEST(Strokes, InkBeyondADashedLineIsNoDotOfIt) {
  const DashedLine line = DrawnDashes(1, 0, 1, false, 0, 6);
  const double end = line.dashes.back().x1;  // on row 30
  struct Case {
    const char* name;
    std::vector<Stroke> beyond;
  };
  const Case cases[] = {
      {"a line crossing it", {{end + 6, 5, end + 6, 55}}},
      {"a line crossing it at 45 degrees", {{end + 6, 10, end + 46, 50}}},
      {"a letter's bar", {{end + 6, 30, end + 10, 30}, {end + 6, 30, end + 6, 46}, {end + 6, 38, end + 9, 38}}},
  };
  for (const Case& c : cases) {
    std::vector<Stroke> strokes = line.dashes;
    strokes.insert(strokes.end(), c.beyond.begin(), c.beyond.end());
    StrokeOptions keepLetters;
    keepLetters.textSize = 0;
    StrokeOptions noDots = keepLetters;
    noDots.dashedLinesShortPieces = false;
    const Picture picture = Drawn(260, 60, strokes);
    EXPECT_EQ(FindStrokes(picture, keepLetters).segments.size(), FindStrokes(picture, noDots).segments.size()) << c.name;
  }
  // A dot after a solid line, which does not go on beyond it.
  const Picture alone = Drawn(120, 60, {{10, 30, 80, 30}, {86, 30, 87, 30}});
  EXPECT_EQ(FindStrokes(alone).segments.size(), 1u);
}

TEST(Strokes, LettersAreLeftOutButASmallSquareIsKept) {
  // An "E" 16 px tall: its stem is straight and long enough, but explains little of its ink.
  const std::vector<Stroke> letter = {{20, 20, 20, 36}, {20, 20, 29, 20}, {20, 28, 27, 28}, {20, 36, 29, 36}};
  const std::vector<Stroke> square = {{60, 20, 74, 20}, {74, 20, 74, 34}, {74, 34, 60, 34}, {60, 34, 60, 20}};
  std::vector<Stroke> both = letter;
  both.insert(both.end(), square.begin(), square.end());
  const StrokeResult result = FindStrokes(Drawn(100, 60, both));
  EXPECT_EQ(result.segments.size(), square.size());
  for (const Stroke& s : square) EXPECT_LE(EndError(result.segments, s), 0.75);
  StrokeOptions keepLetters;
  keepLetters.textSize = 0;
  EXPECT_EQ(FindStrokes(Drawn(100, 60, both), keepLetters).segments.size(), square.size() + 1);
}

// A scan blurs a word into one blob, whose strokes come out as wide as the letters are tall. On a
// small patch a stroke explains no more ink than one of the drawing's widest pens would, so such
// a blob is left out beside thin lines but kept among lines as wide as itself.
TEST(Strokes, AShortStrokeFarWiderThanTheDrawingsPensIsNoLine) {
  const Stroke blob = {30, 80, 50, 80, 6};
  struct Case {
    const char* name;
    double pen;  // the width of the drawing's long lines
    std::size_t segments;
  };
  const Case cases[] = {{"beside thin lines", 1, 2}, {"among lines as wide", 6, 3}};
  for (const Case& c : cases) {
    const std::vector<Stroke> strokes = {{10, 20, 190, 20, c.pen}, {10, 140, 190, 140, c.pen}, blob};
    EXPECT_EQ(FindStrokes(Drawn(200, 160, strokes)).segments.size(), c.segments) << c.name;
  }
}

// Letters made only of straight strokes (H, I) are left out with the word they stand in, told by a
// curved letter beside them; a row of small squares, or of straight letters alone, is kept.
TEST(Strokes, WordsAreLeftOutWithTheirStraightLetters) {
  // An H wide enough that its bar is listed too: its segments explain its ink.
  const auto h = [](double x) { return std::vector<Stroke>{{x, 20, x, 36}, {x + 14, 20, x + 14, 36}, {x, 28, x + 14, 28}}; };
  const auto i = [](double x) { return std::vector<Stroke>{{x, 20, x, 36}}; };
  const auto o = [](double x) {  // a round letter: edges too short to list
    std::vector<Stroke> edges;
    constexpr double kPi = 3.14159265358979323846;
    for (int k = 0; k < 16; ++k) {
      const double a = 2 * kPi * k / 16, b = 2 * kPi * (k + 1) / 16;
      edges.push_back({x + 5 + 5 * std::cos(a), 28 + 7 * std::sin(a), x + 5 + 5 * std::cos(b), 28 + 7 * std::sin(b)});
    }
    return edges;
  };
  const auto square = [](double x) {
    return std::vector<Stroke>{{x, 20, x + 14, 20}, {x + 14, 20, x + 14, 34}, {x + 14, 34, x, 34}, {x, 34, x, 20}};
  };
  const auto ring = [](double cx, double cy, double r) {
    std::vector<Stroke> edges;
    constexpr double kPi = 3.14159265358979323846;
    for (int k = 0; k < 16; ++k) {
      const double a = 2 * kPi * k / 16, b = 2 * kPi * (k + 1) / 16;
      edges.push_back({cx + r * std::cos(a), cy + r * std::sin(a), cx + r * std::cos(b), cy + r * std::sin(b)});
    }
    return edges;
  };
  const auto row = [](std::initializer_list<std::vector<Stroke>> parts) {
    std::vector<Stroke> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  struct Case {
    const char* name;
    std::vector<Stroke> strokes;
    std::size_t segments;
  };
  const Case cases[] = {
      {"H I O H: a word", row({h(10), i(30), o(36), h(52)}), 0},
      {"H O: a label of two letters", row({h(10), o(30)}), 0},
      {"H I H: straight letters alone", row({h(10), i(30), h(36)}), 7},
      {"four small squares in a row", row({square(10), square(30), square(50), square(70)}), 16},
      {"H O H set far apart", row({h(10), o(50), h(90)}), 6},
      // A faint scan runs the letters of a word together: one patch longer than a letter, under
      // half a letter's box high, whose one listed stroke explains little of it.
      {"a word run together", row({{{10, 20, 60, 20}}, ring(14, 24, 4), ring(24, 24, 4), ring(34, 24, 4), ring(44, 24, 4)}),
       0},
      // As long and as low, but mostly lines: a wire and its pad.
      {"a short wire with its pad", row({{{10, 28, 60, 28}}, ring(64, 28, 4)}), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindStrokes(Drawn(120, 60, c.strokes)).segments.size(), c.segments) << c.name;
  }
}

TEST(Strokes, CurvesGiveChordsUnlessAskedToBeLeftOut) {
  // A circle drawn as a polyline of 72 edges: its chords lie on its edges.
  std::vector<Stroke> edges;
  constexpr double kPi = 3.14159265358979323846;
  for (int k = 0; k < 72; ++k) {
    const double a = 2 * kPi * k / 72, b = 2 * kPi * (k + 1) / 72;
    edges.push_back({100 + 80 * std::cos(a), 100 + 80 * std::sin(a), 100 + 80 * std::cos(b), 100 + 80 * std::sin(b)});
  }
  const Picture circle = Drawn(200, 200, edges);
  EXPECT_FALSE(FindStrokes(circle).segments.empty());
  StrokeOptions noCurves;
  noCurves.dropCurves = true;
  EXPECT_TRUE(FindStrokes(circle, noCurves).segments.empty());
}

TEST(Strokes, TheInkLevelFollowsThePaperAndTheInk) {
  // Pale grey strokes on grey paper: no pixel is near black, yet they are the ink.
  const std::vector<Stroke> rules = {{10, 20, 190, 20}, {10, 50, 190, 50}};
  const StrokeResult pale = FindStrokes(Drawn(200, 80, rules, RgbColour(200, 200, 200), RgbColour(150, 150, 150)));
  EXPECT_EQ(pale.segments.size(), rules.size());
  EXPECT_LE(pale.inkLevel, 50);
  // A level given replaces the measured one: above the strokes' darkness, nothing is ink.
  StrokeOptions fixed;
  fixed.inkLevel = 60;
  EXPECT_TRUE(FindStrokes(Drawn(200, 80, rules, RgbColour(200, 200, 200), RgbColour(150, 150, 150)), fixed).segments.empty());
}

// Light strokes on dark paper (a negative, a blueprint, a CAD screen) are the drawing's ink as
// dark ones on white are: the same segments.
TEST(Strokes, LightStrokesOnDarkPaperAreInkAsWell) {
  const std::vector<Stroke> strokes = {{20, 20, 280, 20}, {20, 60, 280, 60, 3}, {40, 90, 260, 170}, {150, 30, 150, 190}};
  const StrokeResult onWhite = FindStrokes(Drawn(300, 200, strokes));
  ASSERT_EQ(onWhite.segments.size(), strokes.size());
  const struct {
    const char* name;
    Colour paper, ink;
  } cases[] = {
      {"white on black", kBlack, kWhite},
      {"a blueprint's", RgbColour(20, 60, 140), RgbColour(235, 240, 250)},
  };
  for (const auto& c : cases) {
    const StrokeResult found = FindStrokes(Drawn(300, 200, strokes, c.paper, c.ink));
    ASSERT_EQ(found.segments.size(), onWhite.segments.size()) << c.name;
    for (std::size_t k = 0; k < found.segments.size(); ++k) {
      const StrokeSegment &s = found.segments[k], &t = onWhite.segments[k];
      EXPECT_NEAR(s.x0, t.x0, 0.5) << c.name << ", segment " << k;
      EXPECT_NEAR(s.y0, t.y0, 0.5) << c.name << ", segment " << k;
      EXPECT_NEAR(s.x1, t.x1, 0.5) << c.name << ", segment " << k;
      EXPECT_NEAR(s.y1, t.y1, 0.5) << c.name << ", segment " << k;
    }
  }
}

// A layer plotted in a pale colour beside a black one: its strokes lie far below the black ink's
// darkness, but well above the paper's grain, and they are strokes all the same.
TEST(Strokes, APaleLayerBesideABlackOneIsInkAsWell) {
  const std::vector<Stroke> black = {{20, 20, 130, 20}, {20, 60, 130, 90}, {40, 100, 40, 180}};
  const std::vector<Stroke> pale = {{200, 20, 380, 20}, {220, 50, 220, 180}, {250, 60, 370, 170, 2}};
  Picture picture = Drawn(400, 200, black);
  for (const Stroke& s : pale) Draw(picture, s, RgbColour(255, 225, 40));  // yellow
  const StrokeResult found = FindStrokes(picture);
  ASSERT_EQ(found.segments.size(), black.size() + pale.size());
  for (const Stroke& s : black) EXPECT_LE(EndError(found.segments, s), 1.0);
  for (const Stroke& s : pale) EXPECT_LE(EndError(found.segments, s), 1.0);
}

// A wire through a capacitor in a blurred scan: the blur darkens the paper between the plates to
// about half the ink level, at which two long pieces may join, but not across two pixels in a
// row of it. The wire stays two segments.
TEST(Strokes, AWireThroughACapacitorInABlurredScanIsTwoSegments) {
  const std::vector<Stroke> strokes = {{30, 10, 30, 46, 2}, {30, 55, 30, 100, 2},
                                       {18, 47.5, 42, 47.5, 2}, {18, 53.5, 42, 53.5, 2}};
  const Picture sharp = Drawn(60, 110, strokes, kWhite, RgbColour(90, 90, 90));
  Picture picture = sharp;
  for (int y = 0; y < sharp.Height(); ++y) {
    for (int x = 0; x < sharp.Width(); ++x) {
      int sum = 0, n = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (!sharp.Contains(x + dx, y + dy)) continue;
          sum += RedOf(sharp.At(x + dx, y + dy));
          ++n;
        }
      }
      picture.At(x, y) = RgbColour(sum / n, sum / n, sum / n);
    }
  }
  int wire = 0;
  for (const StrokeSegment& s : FindStrokes(picture).segments) {
    const bool throughThePlates = std::min(s.y0, s.y1) < 45 && std::max(s.y0, s.y1) > 56;
    EXPECT_FALSE(throughThePlates) << s.x0 << "," << s.y0 << " - " << s.x1 << "," << s.y1;
    wire += std::abs(s.x0 - 30) < 1.5 && std::abs(s.x1 - 30) < 1.5;
  }
  EXPECT_EQ(wire, 2);
}

// The paper's noise is measured on its paper even where every block holds ink: a scanned grid of
// faint rules 6 px apart on grainy paper. Measured across the middle half of each block's
// brightness, the rules (three in ten pixels) would count as grain and the ink level rise above them.
TEST(Strokes, AGridOfFaintRulesOnGrainyPaperIsInk) {
  Picture picture(200, 200, kWhite);
  std::uint32_t seed = 12345;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = static_cast<int>(seed >> 28) - 8;  // -8 .. 7
      const int grey = (x % 6 == 3 || y % 6 == 3 ? 150 : 200) + grain;
      picture.At(x, y) = RgbColour(grey, grey, grey);
    }
  }
  const StrokeResult result = FindStrokes(picture);
  EXPECT_LT(result.inkLevel, 40);
  // Every rule, each whole: 33 rows and 33 columns.
  std::size_t whole = 0;
  for (const StrokeSegment& s : result.segments) whole += std::hypot(s.x1 - s.x0, s.y1 - s.y0) > 190;
  EXPECT_EQ(whole, 66u);
}

void ExpectSameStrokes(const StrokeResult& a, const StrokeResult& b) {
  EXPECT_EQ(a.inkLevel, b.inkLevel);
  EXPECT_EQ(a.inkPixels, b.inkPixels);
  ASSERT_EQ(a.segments.size(), b.segments.size());
  for (std::size_t k = 0; k < a.segments.size(); ++k) {
    const StrokeSegment &s = a.segments[k], &t = b.segments[k];
    EXPECT_EQ(std::vector<double>({s.x0, s.y0, s.x1, s.y1, s.width}), std::vector<double>({t.x0, t.y0, t.x1, t.y1, t.width}))
        << "segment " << k;
  }
}

// Large enough (over 250,000 pixels) that the ink map is measured in two halves as well, with a
// letter-sized patch so that the letters' patches, found beside the joining, decide something.
TEST(Strokes, OneThreadAndTwoFindTheSame) {
  const Picture picture = Drawn(640, 480, {{10, 10, 630, 30}, {20, 470, 40, 10, 3}, {10, 240, 630, 240, 5},
                                           {300, 300, 300, 312}, {300, 300, 308, 300}, {300, 306, 306, 306},
                                           {300, 312, 308, 312}});
  StrokeOptions one;
  one.threads = 1;
  ExpectSameStrokes(FindStrokes(picture, one), FindStrokes(picture));
}

// The drawing mode may hand the engine a picture's grey plane alone: it finds what it finds on the
// colour picture, on a blueprint turned over, on a pale layer stretched towards the ink, and on a
// picture large enough to be measured in two halves.
TEST(Strokes, TheGreyPlaneOfAPictureFindsWhatThePictureFinds) {
  const std::vector<Stroke> strokes = {{20, 20, 280, 20}, {20, 60, 280, 60, 3}, {40, 90, 260, 170}, {150, 30, 150, 190}};
  Picture paleLayer = Drawn(400, 200, {{20, 20, 130, 20}, {40, 100, 40, 180}});
  Draw(paleLayer, {200, 20, 380, 20}, RgbColour(255, 225, 40));
  Draw(paleLayer, {250, 60, 370, 170, 2}, RgbColour(40, 200, 220));
  const struct {
    const char* name;
    Picture picture;
  } cases[] = {
      {"black on white", Drawn(300, 200, strokes)},
      {"a blueprint's", Drawn(300, 200, strokes, RgbColour(20, 60, 140), RgbColour(235, 240, 250))},
      {"a pale layer beside a black one", paleLayer},
      {"in two halves", Drawn(640, 480, {{10, 10, 630, 30}, {20, 470, 40, 10, 3}, {10, 240, 630, 240, 5}},
                              RgbColour(250, 245, 230), RgbColour(120, 30, 30))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StrokeResult fromColour = FindStrokes(c.picture);
    EXPECT_FALSE(fromColour.segments.empty());
    ExpectSameStrokes(FindStrokes(GreyPlaneOf(c.picture)), fromColour);
  }
}

// A run's memory blocks are kept for the next run uncleared: a run after another of a picture as
// large (so the same blocks serve it) whose ink wrote all over them finds what it found before.
TEST(Strokes, ARunOnBlocksAnotherRunWroteFindsTheSame) {
  const Picture drawing = Drawn(300, 200, {{20, 20, 280, 20}, {20, 20, 150, 180, 3}, {40, 190, 290, 60}});
  const StrokeResult before = FindStrokes(drawing);
  std::vector<Stroke> hatching;
  for (int k = 0; k < 56; ++k) hatching.push_back({5.0 * k, 0, 5.0 * k + 100, 199, k % 10 == 0 ? 3.0 : 1.0});
  for (int round = 0; round < 2; ++round) FindStrokes(Drawn(300, 200, hatching));
  ExpectSameStrokes(before, FindStrokes(drawing));
}

// One helper thread serves every step of a run: each step's parts both run, the helper's on a
// thread of its own, and what either throws reaches the caller once both have ended.
TEST(Strokes, TwoCoresRunBothPartsOfEveryStepAndPassOnWhatTheyThrow) {
  TwoCores cores;
  const std::thread::id here = std::this_thread::get_id();
  for (int step = 0; step < 3; ++step) {
    std::thread::id first, second;
    cores.SideBySide(true, [&] { first = std::this_thread::get_id(); }, [&] { second = std::this_thread::get_id(); });
    EXPECT_EQ(first, here);
    EXPECT_NE(second, here);
  }
  std::thread::id alone;
  cores.SideBySide(false, [] {}, [&] { alone = std::this_thread::get_id(); });
  EXPECT_EQ(alone, here);

  bool secondEnded = false;
  const auto fails = [](const char* what) { return [what] { throw std::runtime_error(what); }; };
  EXPECT_THROW(cores.SideBySide(true, fails("first"), [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    secondEnded = true;
  }), std::runtime_error);
  EXPECT_TRUE(secondEnded);
  try {
    cores.SideBySide(true, [] {}, fails("second"));
    ADD_FAILURE() << "the second part's exception was lost";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "second");
  }
  bool after = false;
  cores.SideBySide(true, [] {}, [&] { after = true; });
  EXPECT_TRUE(after);
}

// Where two strokes' ink meets, the segments' ends meet: a corner's two ends on one point, to
// the last bit, a T's stem end on its bar's line; a gap of paper and a crossing stay as drawn.
TEST(Strokes, SegmentsMeetWhereTheirInkMeets) {
  struct Case {
    const char* name;
    std::vector<Stroke> strokes;
    int corners, tees;  // ends that must meet so
  };
  const Case cases[] = {
      {"one-pixel corner", {{20, 20, 140, 20}, {140, 20, 140, 140}}, 1, 0},
      {"thick corner", {{20, 20, 140, 20, 5}, {140, 20, 140, 140, 5}}, 1, 0},
      {"oblique corner", {{20, 120, 140, 20, 3}, {140, 20, 150, 140, 3}}, 1, 0},
      {"thick T", {{20, 20, 140, 20, 5}, {80, 20, 80, 140, 3}}, 0, 1},
      {"oblique T", {{20, 30, 150, 30}, {40, 140, 90, 30}}, 0, 1},
      {"crossing", {{20, 80, 140, 80}, {80, 20, 80, 140}}, 0, 0},
      {"corner with a gap of paper", {{20, 20, 135, 20, 3}, {140, 26, 140, 140, 3}}, 0, 0},
  };
  for (const Case& c : cases) {
    const StrokeResult result = FindStrokes(Drawn(160, 160, c.strokes));
    ASSERT_EQ(result.segments.size(), c.strokes.size()) << c.name;
    int corners = 0, tees = 0;
    for (std::size_t i = 0; i < result.segments.size(); ++i) {
      const StrokeSegment& s = result.segments[i];
      for (std::size_t j = 0; j < result.segments.size(); ++j) {
        const StrokeSegment& o = result.segments[j];
        if (i == j) continue;
        for (const auto& [x, y] : {std::pair{s.x0, s.y0}, std::pair{s.x1, s.y1}}) {
          if (i < j && ((x == o.x0 && y == o.y0) || (x == o.x1 && y == o.y1))) ++corners;
          const double across = std::abs((x - o.x0) * (o.y1 - o.y0) - (y - o.y0) * (o.x1 - o.x0)) /
                                std::hypot(o.x1 - o.x0, o.y1 - o.y0);
          const bool atAnEnd = std::hypot(x - o.x0, y - o.y0) < 1 || std::hypot(x - o.x1, y - o.y1) < 1;
          if (!atAnEnd && across < 1e-9) ++tees;
        }
      }
    }
    EXPECT_EQ(corners, c.corners) << c.name;
    EXPECT_EQ(tees, c.tees) << c.name;
  }
  // Off, the ends stay where each stroke's own ink put them.
  StrokeOptions loose;
  loose.meetAtJunctions = false;
  const StrokeResult apart = FindStrokes(Drawn(160, 160, cases[1].strokes), loose);
  ASSERT_EQ(apart.segments.size(), 2u);
  EXPECT_FALSE(apart.segments[0].x1 == apart.segments[1].x0 && apart.segments[0].y1 == apart.segments[1].y0);
}

TEST(Strokes, PicturesWithoutStrokesGiveNothing) {
  struct Case {
    const char* name;
    Picture picture;
  };
  Picture solid(120, 80, kWhite);
  Draw(solid, {20, 40, 100, 40, 41});  // ink far wider than a stroke: a fill, not a line
  const Case cases[] = {
      {"empty", Picture(0, 0)},
      {"one pixel", Picture(1, 1, kBlack)},
      {"white", Picture(64, 48, kWhite)},
      {"black", Picture(64, 48, kBlack)},
      {"filled shape", solid},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(FindStrokes(c.picture).segments.empty()) << c.name;
  }
}

}  // namespace
}  // namespace daljice
