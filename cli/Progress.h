#pragma once
// The progress bar of a batch, "[#####.........] 2/3", kept on the last line of a terminal. It is
// drawn on stderr and erased before anything else is printed, so result lines never share a line
// with it, and it leaves nothing behind when the batch is done.
#include <cstddef>
#include <functional>
#include <mutex>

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

}  // namespace daljice
