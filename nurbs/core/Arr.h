// The tessellator's growable two-dimensional arrays, and the registry of its scratch arrays.
//
// An array grows to the size asked for and never shrinks, so a scratch array settles at the largest
// size it has seen and a warm tessellation allocates nothing. When an array cannot grow it raises
// the out-of-memory panic, becomes empty and throws std::bad_alloc, which abandons the primitive.
#pragma once

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>

// The shape of an array, whatever its elements: (i, j) is element i * dim2 + j.
class VekArr {
 public:
  // A registered scratch array, which the registry owns.
  struct ScratchNode {
    VekArr* array = nullptr;
    ScratchNode* next = nullptr;
  };

  virtual ~VekArr();
  virtual void sort() {}

  bool empty() const { return count == 0; }

  static VekArr* static_add(std::unique_ptr<VekArr> array, ScratchNode& node);
  // Deletes every scratch array, latest first. Each is made anew at its next use.
  static void static_delete();

  // Read freely; written by set_dim alone.
  int elem_size = 0;
  int dim1 = 0;
  int dim2 = 0;
  int count = 0;

 protected:
  template <class T>
  struct Storage {
    std::unique_ptr<T[]> data;
    int capacity = 0;
  };

  explicit VekArr(int elem_size) : elem_size(elem_size) {}
  VekArr(const VekArr&) = delete;
  VekArr& operator=(const VekArr&) = delete;

  // Takes the shape (n1, n2) with `width` values of T to an element; a negative size is 0.
  template <class T>
  void reshape(Storage<T>& storage, int width, int n1, int n2, bool keep) {
    elem_size = width * static_cast<int>(sizeof(T));
    dim1 = std::max(n1, 0);
    dim2 = std::max(n2, 0);
    const int64_t elements = int64_t{dim1} * dim2;
    if (elements > INT_MAX || elements * width > storage.capacity) [[unlikely]] {
      if (elements > INT_MAX / elem_size) out_of_memory();
      grow(storage, static_cast<int>(elements) * width, keep);
    }
    count = static_cast<int>(elements);
  }

 private:
  template <class T>
  void grow(Storage<T>& storage, int capacity, bool keep) {
    std::unique_ptr<T[]> grown;
    try {
      grown = std::make_unique<T[]>(static_cast<size_t>(capacity));
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
    if (keep) std::move(storage.data.get(), storage.data.get() + storage.capacity, grown.get());
    storage = {std::move(grown), capacity};
  }

  [[noreturn]] void out_of_memory();

  static ScratchNode* static_array_list;
};

// An array of T, which may be any type that can be default-constructed and move-assigned.
template <class T>
class VekArrOf : public VekArr {
 public:
  VekArrOf() : VekArr(sizeof(T)) {}
  VekArrOf(const T* source, int n1, int n2 = 1) : VekArrOf() { copy(source, n1, n2); }
  VekArrOf(const VekArrOf& other) : VekArrOf(other.data(), other.dim1, other.dim2) {}
  VekArrOf& operator=(const VekArrOf& other) {
    if (this != &other) copy(other.data(), other.dim1, other.dim2);
    return *this;
  }

  // Within the capacity nothing moves or changes. Beyond it the elements are new and
  // value-initialised, except that `keep` carries the whole old storage over.
  void set_dim(int n1, int n2 = 1, bool keep = false) { reshape(storage_, 1, n1, n2, keep); }

  void copy(const T* source, int n1, int n2 = 1) {
    set_dim(n1, n2);
    std::copy_n(source, count, data());
  }

  // Lengthens a one-dimensional array by one element, in amortised constant time.
  void append(T value) {
    const int index = count;
    if (index == capacity()) set_dim(index + index / 2 + 8, 1, true);
    set_dim(index + 1);
    last() = std::move(value);
  }

  // Resets every element of the storage; the shape stays.
  void clear() { std::fill_n(data(), capacity(), T{}); }
  void free() {
    set_dim(0, 0);
    storage_ = {};
  }

  // A stable insertion sort, which stays within bounds even when `compare` (negative, zero or
  // positive for two elements) has a tolerance and so is no strict ordering.
  template <class Compare>
  void sort(Compare compare) {
    for (T* next = begin(); next != end(); ++next) {
      T* place = next;
      while (place != begin() && compare(*next, place[-1]) < 0) --place;
      std::rotate(place, next, next + 1);
    }
  }
  using VekArr::sort;

  int capacity() const { return storage_.capacity; }
  T* data() { return storage_.data.get(); }
  const T* data() const { return storage_.data.get(); }
  T* begin() { return data(); }
  T* end() { return data() + count; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + count; }

  T& operator[](int index) { return data()[checked(index)]; }
  const T& operator[](int index) const { return data()[checked(index)]; }
  T& operator()(int i, int j) { return (*this)[i * dim2 + j]; }
  const T& operator()(int i, int j) const { return (*this)[i * dim2 + j]; }
  T& last() { return (*this)[count - 1]; }
  const T& last() const { return (*this)[count - 1]; }

 private:
  int checked(int index) const {
    assert(index >= 0 && index < count);
    return index;
  }

  Storage<T> storage_;
};

namespace swp {

// A process-wide work array of any class derived from VekArr, declared `static`. It is made at its
// first use, and made again at the first use after the registry was emptied, so a pointer to it
// must not be kept from one primitive to the next.
template <class Array>
class Scratch {
 public:
  Array* get() {
    if (!node_.array) [[unlikely]] {
      VekArr::static_add(std::make_unique<Array>(), node_);
    }
    return static_cast<Array*>(node_.array);
  }
  Array& operator*() { return *get(); }
  Array* operator->() { return get(); }

 private:
  VekArr::ScratchNode node_;
};

}  // namespace swp
