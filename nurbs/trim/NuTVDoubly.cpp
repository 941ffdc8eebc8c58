// The cells of a strip that both sides pass.
//
// While a vertical line still fits between the sides there is one such cell, and a fixed pattern
// fills it. Otherwise one side overhangs the other, and each cell's share is a monotone polygon.
#include "nurbs/driver/NuGenTriStrip.h"
#include "nurbs/patch/NuPatch.h"
#include "nurbs/trim/NuTVregion.h"

using enum swp::Hand;
using enum Vek_nu_gts_op;
using enum Vek_nu_garey_pt::Kind;

namespace {

constexpr Vek_nu_edge_flag kNoEdge = Vek_nu_edge_flag::None;

bool isRightOf(const Vek_pt_f2d& a, const Vek_pt_f2d& b) {
  return swp::compareWithTolerance(a.x, b.x) > 0;
}

}  // namespace

void VekNuTVLinLin::process_strip() {
  const CellRange left = cells_passed(Left);
  const CellRange right = cells_passed(Right);
  if (right.first > left.last) return VekNuTVregion::process_strip();

  Entry entry;
  if (left.first < right.first) entry[Left] = left_trimmed_cells(left.first, right.first - 1);
  if (left.last < right.last) entry[Right] = right_trimmed_cells(left.last + 1, right.last);
  doubly_trimmed_cells(right.first, left.last, entry);
}

// ---- One cell

// The cell is divided below, or above, the point where the left side leaves it. The foot of that
// line on the left side's near row is the pivot of a fan, and a last triangle closes the T there
// with the chord that the strip beyond the row shares. Where the row bends to face that triangle
// against the surface, the fan already reaches the chord, and its own edges on the row take the
// row's edge in its place.
void VekNuTVLinLin::simple_doubly_trimmed_cells(int first, int last, const Entry& entry) const {
  if (first != last) {
    swp::trimPanic("VekNuTVreygionLinLin::simple_doubly_trimmed_cells", "> 1 doubly trimmed cell");
  }
  VekNuTVRow& row = near_row(Left);
  VekNuRowEnd& right = row.ends[Right];
  VekNuOutPoint& corner = entry[Left] ? row[first] : row.ends[Left].point;
  VekNuOutPoint& after = right.cell == first ? right.point : row[first + 1];
  const bool above = &row == bot_row;

  VekNuOutPoint pivot;
  pivot.uv = {far_row(Left).ends[Left].point.uv.x, row.fixed};
  row.has_curves() ? patch_->ctrl->eval(&row, pivot) : patch_->ctrl->eval(pivot);
  const bool joined = !t_junction_faces_against(corner, pivot, after, above);
  const Vek_nu_edge_flag fanRowEdge = joined ? kNoEdge : row.edge_flag;

  VekNuGenTriStrip& strip = *VekNuGlobal::primitive->tri_strip;
  strip.init_proc(true);
  left_doubly(first, entry[Left], pivot, corner, fanRowEdge);
  right_doubly(first, entry[Right], fanRowEdge);
  strip.submit_proc();
  if (joined) close_t_junction(corner, pivot, after, above, row.edge_flag);
}

// Fans from the pivot through the cell's leftmost point on the pivot's row up the left side.
void VekNuTVLinLin::left_doubly(int cell, VekNuSegLin* entry, VekNuOutPoint& pivot,
                                VekNuOutPoint& corner, Vek_nu_edge_flag pivot_row_edge) const {
  VekNuTVRow& outer = near_row(Left);
  VekNuTVRow& inner = far_row(Left);
  VekNuRowEnd& goal = inner.ends[Left];
  const bool upward = &outer == bot_row;
  const Vek_nu_gts_op fan = upward ? Side1 : Side0;

  pivot.send(upward ? Side0 : Side1);
  corner.send(fan, kNoEdge, pivot_row_edge);
  if (entry) inner[cell].send(fan);

  VekNuSegLin* segment = entry ? entry : outer.ends[Left].segment;
  for (; segment != goal.segment; segment += upward ? 1 : -1) {
    segment[upward].start.send(fan, segment->edge_flag);
  }
  goal.point.send(fan, segment->edge_flag);
}

// Goes on from there along the right side, from its far row outward.
void VekNuTVLinLin::right_doubly(int cell, const VekNuSegLin* entry,
                                 Vek_nu_edge_flag pivot_row_edge) const {
  VekNuTVRow& inner = far_row(Right);
  VekNuTVRow& outer = near_row(Right);
  const bool upward = &inner == bot_row;
  const Vek_nu_gts_op fan = upward ? Side0 : Side1;
  const auto rowEdge = [&](const VekNuTVRow& row) {
    return &row == &near_row(Left) ? pivot_row_edge : row.edge_flag;
  };

  inner.ends[Right].point.send(fan, rowEdge(inner));
  VekNuSegLin* segment = inner.ends[Right].segment;
  for (; segment != (entry ? entry : outer.ends[Right].segment); segment += upward ? 1 : -1) {
    segment[upward].start.send(fan, segment->edge_flag);
  }
  if (entry) {
    inner[cell + 1].send(fan, segment->edge_flag);
    outer[cell + 1].send(fan, kNoEdge, rowEdge(outer));
  } else {
    outer.ends[Right].point.send(fan, segment->edge_flag, rowEdge(outer));
  }
}

// ---- One side above the other

bool VekNuTVLinSame::may_involve_complex_dt() const {
  const VekNuTVSide::Limits left = side(Left).inq_limits();
  const VekNuTVSide::Limits right = side(Right).inq_limits();
  return isRightOf(left.upper, right.lower) || isRightOf(left.lower, right.upper);
}

// The simple pattern's pivot stands below, or above, the left side's far end, on the row where the
// right side ends nearer. Past that end by any amount, a hair within the tolerance too, it would
// fold a sliver over the right side; so the test is exact.
void VekNuTVLinSame::doubly_trimmed_cells(int first, int last, const Entry& entry) const {
  const bool overhangs =
      far_row(Left).ends[Left].point.uv.x > far_row(Right).ends[Right].point.uv.x;
  overhangs || first != last ? complex_doubly_trimmed_cells(first, last)
                             : simple_doubly_trimmed_cells(first, last, entry);
}

void VekNuTVLinSame::complex_doubly_trimmed_cells(int first, int last) const {
  swp::PerHand<Vek_nu_side_state> states;
  swp::PerHand<Vek_nu_garey_pt> next;
  for (const swp::Hand hand : swp::kHands) {
    states[hand] = init_state(hand, first, last);
    next[hand] = side_get_first(states[hand]);
  }

  VekNuGarey polygon;
  while (!states[Left].all_done || !states[Right].all_done) {
    polygon.start();
    swp::PerHand<bool> ended;
    while (!ended[Left] || !ended[Right]) {
      const bool rightIsNext =
          !ended[Right] && (ended[Left] || next[Left].point.uv.y <= next[Right].point.uv.y);
      const swp::Hand hand = rightIsNext ? Right : Left;
      polygon.send(next[hand]);
      ended[hand] = side_get_next(states[hand], next[hand]);
    }
  }
}

Vek_nu_side_state VekNuTVLinSame::init_state(swp::Hand hand, int first, int last) const {
  const bool leftward = side(hand).kind == Vek_nu_tv_side_tp::Increasing;
  Vek_nu_side_state state;
  state.hand = hand;
  state.cell = leftward ? last : first;
  state.final_cell = leftward ? first : last;
  state.segment = top_row->ends[hand].segment;
  return state;
}

// Whether the side, which is known to cross the column, does so on the current segment. A point on
// the column is on its left, as in the singly trimmed cells and the row ends, so that all find the
// same crossing. It is judged exactly, as there: a side a hair right of the column would otherwise
// be taken to cross it on a step that lies wholly beyond it, and that crossing, put on the column,
// lies outside the kept area.
bool VekNuTVLinSame::reaches_column(const Vek_nu_side_state& state, int column, int heading) {
  const bool rightOfColumn = state.segment->start.uv.x > (*bot_row)[column].uv.x;
  return state.segment == bot_row->ends[state.hand].segment || rightOfColumn == (heading > 0);
}

Vek_nu_garey_pt VekNuTVLinSame::get_first(Vek_nu_side_state& state, int heading) const {
  const swp::Hand hand = state.hand;
  const VekNuRowEnd& end = top_row->ends[hand];
  if (end.cell == state.cell) return {TopRow, end.point, hand, kNoEdge, top_row->edge_flag};

  // The side comes into the cell lower down, so its chain starts down the cell's own edge.
  const int column = heading > 0 ? state.cell : state.cell + 1;
  while (!reaches_column(state, column, heading)) --state.segment;
  state.pending = {Side, far_row(hand)[column], hand};
  return {TopRow, (*top_row)[column], hand, kNoEdge, top_row->edge_flag};
}

bool VekNuTVLinSame::get_next(Vek_nu_side_state& state, Vek_nu_garey_pt& point, int heading) const {
  if (state.pending) {
    point = *state.pending;
    state.pending.reset();
    return false;
  }
  if (std::exchange(state.chain_ended, false)) return true;

  const swp::Hand hand = state.hand;
  const VekNuRowEnd& end = bot_row->ends[hand];
  const Vek_nu_edge_flag edge = state.segment->edge_flag;
  const int column = heading > 0 ? state.cell + 1 : state.cell;

  if (state.cell != end.cell && reaches_column(state, column, heading)) {
    point = {Side, cross_column(hand, *state.segment, column), hand, edge};
    state.chain_ended = true;
    state.all_done = state.cell == state.final_cell;
    state.cell += heading;
    if (state.all_done) {
      state.pending = {BottomRow, (*bot_row)[column], hand, kNoEdge, bot_row->edge_flag};
    }
  } else if (state.segment != end.segment) {
    point = {Side, state.segment->start, hand, edge};
    --state.segment;
  } else {
    point = {BottomRow, end.point, hand, edge, bot_row->edge_flag};
    state.chain_ended = state.all_done = true;
  }
  return false;
}
