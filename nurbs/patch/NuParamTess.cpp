// Drawing an untrimmed patch: a grid of nu by nv steps, sent as one quadrilateral mesh.
//
// Along a border with a finer neighbour the grid stops one line short, and a strip joins it to that
// border evaluated in the neighbour's steps, so both patches have the same points there. A patch of
// one step across has no line to stop at, and becomes a single strip or a fan.
#include <algorithm>

#include "nurbs/patch/NuBorder.h"
#include "nurbs/patch/NuOutPtRowCol.h"
#include "nurbs/patch/NuOutput.h"
#include "nurbs/patch/NuPatch.h"

namespace {

using enum Vek_nu_border_tp;
using enum Vek_nu_uv_dir;

// Up to this many steps a line comes cheaper from the Bezier net than from a converted one.
constexpr int kMaxSmallSteps = 4;
constexpr int kAlwaysSmallStepSum = 4;

// A work line for each direction.
class WorkLines {
 public:
  VekNuOutPtRow& row() { return *row_; }
  VekNuOutPtRowCol& along(Vek_nu_uv_dir dir) {
    return dir == U ? static_cast<VekNuOutPtRowCol&>(*row_) : *column_;
  }

 private:
  swp::Scratch<VekNuOutPtRow> row_;
  swp::Scratch<VekNuOutPtCol> column_;
};

WorkLines own_lines;     // in the patch's own steps
WorkLines border_lines;  // in a neighbour's

VekNuQuadMesh& quadMesh() { return *VekNuGlobal::primitive->quad_mesh; }

}  // namespace

void VekNuParamPatch::tessellate() {
  const bool single_quad = inq_1X1();
  owner->ctrl->init_tessellation(single_quad, inq_small(), /*norm=*/true);

  Vek_nu_uv_dir dir = U;
  if (sticky.exist()) {
    tessellate_sticky();
  } else if (single_quad) {
    tessellate_1X1();
  } else if (nu != 1 && nv != 1) {
    tessellate_adj();
  } else if (inq_one_strip_adj(dir)) {
    tessellate_one_strip_adj(dir);
  } else {
    tessellate_center_adj();
  }
}

void VekNuParamPatch::tessellate_stitch() {
  if (stitch.hori.active) stitch.hori.tessellate(owner);
  if (stitch.vert.active) stitch.vert.tessellate(owner);
}

int VekNuParamPatch::border_steps(Vek_nu_border_tp border) const {
  return adjacency[border] ? neighbor_steps[border] : steps(swp::kBorderInfo[border].dir);
}

bool VekNuParamPatch::inq_1X1() const {
  return nu == 1 && nv == 1 && !stitch.any_active() && !sticky.exist() &&
         std::ranges::none_of(adjacency, std::identity());
}

bool VekNuParamPatch::inq_small() const {
  if (stitch.any_active() || sticky.exist() || std::max(nu, nv) > kMaxSmallSteps) return false;
  return nu + nv < kAlwaysSmallStepSum ||
         std::ranges::all_of(swp::kBorders, [&](Vek_nu_border_tp border) {
           return border_steps(border) <= kMaxSmallSteps;
         });
}

bool VekNuParamPatch::inq_one_strip_adj(Vek_nu_uv_dir& dir) const {
  for (const Vek_nu_uv_dir across : swp::kDirections) {
    if (steps(across) == 1 && !adjacency[swp::lowBorderAlong(across)] &&
        !adjacency[swp::highBorderAlong(across)]) {
      dir = swp::across(across);
      return true;
    }
  }
  return false;
}

void VekNuParamPatch::adjacency_strip(Vek_nu_border_tp border, VekNuOutPtRowCol* fine,
                                      VekNuOutPtRowCol* inner, bool inner_is_border) {
  const swp::BorderInfo& info = swp::kBorderInfo[border];
  fine->set_param(neighbor_steps[border], info.fixed());
  owner->ctrl->eval(fine);
  fine->adjacency_strip(inner, info.dir, info.strip_orientation, border_edges[info.first_end],
                        border_edges[info.last_end], border_edges[border],
                        inner_is_border ? border_edges[info.opposite] : Vek_nu_edge_flag::None);
}

void VekNuParamPatch::tessellate_adj() { send_grid(nu, nv, adjacency); }

// Two strips that meet at a corner share the diagonal from it to the first inner grid point.
void VekNuParamPatch::send_grid(int steps_u, int steps_v, const swp::PerBorder<bool>& inset) {
  const int first_column = inset[UMin], last_column = steps_u - inset[UMax];
  const int first_row = inset[VMin], last_row = steps_v - inset[VMax];
  const bool has_mesh = first_column < last_column && first_row < last_row;
  const auto join = [&](Vek_nu_border_tp border, VekNuOutPtRowCol& inner) {
    if (inset[border]) adjacency_strip(border, &border_lines.along(inner.uv_dir()), &inner, false);
  };

  // The outer columns are copied from the rows as they pass, not evaluated again.
  static swp::Scratch<VekNuOutPtCol> left, right;
  if (inset[UMin]) left->set_param(steps_v, 0, first_row, last_row);
  if (inset[UMax]) right->set_param(steps_v, 0, first_row, last_row);

  VekNuOutPtRow& row = own_lines.row();
  const float row_step = swp::stepOf(steps_v);
  row.set_param(steps_u, static_cast<float>(first_row) * row_step, first_column, last_column);
  owner->ctrl->eval(&row);
  join(VMin, row);

  if (has_mesh) {
    swp::PerBorder<Vek_nu_edge_flag> edges;
    for (const Vek_nu_border_tp border : swp::kBorders) {
      if (!inset[border]) edges[border] = border_edges[border];
    }
    quadMesh().init_proc(last_column - first_column + 1, last_row - first_row + 1, edges);
  }
  for (int j = first_row;; ++j) {
    if (has_mesh) row.send_quadmesh();
    if (inset[UMin]) (*left)[j] = row[first_column];
    if (inset[UMax]) (*right)[j] = row[last_column];
    if (j == last_row) break;
    row.set_v(row.fixed + row_step);
    owner->ctrl->eval(&row);
  }

  join(VMax, row);
  join(UMin, *left);
  join(UMax, *right);
}

void VekNuParamPatch::tessellate_sticky() {
  static swp::Scratch<VekFloatArr> row_params;
  static swp::Scratch<VekBooleanArr> row_on_line;
  VekNuStickyLines::init(sticky.v, 0, 1, step_v);
  VekNuStickyLines::get_array(sticky.v, *row_params, *row_on_line);

  VekNuOutPtRow* row = &own_lines.row();
  VekNuOutPtRow* previous = &border_lines.row();
  row->set_param(nu, sticky, 0);
  previous->set_param(nu, sticky, 0);

  quadMesh().init_proc(row->count, row_params->count, border_edges);
  for (int j = 0; j < row_params->count; ++j) {
    row->set_v((*row_params)[j]);
    owner->ctrl->eval(row);
    row->send_quadmesh();
    if ((*row_on_line)[j]) row->send_wireframe_row();
    if (j > 0) row->send_wireframe_col(previous);
    std::swap(row, previous);
  }
}

void VekNuParamPatch::tessellate_1X1() {
  VekNuOutPoint corners[4];
  owner->ctrl->eval_1X1(corners);
  quadMesh().init_proc(2, 2, border_edges);
  for (VekNuOutPoint& corner : corners) corner.send_quadmesh();
}

void VekNuParamPatch::tessellate_one_strip_adj(Vek_nu_uv_dir dir) {
  const Vek_nu_border_tp low = swp::lowBorderAlong(dir), high = swp::highBorderAlong(dir);
  const int n = border_steps(low);
  if (n == border_steps(high)) return send_grid(dir == U ? n : 1, dir == U ? 1 : n, {});

  const Vek_nu_border_tp fine = n > border_steps(high) ? low : high;
  const Vek_nu_border_tp coarse = swp::kBorderInfo[fine].opposite;
  VekNuOutPtRowCol& line = own_lines.along(dir);
  line.set_param(border_steps(coarse), swp::kBorderInfo[coarse].fixed());
  owner->ctrl->eval(&line);
  adjacency_strip(fine, &border_lines.along(dir), &line, /*inner_is_border=*/true);
}

void VekNuParamPatch::tessellate_center_adj() {
  VekNuGenTriStrip& strip = *VekNuGlobal::primitive->tri_strip;
  strip.init_proc(true);
  VekNuOutPoint centre;
  owner->ctrl->eval_midpoint(nu, nv, centre);
  centre.send(Vek_nu_gts_op::Side0);
  for (const Vek_nu_border_tp border : {UMin, VMax, UMax, VMin}) send_rim(border, border == UMin);
  strip.submit_proc();
}

// The rim runs clockwise from (0, 0). Each border's starting point ended the border before it.
void VekNuParamPatch::send_rim(Vek_nu_border_tp border, bool with_start) {
  const swp::BorderInfo& info = swp::kBorderInfo[border];
  const bool falling = border == UMax || border == VMin;
  const int n = border_steps(border);
  VekNuOutPtRowCol& line = border_lines.along(info.dir);
  line.set_param(n, info.fixed(), falling || with_start ? 0 : 1, falling ? n - 1 : n);
  owner->ctrl->eval(&line);
  for (int k = line.first; k <= line.last; ++k) {
    line[falling ? line.last - k : k].send(Vek_nu_gts_op::Side1, border_edges[border]);
  }
}
