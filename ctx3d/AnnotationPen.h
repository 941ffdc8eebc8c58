// Lays annotation shapes out in the plane of the device, about their reference points.
//
// The plane is that of homogeneous device coordinates at the reference point's own z and w, so a
// length is multiplied by w to survive the divide. Each point is then taken back to homogeneous
// model coordinates, from where the ordinary 3D transforms and clippers bring it to the device.
#pragma once

#include <vector>

#include "common/FloatMatrix.h"
#include "ctx3d/Swp3dTransform.h"
#include "vek/ArcTable.h"

namespace swp {

class AnnotationPen {
 public:
  // The images of the angles 0 and pi/2 of an ellipse, from its centre.
  struct Axes {
    Vek_pt_f2d u, v;
  };

  // Throws std::bad_alloc.
  AnnotationPen(VekViewGrp3dItf& view, uint64_t mostPoints)
      : toDevice_(floatMatrixOf(view.getDvmTrans())),
        toModel_(floatMatrixOf(view.getAnnotPlaceTrans())),
        size_(floatMatrixOf(view.getAnnotSizeTrans())) {
    points_.reserve(vek::arrayLength<Vek_pt_f3h>(1, mostPoints));
  }

  void beginShape(const Vek_pt_f3d& reference) {
    anchor_ = transformPoint(reference, toDevice_);
    points_.clear();
  }

  // Lengths in view units along x and y, as lengths in the plane.
  template <class Real>
  Vek_pt_f2d extent(Real alongX, Real alongY) const {
    return {static_cast<float>(alongX) * anchor_.w * size_[0],
            static_cast<float>(alongY) * anchor_.w * size_[5]};
  }

  template <class Real>
  Axes circleAxes(Real radius) const {
    const Vek_pt_f2d radii = extent(radius, radius);
    return {{radii.x, 0}, {0, radii.y}};
  }

  // At an offset from the reference point.
  void add(float dx, float dy) { place(anchor_.x + dx, anchor_.y + dy); }

  // On an ellipse about the reference point, summed in the precision of the angle's functions.
  template <class Real>
  void add(const Axes& axes, Real cosine, Real sine) {
    place(static_cast<float>(anchor_.x + axes.u.x * cosine + axes.v.x * sine),
          static_cast<float>(anchor_.y + axes.u.y * cosine + axes.v.y * sine));
  }

  // `Arc` is the record of a circular or elliptical arc. Nothing is added for an angle that is not
  // finite.
  template <class Arc>
  void addArc(const Axes& axes, const Arc& arc, const vek::ArcTable& table,
              Vek_arc_fill_style fill) {
    const auto angles = vek::ArcAngles<float>::of(static_cast<float>(arc.start_angle),
                                                  static_cast<float>(arc.stop_angle));
    if (!angles) return;
    if (fill == Vek_arc_fill_style::Pie) add(0, 0);
    table.trace(*angles, [&](auto cosine, auto sine) { add(axes, cosine, sine); });
  }

  const std::vector<Vek_pt_f3h>& points() const { return points_; }

 private:
  void place(float x, float y) {
    points_.push_back(transformPoint(Vek_pt_f3h{x, y, anchor_.z, anchor_.w}, toModel_));
  }

  std::array<float, 16> toDevice_, toModel_, size_;
  Vek_pt_f3h anchor_;
  std::vector<Vek_pt_f3h> points_;
};

}  // namespace swp
