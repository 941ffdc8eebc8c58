// The one way of a 3D point from model to device coordinates, behind every transform variant.
//
// A point goes to clip coordinates, where the view volume is -|w| to |w| on each axis, gets its
// outcode there, and is then divided by w and mapped onto the device box.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "common/FloatMatrix.h"
#include "common/PolygonClip.h"
#include "vek/Geometry.h"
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

// The view as it is now, in the form that a loop over points wants.
class Projector {
 public:
  explicit Projector(VekViewGrp3dItf& view)
      : planes_((view.getClipPlaneMask() | kSidesXY) & outcode::kPlanes),
        modelToClip_(floatMatrixOf(view.getCvmTrans())) {
    const std::array<float, 16>& clipToDevice = floatMatrixOf(view.getDcInvTrans());
    scale_ = {clipToDevice[0], clipToDevice[5], clipToDevice[10]};
    offset_ = {clipToDevice[12], clipToDevice[13], clipToDevice[14]};
  }

  // `Point` is Vek_pt_f3d or Vek_pt_f3h.
  template <class Point>
  Vek_pt_f3h toClip(const Point& model) const {
    return transformPoint(model, modelToClip_);
  }

  // Inside every plane with room to spare, and in front of the eye: every outcode is 0 for such a
  // point. Not-a-number is never plainly inside.
  static bool isPlainlyInside(const Vek_pt_f3h& clip) {
    // Without a branch, so that a loop can test several points abreast.
    const auto within = [&](float coordinate) { return std::abs(coordinate) < clip.w ? 1u : 0u; };
    return (within(clip.x) & within(clip.y) & within(clip.z)) != 0;
  }

  // The x and y planes always count, the z planes as the view enables them.
  template <NegativeW kNegativeW>
  uint32_t outcode(const Vek_pt_f3h& clip) const {
    // Most points are plainly inside, and need no bit worked out.
    const float reach = std::max(std::max(std::abs(clip.x), std::abs(clip.y)), std::abs(clip.z));
    if (reach < clip.w) [[likely]]
      return 0;

    const bool negative = std::signbit(clip.w);
    const auto axisBits = [&](float coordinate) {
      const bool beyond =
          std::abs(coordinate) > std::abs(clip.w) || (kNegativeW == NegativeW::Outside && negative);
      return uint32_t{beyond} << std::signbit(coordinate);
    };
    const uint32_t code =
        (axisBits(clip.x) | axisBits(clip.y) << 2 | axisBits(clip.z) << 4) & planes_;
    return kNegativeW == NegativeW::Flagged && negative ? code | outcode::kNegativeW : code;
  }

  // As NegativeW::Ignored, with the magnitudes compared as integers. That differs only for
  // not-a-number, which is then greater than any number.
  uint32_t outcodeByBits(const Vek_pt_f3h& clip) const {
    const auto magnitude = [](float value) { return std::bit_cast<uint32_t>(value) << 1; };
    const uint32_t limit = magnitude(clip.w);
    if (std::max({magnitude(clip.x), magnitude(clip.y), magnitude(clip.z)}) <= limit) [[likely]]
      return 0;

    const auto axisBits = [&](float coordinate) {
      return uint32_t{magnitude(coordinate) > limit} << std::signbit(coordinate);
    };
    return (axisBits(clip.x) | axisBits(clip.y) << 2 | axisBits(clip.z) << 4) & planes_;
  }

  // `Real` is the precision of the mapping: double for lines, markers and strips, float for
  // polygons. The reciprocal of w is a float in both.
  template <class Real = double>
  Vek_pt_f3d toDevice(const Vek_pt_f3h& clip) const {
    const Real reciprocal = 1 / clip.w;
    const auto map = [reciprocal](Real coordinate, Real scale, Real offset) {
      return static_cast<float>(coordinate * reciprocal * scale + offset);
    };
    return {map(clip.x, scale_.x, offset_.x), map(clip.y, scale_.y, offset_.y),
            map(clip.z, scale_.z, offset_.z)};
  }

  // As surfaces hand their points on: with the w of clip coordinates.
  template <class Real = double>
  Vek_pt_f3h toDeviceWithW(const Vek_pt_f3h& clip) const {
    const Vek_pt_f3d device = toDevice<Real>(clip);
    return {device.x, device.y, device.z, clip.w};
  }

 private:
  uint32_t planes_;
  std::array<float, 16> modelToClip_;
  Vek_pt_f3d scale_, offset_;
};

}  // namespace swp
