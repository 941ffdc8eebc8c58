#include "nurbs/trim/NuTVRow.h"

#include <algorithm>

#include "nurbs/driver/NuWireFrame.h"
#include "nurbs/patch/NuCtrlPatch.h"
#include "nurbs/patch/NuSurfPrim.h"
#include "vek/Saturate.h"

using enum swp::Hand;
using Points = std::span<VekNuOutPoint>;

// ---- Columns through corners

void VekNuTVRow::add_grid_columns(std::span<const float> us) {
  added_.clear();
  if (us.empty()) return;
  struct Column {
    float u = 0;
    bool on_iso_line = false;
    bool added = false;
  };
  static std::vector<Column> columns;
  columns.clear();
  for (const VekNuOutPoint& point : range(0, count - 1))
    columns.push_back({point.uv.x, point.on_iso_line});
  for (const float u : us) columns.push_back({u, false, true});
  // A stable insertion sort, which needs no buffer: the grid's columns come in order, so each
  // added one moves only past those beyond it.
  for (size_t i = 1; i < columns.size(); ++i) {
    const Column column = columns[i];
    size_t at = i;
    for (; at > 0 && column.u < columns[at - 1].u; --at) columns[at] = columns[at - 1];
    columns[at] = column;
  }
  // An added column within the tolerance of another is the same column.
  std::erase_if(columns, [&, previous = -1.f](const Column& column) mutable {
    const bool same = column.added && swp::compareWithTolerance(column.u, previous) == 0;
    if (!same) previous = column.u;
    return same;
  });
  std::erase_if(columns, [&](const Column& column) {
    if (!column.added) return false;
    const auto next = std::ranges::find_if(
        columns, [&](const Column& other) { return !other.added && other.u > column.u; });
    return next != columns.end() && swp::compareWithTolerance(next->u, column.u) == 0;
  });

  set_non_uniform(static_cast<int>(columns.size()), fixed);
  for (int k = 0; k < count; ++k) {
    (*this)[k].uv.x = columns[k].u;
    (*this)[k].on_iso_line = columns[k].on_iso_line;
    if (columns[k].added) added_.push_back(k);
  }
}

bool VekNuTVRow::on_patch_border() const {
  return !added_.empty() && (swp::nearlyZero(fixed) || swp::nearlyEqual(fixed, 1));
}

VekNuOutPoint& VekNuTVRow::beside_added(int column, int heading) {
  const auto isAdded = [&](int k) { return std::ranges::binary_search(added_, k); };
  int k = column + heading;
  while (k >= first && k <= last && isAdded(k)) k += heading;
  if (k >= first && k <= last) return (*this)[k];
  VekNuRowEnd& end = ends[heading < 0 ? swp::Hand::Left : swp::Hand::Right];
  return end.border ? (*this)[k] : end.point;
}

void VekNuTVRow::keep_added_on_border_chords() {
  if (!on_patch_border()) return;
  for (const int k : added_) {
    if (k < first || k > last) continue;
    const VekNuOutPoint& from = beside_added(k, -1);
    const VekNuOutPoint& to = beside_added(k, 1);
    const float t = ((*this)[k].uv.x - from.uv.x) / (to.uv.x - from.uv.x);
    (*this)[k].point = from.point + (to.point - from.point) * t;
  }
}

void VekNuTVRow::eval_added_exactly(VekNuCtrlPatch& ctrl) {
  for (const int k : added_) {
    if (k >= first && k <= last) ctrl.eval((*this)[k]);
  }
}

// The corner's height over the chord across the surface, against the height that the parameters
// give it, measured by the cell's edge a whole step across the row.
bool VekNuTVRow::chord_passes(const Vek_pt_f2d& corner, float v, float across,
                              VekNuCtrlPatch& ctrl) const {
  const int cell = find_cell(corner.x);
  const float left = (*this)[cell].uv.x, right = (*this)[cell + 1].uv.x;
  if (swp::compareWithTolerance(corner.x, left) <= 0 ||
      swp::compareWithTolerance(corner.x, right) >= 0) {
    return false;
  }
  const float off = corner.y - v;
  const float beyond = std::clamp(v + std::copysign(across, off), 0.f, 1.f);
  if (std::fabs(off) <= kOnRow || beyond == v) return false;

  VekNuOutPoint a, b, edge, at;
  a.uv = {left, v};
  b.uv = {right, v};
  edge.uv = {left, beyond};
  at.uv = corner;
  for (VekNuOutPoint* point : {&a, &b, &edge, &at}) ctrl.eval_pt_only(*point);
  const Vek_pt_f3d chord = b.point - a.point;
  const Vek_pt_f3d normal = vek::cross(chord, edge.point - a.point);
  const float height = vek::dot(vek::cross(chord, at.point - a.point), normal);
  return height < 0.5f * (off / (beyond - v)) * vek::dot(normal, normal);
}

void VekNuTVRow::set_ends(bool left_is_border, bool right_is_border) {
  ends[Left].border = left_is_border;
  ends[Right].border = right_is_border;
  for (VekNuRowEnd& end : ends) end.needs_evaluation = !end.border;
}

bool VekNuTVRow::set_reuse(bool first_row, float v) {
  reused_ = first_row && !std::exchange(fresh, false) && swp::nearlyEqual(v, fixed);
  saved_first_ = first;
  saved_last_ = last;
  return reused_;
}

// Iso lines only add columns, so the cell of a uniform grid is never too far right. The cell is the
// one the point truly lies in, one on a column being in the cell to its left: a side a hair right
// of a column would otherwise take in that column's grid point, which lies outside the region.
int VekNuTVRow::find_cell(float u) const {
  const int lastCell = count - 2;
  int cell = std::clamp(vek::saturate((u - 2 * swp::kNuTolerance) / step), 0, lastCell);
  while (cell < lastCell && u > (*this)[cell + 1].uv.x) ++cell;
  return cell;
}

// ---- Evaluation

bool VekNuTVRow::has_work() const {
  return first <= last || ends[Left].needs_evaluation || ends[Right].needs_evaluation;
}

// The window, less what a reused row has already, and the ends that need evaluation.
template <class Window, class Visit>
void VekNuTVRow::visit_new_points(Window whole_window, Visit points) {
  if (reused_) {
    points(range(first, std::min(last, saved_first_ - 1)));
    points(range(std::max(first, saved_last_ + 1), last));
  } else if (first <= last) {
    whole_window();
  }
  for (VekNuRowEnd& end : ends) {
    if (end.needs_evaluation) points(Points(&end.point, 1));
  }
}

void VekNuTVRow::eval_pow(const VekNuBasisBiPSym& net) {
  const bool stillValid = reused_ && basis_valid_;
  basis_valid_ = has_work();
  if (!basis_valid_) return;
  if (!stillValid) reduce_position(net);
  visit_new_points([&] { eval_row(); }, [&](Points points) { eval_points(points); });
}

void VekNuTVRow::compute_normals_pow(const VekNuBasisBiPSym& du, const VekNuBasisBiPSym& dv) {
  const bool stillValid = reused_ && normal_basis_valid_;
  normal_basis_valid_ = has_work();
  if (!normal_basis_valid_) return;
  if (!stillValid) reduce_derivatives(du, dv);
  visit_new_points([&] { compute_normals_row(); },
                   [&](Points points) { compute_normals_points(points); });
}

void VekNuTVRow::eval_bez(const VekNuBasisBiBez& net) {
  basis_valid_ = false;
  visit_new_points([&] { VekNuOutPtRow::eval_bez(net); },
                   [&](Points points) {
                     for (VekNuOutPoint& point : points) point.eval(net);
                   });
}

void VekNuTVRow::compute_normals_bez(const VekNuBasisBiBez& du, const VekNuBasisBiBez& dv) {
  visit_new_points([&] { VekNuOutPtRow::compute_normals_bez(du, dv); },
                   [&](Points points) {
                     for (VekNuOutPoint& point : points) point.compute_normal(du, dv);
                   });
}

void VekNuTVRow::set_normals(const VekNuSurfPrim* hint) {
  visit_new_points([&] { VekNuOutPtRow::set_normals(hint); },
                   [&](Points points) {
                     for (VekNuOutPoint& point : points) hint->set_normal(point);
                   });
}

// ---- Iso lines

void VekNuTVRow::send_wireframe_row() {
  VekNuWireFrame& lines = *VekNuGlobal::primitive->wire_frame;
  lines.init(last - first + 1 + !ends[Left].border + !ends[Right].border);
  if (!ends[Left].border) lines.send(ends[Left].point);
  for (const VekNuOutPoint& point : window()) lines.send(point);
  if (!ends[Right].border) lines.send(ends[Right].point);
}

// Where a column is outside one row's window, that row holds the column's crossing with a side.
void VekNuTVRow::send_wireframe_col(VekNuOutPtRow* other) {
  const int from = std::min(first, other->first);
  const int to = std::max(last, other->last);
  send_wireframe_col_range(other, from, to);
  send_side_on_column(static_cast<VekNuTVRow&>(*other), Left, from - 1);
  send_side_on_column(static_cast<VekNuTVRow&>(*other), Right, to + 1);
}

// A side that runs along an iso line, as those of a patch with a pole do, draws that line itself.
void VekNuTVRow::send_side_on_column(VekNuTVRow& other, swp::Hand hand, int column) {
  if (ends[hand].border || !(*this)[column].on_iso_line) return;
  const float u = (*this)[column].uv.x;
  const VekNuOutPoint& from = ends[hand].point;
  const VekNuOutPoint& to = other.ends[hand].point;
  if (!swp::nearlyEqual(from.uv.x, u) || !swp::nearlyEqual(to.uv.x, u)) return;

  VekNuWireFrame& lines = *VekNuGlobal::primitive->wire_frame;
  lines.init(2);
  lines.send(from);
  lines.send(to);
}
