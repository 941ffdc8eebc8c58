// What the step analyses of curves and surfaces share: the approximation attributes, and the way a
// raw count becomes a step count.
//
// With n even steps, a piece whose derivatives are bounded by d1 and d2 has segments no longer than
// d1 / n that stray no further than d2 / (8 n²). Counts are rounded to a coarse set, so that
// neighbours tend to agree and a cached tessellation survives small changes of view.
#pragma once

#include "nurbs/core/NuBasis.h"
#include "vek/Attributes.h"

class VekNuStepAnal {
 public:
  VekNuStepAnal();
  virtual ~VekNuStepAnal();

  void init(int min_steps, int max_steps, float vdc_extent, float device_extent,
            Vek_curve_approx type, float value_u, float value_v);

  // Within the context's limits, and never below 1. The second rounds first.
  int get_clamped_num(int n) const;
  int get_optimal_num(int n) const;

 protected:
  // What the approximation value limits, and in which units.
  enum class Measure { Count, Length, Deviation, Relative };
  enum class Units { Model, Vdc, Pixel };

  // A relative value's meaning at 0, 0.5 and 1, as a share of the view's extent.
  struct RelativeMap {
    float coarse, middle, fine;

    float operator()(float value) const;
  };

  // The steps of a piece whose order is too high to be analysed.
  static constexpr int kFallbackSteps = 10;

  // Toward zero. A count that is negative or no number at all asks for the most.
  static int truncate(float raw_count);
  static float larger_count(float a, float b);
  int fixed_count(float value) const { return get_clamped_num(value < 1 ? 1 : truncate(value)); }

  // Small pieces get more steps than their share: up to `most` times as many.
  static float small_piece_weight(float relative_length, float most);

  // Whether lengths in the model and in the view differ by a factor that VekNuView can bound.
  static bool transforms_canonical();
  // Where they do not, the piece itself is taken to VDC. Valid until the next call.
  template <class Basis>
  static const Basis& in_vdc(const Basis& model);

  // The size of the value's unit in VDC. Relative values take theirs in `make_scale_relative`.
  float unit_in_vdc() const;
  void make_scale_relative();

  float value_u_ = 0;
  float value_v_ = 0;
  Measure measure_ = Measure::Relative;
  Units units_ = Units::Pixel;
  float vdc_extent_ = 0;
  float ratio_ = 0;  // VDC units to a pixel
  float scale_ = 1;  // for the piece in hand: model units to one unit of the value

 private:
  void set_type(Vek_curve_approx type);

  int min_steps_ = 0;
  int max_steps_ = 0;
};
