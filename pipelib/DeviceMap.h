// From 2D model coordinates to the device: the one transform behind every variant and both
// clippers.
//
// Arithmetic is single precision, and a pixel is a coordinate rounded down. A point on a
// bound is inside; one that is not finite is outside, and the clippers drop whatever has one.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "common/ClipStatus.h"
#include "common/FloatMatrix.h"
#include "vek/PrimData.h"
#include "vek/Saturate.h"
#include "vek/ViewGroup.h"

namespace swp {

template <class Point>
inline constexpr bool kIsIntegerPoint = !Point::kType.isFloat();

// The one of four things that goes with a point type.
template <class T>
T byPointType(Vek_pt_type type, T integer, T integerWithW, T real, T realWithW) {
  if (type.isFloat()) return type.hasW() ? realWithW : real;
  return type.hasW() ? integerWithW : integer;
}

// Calls `visit` with a specimen of the record that points of this type begin with.
template <class Visit>
void withPointRecord(Vek_pt_type type, Visit visit) {
  if (type.isFloat()) return type.hasW() ? visit(Vek_pt_f2h{}) : visit(Vek_pt_f2d{});
  return type.hasW() ? visit(Vek_pt_i2h{}) : visit(Vek_pt_i2d{});
}

inline bool isFinite(Vek_pt_f2d point) { return std::isfinite(point.x) && std::isfinite(point.y); }

// A float no longer resolves pixels beyond 2^24, so the clippers follow the line to such a point
// from its other end, in double precision.
inline bool isFarAway(Vek_pt_f2d point) {
  constexpr float kLastWholeFloat = 1 << 24;
  return std::abs(point.x) > kLastWholeFloat || std::abs(point.y) > kLastWholeFloat;
}

// On the road of every point, where a call would cost more than the conversion. The clip
// rectangle lies on the raster, right of and below the origin, so for a point inside it this
// rounds down.
[[gnu::always_inline]] inline Vek_pt_i2d pixelOf(Vek_pt_f2d point) {
  return {vek::saturate(point.x), vek::saturate(point.y)};
}

// Rounded down, not toward zero, for points that may lie left of or above the origin, so that a
// pan by whole pixels moves their pixels alike on either side of it.
[[gnu::always_inline]] inline int32_t pixelBelow(float coordinate) {
  const int32_t towardZero = vek::saturate(coordinate);
  return towardZero - (coordinate < static_cast<float>(towardZero) && towardZero != INT32_MIN);
}
[[gnu::always_inline]] inline Vek_pt_i2d pixelBelow(Vek_pt_f2d point) {
  return {pixelBelow(point.x), pixelBelow(point.y)};
}

// The bits of vek::clip_plane for the bounds that a point is beyond.
template <class Point, class T>
uint32_t outcodeOf(Point point, const Vek_bounds_2d<T>& bounds) {
  using namespace vek::clip_plane;
  return (point.x < bounds.xmin ? kXmin : 0) | (point.x > bounds.xmax ? kXmax : 0) |
         (point.y < bounds.ymin ? kYmin : 0) | (point.y > bounds.ymax ? kYmax : 0);
}

// Where the sides of the clip rectangle lie for what is placed. Points, lines, markers and picks,
// and the outlines and edges of fills, stop at the centres of the rectangle's edge pixels, and a
// point on one lands on that pixel. A fill covers left <= x < right and top <= y < bottom, so its
// interior is clipped to the outer sides of those pixels instead, [xmin, xmax + 1] by
// [ymin, ymax + 1]. A fill that covers the rectangle then lights every pixel of it and none
// beyond, and fills that meet still neither overlap nor leave a gap.
enum class ClipUse { Lines, Interior };

// A point on the device. The pixel is meaningful when the outcode is 0.
struct Placed2d {
  static constexpr uint32_t kNotFinite = 0x10;
  // Outside some bounds, but by less than a pixel: beyond no side for sure.
  static constexpr uint32_t kBeside = 0x20;

  Vek_pt_i2d pixel;
  uint32_t outcode = 0;
};

class DeviceMap {
 public:
  explicit DeviceMap(VekViewGrp2dItf& view, ClipUse use = ClipUse::Lines)
      : m_(floatMatrixOf(view.getDvmTrans())),
        axisAligned_(view.getDvmTrans()->props & VekTransform::kAxisAligned),
        fills_(use == ClipUse::Interior),
        bounds_(converted<float>(view.getDcClipBounds())),
        wholeBounds_(converted<int32_t>(view.getDcClipBounds())) {}

  bool fills() const { return fills_; }

  // The centres of the edge pixels.
  const Vek_bounds_f2d& bounds() const { return bounds_; }

  // Their outer sides.
  Vek_bounds_f2d fillBounds() const {
    return {bounds_.xmin, bounds_.xmax + 1, bounds_.ymin, bounds_.ymax + 1};
  }

  template <class Point>
  Vek_pt_f2d toDevice(const Point& point) const {
    const Vek_pt_f2h image = times(point);
    if constexpr (!Point::kType.hasW()) return {image.x, image.y};
    return divided(image);
  }

  // Lines leave out the terms that the transform is known not to have.
  template <class Point>
  Vek_pt_f2d toDeviceForLine(const Point& point) const {
    if (Point::kType.hasW() || !axisAligned_) return toDevice(point);
    return {static_cast<float>(point.x) * m_[0] + m_[6],
            static_cast<float>(point.y) * m_[4] + m_[7]};
  }

  Placed2d place(Vek_pt_f2d device) const {
    const bool inside = device.x >= bounds_.xmin && device.x <= bounds_.xmax &&
                        device.y >= bounds_.ymin && device.y <= bounds_.ymax;
    if (inside) return {pixelOf(device), 0};
    return {{}, isFinite(device) ? outcodeOf(device, bounds_) : Placed2d::kNotFinite};
  }

  // The whole part of a finite value, keeping its sign; beyond 2^23 every float is whole.
  static float wholePart(float value) {
    if (!(std::fabs(value) < 8388608.f)) return value;
    return std::copysign(static_cast<float>(static_cast<int32_t>(value)), value);
  }

  // Polygons keep integer points in integers: each sum is truncated before it is
  // divided by w or compared with a bound.
  template <class Point>
  Placed2d placeAnchor(const Point& point) const {
    if constexpr (!kIsIntegerPoint<Point>) return place(toDevice(point));
    const Vek_pt_f2h image = times(point);
    if (!isFinite({image.x, image.y}) || !std::isfinite(image.w)) return {{}, Placed2d::kNotFinite};
    const Vek_pt_i2d pixel =
        pixelOf(divided({wholePart(image.x), wholePart(image.y), wholePart(image.w)}));
    return {pixel, outcodeOf(pixel, wholeBounds_)};
  }

  // A marker lands on the pixel its anchor rounds down to, and is kept when that pixel is within
  // the clip rectangle: an anchor just past the centre of the last column still lights it, and
  // one just left of the first does not, as a pan by whole pixels would show.
  template <class Point>
  Placed2d placeMarker(const Point& point) const {
    Vek_pt_f2d device;
    if constexpr (kIsIntegerPoint<Point>) {
      const Vek_pt_f2h image = times(point);
      if (!isFinite({image.x, image.y}) || !std::isfinite(image.w)) {
        return {{}, Placed2d::kNotFinite};
      }
      device = divided({std::floor(image.x), std::floor(image.y), wholePart(image.w)});
    } else {
      device = toDevice(point);
      if (!isFinite(device)) return {{}, Placed2d::kNotFinite};
    }
    const Vek_pt_i2d pixel = pixelBelow(device);
    return {pixel, outcodeOf(pixel, wholeBounds_)};
  }

  // The sides that a point lies beyond for what is placed. An integer pixel beyond a clip bound
  // is beyond the outer side of the edge pixel too.
  template <class Point>
  uint32_t beyond(const Point& point) const {
    if (!fills_ || kIsIntegerPoint<Point>) return placeAnchor(point).outcode;
    const Vek_pt_f2d device = toDevice(point);
    return isFinite(device) ? outcodeOf(device, fillBounds()) : Placed2d::kNotFinite;
  }

 private:
  template <class T>
  static Vek_bounds_2d<T> converted(const Vek_bounds_d2d& bounds) {
    return {static_cast<T>(bounds.xmin), static_cast<T>(bounds.xmax), static_cast<T>(bounds.ymin),
            static_cast<T>(bounds.ymax)};
  }

  static Vek_pt_f2d divided(Vek_pt_f2h point) {
    constexpr float kTinyW = 1e-30f;
    const float w = point.w == 0 ? kTinyW : point.w;
    return {point.x / w, point.y / w};
  }

  // A point without w has none afterwards either, whatever the matrix's last column holds.
  template <class Point>
  Vek_pt_f2h times(const Point& point) const {
    const auto x = static_cast<float>(point.x), y = static_cast<float>(point.y);
    if constexpr (Point::kType.hasW()) {
      const auto w = static_cast<float>(point.w);
      return {x * m_[0] + y * m_[3] + w * m_[6], x * m_[1] + y * m_[4] + w * m_[7],
              x * m_[2] + y * m_[5] + w * m_[8]};
    } else {
      return {x * m_[0] + y * m_[3] + m_[6], x * m_[1] + y * m_[4] + m_[7], 1};
    }
  }

  std::array<float, 16> m_;
  bool axisAligned_;
  bool fills_;
  Vek_bounds_f2d bounds_;
  Vek_bounds_i2d wholeBounds_;
};

// Beyond the last pixels' centres, a fill may still have a share of them: the sides that the first
// `count` points of a contour all lie beyond, for what is placed.
template <class Point>
[[gnu::cold, gnu::noinline]] uint32_t sidesAllAreBeyond(const DeviceMap& map,
                                                        const Veki_point_list& contour,
                                                        uint32_t count) {
  uint32_t ofAll = ~0u;
  for (uint32_t i = 0; i < count && ofAll != 0; ++i) ofAll &= map.beyond(contour.point<Point>(i));
  return ofAll;
}

// Takes the first `count` points of a contour to pixels, which are good when it is Inside.
template <class Point>
ClipStatus transformContour(const DeviceMap& map, const Veki_point_list& contour, uint32_t count,
                            vek::Strided<Vek_pt_i2d> pixels) {
  uint32_t ofAny = 0, ofAll = ~0u;
  for (uint32_t i = 0; i < count; ++i) {
    const Placed2d placed = map.placeAnchor(contour.point<Point>(i));
    pixels[i] = placed.pixel;
    ofAny |= placed.outcode;
    ofAll &= placed.outcode;
  }
  if (ofAll != 0 && map.fills()) ofAll = sidesAllAreBeyond<Point>(map, contour, count);
  return ofAll != 0 ? ClipStatus::Outside : ofAny != 0 ? ClipStatus::Crossing : ClipStatus::Inside;
}

}  // namespace swp
