#pragma once
// Two parts of a step on the machine's two cores: `second` on a thread of its own while `first`
// runs here, or one after the other when one thread is asked for. The parts must not write what
// the other reads.
#include <thread>

namespace daljice {

template <typename First, typename Second>
void SideBySide(bool twoThreads, First first, Second second) {
  if (!twoThreads) {
    first();
    second();
    return;
  }
  std::thread other(second);
  first();
  other.join();
}

}  // namespace daljice
