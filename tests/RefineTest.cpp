// Refined segments: averaged lines as geometry, ends moved onto the line and clipped to the
// supporting points, and segments lying on each other merged.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drawing/Merge.h"
#include "drawing/Refine.h"

namespace daljice {
namespace {

constexpr double kClose = 1e-9;

void ExpectSegment(const RealSegment& got, const RealSegment& want) {
  EXPECT_NEAR(got.x0, want.x0, kClose);
  EXPECT_NEAR(got.y0, want.y0, kClose);
  EXPECT_NEAR(got.x1, want.x1, kClose);
  EXPECT_NEAR(got.y1, want.y1, kClose);
}

std::vector<Point> Column(int x, int first, int last) {
  std::vector<Point> points;
  for (int y = first; y <= last; ++y) points.push_back({x, y});
  return points;
}

std::vector<Point> Row(int y, int first, int last) {
  std::vector<Point> points;
  for (int x = first; x <= last; ++x) points.push_back({x, y});
  return points;
}

TEST(LineGeometry, AveragedLinesPassWhereTheirOffsetSays) {
  struct Row {
    double a, b;
    double x, y;  // a point the line passes through
    double dx, dy;
  };
  const Row rows[] = {
      {90, -184, 184, 100, 0, -1},   // vertical, crossing the top edge at column 184
      {0, 30, 250, 30, 1, 0},        // horizontal in row 30
      {45, 179, 30, 149, std::sqrt(0.5), -std::sqrt(0.5)},  // rising to the right on screen
      {135, 0, 10, 10, -std::sqrt(0.5), -std::sqrt(0.5)},   // falling, through the corner
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "a=" << r.a << ", b=" << r.b);
    const LineGeometry line = GeometryOf(r.a, r.b);
    EXPECT_NEAR(line.Across(r.x, r.y), 0, kClose);
    EXPECT_NEAR(line.dx, r.dx, kClose);
    EXPECT_NEAR(line.dy, r.dy, kClose);
  }
}

TEST(LineGeometry, ASegmentsLineNamesTheNearerEdge) {
  struct Row {
    RealSegment segment;
    bool wholeDegrees;
    double a, b;  // as the coefficient list gives them
  };
  const Row rows[] = {
      {{184, 30, 184, 257}, false, 90, -184},
      {{30, 30, 200, 30}, false, 0, 30},
      {{200, 30, 30, 30}, true, 0, 30},           // drawn leftwards: still 0, not 180
      {{10, 10, 110, 110}, false, 135, 0},         // through the corner
      // A hair off the vertical: the column it stands on, not a row ten million pixels down.
      {{500, 10, 500.0001, 900}, false, 90, -500},
      {{500, 10, 500.3, 900}, true, 90, -500.15},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.segment.x0 << "," << r.segment.y0 << " - " << r.segment.x1 << "," << r.segment.y1);
    const InclinationOffset line = InclinationOffsetOf(r.segment, r.wholeDegrees);
    EXPECT_NEAR(line.a, r.a, 1e-3);
    EXPECT_NEAR(line.b, r.b, 1e-2);
    if (!r.wholeDegrees) {
      // GeometryOf's inverse: both ends lie on the line it gives.
      const LineGeometry back = GeometryOf(line.a, line.b);
      EXPECT_NEAR(back.Across(r.segment.x0, r.segment.y0), 0, 1e-6);
      EXPECT_NEAR(back.Across(r.segment.x1, r.segment.y1), 0, 1e-6);
    }
  }
}

TEST(EndsOnLine, TakeTheOutermostSupportingPoints) {
  // The built-in picture: the trace lists 30..257, one short of the last point, which is never
  // marked; the ends on the line reach it.
  const std::vector<Point> column = Column(184, 30, 258);
  ExpectSegment(EndsOnLine(GeometryOf(90, -184), {184, 30, 184, 257}, column, 2), {184, 30, 184, 258});

  // A wall in row 30 whose listed start was found three rows down, on a crossing wall.
  std::vector<Point> walls = Row(30, 30, 200);
  for (const Point& p : Column(30, 31, 100)) walls.push_back(p);
  ExpectSegment(EndsOnLine(GeometryOf(0, 30), {30, 33, 200, 30}, walls, 2), {30, 30, 200, 30});

  // A further piece of the same line beyond the search width is another segment's support.
  std::vector<Point> pieces = Row(50, 10, 60);
  for (const Point& p : Row(50, 70, 90)) pieces.push_back(p);
  ExpectSegment(EndsOnLine(GeometryOf(0, 50), {10, 50, 59, 50}, pieces, 2), {10, 50, 60, 50});

  // Listed from right to left: the result runs the same way.
  ExpectSegment(EndsOnLine(GeometryOf(0, 50), {59, 50, 10, 50}, pieces, 2), {60, 50, 10, 50});

  // No supporting point: the feet of the listed ends.
  ExpectSegment(EndsOnLine(GeometryOf(0, 50), {10, 52, 40, 49}, {}, 2), {10, 50, 40, 50});
}

TEST(MergeOverlapping, JoinsOnlySegmentsLyingOnEachOther) {
  struct Case {
    const char* what;
    std::vector<RealSegment> in, out;
  };
  const Case cases[] = {
      {"overlapping pieces of one wall", {{0, 10, 100, 10}, {50, 10.5, 150, 10.5}}, {{0, 10, 150, 10}}},
      {"one inside the other, listed first", {{40, 11, 60, 11}, {0, 10, 100, 10}}, {{0, 10, 100, 10}}},
      {"touching within the distance", {{0, 10, 100, 10}, {101.5, 10, 120, 10}}, {{0, 10, 120, 10}}},
      {"a door gap apart", {{0, 10, 100, 10}, {110, 10, 200, 10}}, {{0, 10, 100, 10}, {110, 10, 200, 10}}},
      {"parallel walls", {{0, 10, 100, 10}, {0, 15, 100, 15}}, {{0, 10, 100, 10}, {0, 15, 100, 15}}},
      {"crossing walls", {{0, 10, 100, 10}, {50, 0, 50, 100}}, {{0, 10, 100, 10}, {50, 0, 50, 100}}},
      {"three pieces in a chain", {{0, 0, 40, 0}, {80, 0, 120, 0}, {30, 0, 90, 0}}, {{0, 0, 120, 0}}},
      {"opposite directions", {{100, 20, 0, 20}, {20, 20, 130, 20}}, {{0, 20, 130, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<RealSegment> got = MergeOverlapping(c.in, {2, 2, 2});
    ASSERT_EQ(got.size(), c.out.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // A merged segment may run either way along its line.
      const RealSegment& g = got[i];
      const RealSegment flipped{g.x1, g.y1, g.x0, g.y0};
      const RealSegment& o = c.out[i];
      const bool same = std::abs(g.x0 - o.x0) + std::abs(g.y0 - o.y0) < 1e-6;
      ExpectSegment(same ? g : flipped, o);
    }
  }
}

TEST(MergeOverlapping, BridgesGapsUpToTheGivenLength) {
  const std::vector<RealSegment> pieces = {{10, 20, 100, 20}, {104, 20.5, 200, 20.5}};
  EXPECT_EQ(MergeOverlapping(pieces, {3, 2, 2}).size(), 2u);
  const std::vector<RealSegment> merged = MergeOverlapping(pieces, {3, 2, 5});
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_NEAR(merged[0].x0, 10, 1e-9);
  EXPECT_NEAR(merged[0].x1, 200, 1e-9);
  // A door opening is no small gap.
  EXPECT_EQ(MergeOverlapping({{10, 20, 100, 20}, {140, 20, 200, 20}}, {3, 2, 5}).size(), 2u);
}

}  // namespace
}  // namespace daljice
