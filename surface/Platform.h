#pragma once
// What the core asks of the processor and the operating system beyond the standard library, in
// one place, each with a portable fallback that gives the same results (only slower).
//
//   PrefetchLine        a hint that the cache line at an address is read soon
//   AllocateZeroed      a zeroed block whose pages are supplied on first touch
//   FreeZeroed          gives it back
//   AdviseLargePages    asks for large pages over a block about to be written densely
//   LargeBlockAllocator a container's allocator that does both for blocks of a picture's size
#include <cstddef>
#include <new>

namespace daljice {

// Asks for the cache line at `at`. On x86-64 as an instruction of its own: GCC 12 takes a function
// whose only effect is __builtin_prefetch for one without effects, and drops its calls.
inline void PrefetchLine(const void* at) {
#if defined(__GNUC__) && defined(__x86_64__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(at)));
#else
  __builtin_prefetch(at);
#endif
}

// A block of `bytes` bytes, all zero, or nullptr when the memory cannot be had. Its pages come
// from the operating system, already zero, when first touched, so memory that is never written
// costs nothing, and the block starts on a large-page boundary so AdviseLargePages can cover it.
void* AllocateZeroed(std::size_t bytes);
// Gives back a block of AllocateZeroed (nullptr: nothing), with the size it was asked for.
void FreeZeroed(void* block, std::size_t bytes);

// Asks that the untouched pages of a block of AllocateZeroed be supplied as large pages (2 MiB on
// x86-64 Linux): one page fault instead of 512 for a table that a run writes all over, which in a
// virtual machine costs more than the counting itself. A block only a few rows of which are
// written should not be advised: each touched large page costs its whole size in memory.
void AdviseLargePages(void* block, std::size_t bytes);

// An allocator for containers that hold a picture's worth of data, written whole: blocks of at
// least kLargeBlockBytes come from AllocateZeroed with large pages advised, smaller ones from the
// ordinary heap. A 1000 x 1000 picture then costs two page faults instead of a thousand.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

template <typename T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLargeBlockBytes) return static_cast<T*>(::operator new(bytes));
    void* block = AllocateZeroed(bytes);
    if (block == nullptr) throw std::bad_alloc();
    AdviseLargePages(block, bytes);
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLargeBlockBytes) {
      ::operator delete(block);
    } else {
      FreeZeroed(block, bytes);
    }
  }
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};

}  // namespace daljice
