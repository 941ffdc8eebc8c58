// An array of control points that knows their dimension and whether they carry a weight.
//
// A curve is an (n, 1) array and a net an (nu, nv) one, with v running fastest. Points are packed,
// `dim` floats each, except after the weights were divided out or dropped: the old spacing then
// stays. So step by `stride()`, and never treat an element as a whole VekNuPoint.
#pragma once

#include "nurbs/core/Arr.h"
#include "nurbs/core/NuError.h"
#include "nurbs/core/NuPoint.h"

class VekNuPointArr : public VekArr {
 public:
  VekNuPointArr() : VekArr(sizeof(float)) {}
  VekNuPointArr(const VekNuPointArr& other) : VekNuPointArr() { *this = other; }
  VekNuPointArr& operator=(const VekNuPointArr& other);
  ~VekNuPointArr() override;

  void set_dim(int point_dim, Vek_nu_rat rational, int n1, int n2 = 1, bool keep = false) {
    assert(point_dim >= 1 && point_dim <= 4);
    dim = point_dim;
    rat = rational;
    reshape(storage_, point_dim, n1, n2, keep);
  }
  // Takes another array's kind of point and shape, but not its values.
  void shape_like(const VekNuPointArr& other) {
    if (this != &other) set_dim(other.dim, other.rat, other.dim1, other.dim2);
  }

  // Reports each weight below the tolerance and recovers, unless an earlier error is pending.
  void check_sign_weights(Vek_nu_error_enum code) const;

  // Sets VekNuPoint::dim and rat from this array.
  void make_current() const {
    VekNuPoint::dim = dim;
    VekNuPoint::rat = rat;
  }

  // Points as values. Fetching one makes this array current.
  VekNuPoint point(int index) const;
  VekNuPoint point(int i, int j) const { return point(i * dim2 + j); }
  void set_point(int index, const VekNuPoint& p) { std::copy_n(p.c, dim, coords(index)); }
  void set_point(int i, int j, const VekNuPoint& p) { set_point(i * dim2 + j, p); }

  // Points in Cartesian form.
  Vek_pt_f2d point2d(int index) const { return cartesian<Vek_pt_f2d>(index); }
  Vek_pt_f3d point3d(int index) const { return cartesian<Vek_pt_f3d>(index); }
  Vek_pt_f3d point3d(int i, int j) const { return point3d(i * dim2 + j); }
  float weight(int index) const { return rat ? coords(index)[dim - 1] : 1; }

  // Points in place.
  int stride() const { return elem_size / static_cast<int>(sizeof(float)); }
  float* coords(int index) { return points()[checked(index)]; }
  const float* coords(int index) const { return points()[checked(index)]; }
  float* coords(int i, int j) { return coords(i * dim2 + j); }
  const float* coords(int i, int j) const { return coords(i * dim2 + j); }
  swp::PointRun points() { return {storage_.data.get(), stride(), count}; }
  swp::ConstPointRun points() const { return {storage_.data.get(), stride(), count}; }

  // The points along `dir` whose other index is `index`.
  int order(Vek_nu_uv_dir dir) const { return dir == Vek_nu_uv_dir::U ? dim1 : dim2; }
  swp::PointRun line(Vek_nu_uv_dir dir, int index) { return line_of(points(), dir, index); }
  swp::ConstPointRun line(Vek_nu_uv_dir dir, int index) const {
    return line_of(points(), dir, index);
  }

  int dim = 1;
  Vek_nu_rat rat = false;

 private:
  int checked(int index) const {
    assert(index >= 0 && index < count);
    return index;
  }

  template <class Point>
  Point cartesian(int index) const {
    return swp::withDimension(dim, [&](auto n) {
      return swp::cartesian<Point>(swp::Coords<n>::load(coords(index)), rat);
    });
  }

  template <class Run>
  Run line_of(Run all, Vek_nu_uv_dir dir, int index) const {
    if (empty()) return {};
    return dir == Vek_nu_uv_dir::U ? Run{all[index], all.stride * dim2, dim1}
                                   : Run{all[index * dim2], all.stride, dim2};
  }

  Storage<float> storage_;
};
