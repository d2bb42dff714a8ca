/*
 * Replaces the global operator new and delete with versions on malloc that can be told to fail.
 * The test objects only set variables, and the operators read them at each allocation. These
 * variables exist once per thread, so a failure reaches only the thread that armed it, and a
 * second object of the same class on that thread overwrites the first one's setting.
 */
#include "testing/support/allocation_failure.h"

#include <cstdlib>
#include <new>

namespace {

thread_local uint64_t allocations_left = 0;  // 0: no failure armed
thread_local bool failure_fired = false;
thread_local bool refuse_nothrow_arrays = false;

void* Allocate(std::size_t size) {
  // With n = 3 the counter goes 2, 1, 0 and the third call throws. It then rests at 0, which means
  // unarmed, so later calls succeed.
  if (allocations_left != 0 && --allocations_left == 0) {
    failure_fired = true;
    throw std::bad_alloc();
  }
  // malloc may return null for 0 bytes, but operator new must not.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

namespace test_support {

AllocationFailure::AllocationFailure(uint64_t n) {
  failure_fired = false;
  allocations_left = n;
}

AllocationFailure::~AllocationFailure() { allocations_left = 0; }

bool AllocationFailure::fired() const { return failure_fired; }

NothrowArrayRefusal::NothrowArrayRefusal() { refuse_nothrow_arrays = true; }

NothrowArrayRefusal::~NothrowArrayRefusal() { refuse_nothrow_arrays = false; }

}  // namespace test_support

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return refuse_nothrow_arrays ? nullptr : AllocateOrNull(size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
