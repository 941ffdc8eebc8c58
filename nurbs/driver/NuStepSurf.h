// How many segments a Bézier patch gets in each direction.
#pragma once

#include "nurbs/driver/NuStepAnal.h"

class VekNuCtrlPatch;

class VekNuStepSurf : public VekNuStepAnal {
 public:
  // Whether one quadrilateral will do, judged from the model net before any transform. With
  // `decided`, nu and nv are final whatever the answer. su and sv are the patch's sides in pixels,
  // or large when they are not known.
  bool check_1X1(const VekNuCtrlPatch& patch, int& nu, int& nv, float& su, float& sv,
                 bool& decided);

  // For a patch whose lighting net and outcodes are current. `near` is set, never cleared, when the
  // patch comes close to the eye.
  void get_num(const VekNuCtrlPatch& patch, int& nu, int& nv, bool& near);

  static float relative_map_size(float value);
  static float relative_map_dev(float value);

 private:
  struct Bounds {
    float u = 0, v = 0, uu = 0, vv = 0, uv = 0;  // of the partial derivatives' lengths
  };
  struct Evals {
    float u = 0, v = 0;  // step counts before rounding
  };

  void compute_num(const VekNuCtrlPatch& patch, int& nu, int& nv);
  void vdc_get_num(const VekNuCtrlPatch& patch, int& nu, int& nv);
  Evals compute_evals(const Bounds& bounds);
  Evals compute_evals_dev(const Bounds& bounds, float tolerance) const;
  void round_evals(Evals evals, int& nu, int& nv) const;
};
