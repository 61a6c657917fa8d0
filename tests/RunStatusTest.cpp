// The status line of a long run on a terminal: silent for the first second, then redrawn at most
// ten times a second over its own remains, and erased at the end.
#include <gtest/gtest.h>

#include <string>

#include "cli/Progress.h"

namespace daljice {
namespace {

using std::chrono::milliseconds;

TEST(RunStatus, ShowsOnlyLongRunsAndErasesItself) {
  const RunStatus::Clock::time_point start{};
  RunStatus status(true, true, start);
  testing::internal::CaptureStderr();
  status.Update("Pregledujem tocke", "12", "Label2", start + milliseconds(999));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a run shorter than a second shows nothing";

  testing::internal::CaptureStderr();
  status.Update("Racunanje transformacije...", "20000", "123456789", start + milliseconds(1000));
  status.Update("Racunanje transformacije...", "20000", "123456999", start + milliseconds(1050));
  status.Update("Program", "1", "2", start + milliseconds(1100));
  status.Finish();
  status.Finish();
  const std::string drawn = "counting pairs: 61% (123456789 of 199990000 pairs of 20000 points)";
  const std::string last = "done: 1 points, 2 pairs";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\r" + drawn +                                                        // after a second
            "\r" + last + std::string(drawn.size() - last.size(), ' ') +          // 100 ms later, over the old text
            "\r" + std::string(drawn.size(), ' ') + "\r");                        // erased once
}

// Each stage in English; the share done only where the total is known: every pair counted, and
// the counters holding numbers.
TEST(RunStatus, NamesTheStageAndTheShareDone) {
  struct Case {
    const char *caption, *points, *pairs;
    bool allPairs;
    const char* shown;
  } const cases[] = {
      {"Pregledujem tocke", "12", "Label2", true, "scanning for points: 12 points"},
      {"Racunanje transformacije...", "54553", "234460143", true,
       "counting pairs: 15% (234460143 of 1487987628 pairs of 54553 points)"},
      {"Racunanje transformacije...", "54553", "234460143", false,
       "counting pairs: 54553 points, 234460143 pairs"},
      {"Racunanje transformacije...", "1", "0", true, "counting pairs: 1 points, 0 pairs"},
      {"Graditev pogostostne tabele...", "100", "4950", true, "counting lines and tracing: 100 points, 4950 pairs"},
      {"Form1", "Label1", "Label2", true, "Form1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunStatusText(c.caption, c.points, c.pairs, c.allPairs), c.shown) << c.caption << " " << c.points;
  }
}

TEST(RunStatus, OffATerminalPrintsNothing) {
  const RunStatus::Clock::time_point start{};
  testing::internal::CaptureStderr();
  {
    RunStatus status(false, true, start);
    status.Update("Racunanje transformacije...", "20000", "1", start + milliseconds(5000));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace daljice
