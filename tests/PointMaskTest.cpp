// Which pixels are points under the drawing options: the darkness rule and the thinning of thick
// strokes to centre lines. Masks are drawn as text, '#' a point, '.' none, top row first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/PointMask.h"

#include "TestNames.h"
#include "TestPictures.h"

namespace daljice {
namespace {

struct TextMask {
  int width = 0, height = 0;
  PointMask mask;
};

TextMask FromText(const std::vector<std::string>& rows) {
  TextMask m{static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()), {}};
  for (const std::string& row : rows) {
    for (char c : row) m.mask.push_back(c == '#' ? 1 : 0);
  }
  return m;
}

std::vector<std::string> ToText(const TextMask& m) {
  std::vector<std::string> rows(static_cast<std::size_t>(m.height));
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) rows[y] += m.mask[static_cast<std::size_t>(y * m.width + x)] ? '#' : '.';
  }
  return rows;
}

// The 8-connected pieces of a mask.
int PiecesOf(const TextMask& m) {
  std::vector<int> seen(m.mask.size(), 0);
  int pieces = 0;
  for (std::size_t start = 0; start < m.mask.size(); ++start) {
    if (!m.mask[start] || seen[start]) continue;
    ++pieces;
    std::vector<std::size_t> stack{start};
    seen[start] = 1;
    while (!stack.empty()) {
      const int x = static_cast<int>(stack.back() % m.width), y = static_cast<int>(stack.back() / m.width);
      stack.pop_back();
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= m.width || ny >= m.height) continue;
          const std::size_t j = static_cast<std::size_t>(ny * m.width + nx);
          if (m.mask[j] && !seen[j]) {
            seen[j] = 1;
            stack.push_back(j);
          }
        }
      }
    }
  }
  return pieces;
}

bool HasFullTwoByTwoBlock(const TextMask& m) {
  for (int y = 0; y + 1 < m.height; ++y) {
    for (int x = 0; x + 1 < m.width; ++x) {
      const auto at = [&](int dx, int dy) { return m.mask[static_cast<std::size_t>((y + dy) * m.width + x + dx)] != 0; };
      if (at(0, 0) && at(1, 0) && at(0, 1) && at(1, 1)) return true;
    }
  }
  return false;
}

struct ThinCase {
  const char* name;
  std::vector<std::string> before, after;
};
DALJICE_PRINT_ROW_AS_TEXT(ThinCase)

class Thinning : public testing::TestWithParam<ThinCase> {};

TEST_P(Thinning, LeavesTheCentreLine) {
  TextMask m = FromText(GetParam().before);
  ThinMask(m.mask, m.width, m.height);
  EXPECT_EQ(ToText(m), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, Thinning,
    testing::Values(
        ThinCase{"one pixel stays", {"...", ".#.", "..."}, {"...", ".#.", "..."}},
        ThinCase{"a line one pixel wide stays whole",
                 {"......", "######", "......"}, {"......", "######", "......"}},
        ThinCase{"a diagonal stays whole", {"#...", ".#..", "..#.", "...#"}, {"#...", ".#..", "..#.", "...#"}},
        // The centre line loses about half the thickness at each end, as the corners are peeled.
        ThinCase{"a bar three pixels thick becomes its middle row",
                 {"..........", ".########.", ".########.", ".########.", ".........."},
                 {"..........", "..........", "..######..", "..........", ".........."}},
        ThinCase{"a column three pixels thick becomes its middle column",
                 {".....", ".###.", ".###.", ".###.", ".###.", ".###.", "....."},
                 {".....", ".....", "..#..", "..#..", "..#..", ".....", "....."}},
        ThinCase{"a two by two block keeps one pixel", {"....", ".##.", ".##.", "...."}, {"....", "..#.", "....", "...."}},
        ThinCase{"nothing stays nothing", {"...", "..."}, {"...", "..."}}),
    testing_names::RowName());

// Thick strokes of every width: the result is one pixel wide, inside the stroke, and in one piece.
TEST(Thinning, ThickStrokesBecomeOnePixelWideWithoutBreaking) {
  for (int thickness = 1; thickness <= 7; ++thickness) {
    SCOPED_TRACE("thickness " + std::to_string(thickness));
    // An L of two strokes, and a separate diagonal stroke.
    std::vector<std::string> rows(40, std::string(40, '.'));
    for (int t = 0; t < thickness; ++t) {
      for (int i = 2; i < 30; ++i) {
        rows[5 + t][i] = '#';
        rows[i][2 + t] = '#';
      }
      for (int i = 0; i < 12; ++i) rows[20 + i][15 + i + t] = '#';
    }
    const TextMask before = FromText(rows);
    TextMask after = before;
    ThinMask(after.mask, after.width, after.height);
    EXPECT_EQ(PiecesOf(after), PiecesOf(before));
    EXPECT_FALSE(HasFullTwoByTwoBlock(after));
    for (std::size_t i = 0; i < after.mask.size(); ++i) EXPECT_LE(after.mask[i], before.mask[i]);
  }
}

TEST(PointRule, DarknessCountsEveryChannel) {
  struct Row {
    Colour colour;
    int darkness;
    bool point;
  };
  const Row rows[] = {
      {kBlack, 0, true},
      {RgbColour(1, 0, 0), 0, false},        // the default rule: exactly black only
      {RgbColour(127, 127, 127), 128, true},
      {RgbColour(128, 128, 128), 128, true},
      {RgbColour(129, 0, 0), 128, false},    // one bright channel is enough to be no point
      {kScanRed, 254, false},                // the run's marks are never points
      {kPointYellow, 254, false},
      {kTraceBlue, 254, false},
      {kWhite, 255, true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsDark(row.colour, row.darkness), row.point) << std::hex << row.colour << " at " << std::dec << row.darkness;
  }
}

TEST(PointRule, MaskFollowsTheRuleAndThinsWhenAsked) {
  Picture picture(6, 5);
  for (int y = 1; y <= 3; ++y) {
    for (int x = 0; x < 6; ++x) picture.At(x, y) = RgbColour(40, 40, 40);
  }
  picture.At(0, 0) = kBlack;
  EXPECT_EQ(PointsOf(picture, {}), (PointMask{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const PointMask dark = PointsOf(picture, {50, false});
  EXPECT_EQ(std::count(dark.begin(), dark.end(), 1), 19);
  const PointMask thin = PointsOf(picture, {50, true});
  EXPECT_LT(std::count(thin.begin(), thin.end(), 1), 10);
}

// A run under a rule sees its points as it sees black pixels: a grey line with a darkness limit gives
// the lists of the same line drawn black, and a thick one thinned gives one line of points.
TEST(PointRule, RunsTakeTheRulesPoints) {
  using testing_pictures::RunPicture;
  const auto row = [](Colour ink, int thickness) {
    Picture picture(200, 120);
    for (int t = 0; t < thickness; ++t) {
      for (int x = 20; x <= 139; ++x) picture.At(x, 50 - thickness / 2 + t) = ink;
    }
    return picture;
  };
  const auto black = RunPicture(row(kBlack, 1));
  ASSERT_EQ(black.coefficientLines, (std::vector<std::string>{"a=0, b=50"}));

  const Colour grey = RgbColour(90, 90, 90);
  EXPECT_EQ(RunPicture(row(grey, 1)).points, 0);  // the default rule: exactly black only
  RunOptions dark;
  dark.points = {128, false};
  const auto fromGrey = RunPicture(row(grey, 1), {}, dark);
  EXPECT_EQ(fromGrey.coefficientLines, black.coefficientLines);
  EXPECT_EQ(fromGrey.segmentLines, black.segmentLines);
  EXPECT_EQ(fromGrey.points, black.points);

  RunOptions thin;
  thin.points = {0, true};
  const auto thinned = RunPicture(row(kBlack, 5), {}, thin);
  EXPECT_EQ(thinned.coefficientLines, (std::vector<std::string>{"a=0, b=50"}));
  EXPECT_LT(thinned.points, 120);
  EXPECT_GT(thinned.points, 100);
}

TEST(PointRule, ApplyingMarksOnlyTheRulesPoints) {
  Picture picture(4, 1);
  picture.At(0, 0) = kBlack;
  picture.At(1, 0) = RgbColour(100, 100, 100);
  picture.At(2, 0) = RgbColour(200, 200, 200);
  Picture untouched = picture;
  PictureSurface plain(untouched);
  EXPECT_EQ(ApplyPointRule(plain, {}), 1);
  EXPECT_TRUE(untouched == picture);
  EXPECT_TRUE(plain.TakeDamage().Empty());

  PictureSurface surface(picture);
  EXPECT_EQ(ApplyPointRule(surface, {150, false}), 2);
  EXPECT_EQ(picture.At(1, 0), kBlack);
  EXPECT_EQ(picture.At(2, 0), RgbColour(200, 200, 200));
  const PixelRect box = surface.TakeDamage();
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.right, 1);
  EXPECT_EQ(CountDarkerThan(untouched, 128), 2);
  EXPECT_EQ(CountDarkerThan(untouched, 0), 0);
}

}  // namespace
}  // namespace daljice
