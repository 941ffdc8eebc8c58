// A private copy of one batch of a star, in which point 0 really is the centre.
//
// Whatever reads a star as a plain list (silhouettes, texturing, lighting, the clipper, LI-2) gets
// this copy, so the caller's arrays are never written to.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "ctx3d/Swp3dClip.h"
#include "surf3d/TriangleRuns.h"

namespace swp {

class StarBatch {
 public:
  // Copies the first point of `center` and all but the first of `star`, and points `star` at the
  // copy. The centre has the star's components, its flag word aside. Throws std::bad_alloc.
  void gather(const Veki_point_list& center, Veki_point_list& star) {
    const Veki_point_list source = star;
    const size_t values = source.numDataValues;
    star.coords = coords_.data();
    if (star.colors) star.colors = colors_.data();
    if (star.normals) star.normals = normals_.data();
    if (star.flags) star.flags = flags_.data();
    star.dataValues = {roomIn(dataValues_, values * star.numPts), values * sizeof(float)};
    copyPoint(center, 0, star, 0);
    for (uint32_t i = 1; i < star.numPts; ++i) copyPoint(source, i, star, i);
  }

  // Makes a gathered star from point `first` on a star of its own, at the cost of the triangles
  // before it. The spoke that it starts with has been drawn with those.
  static void restartAt(const Veki_point_list& star, uint32_t first) {
    copyPoint(star, 0, star, first);
    if (star.flags) star.flags[first + 1] = vek::vertex_flag::kInternal;
  }

 private:
  static void copyPoint(const Veki_point_list& from, uint32_t source, const Veki_point_list& to,
                        uint32_t target) {
    to.point<Vek_pt_f3d>(target) = from.point<Vek_pt_f3d>(source);
    if (to.ptType.hasW()) to.point<Vek_pt_f3h>(target).w = from.point<Vek_pt_f3h>(source).w;
    if (to.colors) to.colors[target] = from.colors[source];
    if (to.normals) to.normals[target] = from.normals[source];
    if (from.flags) to.flags[target] = from.flags[source];
    if (to.numDataValues > 0) {
      std::copy_n(&from.dataValues[source], to.numDataValues, &to.dataValues[target]);
    }
  }

  std::array<Vek_pt_f3h, kStarBatch> coords_;
  std::array<Vek_color, kStarBatch> colors_;
  std::array<Vek_pt_f3d, kStarBatch> normals_;
  std::array<uint32_t, kStarBatch> flags_{};
  std::vector<float> dataValues_;
};

}  // namespace swp
