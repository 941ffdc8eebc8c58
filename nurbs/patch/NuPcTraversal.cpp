// One display of a compiled surface: two walks over its grid of patches.
//
// The first culls, transforms and sizes every patch, draws blocks of tiny patches as single
// quadrilaterals, and settles how the others meet. The second draws them. Nothing outlives a
// display but the patches' own caches and what tells whether those are still right.
#include <algorithm>

#include "common/ScopeExit.h"
#include "nurbs/core/NuCtrlP1Arr.h"
#include "nurbs/driver/NuContext.h"
#include "nurbs/patch/NuBorder.h"
#include "nurbs/patch/NuOutput.h"
#include "nurbs/patch/NuPcPatch.h"

namespace {

using enum Vek_nu_border_tp;
using enum Vek_nu_uv_dir;

// The longest side, in pixels, of a block that is drawn as one quadrilateral. A block ignores
// trimming, so on a trimmed surface it is kept smaller.
constexpr float kMaxBlockSize = 4;
constexpr float kMaxTrimmedBlockSize = 2;

bool awaitsDrawing(const VekNuPatch& patch) {
  return patch.exists() && !patch.param->culled && !patch.param->combined;
}

// Trim edges would be lost in a block.
bool mayCombine(const VekNuPatch& patch) {
  return awaitsDrawing(patch) && !(patch.is_trimmed() && VekNuGlobal::context->do_edges());
}

const VekNuCtrlPatch* ctrlOf(const VekNuPatch* patch) {
  return patch ? patch->ctrl.get() : nullptr;
}

}  // namespace

// A rectangle of patches, both ends included, and its size on the device.
struct VekNuPcPatch::Block {
  swp::PerDirection<int> first, last;
  swp::PerDirection<float> size;
  float max_size;
};

void VekNuPcPatch::init_tessellation() { VekNuGlobal::init_tessellation(this); }

void VekNuPcPatch::finish_tessellation() { VekNuGlobal::finish_tessellation(); }

void VekNuPcPatch::tessellate(Vek_nu_gcache_mode, VekNuTessGcache* gcache) {
  if (status == VekNuError::Status::Error) return;
  const std::optional<OutputSettings> previous = std::exchange(last_output_, std::nullopt);
  const swp::ScopeExit delete_children([&] {
    for (VekNuPatch& patch : patches) patch.sub.delete_children();
  });

  init_tessellation();
  const OutputSettings output{VekNuGlobal::context->vertex_layout,
                              VekNuGlobal::context->do_edges()};
  if (output != previous) mark_all_changed();
  if (gcache) gcache->init(patches.count);
  phase_I_traversal();
  phase_II_traversal();
  if (gcache) gcache->done();
  finish_tessellation();
  if (!VekNuGlobal::aborted()) last_output_ = output;
}

void VekNuPcPatch::mark_all_changed() {
  for (VekNuPatch& patch : patches) {
    if (patch.exists()) patch.param->tess_changed = true;
  }
}

void VekNuPcPatch::phase_I_traversal() {
  pipeline();
  set_adj_stitching();
}

void VekNuPcPatch::phase_II_traversal() {
  for (VekNuPatch& patch : patches) {
    if (VekNuGlobal::aborted()) return;
    patch.tessellate();
  }
}

// The patch that continues the surface beyond a border of patch (i, j), if there is one.
VekNuPatch* VekNuPcPatch::neighbor(int i, int j, Vek_nu_border_tp border, Wrap wrap) {
  const swp::BorderInfo& info = swp::kBorderInfo[border];
  const Vek_nu_uv_dir dir = swp::across(info.dir);
  const int size = patches.size(dir);
  const int index = (dir == U ? i : j) + (info.high ? 1 : -1);
  const bool closed = wrap == Wrap::Follow && (dir == U ? wrap_u : wrap_v);
  if ((index < 0 || index == size) && !closed) return nullptr;

  VekNuPatch& other = patches.along(dir, (index + size) % size, dir == U ? j : i);
  if (!other.exists()) return nullptr;
  const VekNuCtrlCompile& before = (info.high ? patches(i, j) : other).ctrl->compiled;
  return (dir == U ? before.disc_u : before.disc_v) ? nullptr : &other;
}

void VekNuPcPatch::pipeline() {
  static swp::Scratch<VekNuCtrlP1Arr> work_nets;
  work_nets->set_curve_surf_dim(/*surface=*/true, patches.dim1, patches.dim2);
  if (hint && hint->use_optim()) hint->compute_lc_info();

  for (const auto [i, j] : patches.places()) {
    VekNuPatch& patch = patches(i, j);
    if (VekNuGlobal::aborted()) return;
    if (!patch.exists()) continue;
    patch.ctrl->lc_net = &work_nets->first<VekNuBasisBiBez>(i * patches.dim2 + j);
    patch.ctrl->cc_net = &work_nets->second<VekNuBasisBiBez>(i * patches.dim2 + j);
    patch.param->init_tess_changed();
    patch.param->combined = false;
    if (patch.sub.has_children) patch.sub.reset();  // it was split, and then never drawn

    int nu = 0, nv = 0;
    float su = 0, sv = 0;
    bool subdivide = false;
    const bool culled =
        patch.ctrl->pipeline(ctrlOf(neighbor(i, j, UMin, Wrap::Ignore)),
                             ctrlOf(neighbor(i, j, VMin, Wrap::Ignore)), nu, nv, su, sv, subdivide);
    patch.param->set_num_steps(nu, nv, su, sv, culled);
    if (!culled && subdivide) patch.sub.subdivide(&patch, 0);
  }
}

void VekNuPcPatch::set_adj_stitching() {
  for (const auto [i, j] : patches.places()) {
    if (VekNuGlobal::aborted()) return;
    if (!awaitsDrawing(patches(i, j))) continue;
    combine(i, j);
    VekNuParamPatch& param = *patches(i, j).param;
    if (param.combined) continue;

    swp::PerBorder<VekNuParamPatch*> beyond;
    for (const Vek_nu_border_tp border : swp::kBorders) {
      const VekNuPatch* other = neighbor(i, j, border, Wrap::Follow);
      beyond[border] = other ? other->param.get() : nullptr;
    }
    const auto [left, right, top, bottom] = beyond.values;
    param.set_neighbor_num_steps(left, right, top, bottom);
    param.set_adjacency(left, right, top, bottom);
    param.set_stitching(left, right, top, bottom);
  }
}

// --- Tiny patches

void VekNuPcPatch::combine(int i, int j) {
  const VekNuPatch& seed = patches(i, j);
  if (iso_param || !mayCombine(seed)) return;
  Block block{{{i, j}},
              {{i, j}},
              {{seed.param->size_u, seed.param->size_v}},
              trimmed ? kMaxTrimmedBlockSize : kMaxBlockSize};
  if (block.size[U] > block.max_size || block.size[V] > block.max_size) return;

  for (bool in_v = true, in_u = true; in_v || in_u;) {
    in_v = in_v && grow(block, V);
    in_u = in_u && grow(block, U);
  }
  if (block.last.values == block.first.values) return;

  for (int k = i; k <= block.last[U]; ++k) {
    for (int l = j; l <= block.last[V]; ++l) patches(k, l).param->combined = true;
  }
  tessellate_combined(i, j, block.last[U], block.last[V]);
}

// Adds the next line of patches in `dir`, when all of them fit.
bool VekNuPcPatch::grow(Block& block, Vek_nu_uv_dir dir) {
  const Vek_nu_uv_dir side = swp::across(dir);
  float width = 0, depth = 0;
  for (int k = block.first[side]; k <= block.last[side]; ++k) {
    swp::PerDirection<int> at = block.last;
    at[side] = k;
    const VekNuPatch* next = neighbor(at[U], at[V], swp::highBorderAlong(side), Wrap::Ignore);
    if (!next || !mayCombine(*next)) return false;
    width += next->param->size(side);
    depth = std::max(depth, next->param->size(dir));
    if (width > block.max_size || block.size[dir] + depth > block.max_size) return false;
  }
  block.size[dir] += depth;
  ++block.last[dir];
  return true;
}

void VekNuPcPatch::tessellate_combined(int i0, int j0, int i1, int j1) {
  patches(i0, j0).bypass_own_cache();
  swp::setPatchFlags(swp::patch_flag::kUntested);
  VekNuGlobal::primitive->quad_mesh->init_proc(2, 2, boundary_edges(i0, j0, i1, j1));
  for (const Vek_nu_corner_tp corner : swp::kMeshCorners) {
    const swp::CornerInfo& info = swp::kCornerInfo[corner];
    VekNuPatch& patch = patches(info.high_u ? i1 : i0, info.high_v ? j1 : j0);
    VekNuOutPoint::patch = &patch;
    VekNuOutPoint point;
    patch.ctrl->inq_comb_ctrl()->make_current();
    patch.ctrl->eval_corner(corner, point);
    point.send_quadmesh();
  }
}
