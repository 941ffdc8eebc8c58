/*
 * Keeps a patch's parts in step with its type, and splits a patch into a tree of children for one
 * display. Each split hands the control, parametric and trimmed parts down to four children;
 * leaves get step counts and border points, which are merged upwards into the stitch lists of the
 * patch that was split. Tessellation later walks the same tree and takes it apart once drawn. Only
 * a patch of the grid can record and replay its own cache.
 */
#include "nurbs/patch/NuPatch.h"

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuTessGcache.h"
#include "nurbs/patch/NuOutPoint.h"
#include "nurbs/trim/NuTrimPatch.h"

namespace {

// Children of a grid patch are at depth 1, and one at depth 5 is not split again, so a grid patch
// yields at most 4^5 = 1024 leaves.
constexpr int kMaxSubdivisionDepth = 5;
// A size on the device too large for the patch ever to be combined with others.
constexpr float kChildSize = 100;

// Turns a leaf's border lists into the points that it puts on them.
void listBorderPoints(VekNuPatch& leaf) {
  VekNuParamPatch& param = *leaf.param;
  if (leaf.is_trimmed()) return leaf.trim->compile_stitching_subdiv(param.nu, param.nv);
  VekNuStitch::create_vert_unif_pts(param.nv, &param.sticky, &param.stitch.left);
  VekNuStitch::create_vert_unif_pts(param.nv, &param.sticky, &param.stitch.right);
  VekNuStitch::create_hori_unif_pts(param.nu, &param.sticky, &param.stitch.bottom);
  VekNuStitch::create_hori_unif_pts(param.nu, &param.sticky, &param.stitch.top);
}

}  // namespace

// --- VekNuPatch

VekNuPatch::VekNuPatch(bool top_level)
    : sub(this, top_level),
      ctrl(std::make_unique<VekNuCtrlPatch>(this)),
      param(std::make_unique<VekNuParamPatch>(this)) {}

VekNuPatch::VekNuPatch() : VekNuPatch(/*top_level=*/true) {}

VekNuPatch::VekNuPatch(const VekNuPatch* parent) : VekNuPatch(/*top_level=*/false) {
  set_type(parent->type);
}

VekNuPatch::~VekNuPatch() = default;

void VekNuPatch::set_type(Vek_nu_patch_tp new_type) {
  if (new_type == Vek_nu_patch_tp::Trimmed && !trim) trim = std::make_unique<VekNuTrimPatch>(this);
  type = new_type;
}

void VekNuPatch::make_trimmed(const swp::PerBorder<Vek_nu_edge_flag>& edges) {
  if (type != Vek_nu_patch_tp::Complete) return;
  set_type(Vek_nu_patch_tp::Trimmed);
  trim->create_complete_tvregion(edges);
  trim->compile_tvregions();
}

void VekNuPatch::make_complete(const swp::PerBorder<Vek_nu_edge_flag>& edges) {
  if (!is_trimmed()) return;
  drop_trimming();
  param->set_border_edges(edges);
}

// Also revives a patch of type None, so it must run before compile_free has taken that patch's
// param.
void VekNuPatch::drop_trimming() {
  set_type(Vek_nu_patch_tp::Complete);
  trim.reset();
  param->border_types.values.fill(Vek_nu_patch_tp::Complete);
  param->stitch.reset_borders();
}

// After the None case ctrl and param are null, which is why callers test exists() before they
// touch either.
void VekNuPatch::compile_free() {
  switch (type) {
    case Vek_nu_patch_tp::None:
      trim.reset();
      ctrl.reset();
      param.reset();
      tess_gcache = nullptr;
      return;
    case Vek_nu_patch_tp::Complete: return trim.reset();
    case Vek_nu_patch_tp::Trimmed: return trim->compile_free();
  }
  VekNuGlobal::error->panic(Vek_nu_panic_enum::Inconsistency, "VekNuPatch::compile_free",
                            "unknown patch type");
}

void VekNuPatch::tessellate() {
  // Cleared first, so every path but draw_through_cache leaves the recording stale. A patch
  // recorded in one display and culled in the next is recorded again in the third, even if
  // tess_changed is false.
  const bool cache_was_current = std::exchange(cache_is_current_, false);
  if (!exists() || param->culled || param->combined) return;
  if (!sub.top_level) return draw();  // into whatever its patch of the grid has chosen

  VekNuContext& context = *VekNuGlobal::context;
  const bool has_silhouette =
      context.do_silh_edge() && (ctrl->flags & swp::patch_flag::kSilhouette);
  const bool follows_the_view = has_silhouette || sub.has_children;
  if (context.gcache_mode == Vek_nu_gcache_mode::PerPiece && !follows_the_view) {
    return draw_through_cache(cache_was_current && !param->tess_changed);
  }
  bypass_own_cache();
  draw();
}

void VekNuPatch::bypass_own_cache() {
  if (VekNuGlobal::context->gcache_mode == Vek_nu_gcache_mode::PerPiece) {
    VekNuTessGcache::set_curr_gcache(nullptr, /*in_lc=*/false);
  } else {
    VekNuTessGcache::set_curr_gcache(tess_gcache, /*in_lc=*/true);
  }
}

void VekNuPatch::draw_through_cache(bool up_to_date) {
  if (!up_to_date) {
    tess_gcache->init(1);
    VekNuTessGcache::set_curr_gcache(tess_gcache, /*in_lc=*/true);
    draw();
    VekNuGlobal::finish_tessellation();
    tess_gcache->done();
  }
  // Both paths end here: a fresh recording is replayed at once, like an old one.
  tess_gcache->tessellate(ctrl->flags);
  cache_is_current_ = true;
}

void VekNuPatch::draw() {
  if (!sub.has_children) {
    VekNuOutPoint::patch = this;
    is_trimmed() ? trim->tessellate() : param->tessellate();
    param->tessellate_stitch();
    return;
  }
  sub.tessellate();
  if (param->stitch.any_active() && !VekNuGlobal::aborted()) {
    // Drawing the children left this pointing at one of them.
    VekNuOutPoint::patch = this;
    ctrl->init_tessellation(/*single_quad=*/false, /*small=*/false, /*norm=*/true);
    param->tessellate_stitch();
  }
  // The strips above still need the children's border points, so the lists are given back only
  // now.
  sub.reset();
}

// --- VekNuPatchArr

void VekNuPatchArr::set_dim(int nu, int nv) {
  // The counts drop to zero before the old patches go, so a failed allocation leaves an empty
  // grid, not a count without patches.
  dim1 = dim2 = count = 0;
  patches_.reset();
  patches_ = std::make_unique<VekNuPatch[]>(static_cast<size_t>(nu) * static_cast<size_t>(nv));
  dim1 = nu;
  dim2 = nv;
  count = nu * nv;
}

// --- VekNuSubPatch

VekNuSubPatch::VekNuSubPatch(VekNuPatch* owner, bool top_level)
    : owner(owner), top_level(top_level) {}

VekNuSubPatch::~VekNuSubPatch() = default;

void VekNuSubPatch::subdivide(VekNuPatch* patch, int depth) {
  if (depth == 0) return set_subpatches(patch, 1);

  int nu = VekNuParamPatch::kNoSteps, nv = VekNuParamPatch::kNoSteps;
  bool split_again = false;
  // The test for existence comes first because a child of type None must not reach the pipeline;
  // its step counts then stay at kNoSteps.
  const bool culled = !patch->exists() || patch->ctrl->child_pipeline(nu, nv, split_again);
  if (!culled && split_again && depth < kMaxSubdivisionDepth) {
    return set_subpatches(patch, depth + 1);
  }
  patch->param->set_num_steps(nu, nv, kChildSize, kChildSize, culled);
  if (!culled) listBorderPoints(*patch);
}

void VekNuSubPatch::set_subpatches(VekNuPatch* patch, int depth) {
  has_children = true;
  for (std::unique_ptr<VekNuPatch>& child : children) child = std::make_unique<VekNuPatch>(patch);

  const auto subdivide_part = [&](auto part) {
    (patch->*part)
        ->subdivide((*children[0].*part).get(), (*children[1].*part).get(),
                    (*children[2].*part).get(), (*children[3].*part).get());
  };
  subdivide_part(&VekNuPatch::ctrl);
  subdivide_part(&VekNuPatch::param);
  // Children take their parent's type on construction, so each already has a trimmed part to fill.
  if (patch->trim) subdivide_part(&VekNuPatch::trim);

  for (const std::unique_ptr<VekNuPatch>& child : children) {
    // Leaves has_children set and the lists uncombined; the next display's pipeline sees the flag
    // and resets.
    if (VekNuGlobal::aborted()) return;
    child->sub.subdivide(child.get(), depth);
  }
  patch->param->stitch.combine_subdiv_pts(children[0].get(), children[1].get(), children[2].get(),
                                          children[3].get());
}

void VekNuSubPatch::tessellate() {
  for (const std::unique_ptr<VekNuPatch>& child : children) {
    if (!VekNuGlobal::aborted()) child->tessellate();
  }
}

// Leaves has_children as it is, so that a split patch that was never drawn is still recognised,
// and its border lists restored, in the next display.
void VekNuSubPatch::delete_children() noexcept {
  for (std::unique_ptr<VekNuPatch>& child : children) child.reset();
}

void VekNuSubPatch::reset() {
  delete_children();
  if (top_level) {
    owner->is_trimmed() ? owner->trim->compile_stitching() : owner->param->stitch.reset_borders();
  }
  has_children = false;
}
