// The pair transform and the frequency cell of a pair, on the cases where the conventions decide.
#include <gtest/gtest.h>

#include "recognition/PairTransform.h"
#include "TestNames.h"

namespace daljice {
namespace {

struct PairCase {
  const char* what;
  Point a, b;  // in scan order
  int inclination;
  int offset;
};
DALJICE_PRINT_ROW_AS_TEXT(PairCase)

class PairCell : public testing::TestWithParam<PairCase> {};

TEST_P(PairCell, LandsInItsCell) {
  const PairCase& c = GetParam();
  EXPECT_EQ(CellOf(TransformPair(c.a, c.b)), (Cell{c.inclination, c.offset})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PairCell,
    testing::Values(
        PairCase{"vertical pair in column 184", {184, 30}, {184, 258}, 90, -184},
        PairCase{"vertical pair in column 1", {1, 5}, {1, 9}, 90, -1},
        // Only because the stored angle lies below pi; kept in extended it would give row 5.
        PairCase{"vertical pair in column 0", {0, 5}, {0, 9}, 90, 0},
        PairCase{"horizontal pair in row 77", {3, 77}, {90, 77}, 0, 77},
        PairCase{"horizontal pair in row 0", {3, 0}, {90, 0}, 0, 0},
        PairCase{"falling to the left: the row wins the tie u = v", {10, 0}, {0, 10}, 45, 10},
        PairCase{"through the corner", {0, 0}, {10, 10}, 135, 0},
        PairCase{"top-edge crossing nearer than the left-edge one", {40, 20}, {30, 40}, 63, -50},
        PairCase{"left-edge crossing above the picture", {50, 10}, {80, 40}, 135, -40},
        // The true crossing is exactly row 317.5; the stored angle and the extended arithmetic put
        // it a hair above. A 64-bit double computation lands in 317.
        PairCase{"half-pixel crossing decided by extended arithmetic", {267, 629}, {573, 986}, 131, 318},
        PairCase{"another half-pixel case", {493, 253}, {697, 661}, 117, -367},
        PairCase{"and another", {361, 256}, {893, 438}, 161, 133}),
    testing_names::RowName());

TEST(PairTransform, VerticalPairsKeepTheStoredAngleBelowPi) {
  const PairRecord pair = TransformPair({184, 30}, {184, 31});
  EXPECT_EQ(pair.angle, Real6::Store(kPi));
  EXPECT_LT(pair.angle.Load(), kPi);
  EXPECT_EQ(RoundToInt(pair.offset.Load()), -184);
}

// On the line x + y = 179, u and v differ by less than 1e-10 before they are stored and their
// order depends on the last bits; stored, both are exactly 179 and the row wins. Without the
// stores some pairs of this line would be described by -179.
TEST(PairTransform, StoresOfBothCrossingsDecideTiesOnTheDiagonal) {
  const Real6 expected = Real6::Store(179);
  for (int s = 0; s < 100; ++s) {
    for (int t = s + 1; t < 100; ++t) {
      const Point a{30 + t, 149 - t};  // higher row first: scan order
      const Point b{30 + s, 149 - s};
      ASSERT_EQ(TransformPair(a, b).offset, expected) << "pair " << t << ", " << s;
    }
  }
}

}  // namespace
}  // namespace daljice
