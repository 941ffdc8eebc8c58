// A knot vector as distinct values with multiplicities, over the parameter interval [0, 1].
//
// The first and the last raw knot shape no piece and are dropped; the second maps to 0 and the
// second-to-last to 1, whatever the order. The values rise strictly whatever the input was: knots
// that span nothing give fewer than two entries, and so no piece.
#pragma once

#include "nurbs/core/ArrTp.h"
#include "nurbs/core/NuError.h"

// The map from raw knot values to [0, 1]. Knots, ranges and trim points all go through it, so a
// value that equals a knot still equals it afterwards.
class VekNuKnotScale {
 public:
  explicit VekNuKnotScale(const VekFloatArr& raw_knots);

  // When false the map is the identity.
  bool has_span() const { return has_span_; }

  // A homogeneous value carries its weight.
  float operator()(float value, float weight = 1) const {
    return (value - weight * origin_) * factor_;
  }

 private:
  bool has_span_ = false;
  float origin_ = 0;
  float factor_ = 1;
};

// A run of knot intervals, one for each Bézier piece: from entry `first` - 1 to entry `last` + 1.
struct VekNuPieceRange {
  int first = 1;        // the entry that ends the first piece
  int last = -1;        // the entry that starts the last piece
  int flat_offset = 0;  // the number of flat knots before entry `first` - 1

  int count() const { return last - first + 2; }  // below 1 when there is no piece
};

struct VekNuKnot {
  float value = 0;
  int multiplicity = 1;
};

class VekNuKnotArr : public VekArrOf<VekNuKnot> {
 public:
  VekNuKnotArr() = default;
  explicit VekNuKnotArr(const VekFloatArr& raw_knots);

  // One error for each raw knot that is clearly below its predecessor, or is not a number.
  static void check_non_dec(const VekFloatArr& raw_knots, Vek_nu_error_enum code);
  // One error for each inner entry whose multiplicity reaches `max`.
  void check_max_mult(int max, Vek_nu_error_enum code) const;

  // Each value as often as its multiplicity: two fewer than there were raw knots.
  void flat_sequence(VekFloatArr& out) const;
  int sum_multiplicities() const { return flat_index(count); }
  // Where an entry starts in that sequence.
  int flat_index(int entry) const;

  // The intervals on which a spline of this order is defined.
  VekNuPieceRange valid_range(int order) const;

  // Finds the interval that holds u, and says whether u is at its lower knot. The last entry starts
  // no interval, so nothing is ever "at" it. Panics when u is below the first.
  bool find_interval(float u, int& index) const;
  static int compare_val(float u, const VekNuKnot& knot);
};
