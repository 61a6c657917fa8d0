#include "strokes/Arena.h"

#include <pthread.h>

#include <mutex>
#include <vector>

#include "surface/Platform.h"

namespace daljice {
namespace {

std::size_t WholeLargePages(std::size_t bytes) {
  const std::size_t page = kLargeBlockBytes;
  return (bytes + page - 1) / page * page;
}

// Every arena reserves a few MiB beyond what its picture's size asks for; a block no larger than
// that is written in a few small pages, where one large page would have the system clear all of
// its 2 MiB first.
constexpr std::size_t kLargePagesFrom = std::size_t{8} << 20;

void* Reserve(std::size_t bytes) {
  void* block = AllocateZeroed(bytes);
  if (block != nullptr && bytes >= kLargePagesFrom) AdviseLargePages(block, bytes);
  return block;
}

// The blocks of ended arenas, kept for the next ones. A small drawing's run takes half a dozen
// blocks and writes a few pages of each; a fresh block's first write to a large page has the
// system clear all 2 MiB of it, and giving the block back has it unmap them, which together cost
// several times the run's own work. A kept block's pages are already there. Only blocks of
// pictures up to about a million and a half pixels are kept, and only so many, so what stays
// taken between runs is bounded by what one run on each of the machine's cores writes.
class Shelf {
 public:
  static constexpr std::size_t kLargestKept = std::size_t{16} << 20;
  static constexpr std::size_t kMostKept = 64;  // six to eight blocks a run, on up to eight threads

  static Shelf& Only() {
    // Never destroyed: threads may end their runs while the program exits.
    static Shelf* shelf = new Shelf;
    return *shelf;
  }

  // The smallest kept block of at least `bytes`, or nullptr.
  void* Take(std::size_t bytes, std::size_t& got) {
    std::lock_guard<std::mutex> guard(lock_);
    std::size_t best = blocks_.size();
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
      if (blocks_[i].bytes >= bytes && (best == blocks_.size() || blocks_[i].bytes < blocks_[best].bytes)) best = i;
    }
    if (best == blocks_.size()) return nullptr;
    const Block block = blocks_[best];
    blocks_[best] = blocks_.back();
    blocks_.pop_back();
    got = block.bytes;
    return block.start;
  }

  // False when the block is not kept: the caller gives it back to the system.
  bool Keep(void* start, std::size_t bytes) {
    if (bytes > kLargestKept) return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (blocks_.size() >= kMostKept) return false;
    try {
      blocks_.push_back({start, bytes});
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

 private:
  struct Block {
    void* start;
    std::size_t bytes;
  };

  Shelf() {
    // A process that forks while another thread takes a block must not leave the child's lock
    // taken for good.
    pthread_atfork([] { Only().lock_.lock(); }, [] { Only().lock_.unlock(); }, [] { Only().lock_.unlock(); });
  }

  std::mutex lock_;
  std::vector<Block> blocks_;
};

}  // namespace

Arena::Block Arena::Taken(std::size_t reserve) {
  Block block{nullptr, WholeLargePages(reserve)};
  std::size_t kept = 0;
  block.start = Shelf::Only().Take(block.bytes, kept);
  if (block.start != nullptr) {
    block.bytes = kept;
  } else {
    block.start = Reserve(block.bytes);
  }
  return block;
}

Arena::Arena(std::size_t reserve) : Arena(Taken(reserve)) {}

Arena::Arena(Block block)
    : bytes_(block.bytes),
      block_(block.start),
      resource_(block_, block_ != nullptr ? bytes_ : 0, std::pmr::new_delete_resource()) {}

Arena::~Arena() {
  resource_.release();
  if (block_ != nullptr && !Shelf::Only().Keep(block_, bytes_)) FreeZeroed(block_, bytes_);
}

}  // namespace daljice
