// A view of records that lie a fixed number of bytes apart: one component (coordinates, colours,
// flag words) of an array of interleaved points, or a packed array of its own.
//
// The view owns nothing and knows no count. A stride of 0 repeats one record for every index.
#pragma once

#include <cstddef>
#include <type_traits>

namespace vek {

// `T` is void where only the point type tells what the records are.
template <class T>
class Strided {
  using Byte = std::conditional_t<std::is_const_v<T>, const std::byte, std::byte>;
  using Void = std::conditional_t<std::is_const_v<T>, const void, void>;

 public:
  constexpr Strided() = default;
  constexpr Strided(Void* first, size_t stride) : first_(first), stride_(stride) {}

  // A packed array. It is what an untyped view takes its stride from, too.
  template <class U>
  requires(!std::is_void_v<U> && std::is_convertible_v<U*, T*>) constexpr Strided(U* array)
      : first_(array), stride_(sizeof(U)) {}

  template <class U>
  requires std::is_convertible_v<U*, T*>
  constexpr Strided(Strided<U> other) : first_(other.data()), stride_(other.stride()) {}

  T* data() const { return static_cast<T*>(first_); }
  size_t stride() const { return stride_; }
  explicit operator bool() const { return first_ != nullptr; }

  std::add_lvalue_reference_t<T> operator[](size_t index) const {
    return *static_cast<T*>(address(index));
  }

  // The view from record `count` on. An absent component stays absent.
  Strided operator+(size_t count) const { return {first_ ? address(count) : nullptr, stride_}; }
  Strided& operator+=(size_t count) { return *this = *this + count; }

  // Record `index` for every index.
  Strided repeating(size_t index = 0) const { return {(*this + index).first_, 0}; }

  // The same records, read as `U`.
  template <class U>
  auto as() const {
    return Strided<std::conditional_t<std::is_const_v<T>, const U, U>>(first_, stride_);
  }

 private:
  Void* address(size_t index) const { return static_cast<Byte*>(first_) + index * stride_; }

  Void* first_ = nullptr;
  size_t stride_ = 0;
};

}  // namespace vek
