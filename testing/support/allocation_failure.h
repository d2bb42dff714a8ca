// Out of memory on demand, for tests of the paths a real allocation failure takes. A test program
// linked with this library allocates through its operator new and delete, on malloc, which fail
// only where a test asks, and only on the thread that asked; other threads (a loopback server)
// allocate as usual.
#pragma once

#include <cstdint>

namespace test_support {

// Makes the `n`-th allocation of this thread from now fail, once, for the life of the object
// (n = 1: the next one).
class AllocationFailure {
 public:
  explicit AllocationFailure(uint64_t n);
  ~AllocationFailure();
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;

  // Whether the chosen allocation was reached (and failed).
  bool fired() const;
};

// Makes every array allocation of this thread that asks for no exception (new (std::nothrow)
// T[n]) give null for the life of the object; the others go on as usual.
class NothrowArrayRefusal {
 public:
  NothrowArrayRefusal();
  ~NothrowArrayRefusal();
  NothrowArrayRefusal(const NothrowArrayRefusal&) = delete;
  NothrowArrayRefusal& operator=(const NothrowArrayRefusal&) = delete;
};

// Runs `attempt` once with the 1st allocation failing, then with the 2nd, and so on, until an
// attempt makes fewer allocations than the one chosen; `check(n)` runs after each failed
// attempt, with no failure armed. Returns the number of attempts in which a failure fired.
template <class Attempt, class Check>
uint64_t FailEachAllocationInTurn(Attempt attempt, Check check, uint64_t limit = 100000) {
  for (uint64_t n = 1; n <= limit; ++n) {
    bool fired = false;
    {
      AllocationFailure failure(n);
      attempt();
      fired = failure.fired();
    }
    if (!fired) return n - 1;
    check(n);
  }
  return limit;
}

}  // namespace test_support
