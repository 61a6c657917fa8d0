#include "strokes/SideBySide.h"

#include <chrono>
#include <system_error>

namespace daljice {
namespace {

// The parts of a run follow each other within a fraction of a millisecond, and waking a thread
// that sleeps costs tens of microseconds on a virtual machine: each side looks again for a
// little while before it sleeps.
constexpr auto kSpin = std::chrono::microseconds(200);

// Waits until `holds`, which reads the state alone (an atomic): looked at freely for the spin,
// then under the lock with the waking.
template <typename Condition>
void WaitUntil(std::mutex& lock, std::condition_variable& wake, Condition holds) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > until) {
      std::unique_lock<std::mutex> guard(lock);
      wake.wait(guard, holds);
      return;
    }
  }
}

}  // namespace

TwoCores::~TwoCores() {
  if (!helper_) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    state_ = State::kStopping;
  }
  wake_.notify_all();
  helper_->join();
}

bool TwoCores::Start(std::function<void()>& part) {
  if (!helper_) {
    try {
      helper_.emplace([this] { Serve(); });
    } catch (const std::system_error&) {
      return false;  // no more threads to be had: the parts run one after the other
    }
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    part_ = &part;
    error_ = nullptr;
    state_ = State::kWorking;
  }
  wake_.notify_all();
  return true;
}

void TwoCores::Wait() {
  WaitUntil(lock_, wake_, [&] { return state_ == State::kDone; });
  std::exception_ptr error;
  {
    std::lock_guard<std::mutex> guard(lock_);
    error = error_;
    part_ = nullptr;
    state_ = State::kIdle;
  }
  if (error) std::rethrow_exception(error);
}

void TwoCores::Serve() {
  for (;;) {
    WaitUntil(lock_, wake_, [&] { return state_ == State::kWorking || state_ == State::kStopping; });
    std::function<void()>* part = nullptr;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (state_ == State::kStopping) return;
      part = part_;
    }
    std::exception_ptr error;
    try {
      (*part)();
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      error_ = error;
      state_ = State::kDone;
    }
    wake_.notify_all();
  }
}

}  // namespace daljice
