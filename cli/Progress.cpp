/*
 * Keeps one changing line on stderr: the bar of a batch or the status of a single run. Both
 * rewrite it after a carriage return and remember the width drawn, so that erasing blanks just
 * those columns. ProgressBar guards its state with a mutex, which its public methods take before
 * they call Draw or Erase. RunStatus has no lock; it compares clock times to limit its redraws and
 * gets its words from RunStatusText.
 */
#include "cli/Progress.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

namespace daljice {
namespace {

// Blanks rather than an escape sequence: they work on every terminal.
void EraseDrawnLine(std::size_t& drawnWidth) {
  // Width 0 means that nothing is on screen, so erasing twice prints nothing, as when RunStatus's
  // destructor follows an explicit Finish.
  if (drawnWidth == 0) return;
  std::fprintf(stderr, "\r%s\r", std::string(drawnWidth, ' ').c_str());
  std::fflush(stderr);
  drawnWidth = 0;
}

// The run's captions are the window's, in Slovene; the terminal speaks the command line's English.
struct StageName {
  std::string_view caption;
  std::string_view name;
};
// RunStatusText recognises the pair stage as entry 1, so the order of the entries matters.
constexpr StageName kStageNames[] = {
    {"Pregledujem tocke", "scanning for points"},
    {"Racunanje transformacije...", "counting pairs"},
    {"Graditev pogostostne tabele...", "counting lines and tracing"},
    {"Program", "done"},
};

std::string StageNameOf(const std::string& caption) {
  for (const StageName& stage : kStageNames) {
    if (stage.caption == caption) return std::string(stage.name);
  }
  return caption;
}

// A counter's number; none for a label that holds no number yet ("Label2").
std::optional<long long> CounterValue(const std::string& text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  // The whole text must be a number: "12x" stops at the x and gives none, as does a value too
  // large for long long.
  if (text.empty() || error != std::errc() || rest != end) return std::nullopt;
  return value;
}

}  // namespace

std::string RunStatusText(const std::string& caption, const std::string& pointCounter, const std::string& pairCounter,
                          bool allPairs) {
  std::string text = StageNameOf(caption);
  const std::optional<long long> points = CounterValue(pointCounter), pairs = CounterValue(pairCounter);
  const bool pairStage = caption == kStageNames[1].caption;
  // At least two points are required, so the total below is not 0. With 5 points the total is 5 *
  // 4 / 2 = 10, and 3 pairs show as 30%; the fraction is cut off and the result capped at 100.
  if (pairStage && allPairs && points && pairs && *points > 1) {
    // Every pair of the points is counted, so the total is known.
    const long long total = *points * (*points - 1) / 2;
    const long long percent = std::min<long long>(100, static_cast<long long>(100.0 * static_cast<double>(*pairs) /
                                                                               static_cast<double>(total)));
    text += ": " + std::to_string(percent) + "% (" + std::to_string(*pairs) + " of " + std::to_string(total) +
            " pairs of " + std::to_string(*points) + " points)";
    return text;
  }
  if (points) text += ": " + std::to_string(*points) + " points";
  if (points && pairs) text += ", " + std::to_string(*pairs) + " pairs";
  return text;
}

// A bar that is shown needs a total above 0, as Draw divides by it. The empty bar appears at once.
ProgressBar::ProgressBar(std::size_t total, bool shown) : total_(total), shown_(shown) {
  std::lock_guard<std::mutex> guard(lock_);
  Draw();
}

void ProgressBar::Step() {
  std::lock_guard<std::mutex> guard(lock_);
  ++done_;
  Draw();
}

// The lock is held while print runs, so print must not call this bar's methods: the mutex is not
// recursive.
void ProgressBar::Print(const std::function<void()>& print) {
  std::lock_guard<std::mutex> guard(lock_);
  Erase();
  print();
  Draw();
}

void ProgressBar::Finish() {
  std::lock_guard<std::mutex> guard(lock_);
  Erase();
  // A Step after this still counts, but Draw returns early and the bar stays away.
  finished_ = true;
}

void ProgressBar::Draw() {
  if (!shown_ || finished_) return;
  constexpr std::size_t kWidth = 30;
  // Multiplying first keeps the fraction: 2 of 3 gives 60 / 3 = 20 marks, while 2 / 3 alone would
  // be 0. done_ must not pass total_, or the unsigned kWidth - filled wraps round.
  const std::size_t filled = kWidth * done_ / total_;
  // Built by appending: GCC 12 warns (-Wrestrict, wrongly) of a literal put before a temporary.
  std::string bar = "[";
  bar.append(filled, '#').append(kWidth - filled, '.');
  bar.append("] ").append(std::to_string(done_)).append(1, '/').append(std::to_string(total_));
  std::fprintf(stderr, "\r%s", bar.c_str());
  std::fflush(stderr);
  // The text never gets shorter as done_ grows, so each redraw covers the last one without
  // padding.
  drawnWidth_ = bar.size();
}

void ProgressBar::Erase() {
  if (shown_) EraseDrawnLine(drawnWidth_);
}

RunStatus::RunStatus(bool shown, bool allPairs, Clock::time_point start)
    : shown_(shown), allPairs_(allPairs), start_(start) {}

void RunStatus::Update(const std::string& caption, const std::string& pointCounter, const std::string& pairCounter,
                       Clock::time_point now) {
  using std::chrono::milliseconds;
  if (!shown_ || now - start_ < std::chrono::seconds(1)) return;
  // The first drawing skips this wait, since drawn_ holds no drawing time until then.
  if (drawnWidth_ > 0 && now - drawn_ < milliseconds(100)) return;
  std::string line = RunStatusText(caption, pointCounter, pairCounter, allPairs_);
  // Shorter text than last time leaves no remains of it.
  const std::size_t width = line.size();
  if (width < drawnWidth_) line += std::string(drawnWidth_ - width, ' ');
  std::fprintf(stderr, "\r%s", line.c_str());
  std::fflush(stderr);
  // After 40 columns a text of 30 is padded with 10 blanks, and the width stays 40, the columns to
  // erase later.
  drawnWidth_ = std::max(width, drawnWidth_);
  drawn_ = now;
}

void RunStatus::Finish() {
  if (shown_) EraseDrawnLine(drawnWidth_);
}

}  // namespace daljice
