// A B-spline curve as a row of Bézier pieces, one for each knot interval of its parameter range.
//
// This is the base of displayed curves and of trim curves. The extraction by knot insertion works
// on strided runs of points, so it also cuts the rows and columns of a surface.
#pragma once

#include <memory>
#include <vector>

#include "nurbs/core/NuBasisUniBez.h"
#include "nurbs/driver/NuKnotArr.h"

class VekNuSpan {
 public:
  enum class Keep { Left, Right };

  virtual ~VekNuSpan();
  virtual void compile() {}

  void set_order(int dim, Vek_nu_rat rat, int order) { basis.set_dim(dim, rat, order); }
  void set_points(const VekNuPointArr& points) { basis.VekNuPointArr::operator=(points); }
  void set_point(int index, const VekNuPoint& point) { basis.set_point(index, point); }
  // Cuts the piece at t and keeps one part.
  void reset_points(float t, Keep keep);

  VekNuBasisUniBez basis;
  int steps = -1;            // of the last tessellation
  float scale = 1;           // the share of its knot interval that the piece covers
  bool break_after = false;  // the curve jumps at the piece's end
};

class VekNuPcSpan {
 public:
  static constexpr int kMaxOrder = 25;

  // The end of a piece at which a knot is inserted.
  enum class End { Left, Right };

  // `points` is read until `compile` has run. The range is normalised like the knots.
  VekNuPcSpan(int order, const VekNuPointArr* points, const VekFloatArr& raw_knots, float umin,
              float umax);
  virtual ~VekNuPcSpan();

  // Fills the pieces, which the derived class has made since `set_up_pieces`.
  virtual void compile();
  virtual void check_input() = 0;
  virtual void check_order(int order, int num_points, int num_flat_knots,
                           Vek_nu_error_enum too_few_points, Vek_nu_error_enum wrong_knot_count);
  // Says nothing about a curve whose order, counts or knots leave it without a valid range.
  virtual void check_param_range(Vek_nu_error_enum code);
  // For a curve that passed its checks: one null entry in `pieces` for each piece of the range.
  virtual void set_up_pieces();
  virtual void convert_to_pieces();

  // Raises the knot that starts at flat[s] from `multiplicity` to order - 1 in the `order` points
  // of `a`, which act on the interval before it. `b` receives the first order - multiplicity Bézier
  // points of the piece after it. At a piece's right end its left end must be raised already.
  static void insert_knot(int s, const VekFloatArr& flat, int multiplicity, int order, int dim,
                          swp::PointRun a, swp::PointRun b, End end);

  int num_pieces() const { return static_cast<int>(pieces.size()); }

  const int order;
  const VekNuPointArr* points;
  VekNuKnotArr knots;
  VekFloatArr flat_knots;  // emptied by a successful compilation
  float umin;
  float umax;
  bool umin_at_knot = false;
  bool umax_at_knot = false;
  VekNuPieceRange range;
  std::vector<std::unique_ptr<VekNuSpan>> pieces;

 private:
  void cut_to_range();
};

// Cuts any number of control polygons over the same knots into Bézier pieces. The order is at most
// VekNuPcSpan::kMaxOrder, and `range` is a non-empty part of the knots' valid range.
class VekNuBezierExtraction {
 public:
  VekNuBezierExtraction(int order, const VekNuKnotArr& knots, const VekFloatArr& flat,
                        VekNuPieceRange range)
      : order_(order), knots_(knots), flat_(flat), range_(range) {}

  // Points have `dim` floats. `piece_at(i)` gives the swp::PointRun that takes piece i.
  template <class PieceAt>
  void extract(swp::ConstPointRun points, int dim, PieceAt piece_at) const {
    int s = range_.flat_offset;
    swp::PointRun piece = piece_at(0);
    open_first(points, dim, piece);
    for (int i = 0; i + 1 < range_.count(); ++i) {
      s += start_multiplicity(i);
      const swp::PointRun next = piece_at(i + 1);
      close_and_open(points, dim, s, start_multiplicity(i + 1), piece, next);
      piece = next;
    }
    close_last(dim, s + start_multiplicity(range_.count() - 1), piece);
  }

  // Whether the spline jumps between this piece and the next. False for the last piece.
  bool breaks_after(int piece) const {
    return piece + 1 < range_.count() && start_multiplicity(piece + 1) >= order_;
  }

 private:
  int start_multiplicity(int piece) const { return knots_[range_.first - 1 + piece].multiplicity; }

  void open_first(swp::ConstPointRun points, int dim, swp::PointRun piece) const;
  void close_and_open(swp::ConstPointRun points, int dim, int s, int multiplicity,
                      swp::PointRun piece, swp::PointRun next) const;
  void close_last(int dim, int s, swp::PointRun piece) const;
  void load_tail(swp::ConstPointRun points, int dim, int s, int multiplicity,
                 swp::PointRun piece) const;

  int order_;
  const VekNuKnotArr& knots_;
  const VekFloatArr& flat_;
  VekNuPieceRange range_;
};
