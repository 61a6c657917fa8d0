// The frequency table's memory: a run pays for the rows it writes, not for the block.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "recognition/Tables.h"

namespace daljice {
namespace {

// VmRSS of this process in KiB.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// A table for a 20,000-pixel reach is a 58 MB block. Writing one counter, reading every counter
// (as the peak selection reads whole columns), clearing and preparing it again must touch a few
// pages of it: reading once made Clear() zero the whole block, and the block was zeroed when made.
TEST(FrequencyTableMemory, ReadingAndClearingTouchOnlyTheWrittenRows) {
  const long before = ResidentKiB();
  if (before < 0) GTEST_SKIP() << "no /proc/self/status";
  FrequencyTable table;
  table.Prepare(20'000);
  table.Writable(-184, 90) += 7;
  long long sum = 0;
  for (int o = -table.Reach(); o <= table.Reach(); ++o) {
    for (int g = 0; g < kInclinations; ++g) sum += table.At(o, g);
  }
  EXPECT_EQ(sum, 7);
  EXPECT_EQ(table.At(-184, 90), 7);
  table.Clear();
  EXPECT_EQ(table.At(-184, 90), 0);
  table.Prepare(20'000);
  table.Writable(19'999, 0) = 1;
  EXPECT_EQ(table.At(19'999, 0), 1);
  EXPECT_EQ(table.At(-184, 90), 0);
  EXPECT_LT(ResidentKiB() - before, 4 * 1024) << "KiB resident after using a 58 MB table";
}

// A table grown to a larger reach starts zero everywhere, whatever the smaller one held.
TEST(FrequencyTableMemory, GrowingGivesAZeroTable) {
  FrequencyTable table;
  table.Writable(5, 5) = 3;
  table.Prepare(30'000);
  EXPECT_EQ(table.At(5, 5), 0);
  table.Writable(-29'000, 179) = 2;
  table.Prepare(10);
  EXPECT_EQ(table.Reach(), kMinOffsetReach);
  EXPECT_EQ(table.At(5, 5), 0);
}

}  // namespace
}  // namespace daljice
