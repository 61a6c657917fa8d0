#pragma once
// Memory for one step of the stroke engine: one block whose pages come as large pages when first
// written, handed out in order and given back whole when the step ends.
//
// A run of the engine is short and allocates as it goes (runs, chains, pieces), and on a virtual
// machine the first touch of each 4 KiB page costs more than the work done on it; one large page
// covers 512 of them. The block is only reserved: what is never written costs nothing. What does
// not fit comes from the ordinary heap.
//
// A block of a picture up to about a million and a half pixels is kept when its arena ends, for
// the next arena of any thread (a run of a small drawing would otherwise pay more for its fresh
// pages than for its work): its pages stay taken between runs, at most a few dozen blocks. A kept
// block is not cleared: what the arena hands out holds whatever was written there before.
#include <cstddef>
#include <memory_resource>

namespace daljice {

class Arena {
 public:
  explicit Arena(std::size_t reserve);
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  std::pmr::memory_resource* Resource() { return &resource_; }

 private:
  struct Block {
    void* start;
    std::size_t bytes;
  };
  // A kept block of at least `reserve` bytes, or a fresh one (start nullptr: none could be had).
  static Block Taken(std::size_t reserve);
  explicit Arena(Block block);

  std::size_t bytes_;
  void* block_;
  std::pmr::monotonic_buffer_resource resource_;
};

}  // namespace daljice
