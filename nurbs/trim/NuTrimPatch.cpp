#include "nurbs/trim/NuTrimPatch.h"

#include <cmath>
#include <vector>

#include "common/ScopeExit.h"
#include "nurbs/patch/NuPatch.h"
#include "nurbs/trim/NuTVregion.h"
#include "nurbs/trim/NuTrimCompile.h"

using enum swp::Hand;
using enum Vek_nu_uv_dir;
using enum Vek_nu_border_tp;

namespace {

constexpr float kDegenerateStrip = static_cast<float>(1.0 / 50);
constexpr float kMiddle = 0.5f;

// Where the strip along a low or a high border ends.
constexpr float stripEdge(bool low) {
  return low ? kDegenerateStrip : static_cast<float>(1 - 1.0 / 50);
}

// What a region's comparison with that line gives inside the strip.
constexpr int stripSide(bool low) { return low ? -1 : 1; }

// The regions as they are now, for a walk that replaces some of them.
std::vector<VekNuTVregion*> snapshotOf(const VekNuTVList& regions) {
  std::vector<VekNuTVregion*> snapshot;
  for (VekNuTVregion* region : regions) snapshot.push_back(region);
  return snapshot;
}

// The pieces on the low and on the high side of a line that cuts a region. None after a panic.
std::optional<VekNuTVregion::Quarters> splitRegion(const VekNuTVregion& region, Vek_nu_uv_dir dir,
                                                   float value) {
  if (dir == U) return region.split_u(value);
  swp::Halves<VekNuTVregion> halves = region.split_v(value);
  if (!halves) return std::nullopt;
  VekNuTVregion::Quarters pieces;
  pieces[Left][0] = std::move(halves.first);
  pieces[Right][0] = std::move(halves.second);
  return pieces;
}

int compareRegion(const VekNuTVregion& region, Vek_nu_uv_dir dir, float value) {
  return dir == U ? region.compare_u(value) : region.compare_v(value);
}

// Hands `take` the region's part in either half of the patch, with that half's sign.
template <class Take>
void halve(VekNuTVregion::Owner region, Vek_nu_uv_dir dir, Take take) {
  if (const int half = compareRegion(*region, dir, kMiddle)) return take(std::move(region), half);
  std::optional<VekNuTVregion::Quarters> pieces = splitRegion(*region, dir, kMiddle);
  if (!pieces) return;
  for (const swp::Hand hand : swp::kHands) {
    for (VekNuTVregion::Owner& piece : (*pieces)[hand]) {
      if (piece) take(std::move(piece), hand == Left ? -1 : 1);
    }
  }
}

}  // namespace

VekNuTrimPatch::VekNuTrimPatch(VekNuPatch* owner) : owner_(owner) {}

VekNuTrimPatch::~VekNuTrimPatch() = default;

// ---- Compiling

VekNuTrimCompile& VekNuTrimPatch::sweep() {
  if (!sweep_) sweep_ = std::make_unique<VekNuTrimCompile>(owner_);
  return *sweep_;
}

void VekNuTrimPatch::compile_free() { sweep_.reset(); }

void VekNuTrimPatch::compile(int i, int j, VekNuBorderGrid* grid) {
  sweep().compile(i, j, *grid, regions_);
  if (!VekNuGlobal::aborted()) compile_tvregions();
}

void VekNuTrimPatch::create_complete_tvregion(const swp::PerBorder<Vek_nu_edge_flag>& edges) {
  constexpr Vek_nu_tv_side_tp kKind = Vek_nu_tv_side_tp::Decreasing;
  const auto sideAt = [&](float u, Vek_nu_border_tp border) {
    return std::make_unique<VekNuTVSideLin>(Vek_pt_f2d{u, 0}, Vek_pt_f2d{u, 1}, kKind,
                                            edges[border]);
  };
  VekNuTVregion::Outline outline{sideAt(0, UMin), nullptr,
                                 VekNuTVBase(Vek_nu_tv_base_tp::Cut, edges[VMin]),
                                 VekNuTVBase(Vek_nu_tv_base_tp::Cut, edges[VMax])};
  outline.right = sideAt(1, UMax);
  VekNuTVregion::Owner region = VekNuTVregion::new_instance(kKind, kKind);
  region->init(std::move(outline), false, owner_);
  regions_.add_last(std::move(region));
}

bool VekNuTrimPatch::is_complete_tvregion(swp::PerBorder<Vek_nu_edge_flag>& edges) const {
  if (regions_.count != 1) return false;
  const VekNuTVregion& region = *regions_.first();
  edges[VMax] = region.top_base.edge_flag;
  edges[VMin] = region.bottom_base.edge_flag;
  return region.side(Left).is_complete(edges[UMin]) &&
         region.side(Right).is_complete(edges[UMax]) && region.compare_u(kMiddle) == 0;
}

void VekNuTrimPatch::compile_tvregions() {
  if (const VekNuCtrlDegen* degen = owner_->ctrl->degen.get()) degen_isolate(*degen);
  if (VekNuGlobal::aborted()) return;
  mc_eval();
  compile_stitching();
}

void VekNuTrimPatch::mc_eval() {
  VekNuOutPoint::patch = owner_;
  owner_->ctrl->mc_init_tessellation();
  for (VekNuTVregion* region : regions_) region->mc_eval();
}

// ---- Poles and apexes

void VekNuTrimPatch::degen_isolate(const VekNuCtrlDegen& degen) {
  for (const Vek_nu_border_tp border : swp::kBorders) {
    if (degen.border[border]) degen_isolate_border(border);
  }
  for (const Vek_nu_corner_tp corner : swp::kCorners) {
    if (degen.corner[corner]) degen_isolate_corner(corner);
  }
}

void VekNuTrimPatch::degen_isolate_border(Vek_nu_border_tp border) {
  for (VekNuTVregion* region : snapshotOf(regions_)) {
    degen_isolate_region(region, swp::isUBorder(border) ? U : V, swp::isLowBorder(border));
  }
}

void VekNuTrimPatch::degen_isolate_corner(Vek_nu_corner_tp corner) {
  using enum Vek_nu_corner_tp;
  const bool lowU = corner == U0V0 || corner == U0V1;
  const bool lowV = corner == U0V0 || corner == U1V0;
  const Vek_pt_f2d point{stripEdge(lowU), stripEdge(lowV)};

  for (VekNuTVregion* region : snapshotOf(regions_)) {
    const int inV = region->compare_v(point.y);
    if (inV != 0) {
      if (inV == stripSide(lowV) || region->compare_u(point.x) == 0) {
        degen_isolate_region(region, U, lowU);
      }
      continue;
    }

    swp::Halves<VekNuTVregion> halves = region->split_v(point.y);
    if (!halves) return;
    regions_.remove(region);
    VekNuTVregion* const upper = regions_.add_first(std::move(halves.second));
    VekNuTVregion* const lower = regions_.add_first(std::move(halves.first));

    // Where the u cut ends on the base between the two, the other piece closes the T.
    const float left = upper->side(Left).inq_limits().lower.x;
    const float right = upper->side(Right).inq_limits().lower.x;
    if (swp::compareWithTolerance(left, point.x) < 0 &&
        swp::compareWithTolerance(right, point.x) > 0) {
      (lowV ? upper->bottom_base : lower->top_base).add_gap_point(point);
    }
    degen_isolate_region(lowV ? lower : upper, U, lowU);
  }
}

// Marks what lies of a region in the strip along one border, cutting the region if need be.
void VekNuTrimPatch::degen_isolate_region(VekNuTVregion* region, Vek_nu_uv_dir dir, bool low) {
  const int side = compareRegion(*region, dir, stripEdge(low));
  if (side == stripSide(low)) region->degenerate_strip = true;
  if (side == 0) degen_split_tvregion(region, dir, low, stripEdge(low));
}

void VekNuTrimPatch::degen_split_tvregion(VekNuTVregion* region, Vek_nu_uv_dir dir, bool low,
                                          float value) {
  std::optional<VekNuTVregion::Quarters> pieces = splitRegion(*region, dir, value);
  if (!pieces) return;
  regions_.remove(region);
  for (const swp::Hand hand : swp::kHands) {
    for (VekNuTVregion::Owner& piece : (*pieces)[hand]) {
      if (!piece) continue;
      piece->degenerate_strip |= low == (hand == Left);
      regions_.add_first(std::move(piece));
    }
  }
}

// ---- Borders, for the seams

void VekNuTrimPatch::compile_stitching() {
  VekNuParamPatch& param = *owner_->param;
  compile_vert_stitching(UMin, param.border_types[UMin], param.stitch.left);
  compile_vert_stitching(UMax, param.border_types[UMax], param.stitch.right);
  compile_hori_stitching(VMin, param.border_types[VMin], param.stitch.bottom, false);
  compile_hori_stitching(VMax, param.border_types[VMax], param.stitch.top, true);
}

void VekNuTrimPatch::compile_stitching_subdiv(int steps_u, int steps_v) {
  static swp::Scratch<VekNuStitchVertArr> vertical;
  static swp::Scratch<VekNuStitchHoriArr> horizontal;
  VekNuStitch& stitch = owner_->param->stitch;
  const VekNuStickyLines* const lines = &owner_->param->sticky;
  Vek_nu_patch_tp type = Vek_nu_patch_tp::None;

  for (const Vek_nu_border_tp border : {UMin, UMax}) {
    compile_vert_stitching(border, type, *vertical);
    VekNuStitch::build_vert_stitching(vertical.get(), type, lines, steps_v,
                                      border == UMin ? &stitch.left : &stitch.right);
  }
  for (const Vek_nu_border_tp border : {VMin, VMax}) {
    compile_hori_stitching(border, type, *horizontal, false);
    VekNuStitch::build_hori_stitching(horizontal.get(), type, lines, steps_u,
                                      border == VMin ? &stitch.bottom : &stitch.top);
  }
}

void VekNuTrimPatch::compile_hori_stitching(Vek_nu_border_tp border, Vek_nu_patch_tp& type,
                                            VekNuStitchHoriArr& list, bool type_only) const {
  static swp::Scratch<VekFloatArr> scratch;
  VekFloatArr& ends = *scratch;
  ends.set_dim(0);

  const bool low = swp::isLowBorder(border);
  for (const VekNuTVregion* region : regions_) {
    const Vek_nu_tv_base_tp kind = (low ? region->bottom_base : region->top_base).kind;
    if (kind == Vek_nu_tv_base_tp::WholeBorder) {
      type = Vek_nu_patch_tp::Complete;
      if (!type_only) list.reset();
      return;
    }
    const auto endOf = [&](swp::Hand hand) {
      const VekNuTVSide::Limits limits = region->side(hand).inq_limits();
      return low ? limits.lower : limits.upper;
    };
    if (kind == Vek_nu_tv_base_tp::PartOfBorder ||
        (kind == Vek_nu_tv_base_tp::Cut && swp::nearlyEqual(endOf(Left).y, low ? 0 : 1))) {
      for (const swp::Hand hand : swp::kHands) ends.append(endOf(hand).x);
    }
  }

  type = ends.empty() ? Vek_nu_patch_tp::None : Vek_nu_patch_tp::Trimmed;
  if (type_only || ends.empty()) return;
  ends.sort();
  list.set_dim(0);
  for (const float u : ends) list.append({u, Vek_nu_stitch_kind::End});
}

void VekNuTrimPatch::compile_vert_stitching(Vek_nu_border_tp border, Vek_nu_patch_tp& type,
                                            VekNuStitchVertArr& list) const {
  static swp::Scratch<VekFloatArr> scratch;
  VekFloatArr& ends = *scratch;
  ends.set_dim(0);

  // The sweep drops regions that are flat in the surface's parameters, so sides meet in those too.
  const float height = VekNuSegTrim::frame_of(*owner_->param).size.y;
  const auto apart = [&](float lower, float upper) {
    return swp::compareWithTolerance((upper - lower) * height, 0) > 0;
  };

  for (const VekNuTVregion* region : regions_) {
    const VekNuTVSide& side = region->side(swp::isLowBorder(border) ? Left : Right);
    const auto [lower, upper] = side.inq_limits();
    if (!side.is_border() || !apart(lower.y, upper.y)) continue;
    ends.append(lower.y);
    ends.append(upper.y);
  }
  ends.sort();

  // Where two sides meet a hair apart, both ends are kept, as junctions. A piece's points are
  // spaced like its region's rows, from the region's own ends; spaced from the other end, they
  // can be one more or one fewer.
  list.set_dim(0);
  list.joined = false;
  for (int i = 0; i < ends.count; ++i) {
    const bool startsPiece = i % 2 == 0;
    if (startsPiece && i > 0 && !apart(ends[i - 1], ends[i])) {
      list.last().kind = Vek_nu_stitch_kind::Junction;
      list.joined = true;
      if (ends[i] != ends[i - 1]) list.append({ends[i], Vek_nu_stitch_kind::Junction});
    } else {
      list.append({ends[i], Vek_nu_stitch_kind::End});
    }
  }
  type = list.empty() ? Vek_nu_patch_tp::None : Vek_nu_patch_tp::Trimmed;
}

// ---- Drawing

void VekNuTrimPatch::subdivide(VekNuTrimPatch* c0, VekNuTrimPatch* c1, VekNuTrimPatch* c2,
                               VekNuTrimPatch* c3) {
  for (VekNuTrimPatch* child : {c0, c1, c2, c3}) child->owner_->set_type(Vek_nu_patch_tp::None);

  for (const VekNuTVregion* region : regions_) {
    halve(region->new_copy(), V, [&](VekNuTVregion::Owner storey, int halfV) {
      halve(std::move(storey), U, [&](VekNuTVregion::Owner piece, int halfU) {
        VekNuTrimPatch& child = halfU < 0 ? (halfV < 0 ? *c0 : *c1) : (halfV < 0 ? *c3 : *c2);
        piece->xform_subdiv(halfU, halfV, child.owner_);
        child.regions_.add_last(std::move(piece));
        child.owner_->set_type(Vek_nu_patch_tp::Trimmed);
      });
    });
  }
}

// A loop's corner a hair off a row, inside a cell, lies beyond that row's chord where the row bends
// more than the hair, and the strip between them would face against the surface, whichever way it
// is cut: the chord belongs to the strip beyond the row, often another region's. A column through
// the corner gives every strip of the patch a point there. The strips beside a finer neighbour
// keep the uniform rows that they adapt.
const std::vector<float>& VekNuTrimPatch::columns_through_corners(const VekNuTVRow& grid) const {
  static std::vector<float> columns;
  static std::vector<Vek_pt_f2d> corners;
  columns.clear();
  const VekNuParamPatch& param = *owner_->param;
  if (param.adjacency[VMin] || param.adjacency[VMax]) return columns;

  // The rows near a corner are the grid's and its region's bases, which the regions beyond share.
  // Within a cell, a row's chord departs from the row by a small share of the step unless the cell
  // turns through a right angle.
  const float step = param.step_v;
  const float near = step / 8;
  for (const VekNuTVregion* region : regions_) {
    corners.clear();
    for (const swp::Hand hand : swp::kHands) region->side(hand).append_corners(corners);
    if (corners.empty()) continue;
    const auto [lower, upper] = region->side(Left).inq_limits();
    for (const Vek_pt_f2d& corner : corners) {
      const auto passes = [&](float row) {
        const float off = std::fabs(corner.y - row);
        return off < near && off > VekNuTVRow::kOnRow && !swp::nearlyZero(row) &&
               !swp::nearlyEqual(row, 1) && grid.chord_passes(corner, row, step, *owner_->ctrl);
      };
      const float below = std::floor(corner.y / step) * step;
      if (passes(below) || passes(below + step) || passes(lower.y) || passes(upper.y)) {
        columns.push_back(corner.x);
      }
    }
  }
  return columns;
}

void VekNuTrimPatch::tessellate() {
  static swp::Scratch<VekNuTVRow> rows[2];
  static swp::Scratch<VekNuSegLinArr> leftSteps, rightSteps;

  owner_->ctrl->init_tessellation(false, false, true);
  VekNuTVRow* bottom = rows[0].get();
  VekNuTVRow* top = rows[1].get();
  for (VekNuTVRow* row : {bottom, top}) {
    row->set_param(owner_->param->nu, owner_->param->sticky, 0);
    row->fresh = true;
  }
  const std::vector<float>& columns = columns_through_corners(*bottom);
  for (VekNuTVRow* row : {bottom, top}) row->add_columns(columns);

  // A region of no height is drawn too: it joins the rows above and below it, whose points differ.
  for (VekNuTVregion* region : regions_) {
    const swp::ScopedValue degenerate(VekNuOutPoint::degen_flag, region->degenerate_strip);
    region->tessellate_sides(*leftSteps, *rightSteps);
    region->tessellate(bottom, top);
  }
}
