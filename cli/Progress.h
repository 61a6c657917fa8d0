#pragma once
// The progress bar of a batch, "[#####.........] 2/3", kept on the last line of a terminal. It is
// drawn on stderr and erased before anything else is printed, so result lines never share a line
// with it, and it leaves nothing behind when the batch is done.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace daljice {

class ProgressBar {
 public:
  // A bar that is not shown (stderr is not a terminal) does nothing at all.
  ProgressBar(std::size_t total, bool shown);
  // One more picture done; safe from any thread.
  void Step();
  // Runs `print` with the bar erased, then draws it again.
  void Print(const std::function<void()>& print);
  // Erases the bar for good.
  void Finish();

 private:
  void Draw();
  void Erase();

  std::size_t total_;
  std::size_t done_ = 0;
  bool shown_;
  bool finished_ = false;
  std::size_t drawnWidth_ = 0;  // columns of the bar on screen now
  std::mutex lock_;
};

// The status line of a run's stage in English, from the window's caption and counters: "counting
// pairs: 16% (234460143 of 1487987627 pairs of 54553 points)" when every pair is counted
// (`allPairs`), so the total is known; "scanning for points: 2000 points" otherwise.
std::string RunStatusText(const std::string& caption, const std::string& pointCounter, const std::string& pairCounter,
                          bool allPairs);

// The state of one long run (RunStatusText) on the last line of a terminal: shown once the run has
// taken a second, redrawn at most ten times a second, and erased when the run ends, so a run of
// tens of thousands of points does not look hung while short runs print nothing extra.
class RunStatus {
 public:
  using Clock = std::chrono::steady_clock;

  // A status that is not shown (stderr is not a terminal) does nothing at all.
  explicit RunStatus(bool shown, bool allPairs = true, Clock::time_point start = Clock::now());
  ~RunStatus() { Finish(); }
  RunStatus(const RunStatus&) = delete;
  RunStatus& operator=(const RunStatus&) = delete;

  // Called at every event pump of the run with its caption and counters.
  void Update(const std::string& caption, const std::string& pointCounter, const std::string& pairCounter,
              Clock::time_point now = Clock::now());
  // Erases the line for good.
  void Finish();

 private:
  bool shown_;
  bool allPairs_;
  Clock::time_point start_, drawn_{};
  std::size_t drawnWidth_ = 0;
};

}  // namespace daljice
