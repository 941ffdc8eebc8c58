// Checks that the operations drawn while it lives leave everything as they found it: the attributes
// (the current stroke aside), the coordinate-system stack, the device brackets, the levels of every
// carrier that reached LI-2, and any of the caller's arrays that it is shown.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vek/Context.h"

namespace test {

class StateCheck {
 public:
  explicit StateCheck(VekContext2d& context);
  explicit StateCheck(VekContext3d& context);
  StateCheck(const StateCheck&) = delete;
  StateCheck& operator=(const StateCheck&) = delete;
  ~StateCheck() { verify(); }

  template <class Array>
  void keep(const Array& array, std::string name = "the caller's array") {
    keepBytes(std::data(array), std::size(array) * sizeof(*std::data(array)), std::move(name));
  }

  // Adds a test failure for each thing that has changed.
  void verify() const;

 private:
  struct Region {
    const void* address;
    std::vector<std::byte> bytes;
    std::string name;
  };

  template <class Context>
  void watch(Context& context);
  void keepBytes(const void* address, size_t size, std::string name);

  std::vector<Region> regions_;
  std::function<void()> verifyCoordinateSystem_;
  std::vector<Veki_li3_kind> openBrackets_;
  std::vector<const VekPrimData*> carriers_;
  std::vector<std::shared_ptr<void>> hooks_;
};

}  // namespace test
