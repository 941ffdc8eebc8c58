// Drawing a region row by row, and the cells of a strip that at most one side passes.
#include "common/ScopeExit.h"
#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGenTriStrip.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/patch/NuCtrlPatch.h"
#include "nurbs/patch/NuPatch.h"
#include "nurbs/patch/NuStitchArr.h"
#include "nurbs/trim/NuTVregion.h"

using enum swp::Hand;
using enum Vek_nu_gts_op;

namespace {

constexpr Vek_nu_edge_flag kNoEdge = Vek_nu_edge_flag::None;

VekNuGenTriStrip& strips() { return *VekNuGlobal::primitive->tri_strip; }

}  // namespace

VekNuTVRow* VekNuTVregion::bot_row = nullptr;
VekNuTVRow* VekNuTVregion::top_row = nullptr;

// ---- Row by row

void VekNuTVregion::tessellate_sides(VekNuSegLinArr& left, VekNuSegLinArr& right) {
  sides_[Left]->tessellate(left, patch_, VekNuSegTrim::Into::Lighting);
  sides_[Right]->tessellate(right, patch_, VekNuSegTrim::Into::Lighting);
}

void VekNuTVregion::init_tessellation(VekNuTVRow* bottom, VekNuTVRow* top) {
  bot_row = bottom;
  top_row = top;
  for (VekNuTVRow* row : {bottom, top}) {
    row->set_ends(side(Left).kind == Vek_nu_tv_side_tp::Border,
                  side(Right).kind == Vek_nu_tv_side_tp::Border);
  }

  // The sides agree on their height only within the tolerance, and every row must meet both.
  float lower = 0, upper = 0;
  side(Left).inq_v_limits(lower, upper);
  upper = std::max(lower, std::min(upper, side(Right).inq_limits().upper.y));
  VekNuParamPatch& param = *patch_->param;
  VekNuStickyLines::init(param.sticky.v, lower, upper, param.step_v);
}

void VekNuTVregion::tessellate(VekNuTVRow*& bottom, VekNuTVRow*& top) {
  const bool isoLines = patch_->param->sticky.exist();
  init_tessellation(bottom, top);
  eval_row_points(bot_row, nullptr);
  if (bottom_base.has_gap()) process_gap_pt(*bot_row, bottom_base.gap_point, false);
  if (bot_row->on_iso_line) bot_row->send_wireframe_row();

  while (eval_row_points(top_row, bot_row)) {
    process_strip();
    if (!bot_row->added_columns().empty()) close_added_columns();
    if (top_row->on_iso_line) top_row->send_wireframe_row();
    if (isoLines) bot_row->send_wireframe_col(top_row);
    std::swap(bot_row, top_row);
  }

  if (top_base.has_gap()) process_gap_pt(*bot_row, top_base.gap_point, true);
  bottom = bot_row;
  top = top_row;
}

// An adjacency strip takes the place of the first or the last strip.
void VekNuTVBorBor::tessellate(VekNuTVRow*& bottom, VekNuTVRow*& top) {
  using enum Vek_nu_border_tp;
  VekNuParamPatch& param = *patch_->param;
  const bool adaptsBelow =
      bottom_base.kind == Vek_nu_tv_base_tp::WholeBorder && param.adjacency[VMin];
  const bool adaptsAbove = top_base.kind == Vek_nu_tv_base_tp::WholeBorder && param.adjacency[VMax];
  if (!adaptsBelow && !adaptsAbove) return VekNuTVregion::tessellate(bottom, top);

  init_tessellation(bottom, top);
  const int numStrips = VekNuStickyLines::inq_dynam_num(param.sticky.v) - 1;
  int stripsLeft = numStrips - adaptsBelow - adaptsAbove;
  const auto adapt = [&](Vek_nu_border_tp border, Vek_nu_border_tp opposite,
                         const VekNuTVBase& far) {
    // A single strip reaches the other base, and has to draw its edge.
    static swp::Scratch<VekNuOutPtRow> borderRow;
    const swp::ScopedValue farEdge(param.border_edges[opposite], far.edge_flag);
    param.adjacency_strip(border, borderRow.get(), bot_row, numStrips == 1);
  };

  if (adaptsBelow) param.sticky.v.next();
  eval_row_points(bot_row, nullptr);
  if (adaptsBelow) adapt(VMin, VMax, top_base);
  if (bottom_base.has_gap()) process_gap_pt(*bot_row, bottom_base.gap_point, false);

  for (; stripsLeft > 0 && eval_row_points(top_row, bot_row); --stripsLeft) {
    process_strip();
    std::swap(bot_row, top_row);
  }

  if (adaptsAbove) adapt(VMax, VMin, bottom_base);
  if (top_base.has_gap()) process_gap_pt(*bot_row, top_base.gap_point, true);
  bottom = bot_row;
  top = top_row;
}

// A region always has a first row, even when its range of v is too short to step.
bool VekNuTVregion::eval_row_points(VekNuTVRow* row, const VekNuTVRow* previous) {
  float v = 0;
  bool onLine = false, last = false;
  if (!VekNuStickyLines::get_next(patch_->param->sticky.v, v, onLine, last) && previous) {
    return false;
  }
  row->on_iso_line = onLine;
  row->edge_flag = !previous ? bottom_base.edge_flag : last ? top_base.edge_flag : kNoEdge;
  row->set_reuse(!previous, v);

  find_row_ends(*row, previous, v, last);
  row->set_limits(row->ends[Left].cell + 1, row->ends[Right].cell);
  row->set_v(v);
  patch_->ctrl->eval(row);
  row->eval_added_exactly(*patch_->ctrl);
  row->keep_added_on_chords();
  return true;
}

// The strips rely on each side moving one way through the cells, and on the left never passing the
// right. Beside a column, differences within the tolerance could break both.
void VekNuTVregion::find_row_ends(VekNuTVRow& row, const VekNuTVRow* previous, float v,
                                  bool last) const {
  const auto findCell = [&](swp::Hand hand, int limit) {
    VekNuRowEnd& end = row.ends[hand];
    if (end.border) return hand == Left ? -1 : row.count - 1;

    const VekNuRowEnd* const below = previous ? &previous->ends[hand] : nullptr;
    side(hand).xsect(v, end, below, last);
    const int cell = std::min(row.find_cell(end.point.uv.x), limit);
    if (!below) return cell;
    return side(hand).kind == Vek_nu_tv_side_tp::Increasing ? std::max(cell, below->cell)
                                                            : std::min(cell, below->cell);
  };
  const int right = findCell(Right, row.count);
  row.ends[Left].cell = findCell(Left, right);
  row.ends[Right].cell = std::max(right, row.ends[Left].cell);
}

void VekNuTVregion::eval_point(const Vek_pt_f2d& uv, VekNuOutPoint& out) const {
  out.uv = uv;
  patch_->ctrl->eval(out);
}

void VekNuTVregion::eval_point_from_mc(const VekNuOutPoint& from, VekNuOutPoint& to) const {
  to.uv = from.uv;
  patch_->ctrl->eval_from_mc(from, to);
}

// The regions beyond the base meet at the gap point, which this row passes by on a chord.
void VekNuTVregion::process_gap_pt(VekNuTVRow& row, const VekNuOutPoint& gap, bool on_top) const {
  VekNuRowEnd& left = row.ends[Left];
  VekNuRowEnd& right = row.ends[Right];
  const int cell = std::clamp(row.find_cell(gap.uv.x), left.cell, right.cell);
  VekNuOutPoint point;
  eval_point_from_mc(gap, point);

  VekNuOutPoint& before = cell == left.cell ? left.point : row[cell];
  VekNuOutPoint& after = cell == right.cell ? right.point : row[cell + 1];
  if (!t_junction_faces_against(before, point, after, on_top)) {
    close_t_junction(before, point, after, on_top);
  }
}

// The apex lies on the row in the parameters, so the triangle only closes a T-junction between the
// chord on one side and the two chords through the apex on the other. Where the row bends the
// apex's way, the two chords lie beyond the one, the sides overlap, and the triangle would fill
// the overlap wound backwards: then it is left out.
bool VekNuTVregion::t_junction_faces_against(const VekNuOutPoint& before, const VekNuOutPoint& apex,
                                             const VekNuOutPoint& after, bool apex_above) const {
  const Vek_pt_f3d surface = facing_about(before, apex, after);
  return apex_above ? vekNuFacesAgainst(before.point, after.point, apex.point, surface)
                    : vekNuFacesAgainst(before.point, apex.point, after.point, surface);
}

void VekNuTVregion::close_t_junction(VekNuOutPoint& before, VekNuOutPoint& apex,
                                     VekNuOutPoint& after, bool apex_above,
                                     Vek_nu_edge_flag chord) const {
  strips().init_proc(apex_above);
  before.send(Side0);
  apex.send(Side1);
  after.send(Side0, chord);
  strips().submit_proc();
}

// Su x Sv about a point between two others of a row, from the normals where there are any that the
// surface's own derivatives gave, and otherwise from the row's chord and a step across it.
Vek_pt_f3d VekNuTVregion::facing_about(const VekNuOutPoint& before, const VekNuOutPoint& at,
                                       const VekNuOutPoint& after) const {
  const VekNuCtrlPatch& ctrl = *patch_->ctrl;
  if (ctrl.normals && !(ctrl.hint && ctrl.hint->use_optim())) {
    const auto valid = [](const VekNuOutPoint& point) {
      return point.invalid_normal ? Vek_pt_f3d{} : point.normal;
    };
    const Vek_pt_f3d sum = valid(before) + valid(at) + valid(after);
    // The normals face the front of a mirrored patch, where Su x Sv faces its back.
    return VekNuGlobal::context->mirrored ? -sum : sum;
  }
  constexpr float kAcross = 1.f / 64;
  const float across = at.uv.y > 0.5f ? -kAcross : kAcross;
  VekNuOutPoint beside;
  beside.uv = {at.uv.x, at.uv.y + across};
  patch_->ctrl->eval_pt_only(beside);
  const Vek_pt_f3d sv = (beside.point - at.point) * (across > 0 ? 1.f : -1.f);
  return vek::cross(after.point - before.point, sv);
}

// The patch beyond a border row passes by the added columns on its chords, on which their points
// lie: triangles of no area join the two.
void VekNuTVregion::close_added_columns() const {
  for (VekNuTVRow* row : {bot_row, top_row}) {
    if (!row->on_patch_border()) continue;
    for (const int column : row->added_columns()) {
      if (column < row->first || column > row->last) continue;
      close_t_junction(row->beside_added(column, -1), (*row)[column], row->beside_added(column, 1),
                       row == bot_row);
    }
  }
}

// ---- One strip

VekNuTVRow& VekNuTVregion::near_row(swp::Hand hand) const {
  const bool leansRight = side(hand).kind == Vek_nu_tv_side_tp::Increasing;
  return leansRight == (hand == Left) ? *bot_row : *top_row;
}

VekNuTVRow& VekNuTVregion::far_row(swp::Hand hand) const {
  return &near_row(hand) == bot_row ? *top_row : *bot_row;
}

VekNuTVregion::CellRange VekNuTVregion::cells_passed(swp::Hand hand) const {
  const auto [first, last] = std::minmax(bot_row->ends[hand].cell, top_row->ends[hand].cell);
  return {first, last};
}

void VekNuTVregion::process_strip() {
  const CellRange left = cells_passed(Left);
  const CellRange right = cells_passed(Right);
  const auto rightCells = [&] {
    if (!bot_row->ends[Right].border) right_trimmed_cells(right.first, right.last);
  };

  if (bot_row->ends[Left].border) {
    untrimmed_cells(0, right.first - 1);
    rightCells();
  } else {
    left_trimmed_cells(left.first, left.last);
    rightCells();
    untrimmed_cells(left.last + 1, right.first - 1);
  }
}

void VekNuTVregion::untrimmed_cells(int first, int last) const {
  if (first > last) return;
  strips().init_proc(true);
  for (int column = first; column <= last + 1; ++column) {
    (*bot_row)[column].send(Side0, bot_row->edge_flag);
    (*top_row)[column].send(Side1, top_row->edge_flag);
  }
  strips().submit_proc();
}

VekNuOutPoint& VekNuTVregion::cross_column(swp::Hand hand, const VekNuSegLin& segment,
                                           int column) const {
  VekNuOutPoint& crossing = far_row(hand)[column];
  const float u = crossing.uv.x;
  eval_point({u, swp::clampBetween(segment.find_xsect_u(u), bot_row->fixed, top_row->fixed)},
             crossing);
  return crossing;
}

VekNuSegLin* VekNuTVregion::left_trimmed_cells(int first, int last) const {
  return trimmed_cells(Left, first, last);
}

VekNuSegLin* VekNuTVregion::right_trimmed_cells(int first, int last) const {
  return trimmed_cells(Right, last, first);
}

// Follows a side from the near row to the far one, inward through the cells `from` to `to`. In each
// cell its vertices form a fan about the near row's inner corner of that cell.
VekNuSegLin* VekNuTVregion::trimmed_cells(swp::Hand hand, int from, int to) const {
  VekNuTVRow& near = near_row(hand);
  VekNuTVRow& far = far_row(hand);
  VekNuRowEnd& goal = far.ends[hand];
  const bool upward = &near == bot_row;
  const int inward = hand == Left ? 1 : -1;
  const auto innerColumn = [&](int cell) { return hand == Left ? cell + 1 : cell; };

  strips().init_proc(upward == (hand == Left));
  near[innerColumn(from)].send(Side0);
  near.ends[hand].point.send(Side1, kNoEdge, near.edge_flag);

  VekNuSegLin* segment = near.ends[hand].segment;
  for (int cell = from;; cell += inward) {
    const int column = innerColumn(cell);
    for (; segment != goal.segment; segment += upward ? 1 : -1) {
      VekNuOutPoint& vertex = segment[upward].start;
      // Exactly, as the row ends take their cells.
      const bool rightOfColumn = vertex.uv.x > near[column].uv.x;
      if (cell != goal.cell && rightOfColumn == (hand == Left)) break;
      vertex.send(Side1, segment->edge_flag);
    }
    if (cell == goal.cell) {
      goal.point.send(Side1, segment->edge_flag);
      far[column].send(Side1, far.edge_flag);
      break;
    }
    cross_column(hand, *segment, column).send(Side1, segment->edge_flag);
    if (cell == to) break;
    near[column + inward].send(Side0, near.edge_flag);
  }
  strips().submit_proc();
  return segment;
}
