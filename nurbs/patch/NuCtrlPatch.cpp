// A patch's way from model to lighting coordinates, and the tests that may end it early.
//
// Points on a border shared with a patch that went before are copied from it, not transformed
// again, so the two meet bit for bit.
#include "nurbs/patch/NuCtrlPatch.h"

#include <algorithm>

#include "common/ScopeExit.h"
#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuStepSurf.h"
#include "nurbs/driver/NuView.h"
#include "nurbs/patch/NuPatch.h"

// Takes a patch from cheap tests to costly work: culling in model space, then the clip net and its
// view test, then the lighting net and the step count. cc_valid and lc_valid tell which nets may
// be read, and also what a later neighbour may borrow. Children made by `subdivide` go through
// `child_pipeline` instead, which starts from the net their parent left them. All patches share
// clip_bitvec, so its codes belong to the patch it was last reset for.
swp::Scratch<VekIntArr> VekNuCtrlPatch::clip_bitvec;

namespace {

namespace flag = swp::patch_flag;

// A patch of the grid with fewer facets than this is not worth splitting.
constexpr int64_t kMinFacetsToSubdivide = 1000;

VekNuContext& context() { return *VekNuGlobal::context; }

// Both the way back from clip to lighting coordinates and the splitting depend on this, since
// children with a clip net return by the same inverse.
bool canonicalTransforms() { return context().is_V_canonical() && context().is_M_canonical(); }

void shapeHomogeneous(VekNuBasisBiBez& net, const VekNuBasisBiBez& like) {
  net.set_dim(4, true, like.dim1, like.dim2);
}

// A neighbour that failed the view test still lends its clip border, because cc_valid is set
// before that test; its lighting net was never made.
const VekNuBasisBiBez* clipNetOf(const VekNuCtrlPatch* patch) {
  return patch && patch->cc_valid ? patch->cc_net : nullptr;
}

// While tessellating for a cache, a finished patch's lc_net holds model coordinates.
const VekNuBasisBiBez* lightingNetOf(const VekNuCtrlPatch* patch) {
  const bool usable = patch && patch->lc_valid && !swp::inModelCoordinates(context().gcache_mode);
  return usable ? patch->lc_net : nullptr;
}

}  // namespace

// What the output still has to go through. Each test clears what it proves needless.
struct VekNuCtrlPatch::Needs {
  bool view_clip = context().inq_view_clipping();
  bool model_clip = context().inq_model_clipping() != 0;
  bool face_cull = context().do_face_cull();
  bool silhouette = context().do_silh();
  int faceness = flag::kFacingUndecided;

  int flags() const {
    return faceness | (view_clip ? flag::kViewClip : 0) | (model_clip ? flag::kModelClip : 0) |
           (face_cull ? flag::kFaceCull : 0) | (silhouette ? flag::kSilhouette : 0);
  }
};

VekNuCtrlPatch::VekNuCtrlPatch(VekNuPatch* owner) : owner(owner) {
  if (owner->sub.top_level) return;
  own_nets_ = std::make_unique<OwnNets>();
  lc_net = &own_nets_->lc;
  cc_net = &own_nets_->cc;
}

VekNuCtrlPatch::~VekNuCtrlPatch() = default;

void VekNuCtrlPatch::init_clipvec(int n) {
  clip_bitvec->set_dim(n);
  // Zeroed because a view test may not follow, as in Whole mode, and codes of an earlier patch
  // would then remain.
  std::ranges::fill(*clip_bitvec, 0);
}

bool VekNuCtrlPatch::pipeline(const VekNuCtrlPatch* left, const VekNuCtrlPatch* lower, int& nu,
                              int& nv, float& su, float& sv, bool& wants_subdivision) {
  nu = nv = VekNuParamPatch::kNoSteps;
  lc_valid = cc_valid = wants_subdivision = false;
  flags = flag::kUntested;

  VekNuStepSurf& analysis = *context().step_surf;
  bool decided = false;
  // A patch settled here skips the culling, the transforms and the flags, and clip_bitvec is not
  // reset for it. If only `decided` is set, the tests go on but the step counts found here are
  // kept.
  if (analysis.check_1X1(*this, nu, nv, su, sv, decided) && decided) return false;

  Needs needs;
  bool near_or_far = false;  // the patch comes close to the eye, or reaches far out of the view
  const Vek_nu_gcache_mode mode = context().gcache_mode;
  init_clipvec(compiled.mc_net.count);
  if (rejected_in_model_space(needs)) return true;
  if (needs.view_clip && mode != Vek_nu_gcache_mode::Whole) {
    transform_to_clip(left, lower);
    if (context().view->view_clip_test(*cc_net, *clip_bitvec, needs.view_clip, near_or_far)) {
      return true;
    }
  }
  transform_to_lighting(left, lower);
  flags = needs.flags();

  if (!decided) analysis.get_num(*this, nu, nv, near_or_far);
  // The product is taken in 64 bits so that large counts cannot overflow. 40 by 25 steps make 1000
  // facets and qualify; 31 by 32 make 992 and do not.
  wants_subdivision =
      near_or_far && int64_t{nu} * nv >= kMinFacetsToSubdivide && canonicalTransforms();
  // Model coordinates may replace the lighting net only now, because get_num above has to see the
  // lighting one.
  if (swp::inModelCoordinates(mode)) *lc_net = compiled.mc_net;
  return false;
}

bool VekNuCtrlPatch::rejected_in_model_space(Needs& needs) {
  VekNuView& view = *context().view;
  // The cone describes angles in model space, which an isotropic transform preserves. Telling the
  // faces apart is reason enough for the test, as it also yields the faceness.
  const bool facing_matters = needs.face_cull || needs.silhouette || context().do_face_disting();
  if (facing_matters && context().gcache_mode != Vek_nu_gcache_mode::Whole &&
      context().is_M_isotropic() &&
      view.normal_cone_test(compiled.cone, needs.face_cull, needs.silhouette, needs.faceness)) {
    return true;
  }
  return needs.model_clip && view.model_clip_test(compiled.mc_net, needs.model_clip);
}

void VekNuCtrlPatch::transform_to_clip(const VekNuCtrlPatch* left, const VekNuCtrlPatch* lower) {
  const bool affine = !context().is_V_perspective() && context().is_M_canonical();
  // In the affine case the transform sizes the net itself. Otherwise the net needs its fourth
  // coordinate beforehand, as a projection gives weights even to a net without them.
  if (!affine) shapeHomogeneous(*cc_net, compiled.mc_net);
  compiled.mc_net.transform(context().inq_CVM(), *cc_net, affine, clipNetOf(left),
                            clipNetOf(lower));
  cc_valid = true;
}

void VekNuCtrlPatch::transform_to_lighting(const VekNuCtrlPatch* left,
                                           const VekNuCtrlPatch* lower) {
  const bool from_clip = cc_valid && canonicalTransforms();
  shape_lighting_net();
  (from_clip ? *cc_net : compiled.mc_net)
      .transform(from_clip ? context().inq_CGQ_inv() : context().inq_EM(), *lc_net,
                 /*size_dst=*/false, lightingNetOf(left), lightingNetOf(lower));
  lc_valid = true;
}

// A model transform that is not canonical may be projective, and then gives every net weights.
void VekNuCtrlPatch::shape_lighting_net() {
  context().is_M_canonical() ? lc_net->shape_like(compiled.mc_net)
                             : shapeHomogeneous(*lc_net, compiled.mc_net);
}

// Makes the lighting net alone, without tests or borrowed borders; cc_valid and the flags stay as
// they were.
void VekNuCtrlPatch::lc_transform() {
  swp::inModelCoordinates(context().gcache_mode) ? lc_net->shape_like(compiled.mc_net)
                                                 : shape_lighting_net();
  context().trans_ctrl_pt_arr_mc_to_lc(compiled.mc_net.count, compiled.mc_net, *lc_net);
  lc_valid = true;
}

bool VekNuCtrlPatch::child_pipeline(int& nu, int& nv, bool& wants_subdivision) {
  wants_subdivision = false;
  bool needs_clip = context().inq_view_clipping();
  init_clipvec((cc_valid ? cc_net : lc_net)->count);
  if (cc_valid) {
    if (context().view->view_clip_test(*cc_net, *clip_bitvec, needs_clip, wants_subdivision)) {
      return true;
    }
    const bool to_model = swp::inModelCoordinates(context().gcache_mode);
    cc_net->transform(to_model ? context().inq_CVM_inv() : context().inq_CGQ_inv(), *lc_net,
                      /*size_dst=*/false, nullptr, nullptr);
  }
  // Only the clip bit is decided afresh, since a child may lie wholly inside a view border that
  // its parent crosses; the other bits are inherited.
  flags = needs_clip ? flags | flag::kViewClip : flags & ~flag::kViewClip;
  count_child_steps(nu, nv, wants_subdivision);
  return false;
}

// The analysis measures distances from the eye, so it must not see a net in model coordinates.
void VekNuCtrlPatch::count_child_steps(int& nu, int& nv, bool& near_eye) {
  static swp::Scratch<VekNuBasisBiBez> lighting;
  const bool in_model = swp::inModelCoordinates(context().gcache_mode);
  if (in_model) lc_net->transform(context().inq_EM(), *lighting, true, nullptr, nullptr);
  // Puts the scratch net in place of lc_net for this call; the old pointer returns when the scope
  // ends.
  const swp::ScopedValue analysed(lc_net, in_model ? lighting.get() : lc_net);
  context().step_surf->get_num(*this, nu, nv, near_eye);
}

void VekNuCtrlPatch::subdivide(VekNuCtrlPatch* c0, VekNuCtrlPatch* c1, VekNuCtrlPatch* c2,
                               VekNuCtrlPatch* c3) {
  const std::array children{c0, c1, c2, c3};
  for (VekNuCtrlPatch* child : children) compiled.set_deriv_bounds(&child->compiled);

  if (cc_valid) {
    cc_net->subdivide(c0->cc_net, c1->cc_net, c2->cc_net, c3->cc_net);
    // `child_pipeline` transforms into these nets without sizing them, so they get their shape
    // here. Their coordinates follow only there, although lc_valid is set below already.
    for (VekNuCtrlPatch* child : children) child->lc_net->shape_like(*lc_net);
  } else if (lc_valid) {
    lc_net->subdivide(c0->lc_net, c1->lc_net, c2->lc_net, c3->lc_net);
  } else {
    return VekNuGlobal::error->panic(Vek_nu_panic_enum::Inconsistency, "VekNuCtrlPatch::subdivide",
                                     "No CC or LC points available");
  }

  for (VekNuCtrlPatch* child : children) {
    child->cc_valid = cc_valid;
    child->lc_valid = true;
    child->flags = flags;
    child->hint.reset(hint && hint->per_patch ? hint->new_copy().release() : hint.get());
    // Has to exist before the split below, which is handed all four records.
    if (degen) child->degen = std::make_unique<VekNuCtrlDegen>();
  }
  if (degen) degen->subdivide(c0->degen.get(), c1->degen.get(), c2->degen.get(), c3->degen.get());
}
