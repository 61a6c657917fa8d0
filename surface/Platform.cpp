#include "surface/Platform.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace daljice {
namespace {

#if defined(__linux__)
constexpr std::size_t kLargePage = std::size_t{2} << 20;

// The whole pages of a mapping of `bytes`, rounded up.
std::size_t MappedBytes(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }
#endif

}  // namespace

#if defined(__linux__)

void* AllocateZeroed(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  const std::size_t mapped = MappedBytes(bytes);
  // Map one large page more than needed and cut the mapping to a large-page boundary: mmap only
  // promises the small page's alignment.
  void* raw = ::mmap(nullptr, mapped + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + mapped + kLargePage;
  if (end > aligned + mapped) ::munmap(reinterpret_cast<void*>(aligned + mapped), end - aligned - mapped);
  return reinterpret_cast<void*>(aligned);
}

void FreeZeroed(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  if (bytes == 0) bytes = 1;
  ::munmap(block, MappedBytes(bytes));
}

void AdviseLargePages(void* block, std::size_t bytes) {
  // Advice only: where large pages are off, or the call fails, the pages stay small.
  if (block != nullptr && bytes > 0) ::madvise(block, MappedBytes(bytes), MADV_HUGEPAGE);
}

#else

void* AllocateZeroed(std::size_t bytes) { return std::calloc(bytes == 0 ? 1 : bytes, 1); }
void FreeZeroed(void* block, std::size_t) { std::free(block); }
void AdviseLargePages(void*, std::size_t) {}

#endif

}  // namespace daljice
