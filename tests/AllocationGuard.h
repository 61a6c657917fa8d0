#pragma once
// Linking AllocationGuard.cpp into a test binary replaces operator new with one that refuses any
// single allocation above a limit (64 MiB unless a test sets another). A reader that allocates
// what a header declares before the file shows it holds the data then fails its test instead of
// quietly taking a gibibyte.
#include <atomic>
#include <cstddef>

namespace daljice::testing_allocation {

extern std::atomic<std::size_t> gAllocationLimit;

// While alive, the limit is `limit`; the old one comes back afterwards.
class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t limit) : saved_(gAllocationLimit.exchange(limit)) {}
  ~AllocationLimit() { gAllocationLimit = saved_; }
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;

 private:
  std::size_t saved_;
};

}  // namespace daljice::testing_allocation
