#include "cli/Progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace daljice {
namespace {

// Blanks rather than an escape sequence: they work on every terminal.
void EraseDrawnLine(std::size_t& drawnWidth) {
  if (drawnWidth == 0) return;
  std::fprintf(stderr, "\r%s\r", std::string(drawnWidth, ' ').c_str());
  std::fflush(stderr);
  drawnWidth = 0;
}

}  // namespace

ProgressBar::ProgressBar(std::size_t total, bool shown) : total_(total), shown_(shown) {
  std::lock_guard<std::mutex> guard(lock_);
  Draw();
}

void ProgressBar::Step() {
  std::lock_guard<std::mutex> guard(lock_);
  ++done_;
  Draw();
}

void ProgressBar::Print(const std::function<void()>& print) {
  std::lock_guard<std::mutex> guard(lock_);
  Erase();
  print();
  Draw();
}

void ProgressBar::Finish() {
  std::lock_guard<std::mutex> guard(lock_);
  Erase();
  finished_ = true;
}

void ProgressBar::Draw() {
  if (!shown_ || finished_) return;
  constexpr std::size_t kWidth = 30;
  const std::size_t filled = kWidth * done_ / total_;
  // Built by appending: GCC 12 warns (-Wrestrict, wrongly) of a literal put before a temporary.
  std::string bar = "[";
  bar.append(filled, '#').append(kWidth - filled, '.');
  bar.append("] ").append(std::to_string(done_)).append(1, '/').append(std::to_string(total_));
  std::fprintf(stderr, "\r%s", bar.c_str());
  std::fflush(stderr);
  drawnWidth_ = bar.size();
}

void ProgressBar::Erase() {
  if (shown_) EraseDrawnLine(drawnWidth_);
}

RunStatus::RunStatus(bool shown, Clock::time_point start) : shown_(shown), start_(start) {}

void RunStatus::Update(const std::string& caption, const std::string& pointCounter, const std::string& pairCounter,
                       Clock::time_point now) {
  using std::chrono::milliseconds;
  if (!shown_ || now - start_ < std::chrono::seconds(1)) return;
  if (drawnWidth_ > 0 && now - drawn_ < milliseconds(100)) return;
  std::string line = caption + " " + pointCounter + " " + pairCounter;
  // Shorter text than last time leaves no remains of it.
  const std::size_t width = line.size();
  if (width < drawnWidth_) line += std::string(drawnWidth_ - width, ' ');
  std::fprintf(stderr, "\r%s", line.c_str());
  std::fflush(stderr);
  drawnWidth_ = std::max(width, drawnWidth_);
  drawn_ = now;
}

void RunStatus::Finish() {
  if (shown_) EraseDrawnLine(drawnWidth_);
}

}  // namespace daljice
