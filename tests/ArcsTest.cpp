// The stroke engine's circles and arcs on small drawings whose true curves are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "strokes/Strokes.h"

namespace daljice {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

// A circular arc, angles counter-clockwise as seen, from start to end; a whole circle is 0..360.
struct Curve {
  double cx, cy, r, start = 0, end = 360;
  double width = 1;
  bool Whole() const { return end - start >= 360; }
};

struct Line {
  double x0, y0, x1, y1;
};

double AngleOf(const Curve& c, double x, double y) {
  const double a = std::atan2(c.cy - y, x - c.cx) / kDegree;
  return a < 0 ? a + 360 : a;
}

bool WithinAngles(double a, double start, double end) {
  double from = std::fmod(a - start, 360.0);
  if (from < 0) from += 360;
  return end - start >= 360 || from <= end - start;
}

// Every pixel whose centre lies within half the width (at least half a pixel's diagonal for a
// one-pixel curve) of the curve; a line every pixel within half a pixel of it.
Picture Drawn(int width, int height, const std::vector<Curve>& curves, const std::vector<Line>& lines = {}) {
  Picture picture(width, height, kWhite);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (const Curve& c : curves) {
        const double d = std::abs(std::hypot(x - c.cx, y - c.cy) - c.r);
        if (d <= std::max(0.5, c.width / 2) && WithinAngles(AngleOf(c, x, y), c.start, c.end)) {
          picture.At(x, y) = kBlack;
        }
      }
      for (const Line& l : lines) {
        const double dx = l.x1 - l.x0, dy = l.y1 - l.y0, length2 = dx * dx + dy * dy;
        const double t = std::clamp(((x - l.x0) * dx + (y - l.y0) * dy) / length2, 0.0, 1.0);
        if (std::hypot(x - (l.x0 + t * dx), y - (l.y0 + t * dy)) <= 0.5) picture.At(x, y) = kBlack;
      }
    }
  }
  return picture;
}

StrokeResult WithArcs(const Picture& picture) {
  StrokeOptions options;
  options.arcs = true;
  return FindStrokes(picture, options);
}

struct ArcCase {
  std::string name;
  int width, height;
  std::vector<Curve> curves;
  std::vector<Line> lines;
  int segments;  // the segments listed beside the curves
  // How far along its circle an arc's end may fall from the true one, in pixels: where a line
  // goes on from it at a tangent, the ink does not show where the one ends and the other begins.
  double endSlack = 2;
};

void PrintTo(const ArcCase& c, std::ostream* out) { *out << c.name; }

class ArcsFound : public ::testing::TestWithParam<ArcCase> {};

// Each true circle is one found circle and each true arc one found arc, centre and radius within
// a pixel, an arc's ends in place along it; no chord of them is left among the segments.
TEST_P(ArcsFound, EachCurveIsOneCircleOrArc) {
  const ArcCase& c = GetParam();
  const StrokeResult found = WithArcs(Drawn(c.width, c.height, c.curves, c.lines));
  std::size_t circles = 0, arcs = 0;
  for (const Curve& truth : c.curves) {
    bool matched = false;
    if (truth.Whole()) {
      ++circles;
      for (const StrokeCircle& f : found.circles) {
        matched |= std::hypot(f.cx - truth.cx, f.cy - truth.cy) <= 1 && std::abs(f.radius - truth.r) <= 1;
      }
    } else {
      ++arcs;
      for (const StrokeArc& f : found.arcs) {
        const double slack = c.endSlack / truth.r / kDegree;
        const auto angle = [](double a) { return std::remainder(a, 360.0); };
        matched |= std::hypot(f.cx - truth.cx, f.cy - truth.cy) <= 1 && std::abs(f.radius - truth.r) <= 1 &&
                   std::abs(angle(f.start - truth.start)) <= slack && std::abs(angle(f.end - truth.end)) <= slack;
      }
    }
    EXPECT_TRUE(matched) << "r " << truth.r << " at " << truth.cx << ", " << truth.cy;
  }
  EXPECT_EQ(found.circles.size(), circles);
  EXPECT_EQ(found.arcs.size(), arcs);
  EXPECT_EQ(static_cast<int>(found.segments.size()), c.segments);
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, ArcsFound,
    ::testing::Values(
        ArcCase{"ASmallHole", 40, 40, {{20, 20, 3}}, {}, 0},
        ArcCase{"AHole", 60, 60, {{30, 30, 10}}, {}, 0},
        ArcCase{"ALargeCircle", 300, 300, {{150, 150, 120}}, {}, 0},
        ArcCase{"AThreePixelCircle", 120, 120, {{60, 60, 40, 0, 360, 3}}, {}, 0},
        ArcCase{"ConcentricRingsThreePixelsApart", 140, 140, {{70, 70, 40}, {70, 70, 43}, {70, 70, 46}}, {}, 0},
        // A door swing: the leaf from the hinge, the quarter arc from its end down to the wall.
        ArcCase{"ADoorSwing", 160, 140, {{30, 110, 90, 0, 90}}, {{30, 110, 30, 20}, {5, 110, 30, 110}}, 2},
        // A filleted corner: two lines and the quarter arc tangent to both.
        ArcCase{"AFillet", 120, 120, {{80, 40, 30, 0, 90}}, {{10, 10, 80, 10}, {110, 40, 110, 110}}, 2, 6},
        // A circle crossed by two lines is one circle, and the lines stay whole.
        ArcCase{"ACrossedCircle", 200, 200, {{100, 100, 60}}, {{10, 90, 190, 110}, {95, 10, 105, 190}}, 2}),
    [](const ::testing::TestParamInfo<ArcCase>& info) { return info.param.name; });

// A polygon of twenty sides drawn as lines has straight edges whose middles lie inside the circle
// through its corners: its edges stay segments. A dashed circle is never joined over its gaps of
// paper into a whole one.
TEST(Arcs, APolygonStaysLinesAndADashedCircleStaysDashed) {
  Picture polygon(200, 200, kWhite);
  std::vector<Line> edges;
  for (int k = 0; k < 20; ++k) {
    const double a = k * 18 * kDegree, b = (k + 1) * 18 * kDegree;
    edges.push_back({100 + 70 * std::cos(a), 100 + 70 * std::sin(a), 100 + 70 * std::cos(b), 100 + 70 * std::sin(b)});
  }
  const StrokeResult sides = WithArcs(Drawn(200, 200, {}, edges));
  EXPECT_TRUE(sides.circles.empty());
  EXPECT_TRUE(sides.arcs.empty());
  EXPECT_EQ(sides.segments.size(), 20u);

  std::vector<Curve> dashes;
  for (int k = 0; k < 12; ++k) dashes.push_back({100, 100, 60, k * 30.0, k * 30.0 + 20});
  const StrokeResult dashed = WithArcs(Drawn(200, 200, dashes));
  EXPECT_TRUE(dashed.circles.empty());
  for (const StrokeArc& a : dashed.arcs) EXPECT_LE(a.end - a.start, 25);
}

// Without the option nothing is listed as a curve and the chords stay segments.
TEST(Arcs, OffByDefaultWithTheSegmentsOfBefore) {
  const Picture picture = Drawn(200, 200, {{100, 100, 60}, {100, 100, 30, 0, 180}}, {{10, 100, 190, 100}});
  const StrokeResult plain = FindStrokes(picture);
  EXPECT_TRUE(plain.arcs.empty());
  EXPECT_TRUE(plain.circles.empty());
  const StrokeResult curves = WithArcs(picture);
  EXPECT_LT(curves.segments.size(), plain.segments.size());
  EXPECT_EQ(curves.circles.size(), 1u);
  EXPECT_EQ(curves.arcs.size(), 1u);
}

// A straight line, a corner and a picture of paper give no curve.
TEST(Arcs, StraightStrokesGiveNoCurve) {
  for (const std::vector<Line>& lines : {std::vector<Line>{{10, 10, 190, 60}},
                                         std::vector<Line>{{10, 10, 100, 10}, {100, 10, 100, 100}},
                                         std::vector<Line>{}}) {
    const StrokeResult found = WithArcs(Drawn(200, 120, {}, lines));
    EXPECT_TRUE(found.arcs.empty());
    EXPECT_TRUE(found.circles.empty());
    EXPECT_EQ(found.segments.size(), lines.size());
  }
}

}  // namespace
}  // namespace daljice
