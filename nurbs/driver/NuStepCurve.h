// How many segments a Bézier curve piece gets.
#pragma once

#include "nurbs/driver/NuStepAnal.h"

class VekNuSpanNurb;

class VekNuStepCurve : public VekNuStepAnal {
 public:
  // For a piece whose transformed bases and outcodes are current.
  int get_num(const VekNuSpanNurb& piece);

  static float relative_map_size(float value);
  static float relative_map_dev(float value);

 private:
  int vdc_get_num(const VekNuSpanNurb& piece);
  // From bounds on the first and second derivative's length.
  int compute_evals(float d1, float d2);
};
