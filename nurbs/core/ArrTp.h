// The small typed arrays: outcodes and indices, knots and parameters, flags, evaluated points.
#pragma once

#include "nurbs/core/Arr.h"
#include "nurbs/core/NuTypes.h"
#include "vek/Geometry.h"

// The override of sort() would hide the inherited sort(compare) that it calls, so the using
// declaration brings that back.
class VekIntArr : public VekArrOf<int> {
 public:
  using VekArrOf::sort;
  using VekArrOf::VekArrOf;

  // Gives -1, 0 or 1 without subtracting, which could overflow for operands such as INT_MIN and 1.
  static int compare(int a, int b) { return (a > b) - (a < b); }
  void sort() override { sort(compare); }
};

class VekFloatArr : public VekArrOf<float> {
 public:
  using VekArrOf::sort;
  using VekArrOf::VekArrOf;

  static int compare(float a, float b) { return swp::compareWithTolerance(a, b); }
  void sort() override { sort(compare); }
};

using VekBooleanArr = VekArrOf<bool>;
using VekCharArr = VekArrOf<char>;
using VekNuPtF2dArr = VekArrOf<Vek_pt_f2d>;
using VekNuPtF3dArr = VekArrOf<Vek_pt_f3d>;
