// Bounding, transforming, clipping and evaluating one piece of a curve.
#include "nurbs/driver/NuSpanNurb.h"

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuStepCurve.h"
#include "nurbs/driver/NuView.h"
#include "nurbs/driver/NuWireFrame.h"

namespace {

// Up to this order, doubling a hodograph's degree is a cheap way to a tighter bound.
constexpr int kMaxElevatedOrder = 6;

VekNuContext& context() { return *VekNuGlobal::context; }
VekNuWireFrame& wireFrame() { return *VekNuGlobal::primitive->wire_frame; }

int clipFlags(bool view, bool model) {
  return (view ? swp::patch_flag::kViewClip : 0) | (model ? swp::patch_flag::kModelClip : 0);
}

}  // namespace

swp::Scratch<VekIntArr> VekNuSpanNurb::clip_bitvec;

void VekNuSpanNurb::init_clipvec(int count) {
  clip_bitvec->set_dim(count);
  std::fill(clip_bitvec->begin(), clip_bitvec->end(), 0);
}

void VekNuSpanNurb::set_xform(float start, float end) {
  knot_start_ = start;
  knot_length_ = end - start;
}

void VekNuSpanNurb::compute_deriv_bounds() {
  static swp::Scratch<VekNuBasisUniBez> elevated, derivative;
  // Such a piece keeps both bounds at 0.
  if (basis.rat && basis.count > kMaxBoundedRatOrder) return;

  const VekNuBasisUniBez* curve = &basis;
  if (basis.rat && basis.small_weights()) {
    basis.degelev(2, *elevated);
    elevated->wdivide();
    curve = elevated.get();
  }
  // Raising the degree draws the control points closer to the curve, which tightens a bound taken
  // from them. This overwrites `elevated`, but not while `curve` points to it: that takes a
  // rational basis, for which the lambda returns early.
  const auto bound_of_derivative = [&] {
    if (basis.rat || basis.count > kMaxElevatedOrder) return derivative->bound();
    derivative->degelev(2, *elevated);
    return elevated->bound();
  };
  curve->deriv(*derivative);
  deriv_bound = bound_of_derivative();
  curve->deriv2(*derivative);
  deriv2_bound = bound_of_derivative();
}

// ---- The pipeline

VekNuSpanNurb::Joint::Joint(const VekNuSpanNurb* previous) {
  // A dropped piece may have left the pipeline before its bases were filled, so there is nothing
  // to copy. Its flag is already that of this display, since the curve handles its pieces in
  // order.
  if (!previous || previous->rejected) return;
  lc = previous->lc_basis;
  clip = previous->clip_basis;
}

bool VekNuSpanNurb::pipeline(int& num_steps, const VekNuSpanNurb* previous,
                             Vek_nu_gcache_mode mode) {
  VekNuView& view = *context().view;
  bool model_clip = context().inq_model_clipping() != 0;
  bool view_clip = context().inq_view_clipping();
  init_clipvec(basis.count);
  // Tested on the untransformed basis, so a piece dropped here costs no transform.
  if (model_clip && view.model_clip_test(basis, model_clip)) return true;

  const Joint joint(previous);
  // A whole-curve cache is replayed in later displays, where the view may differ, so a piece out
  // of sight now must still go into it.
  const bool test_view = view_clip && mode != Vek_nu_gcache_mode::Whole;
  if (test_view) {
    transform_to_clip(joint);
    bool far = true;
    if (view.view_clip_test(*clip_basis, *clip_bitvec, view_clip, far)) return true;
  }
  transform_to_lighting(joint, test_view);

  num_steps = context().step_curve->get_num(*this);
  clip_flags_ = clipFlags(view_clip, model_clip);
  return false;
}

void VekNuSpanNurb::transform_to_clip(const Joint& joint) {
  // If either condition fails, the transform can give points a weight of their own. The result is
  // then made rational with 4 floats a point, even for a piece that is not.
  const bool affine = !context().is_V_perspective() && context().is_M_canonical();
  if (!affine) clip_basis->set_dim(4, true, basis.count);
  basis.transform(context().inq_CVM(), *clip_basis, affine, joint.clip);
}

void VekNuSpanNurb::transform_to_lighting(const Joint& joint, bool clip_basis_valid) {
  const bool affine = context().is_M_canonical();
  if (affine) {
    lc_basis->shape_like(basis);
  } else {
    lc_basis->set_dim(4, true, basis.count);
  }
  // Goes on from the clip coordinates if this display has computed them and the conditions allow
  // it; otherwise starts again from the model coordinates.
  if (clip_basis_valid && affine && context().is_V_canonical()) {
    clip_basis->transform(context().inq_CGQ_inv(), *lc_basis, false, joint.lc);
  } else {
    basis.transform(context().inq_EM(), *lc_basis, false, joint.lc);
  }
}

bool VekNuSpanNurb::pipeline2d(int& num_steps, const VekNuSpanNurb* previous,
                               Vek_nu_gcache_mode mode) {
  bool view_clip = context().inq_view_clipping();
  init_clipvec(basis.count);

  const Joint joint(previous);
  // With a cache the points are evaluated from `basis`, so lc_basis is not filled here, and later
  // steps must not count on it in 2D.
  const bool drawn_at_once = !swp::inModelCoordinates(mode);
  if (view_clip && mode != Vek_nu_gcache_mode::Whole) {
    basis.transform(context().inq_CVM(), *clip_basis, true, joint.clip);
    if (context().view->view_clip_test2d(*clip_basis, *clip_bitvec, view_clip)) return true;
    if (drawn_at_once) clip_basis->transform(context().inq_DCinv(), *lc_basis, true, joint.lc);
  } else if (drawn_at_once) {
    basis.transform(context().inq_DVM(), *lc_basis, true, joint.lc);
  }

  num_steps = context().step_curve->get_num(*this);
  clip_flags_ = clipFlags(view_clip, false);
  return false;
}

// ---- Tessellation

void VekNuSpanNurb::init_tess_changed() { changed_ |= rejected; }

// A dropped piece keeps its old step count. With 8 steps twice running, its own cache is replayed;
// 12 the next time marks it as changed. After a drop, init_tess_changed has marked it even if the
// count is 8 again.
void VekNuSpanNurb::set_num_steps(int num_steps, bool dropped) {
  rejected = dropped;
  if (rejected) return;
  changed_ |= num_steps != steps;
  steps = num_steps;
}

void VekNuSpanNurb::tessellate(bool is_3d, Vek_nu_gcache_mode mode) {
  if (rejected) return;
  // The wire frame is shared by all pieces, so the flags are set anew before each one sends its
  // points.
  wireFrame().patch_flags = clip_flags_;
  is_3d ? tessellate3d(mode) : tessellate2d(mode);
}

template <class Point, class Send>
void VekNuSpanNurb::tessellate_as(Vek_nu_gcache_mode mode, Send send) {
  static swp::Scratch<VekArrOf<Point>> points;
  const bool has_own_cache = mode == Vek_nu_gcache_mode::PerPiece;
  // Evaluation is skipped only if the piece has its own cache and that still holds the present
  // steps. In the other modes the points are sent at every call.
  if (changed_ || !has_own_cache) {
    if (has_own_cache) wire_gcache->init(1);
    (swp::inModelCoordinates(mode) ? basis : *lc_basis).eval(steps, *points);
    send(points->count, points->data());
    changed_ = false;
  }
  if (has_own_cache) wire_gcache->tessellate(clip_flags_);
}

void VekNuSpanNurb::tessellate3d(Vek_nu_gcache_mode mode) {
  tessellate_as<Vek_pt_f3d>(mode, [&](int count, const Vek_pt_f3d* points) {
    const float* const parameters = context().do_mapping() ? point_parameters() : nullptr;
    wireFrame().send_array(count, points, parameters, wire_gcache);
  });
}

void VekNuSpanNurb::tessellate2d(Vek_nu_gcache_mode mode) {
  tessellate_as<Vek_pt_f2d>(mode, [&](int count, const Vek_pt_f2d* points) {
    wireFrame().send_array2d(count, points, wire_gcache);
  });
}

// Summed in the same way as the evaluation sums its own.
const float* VekNuSpanNurb::point_parameters() const {
  // The array is shared by all pieces and overwritten by the next call, so the result has to be
  // used at once.
  static swp::Scratch<VekFloatArr> parameters;
  parameters->set_dim(steps + 1);
  // The step count must be at least 1. With 4 steps on a piece from 2 to 3, the five parameters
  // are 2, 2.25, 2.5, 2.75 and 3.
  const auto step = static_cast<float>(1.0 / steps);
  float t = 0;
  for (float& parameter : *parameters) {
    parameter = xform_global(t);
    t += step;
  }
  return parameters->data();
}
