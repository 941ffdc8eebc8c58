// Merging, normalising, checking and searching knots.
#include "nurbs/driver/NuKnotArr.h"

#include <cmath>

#include "nurbs/core/SortItemList.h"
#include "nurbs/driver/NuGlobal.h"

using swp::kNuTolerance;

VekNuKnotScale::VekNuKnotScale(const VekFloatArr& raw_knots) {
  if (raw_knots.count < 4) return;
  const float span = raw_knots[raw_knots.count - 2] - raw_knots[1];
  if (!(span >= kNuTolerance && std::isfinite(span))) return;
  has_span_ = true;
  origin_ = raw_knots[1];
  factor_ = static_cast<float>(1.0 / span);
}

// Each raw knot is compared with its neighbour, so a run may drift by more than the tolerance. One
// that is no higher than its run once it is normalised joins it too: no interval is empty.
VekNuKnotArr::VekNuKnotArr(const VekFloatArr& raw_knots) {
  if (raw_knots.count < 3) return;
  const VekNuKnotScale normalised(raw_knots);
  set_dim(raw_knots.count - 2);
  VekNuKnot* run = data();
  *run = {0, 1};
  for (int i = 2; i < raw_knots.count - 1; ++i) {
    const float value = normalised(raw_knots[i]);
    const bool distinct = normalised.has_span() && std::isfinite(value) && value > run->value &&
                          !swp::nearlyEqual(raw_knots[i], raw_knots[i - 1]);
    if (distinct) {
      *++run = {value, 1};
    } else {
      ++run->multiplicity;
    }
  }
  set_dim(static_cast<int>(run - data()) + 1);
}

void VekNuKnotArr::check_non_dec(const VekFloatArr& raw_knots, Vek_nu_error_enum code) {
  for (int i = 0; i + 1 < raw_knots.count; ++i) {
    if (!(raw_knots[i] <= raw_knots[i + 1] + kNuTolerance)) {
      VekNuGlobal::error->error(code, "VekNuKnotArr::check_non_dec");
    }
  }
}

void VekNuKnotArr::check_max_mult(int max, Vek_nu_error_enum code) const {
  for (int entry = 1; entry + 1 < count; ++entry) {
    if ((*this)[entry].multiplicity >= max) {
      VekNuGlobal::error->error(code, "VekNuKnotArr::check_max_mult");
    }
  }
}

void VekNuKnotArr::flat_sequence(VekFloatArr& out) const {
  out.set_dim(sum_multiplicities());
  float* next = out.data();
  for (const VekNuKnot& knot : *this) next = std::fill_n(next, knot.multiplicity, knot.value);
}

int VekNuKnotArr::flat_index(int entry) const {
  int sum = 0;
  for (int before = 0; before < entry; ++before) sum += (*this)[before].multiplicity;
  return sum;
}

// A piece needs order - 1 flat knots at or below its start, and as many at or above its end.
VekNuPieceRange VekNuKnotArr::valid_range(int order) const {
  if (count < 2) return {};
  int low = 0;
  for (int sum = data()[low].multiplicity; sum + 1 < order && low + 1 < count;) {
    sum += data()[++low].multiplicity;
  }
  int high = count - 1;
  for (int sum = data()[high].multiplicity; sum + 1 < order && high > 0;) {
    sum += data()[--high].multiplicity;
  }
  return {low + 1, high - 1, flat_index(low)};
}

bool VekNuKnotArr::find_interval(float u, int& index) const {
  const VekNuKnot* const start = VekiNuBsearchRange(u, data(), count - 1, compare_val);
  if (!start) {
    VekNuGlobal::error->panic(Vek_nu_panic_enum::Inconsistency, "VekNuKnotArr::find_interval",
                              "val out of range");
    index = 0;
    return false;
  }
  index = static_cast<int>(start - data());
  return swp::nearlyEqual(u, start->value);
}

int VekNuKnotArr::compare_val(float u, const VekNuKnot& knot) {
  return swp::compareWithTolerance(u, knot.value);
}
