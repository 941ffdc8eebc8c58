// Replaces an entry of an operation table for as long as the object lives.
//
//   test::Replaced swallow(stage.table().li2MultiPolyline, [&](VekPrimData* data, int) { ... });
//   test::Watched count(stage.table().li3MultiSpan, [&](auto* list, auto...) { spans +=
//   list->count; });
//
// What the function itself allocates is hidden from an AllocationWatch.
#pragma once

#include <functional>

#include "tests/support/Allocations.h"
#include "vek/OpTable.h"

namespace test {

template <class Entry>
class EntryHook {
 public:
  EntryHook(const EntryHook&) = delete;
  EntryHook& operator=(const EntryHook&) = delete;
  ~EntryHook() { entry_ = original; }

  const Entry original;
  size_t calls = 0;

 protected:
  explicit EntryHook(Entry& entry) : original(entry), entry_(entry) { entry.bind(function_); }

  std::function<typename Entry::Signature> function_;

 private:
  Entry& entry_;
};

// The function is called in place of the entry. Without one, the calls are only counted.
template <class Entry>
class Replaced : public EntryHook<Entry> {
 public:
  template <class Function>
  Replaced(Entry& entry, Function function) : EntryHook<Entry>(entry) {
    this->function_ = [this, function](auto... args) mutable {
      const UnwatchedAllocations unwatched;
      ++this->calls;
      return function(args...);
    };
  }
  explicit Replaced(Entry& entry) : Replaced(entry, [](auto...) {}) {}
};

// The function sees the arguments, and then the entry does its work.
template <class Entry>
class Watched : public EntryHook<Entry> {
 public:
  template <class Function>
  Watched(Entry& entry, Function function) : EntryHook<Entry>(entry) {
    this->function_ = [this, function](auto... args) mutable {
      {
        const UnwatchedAllocations unwatched;
        ++this->calls;
        function(args...);
      }
      return this->original(args...);
    };
  }
  explicit Watched(Entry& entry) : Watched(entry, [](auto...) {}) {}
};

}  // namespace test
