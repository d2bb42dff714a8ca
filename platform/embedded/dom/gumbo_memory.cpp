#include "platform/embedded/dom/gumbo_memory.h"

#include <cstdint>
#include <cstdlib>

namespace embedded::dom {
namespace {

constexpr size_t kHeader = 16;  // keeps the 16-byte alignment malloc gives
constexpr size_t kChunkSize = 256 * 1024;
constexpr uint64_t kLargeClass = ~uint64_t{0};

// The size class is kept in the 8 bytes just before the block.
uint64_t& ClassOf(void* pointer) { return *(static_cast<uint64_t*>(pointer) - 1); }

[[noreturn]] void OutOfMemory() {
  // Gumbo has no way to report a failed allocation.
  std::abort();
}

}  // namespace

struct GumboMemory::LargeBlock {
  LargeBlock* previous;
  LargeBlock* next;
  uint64_t padding;
  uint64_t size_class;  // kLargeClass; the block follows (the size keeps its 16-byte alignment)
};

GumboMemory::~GumboMemory() {
  for (void* chunk : chunks_) std::free(chunk);
  while (large_ != nullptr) {
    LargeBlock* next = large_->next;
    std::free(large_);
    large_ = next;
  }
}

void* GumboMemory::Allocate(void* userdata, size_t size) {
  auto* self = static_cast<GumboMemory*>(userdata);
  size_t needed = size + kHeader;
  size_t size_class = 0;
  for (size_t block = 32; block < needed; block <<= 1) {
    if (++size_class == kClasses) return self->AllocateLarge(size);
  }
  return self->AllocateSmall(size_class);
}

void GumboMemory::Deallocate(void* userdata, void* pointer) {
  if (pointer == nullptr) return;
  auto* self = static_cast<GumboMemory*>(userdata);
  uint64_t size_class = ClassOf(pointer);
  if (size_class == kLargeClass) {
    self->FreeLarge(static_cast<LargeBlock*>(pointer) - 1);
    return;
  }
  auto* block = static_cast<FreeBlock*>(pointer);
  block->next = self->free_[size_class];
  self->free_[size_class] = block;
}

void* GumboMemory::AllocateSmall(size_t size_class) {
  if (FreeBlock* block = free_[size_class]) {
    free_[size_class] = block->next;
    return block;
  }
  size_t block_size = size_t{32} << size_class;
  if (static_cast<size_t>(chunk_end_ - chunk_next_) < block_size) {
    // What is left of the old chunk goes unused: less than one block of this class.
    auto* chunk = static_cast<char*>(std::malloc(kChunkSize));
    if (chunk == nullptr) OutOfMemory();
    chunks_.push_back(chunk);
    chunk_next_ = chunk;
    chunk_end_ = chunk + kChunkSize;
  }
  void* pointer = chunk_next_ + kHeader;
  chunk_next_ += block_size;
  ClassOf(pointer) = size_class;
  return pointer;
}

void* GumboMemory::AllocateLarge(size_t size) {
  auto* block = static_cast<LargeBlock*>(std::malloc(sizeof(LargeBlock) + size));
  if (block == nullptr) OutOfMemory();
  block->previous = nullptr;
  block->next = large_;
  block->size_class = kLargeClass;
  if (large_ != nullptr) large_->previous = block;
  large_ = block;
  return block + 1;
}

void GumboMemory::FreeLarge(LargeBlock* block) {
  if (block->previous != nullptr) {
    block->previous->next = block->next;
  } else {
    large_ = block->next;
  }
  if (block->next != nullptr) block->next->previous = block->previous;
  std::free(block);
}

}  // namespace embedded::dom
