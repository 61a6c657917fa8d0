#pragma once
// What the targets that run the recognition share: a MemoryWindow with budgets, the tables every
// input reuses, and run options whose pump budget bounds each stage (FuzzRun.cpp explains the
// budgets).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "recognition/FastPairs.h"
#include "recognition/MemoryWindow.h"
#include "recognition/RecognitionRun.h"

namespace daljice::fuzzing {

inline constexpr int kMaxSide = 64;
inline constexpr long long kPumpBudget = 64;
inline constexpr std::size_t kLineBudget = 256;
inline constexpr long long kReadBudget = 20000;

// MemoryWindow, with the read and line budgets.
class FuzzWindow : public MemoryWindow {
 public:
  using MemoryWindow::MemoryWindow;
  long long reads = 0;
  std::string FieldText(Setting setting) override {
    if (++reads > kReadBudget) throw RunCancelled{};
    return MemoryWindow::FieldText(setting);
  }
  void AppendCoefficientLine(std::string_view line) override {
    if (coefficientLines.size() >= kLineBudget) throw RunCancelled{};
    MemoryWindow::AppendCoefficientLine(line);
  }
};

// Lives as long as the process, as the program's tables do: a run must not depend on what an
// earlier run left beyond its own counts. One counting thread: the results do not depend on the
// threads (PairCounter's tests show it), and waking seven threads for every input under the
// sanitizers cost more than the counting.
inline WorkingTables& Tables() {
  static WorkingTables tables;
  static const bool oneThread = (tables.deferred.counter = std::make_unique<PairCounter>(1), true);
  (void)oneThread;
  return tables;
}

// The fast pair stage counts this many pairs ahead of its visible steps, so the pump budget bounds
// it as it bounds the other stages: with the program's slice (16 Mi pairs) every pair of a full
// picture was counted before the first pump, then mostly thrown away when the budget ran out.
inline RunOptions FuzzOptions() {
  RunOptions options;
  options.pairsPerSlice = 4096;
  return options;
}

}  // namespace daljice::fuzzing
