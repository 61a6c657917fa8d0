#include "AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace daljice::testing_allocation {
std::atomic<std::size_t> gAllocationLimit{std::size_t{64} << 20};
}

void* operator new(std::size_t size) {
  if (size <= daljice::testing_allocation::gAllocationLimit.load(std::memory_order_relaxed))
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// GCC pairs these with its own idea of operator new, not the one above, and warns about free().
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop
