// The memory Gumbo parses in: small blocks come from size-class free lists carved out of large
// chunks, large blocks from malloc, and everything goes at once when the parse is done. Gumbo's
// own gumbo_destroy_output recurses on the tree (a deep tree overflows the stack) and frees
// block by block; this never walks the tree at all.
#pragma once

#include <cstddef>
#include <vector>

namespace embedded::dom {

class GumboMemory {
 public:
  GumboMemory() = default;
  GumboMemory(const GumboMemory&) = delete;
  GumboMemory& operator=(const GumboMemory&) = delete;
  ~GumboMemory();

  // GumboOptions' allocator and deallocator, with this object as userdata.
  static void* Allocate(void* userdata, size_t size);
  static void Deallocate(void* userdata, void* pointer);

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct LargeBlock;

  void* AllocateSmall(size_t size_class);
  void* AllocateLarge(size_t size);
  void FreeLarge(LargeBlock* block);

  static constexpr size_t kClasses = 8;  // blocks of 32, 64... 4096 bytes, header included
  FreeBlock* free_[kClasses] = {};
  std::vector<void*> chunks_;
  char* chunk_next_ = nullptr;
  char* chunk_end_ = nullptr;
  LargeBlock* large_ = nullptr;  // a doubly linked list of the live large blocks
};

}  // namespace embedded::dom
