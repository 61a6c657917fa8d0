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
  RunStatus status(true, start);
  testing::internal::CaptureStderr();
  status.Update("Pregledujem tocke", "12", "Label2", start + milliseconds(999));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a run shorter than a second shows nothing";

  testing::internal::CaptureStderr();
  status.Update("Racunanje transformacije...", "20000", "123456789", start + milliseconds(1000));
  status.Update("Racunanje transformacije...", "20000", "123456999", start + milliseconds(1050));
  status.Update("Program", "1", "2", start + milliseconds(1100));
  status.Finish();
  status.Finish();
  const std::string drawn = "Racunanje transformacije... 20000 123456789";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\r" + drawn +                                                 // after a second
            "\rProgram 1 2" + std::string(drawn.size() - 11, ' ') +       // 100 ms later, over the old text
            "\r" + std::string(drawn.size(), ' ') + "\r");                 // erased once
}

TEST(RunStatus, OffATerminalPrintsNothing) {
  const RunStatus::Clock::time_point start{};
  testing::internal::CaptureStderr();
  {
    RunStatus status(false, start);
    status.Update("Racunanje transformacije...", "20000", "1", start + milliseconds(5000));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace daljice
