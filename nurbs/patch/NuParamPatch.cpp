// What the first phase of a display records about a patch: its steps, and how each of its borders
// is closed.
//
// Adjacency flags and seams are kept from one display to the next, so whatever they depend on, in
// this patch or in a neighbour, must set `tess_changed` when it changes.
#include "nurbs/patch/NuParamPatch.h"

#include <algorithm>
#include <climits>

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/patch/NuBorder.h"
#include "nurbs/patch/NuPatch.h"
#include "nurbs/trim/NuTrimPatch.h"

namespace {

using enum Vek_nu_border_tp;
using Neighbors = swp::PerBorder<VekNuParamPatch*>;

// Far more than memory holds; it only keeps sums of step counts within an int.
constexpr int kMaxSteps = INT_MAX / 4;

}  // namespace

// A patch starts with untrimmed borders and without step counts of its own or of a neighbour, so
// its first display counts as changed.
VekNuParamPatch::VekNuParamPatch(VekNuPatch* owner) : owner(owner) {
  border_types.values.fill(Vek_nu_patch_tp::Complete);
  neighbor_steps.values.fill(kNoSteps);
}

VekNuParamPatch::~VekNuParamPatch() = default;

void VekNuParamPatch::set_xform(float u_start, float u_end, float v_start, float v_end) {
  origin_ = {u_start, v_start};
  length_ = {u_end - u_start, v_end - v_start};
}

void VekNuParamPatch::inq_xform(float& u_start, float& v_start, float& u_length,
                                float& v_length) const {
  u_start = origin_.x;
  v_start = origin_.y;
  u_length = length_.x;
  v_length = length_.y;
}

// Inverse of xform_global. With u running from 0.25 to 0.5, a global u of 0.375 becomes (0.375 -
// 0.25) / 0.25 = 0.5. Neither length may be zero.
void VekNuParamPatch::xform_local(const Vek_pt_f2d& global, Vek_pt_f2d& local) const {
  local = {(global.x - origin_.x) / length_.x, (global.y - origin_.y) / length_.y};
}

// The pointers lead into this patch's own arrays and are valid as long as it lives. Writing
// through them does not set `tess_changed`.
void VekNuParamPatch::get_borders(Vek_nu_patch_tp*& types, int*& steps_beyond, bool*& adapted,
                                  Vek_nu_edge_flag*& edges) {
  types = border_types.values.data();
  steps_beyond = neighbor_steps.values.data();
  adapted = adjacency.values.data();
  edges = border_edges.values.data();
}

// The flags still describe the last display.
void VekNuParamPatch::init_tess_changed() {
  // Normals may be asked for after a display that did without them; the control must then be
  // evaluated again although no step count differs.
  const bool lacks_normals = !owner->ctrl->normals && VekNuGlobal::context->do_normals();
  // Has to run before set_num_steps, which overwrites `culled` and the step counts. The `|=`
  // preserves a change that was recorded earlier.
  tess_changed |= nu == kNoSteps || lacks_normals || combined || culled || owner->sub.has_children;
}

void VekNuParamPatch::set_num_steps(int steps_u, int steps_v, float su, float sv, bool is_culled) {
  culled = is_culled;
  // A culled patch keeps its old step counts and sizes. The flag itself makes init_tess_changed
  // report a change at the next display.
  if (culled) return;
  // The comparison needs the previous counts, so it must come before they are replaced.
  tess_changed |= steps_u != nu || steps_v != nv;
  nu = std::min(steps_u, kMaxSteps);
  nv = std::min(steps_v, kMaxSteps);
  step_u = swp::stepOf(nu);
  step_v = swp::stepOf(nv);
  size_u = su;
  size_v = sv;
}

// Reads the neighbours' step counts and culled flags, so set_num_steps must already have run for
// all of them.
void VekNuParamPatch::set_neighbor_num_steps(VekNuParamPatch* left, VekNuParamPatch* right,
                                             VekNuParamPatch* top, VekNuParamPatch* bottom) {
  const Neighbors neighbors{{left, right, top, bottom}};
  bool near_subdivision = owner->sub.has_children;
  for (const Vek_nu_border_tp border : swp::kBorders) {
    const VekNuParamPatch* neighbor = neighbors[border];
    // Steps are taken along the shared border: for the left and right neighbours that is their nv,
    // for the top and bottom ones their nu.
    const int steps_now = neighbor ? neighbor->steps(swp::kBorderInfo[border].dir) : kNoSteps;
    const bool culled_now = neighbor && neighbor->culled;
    // The exchange stores the new value and yields the old one for the comparison. `|=` does not
    // short-circuit, so the value is stored even when a change is already known.
    tess_changed |= std::exchange(neighbor_steps[border], steps_now) != steps_now;
    // Compared separately because a neighbour that becomes culled keeps its step counts.
    tess_changed |= std::exchange(neighbor_culled_[border], culled_now) != culled_now;
    near_subdivision |= neighbor && neighbor->owner->sub.has_children;
  }
  // Children come and go without any step count of the grid changing.
  tess_changed |= near_subdivision || near_subdivision_;
  // Remembered for one more display: when the children disappear, the old value still forces a
  // change, and only the display after that can count as unchanged.
  near_subdivision_ = near_subdivision;
}

// Both patches of a pair get the same answer.
VekNuParamPatch::Seam VekNuParamPatch::seam_with(const VekNuParamPatch* neighbor,
                                                 Vek_nu_border_tp border) const {
  if (!neighbor || neighbor->culled) return Seam::Open;
  // Subdivision decides before the border types are looked at.
  if (owner->sub.has_children || neighbor->owner->sub.has_children) return Seam::Stitched;

  const Vek_nu_patch_tp own = border_types[border];
  const Vek_nu_patch_tp facing = neighbor->border_types[swp::kBorderInfo[border].opposite];
  if (own == Vek_nu_patch_tp::None || facing == Vek_nu_patch_tp::None) return Seam::Open;
  // An adjacency strip evaluates the whole border at equal steps. A partly trimmed border, or iso
  // lines that add points at other parameters, would not match that, so such seams are stitched.
  const bool evenly_spaced = own == Vek_nu_patch_tp::Complete &&
                             facing == Vek_nu_patch_tp::Complete && !sticky.exist() &&
                             !neighbor->sticky.exist();
  return evenly_spaced ? Seam::Adjacency : Seam::Stitched;
}

void VekNuParamPatch::set_adjacency(VekNuParamPatch* left, VekNuParamPatch* right,
                                    VekNuParamPatch* top, VekNuParamPatch* bottom) {
  // Without a change the flags of the last display stay in force.
  if (!tess_changed) return;
  const Neighbors neighbors{{left, right, top, bottom}};
  for (const Vek_nu_border_tp border : swp::kBorders) {
    const Vek_nu_uv_dir dir = swp::kBorderInfo[border].dir;
    // The strict comparison lets just one side adapt: with 3 steps against 5, the patch with 3
    // gets the flag. With equal counts neither does, as the points already coincide. A missing
    // neighbour gives an open seam, so the null pointer is not followed.
    adjacency[border] = seam_with(neighbors[border], border) == Seam::Adjacency &&
                        steps(dir) < neighbors[border]->steps(dir);
  }
}

void VekNuParamPatch::set_stitching(VekNuParamPatch* left, VekNuParamPatch*, VekNuParamPatch*,
                                    VekNuParamPatch* bottom) {
  if (!tess_changed) return;
  // Cleared first, so that a seam of the last display is not drawn again when its border no longer
  // needs stitching.
  stitch.hori.active = stitch.vert.active = false;
  // Only the left and bottom seams are built here; the right and top ones belong to the neighbours
  // there. The subdivided form is tried first, and the plain seam between two borders is made only
  // if that declines.
  if (seam_with(left, UMin) == Seam::Stitched && !stitch.create_left_subdiv(owner, left->owner)) {
    stitch.vert.create(stitch.left, left->stitch.right, &sticky, &left->sticky, nv, left->nv);
  }
  if (seam_with(bottom, VMin) == Seam::Stitched &&
      !stitch.create_bottom_subdiv(owner, bottom->owner)) {
    // The lower patch's top pieces come through top_pieces(), since they may have to be compiled
    // first.
    stitch.hori.create(stitch.bottom, bottom->top_pieces(), &sticky, &bottom->sticky, nu,
                       bottom->nu);
  }
}

// The reference leads into this patch's `stitch`, so later changes to the pieces show through it.
const VekNuStitchArr& VekNuParamPatch::border_pieces(Vek_nu_border_tp border) {
  if (border == VMax) return top_pieces();
  return stitch.border(border);
}

// A trimmed patch keeps only the type of its top border up to date.
const VekNuStitchHoriArr& VekNuParamPatch::top_pieces() {
  if (owner->is_trimmed()) {
    // Runs at every call for a trimmed patch, so callers should fetch the pieces once and hold on
    // to the reference.
    owner->trim->compile_hori_stitching(VMax, border_types[VMax], stitch.top, /*type_only=*/false);
  }
  return stitch.top;
}

// All four children must exist. They receive their iso lines, rectangle and outer edge flags here,
// but no step counts.
void VekNuParamPatch::subdivide(VekNuParamPatch* c0, VekNuParamPatch* c1, VekNuParamPatch* c2,
                                VekNuParamPatch* c3) {
  sticky_subdiv(c0, c1, c2, c3);
  const auto children = swp::quarters(c0, c1, c2, c3);
  const Vek_pt_f2d half{length_.x * 0.5f, length_.y * 0.5f};
  for (const Vek_nu_corner_tp corner : swp::kCorners) {
    VekNuParamPatch& child = *children[corner];
    const Vek_pt_f2d place = swp::kCornerInfo[corner].uv();
    // For a parent that starts at u = 0.5 with length 0.5, the half is 0.25: the low child starts
    // at 0.5 and the high one at 0.75.
    child.origin_ = {origin_.x + place.x * half.x, origin_.y + place.y * half.y};
    child.length_ = half;
    swp::copyOuterBorders(corner, border_edges, child.border_edges);
  }
}

void VekNuParamPatch::sticky_subdiv(VekNuParamPatch* c0, VekNuParamPatch* c1, VekNuParamPatch* c2,
                                    VekNuParamPatch* c3) const {
  const auto children = swp::quarters(c0, c1, c2, c3);
  for (const Vek_nu_corner_tp corner : swp::kCorners) {
    // The two directions are split independently, so children side by side in v receive the same
    // half of the u lines.
    children[corner]->sticky.u = sticky.u.half(swp::kCornerInfo[corner].high_u);
    children[corner]->sticky.v = sticky.v.half(swp::kCornerInfo[corner].high_v);
  }
}
