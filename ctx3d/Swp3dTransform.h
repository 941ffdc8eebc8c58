// The one way of a 3D point from model to device coordinates, behind every transform variant.
//
// A point goes to clip coordinates, where the view volume is -|w| to |w| on each axis, gets its
// outcode there, and is then divided by w and mapped onto the device box. The way is the same for
// every primitive, so one model point lands on one device point whatever draws it. Clip
// coordinates are formed in double precision from the view's exact matrices and classified as
// single-precision values, but a point that lands within the device box is never beyond its sides
// in x and y; the reciprocal of w is a float, and the mapping onto the device is double, rounded to
// a float at the end. A window in whole pixels is thus exact.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "common/FloatMatrix.h"
#include "common/PolygonClip.h"
#include "vek/Geometry.h"
#include "vek/Strided.h"
#include "vek/ViewGroup.h"

namespace swp {

// Bit 2 * axis is set beyond +|w|, and the next bit beyond -|w|. Not-a-number is beyond neither.
namespace outcode {
inline constexpr uint32_t kPlanes = 0x3f;
inline constexpr uint32_t kNegativeW = 0x40;
inline constexpr uint32_t kNotFinite = 0x80;  // inside, yet without a place on the device
}  // namespace outcode

// What a w with its sign bit set does to an outcode.
enum class NegativeW {
  Ignored,  // nothing: only magnitudes are compared
  Flagged,  // it adds outcode::kNegativeW
  Outside,  // it puts the point outside on every axis, on the side of the coordinate's sign
};

inline bool isFinite(const Vek_pt_f3d& point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// The row vector times the matrix, summed from left to right.
inline Vek_pt_f3h transformPoint(const Vek_pt_f3h& p, const std::array<float, 16>& m) {
  const auto column = [&](size_t j) {
    return p.x * m[j] + p.y * m[4 + j] + p.z * m[8 + j] + p.w * m[12 + j];
  };
  return {column(0), column(1), column(2), column(3)};
}

inline Vek_pt_f3h transformPoint(const Vek_pt_f3d& p, const std::array<float, 16>& m) {
  return transformPoint(Vek_pt_f3h{p.x, p.y, p.z, 1}, m);
}

// A point in clip coordinates.
struct ClipPoint {
  double x = 0, y = 0, z = 0, w = 1;

  Vek_pt_f3h rounded() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
            static_cast<float>(w)};
  }
};

// The view as it is now, in the form that a loop over points wants.
class Projector {
 public:
  explicit Projector(VekViewGrp3dItf& view)
      : planes_((view.getClipPlaneMask() | kSidesXY) & outcode::kPlanes) {
    const Vek_bounds_d3d& box = view.getDcClipBounds();
    box_ = {static_cast<float>(box.xmin), static_cast<float>(box.xmax),
            static_cast<float>(box.ymin), static_cast<float>(box.ymax)};
    const vek::Matrix& modelToClip = view.getCvmTrans()->matrix();
    for (size_t i = 0; i < modelToClip_.size(); ++i) modelToClip_[i] = modelToClip[i / 4][i % 4];
    const vek::Matrix& clipToDevice = view.getDcInvTrans()->matrix();
    scale_ = {clipToDevice[0][0], clipToDevice[1][1], clipToDevice[2][2]};
    offset_ = {clipToDevice[3][0], clipToDevice[3][1], clipToDevice[3][2]};
  }

  // The row vector times the matrix, summed from left to right. `Point` is Vek_pt_f3d or
  // Vek_pt_f3h; w is 1 unless the point has its own.
  template <class Point>
  ClipPoint toClip(const Point& model) const {
    const std::array<double, 16>& m = modelToClip_;
    const double x = model.x, y = model.y, z = model.z;
    const auto column = [&](size_t j) {
      if constexpr (std::is_same_v<Point, Vek_pt_f3h>) {
        return x * m[j] + y * m[4 + j] + z * m[8 + j] + double{model.w} * m[12 + j];
      } else {
        return x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
      }
    };
    return {column(0), column(1), column(2), column(3)};
  }

  // Inside every plane with room to spare, and in front of the eye: every outcode is 0 for such a
  // point. Not-a-number is never plainly inside.
  static bool isPlainlyInside(const ClipPoint& clip) {
    // Without a branch, so that a loop can test several points abreast.
    const auto within = [&](double coordinate) { return std::abs(coordinate) < clip.w ? 1u : 0u; };
    return (within(clip.x) & within(clip.y) & within(clip.z)) != 0;
  }

  // The x and y planes always count, the z planes as the view enables them.
  template <NegativeW kNegativeW>
  uint32_t outcode(const ClipPoint& point) const {
    // Most points are plainly inside, and need no bit worked out. Rounding keeps the order of
    // values, so they are inside as floats too.
    const double reach =
        std::max(std::max(std::abs(point.x), std::abs(point.y)), std::abs(point.z));
    if (reach < point.w) [[likely]]
      return 0;

    const Vek_pt_f3h clip = point.rounded();
    const bool negative = std::signbit(clip.w);
    const auto axisBits = [&](float coordinate) {
      const bool beyond =
          std::abs(coordinate) > std::abs(clip.w) || (kNegativeW == NegativeW::Outside && negative);
      return uint32_t{beyond} << std::signbit(coordinate);
    };
    const uint32_t code = (axisBits(clip.x) | axisBits(clip.y) << 2 | axisBits(clip.z) << 4) &
                          planes_ & ~sidesBelied(point);
    return kNegativeW == NegativeW::Flagged && negative ? code | outcode::kNegativeW : code;
  }

  // As NegativeW::Ignored, with the magnitudes compared as integers. That differs only for
  // not-a-number, which is then greater than any number.
  uint32_t outcodeByBits(const ClipPoint& point) const {
    const Vek_pt_f3h clip = point.rounded();
    const auto magnitude = [](float value) { return std::bit_cast<uint32_t>(value) << 1; };
    const uint32_t limit = magnitude(clip.w);
    if (std::max({magnitude(clip.x), magnitude(clip.y), magnitude(clip.z)}) <= limit) [[likely]]
      return 0;

    const auto axisBits = [&](float coordinate) {
      return uint32_t{magnitude(coordinate) > limit} << std::signbit(coordinate);
    };
    return (axisBits(clip.x) | axisBits(clip.y) << 2 | axisBits(clip.z) << 4) & planes_ &
           ~sidesBelied(point);
  }

  Vek_pt_f3d toDevice(const ClipPoint& clip) const {
    const double reciprocal = static_cast<float>(1 / clip.w);
    const auto map = [reciprocal](double coordinate, double scale, double offset) {
      return static_cast<float>(coordinate * reciprocal * scale + offset);
    };
    return {map(clip.x, scale_.x, offset_.x), map(clip.y, scale_.y, offset_.y),
            map(clip.z, scale_.z, offset_.z)};
  }

  // The bits of the sides in x and y that the point's place on the device belies. Rounding in clip
  // coordinates can put a point that lands just inside a side of the device box beyond it; but
  // faces and lines through it are drawn where it lands, so it must not count as beyond: a face
  // whose corners all did would be given up, though it covers pixels that its unclipped neighbours
  // leave to it. A point in front of the eye lands where toDevice puts it; the others keep their
  // bits. Few points come this way, so it stays out of the loops that test them.
  [[gnu::noinline]] uint32_t sidesBelied(const ClipPoint& clip) const {
    if (!(clip.w > 0)) return 0;
    const Vek_pt_f3d device = toDevice(clip);
    const auto within = [](float value, float low, float high) {
      return value >= low && value <= high;
    };
    constexpr uint32_t kSidesX = 0x3, kSidesY = 0xc;
    return (within(device.x, box_[0], box_[1]) ? kSidesX : 0) |
           (within(device.y, box_[2], box_[3]) ? kSidesY : 0);
  }

  // Whether a device point beyond the sides in x and y lies on a pixel of the view all the same:
  // one less than a pixel past the last column or row, which its coordinates round down to.
  bool roundsDownIntoView(const Vek_pt_f3d& device) const {
    return device.x >= box_[0] && device.x < box_[1] + 1 && device.y >= box_[2] &&
           device.y < box_[3] + 1;
  }

  // As surfaces hand their points on: with the w of clip coordinates.
  Vek_pt_f3h toDeviceWithW(const ClipPoint& clip) const {
    const Vek_pt_f3d device = toDevice(clip);
    return {device.x, device.y, device.z, static_cast<float>(clip.w)};
  }

 private:
  uint32_t planes_;
  std::array<float, 4> box_{};  // of the device in x and y: minimum and maximum, of each in turn
  std::array<double, 16> modelToClip_{};  // by rows
  Vek_pt_d3d scale_, offset_;
};

// Clip coordinates of up to kSize points, coordinate by coordinate, so that the loops over a block
// take neighbouring points abreast.
class ClipBlock {
 public:
  static constexpr uint32_t kSize = 64;

  ClipPoint operator[](size_t i) const { return {x_[i], y_[i], z_[i], w_[i]}; }
  void set(size_t i, const ClipPoint& point) {
    x_[i] = point.x;
    y_[i] = point.y;
    z_[i] = point.z;
    w_[i] = point.w;
  }

  // Points `from` to `end` of `model`.
  template <class Point>
  [[gnu::always_inline]] void transform(const Projector& projector, vek::Strided<const Point> model,
                                        size_t from, size_t end) {
    for (size_t i = from; i < end; ++i) set(i, projector.toClip(model[i]));
  }

  // Whether all points from `from` to `end` are plainly inside, as Projector::isPlainlyInside
  // tells: not-a-number in any coordinate fails its comparison. Without a branch, and with the
  // verdict kept as a double, so that the loop takes neighbouring points abreast.
  bool arePlainlyInside(size_t from, size_t end) const {
    double roomy = 1;
    for (size_t i = from; i < end; ++i) {
      const double w = w_[i];
      const int within =
          int{std::abs(x_[i]) < w} & int{std::abs(y_[i]) < w} & int{std::abs(z_[i]) < w};
      roomy = within ? roomy : 0;
    }
    return roomy != 0;
  }

  // The first `end` points on the device, with the w of clip coordinates or without.
  //
  // With w, the points are mapped coordinate by coordinate into floats first, and then interleaved,
  // so that both loops take neighbouring points abreast. Plainly:
  //   for (size_t i = 0; i < end; ++i) out[i] = projector.toDeviceWithW((*this)[i]);
  void toDevice(const Projector& projector, size_t end, Vek_pt_f3h* out) const {
    std::array<float, kSize> x, y, z, w;
    for (size_t i = 0; i < end; ++i) {
      const Vek_pt_f3h device = projector.toDeviceWithW((*this)[i]);
      x[i] = device.x;
      y[i] = device.y;
      z[i] = device.z;
      w[i] = device.w;
    }
    for (size_t i = 0; i < end; ++i) out[i] = {x[i], y[i], z[i], w[i]};
  }
  void toDevice(const Projector& projector, size_t end, Vek_pt_f3d* out) const {
    for (size_t i = 0; i < end; ++i) out[i] = projector.toDevice((*this)[i]);
  }

 private:
  std::array<double, kSize> x_, y_, z_, w_;
};

}  // namespace swp
