// A line of evaluated points across a patch: a row at constant v, or a column at constant u.
//
// The patch's net is reduced to the line's own curve once, and the curve is then evaluated at each
// point of the window [first, last]. Points outside the window are neither evaluated nor sent.
#pragma once

#include "nurbs/core/NuBasisBiBez.h"
#include "nurbs/core/NuBasisBiPow.h"
#include "nurbs/patch/NuOutPoint.h"

class VekNuStickyLines;
class VekNuSurfPrim;

class VekNuOutPtRowCol : public VekNuOutPtArr {
 public:
  // As a window's first index: every point of the line.
  static constexpr int kWholeLine = -1;

  // n equal steps. Only the points of the window get their parameters.
  virtual void set_param(int n, float fixed_param, int first_point = kWholeLine,
                         int last_point = kWholeLine);
  // Makes room for a line of any parameters, which the caller then writes.
  void set_non_uniform(int num_points, float fixed_param);

  // Positions and normals of the window.
  virtual void eval_pow(const VekNuBasisBiPSym& net);
  virtual void compute_normals_pow(const VekNuBasisBiPSym& du, const VekNuBasisBiPSym& dv);
  virtual void eval_bez(const VekNuBasisBiBez& net);
  virtual void compute_normals_bez(const VekNuBasisBiBez& du, const VekNuBasisBiBez& dv);
  virtual void set_normals(const VekNuSurfPrim* hint);
  // The positions of a uniform line of 1, 2 or 4 steps, by halving its curve.
  virtual void quick_decast(const VekNuBasisUniBez& curve, int steps);

  // One strip between this line (side 0) and a parallel one that is no finer (side 1). The flags
  // are those of the strip's two ends and of its two long edges.
  virtual void adjacency_strip(VekNuOutPtRowCol* other, Vek_nu_uv_dir along, bool orientation,
                               Vek_nu_edge_flag e_first, Vek_nu_edge_flag e_last,
                               Vek_nu_edge_flag e_this, Vek_nu_edge_flag e_other);

  virtual Vek_nu_uv_dir uv_dir() const { return dir_; }

  // The points from a to b, both included; none when a > b.
  std::span<VekNuOutPoint> range(int a, int b) {
    assert(a > b || (a >= 0 && b < count));
    return a > b ? std::span<VekNuOutPoint>() : std::span(data() + a, data() + b + 1);
  }
  std::span<VekNuOutPoint> window() { return range(first, last); }

  int first = 0;
  int last = 0;
  float fixed = 0;  // the v of a row, the u of a column
  float step = 0;
  bool non_uniform = false;

 protected:
  explicit VekNuOutPtRowCol(Vek_nu_uv_dir dir);

  // Reduce power nets to this line's own curves.
  void reduce_position(const VekNuBasisBiPSym& net);
  void reduce_derivatives(const VekNuBasisBiPSym& du, const VekNuBasisBiPSym& dv);

  // Evaluate those curves: for the window, in mirrored pairs where it can, or point by point.
  void eval_window();
  void compute_normals_window();
  void eval_points(std::span<VekNuOutPoint> points) const;
  void compute_normals_points(std::span<VekNuOutPoint> points) const;

 private:
  template <class Evaluator>
  void walk_window(const Evaluator& evaluator);
  template <class Evaluator>
  void walk_singly(const Evaluator& evaluator, std::span<VekNuOutPoint> points) const;
  void reduce(const VekNuBasisBiPSym& net, VekNuBasisUniSym& curve) const;
  void reduce(const VekNuBasisBiBez& net, VekNuBasisUniBez& curve) const;
  bool can_halve() const;

  Vek_nu_uv_dir dir_;
  VekNuBasisUniSym position_, deriv_u_, deriv_v_;
};

class VekNuOutPtRow : public VekNuOutPtRowCol {
 public:
  VekNuOutPtRow() : VekNuOutPtRowCol(Vek_nu_uv_dir::U) {}

  using VekNuOutPtRowCol::set_param;
  // Steps of at most 1 / n that hit every iso line.
  virtual void set_param(int n, VekNuStickyLines& lines, float v);
  virtual void set_v(float v);
  virtual void set_limits(int first_point, int last_point);

  // From the curves that the last eval_pow and compute_normals_pow left.
  virtual void eval_row() { eval_window(); }
  virtual void eval_point(VekNuOutPoint& p) { eval_points({&p, 1}); }
  virtual void eval_range(int a, int b) { eval_points(range(a, b)); }
  virtual void compute_normals_row() { compute_normals_window(); }
  virtual void compute_normal_point(VekNuOutPoint& p) { compute_normals_points({&p, 1}); }
  virtual void compute_normals_range(int a, int b) { compute_normals_points(range(a, b)); }

  // The window as the next row of the open mesh, or as a strip with an equal row.
  virtual void send_quadmesh() { VekNuOutPoint::send_quadmesh(window()); }
  virtual void send_tristrip(VekNuOutPtRow* other);

  // Iso lines: the row itself, and the pieces of the u lines that lead from it to another row.
  virtual void send_wireframe_row();
  virtual void send_wireframe_col_range(VekNuOutPtRow* other, int a, int b);
  virtual void send_wireframe_col(VekNuOutPtRow* other);
};

class VekNuOutPtCol : public VekNuOutPtRowCol {
 public:
  VekNuOutPtCol() : VekNuOutPtRowCol(Vek_nu_uv_dir::V) {}
};
