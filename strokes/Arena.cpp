#include "strokes/Arena.h"

#include "surface/Platform.h"

namespace daljice {
namespace {

std::size_t WholeLargePages(std::size_t bytes) {
  const std::size_t page = kLargeBlockBytes;
  return (bytes + page - 1) / page * page;
}

void* Reserve(std::size_t bytes) {
  void* block = AllocateZeroed(bytes);
  if (block != nullptr) AdviseLargePages(block, bytes);
  return block;
}

}  // namespace

Arena::Arena(std::size_t reserve)
    : bytes_(WholeLargePages(reserve)),
      block_(Reserve(bytes_)),
      resource_(block_, block_ != nullptr ? bytes_ : 0, std::pmr::new_delete_resource()) {}

Arena::~Arena() {
  resource_.release();
  FreeZeroed(block_, bytes_);
}

}  // namespace daljice
