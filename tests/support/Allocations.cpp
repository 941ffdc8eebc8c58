/*
 * Counts allocations and picks the one to fail, by three variables that the whole program shares.
 * A watch resets and arms them, and an UnwatchedAllocations suspends the counting while it lives.
 */
#include "tests/support/Allocations.h"

#include <utility>

namespace test {
namespace {

bool watching = false;
size_t allocations = 0;
size_t failing = 0;

}  // namespace

// Unwatched calls leave the count alone. It is raised before the comparison, so a `failing` of 0
// refuses nothing.
UNINSTRUMENTED bool refusesAllocation() { return watching && ++allocations == failing; }

AllocationWatch::AllocationWatch(size_t failAt) {
  allocations = 0;
  failing = failAt;
  watching = true;
}
AllocationWatch::~AllocationWatch() { watching = false; }
size_t AllocationWatch::count() const { return allocations; }
bool AllocationWatch::failed() const { return failing != 0 && allocations >= failing; }

UnwatchedAllocations::UnwatchedAllocations() : wasWatching_(std::exchange(watching, false)) {}
UnwatchedAllocations::~UnwatchedAllocations() { watching = wasWatching_; }

}  // namespace test
