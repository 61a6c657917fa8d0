#pragma once
// Two parts of a step on the machine's two cores: `second` on a helper thread while `first` runs
// here, or one after the other when one thread is asked for. The parts must not write what the
// other reads.
//
// One helper serves every step of a run: started at the first step that asks for it and ended
// with the run. Starting a thread costs a tenth of a millisecond to half of one, more than many a
// part takes on a small drawing; handing a part to a thread that waits for it costs microseconds.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace daljice {

// Below this many pixels a picture's steps run on one thread: each part of a step then takes less
// than starting the helper and handing it over, and a batch of small pictures keeps its other
// cores for other pictures.
inline constexpr std::size_t kTwoThreadsFrom = 250'000;

class TwoCores {
 public:
  TwoCores() = default;
  ~TwoCores();
  TwoCores(const TwoCores&) = delete;
  TwoCores& operator=(const TwoCores&) = delete;

  template <typename First, typename Second>
  void SideBySide(bool twoThreads, First first, Second second) {
    std::function<void()> part;
    if (twoThreads) part = second;
    if (!twoThreads || !Start(part)) {
      first();
      second();
      return;
    }
    try {
      first();
    } catch (...) {
      // The helper's part may read what the caller owns: it ends before the unwinding does.
      try {
        Wait();
      } catch (...) {
      }
      throw;
    }
    Wait();
  }

 private:
  enum class State { kIdle, kWorking, kDone, kStopping };

  // Hands `part` to the helper, started first when need be; false when no thread can be had.
  bool Start(std::function<void()>& part);
  // Until the part handed over has ended; what it threw is thrown here.
  void Wait();
  void Serve();

  std::mutex lock_;
  std::condition_variable wake_;
  std::atomic<State> state_{State::kIdle};  // changed under lock_
  std::function<void()>* part_ = nullptr;
  std::exception_ptr error_;
  std::optional<std::thread> helper_;
};

}  // namespace daljice
