// Control over the heap of a test program: counting allocations, and making one of them fail.
//
// operator new, malloc, calloc and realloc are all watched, in both libraries and in the test.
#pragma once

#include <cstddef>

// The loader allocates before the sanitizers are ready.
#define UNINSTRUMENTED __attribute__((no_sanitize("address", "undefined")))

namespace test {

// Counts one allocation, and says whether it is the one to fail.
bool refusesAllocation();

// Counts the allocations made while it lives. With `failAt` n > 0 the n-th of them fails.
class AllocationWatch {
 public:
  explicit AllocationWatch(size_t failAt = 0);
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;
  ~AllocationWatch();

  size_t count() const;
  bool failed() const;
};

// Keeps a fixture's own bookkeeping out of sight of the watch.
class UnwatchedAllocations {
 public:
  UnwatchedAllocations();
  UnwatchedAllocations(const UnwatchedAllocations&) = delete;
  UnwatchedAllocations& operator=(const UnwatchedAllocations&) = delete;
  ~UnwatchedAllocations();

 private:
  bool wasWatching_;
};

// Runs `work` with its first allocation failing, then its second, and so on, until one run meets no
// failure. `check` follows every run. Returns the number of runs in which an allocation failed.
template <class Work, class Check>
size_t failEachAllocation(Work work, Check check) {
  for (size_t n = 1;; ++n) {
    bool failed = false;
    {
      AllocationWatch watch(n);
      work();
      failed = watch.failed();
    }
    check();
    if (!failed) return n - 1;
  }
}

}  // namespace test
