#include "nurbs/trim/NuBorderGrid.h"

#include "nurbs/trim/NuSegLin.h"

using enum Vek_nu_uv_dir;
using enum Vek_nu_border_tp;

namespace {

// A sharp tip that just passes a knot line crosses it twice within the tolerance. Only crossings at
// the very same point are therefore left to the tie-breaks of the vertices.
int leftToRight(const VekNuVertex* a, const VekNuVertex* b) {
  const float ua = a->position().x, ub = b->position().x;
  return ua < ub ? -1 : ua > ub ? 1 : VekNuVertExtreme::compare_u(a, b);
}

int topToBottom(const VekNuVertex* a, const VekNuVertex* b) {
  const float va = a->position().y, vb = b->position().y;
  return va > vb ? -1 : va < vb ? 1 : VekNuVertExtreme::compare_v(a, b);
}

}  // namespace

VekNuBorderGrid::VekNuBorderGrid(const VekNuKnotArr* u_knots, const VekNuKnotArr* v_knots)
    : knots_{{u_knots, v_knots}},
      u_min_sides_(node(cells(U), cells(V)) + 1),
      u_max_sides_(u_min_sides_.size()),
      v_sides_(u_min_sides_.size()) {
  corners_.reserve(v_sides_.size());
  for (const VekNuKnot& u : *u_knots) {
    for (const VekNuKnot& v : *v_knots) {
      corners_.emplace_back(Vek_pt_f2d{u.value, v.value}, Vek_nu_vert_corner_tp::Outside);
    }
  }
}

VekNuBorderGrid::~VekNuBorderGrid() = default;

size_t VekNuBorderGrid::node(int i, int j) const {
  return static_cast<size_t>(i) * static_cast<size_t>(cells(V) + 1) + static_cast<size_t>(j);
}

Vek_bounds_f2d VekNuBorderGrid::domain() const {
  return {knot(U, 0), knot(U, cells(U)), knot(V, 0), knot(V, cells(V))};
}

Vek_bounds_f2d VekNuBorderGrid::inner_borders(const Cell& cell) const {
  const auto line = [&](Vek_nu_uv_dir dir, int index) {
    return index == 0            ? -swp::kNuInfinity
           : index == cells(dir) ? swp::kNuInfinity
                                 : knot(dir, index);
  };
  return {line(U, cell[U]), line(U, cell[U] + 1), line(V, cell[V]), line(V, cell[V] + 1)};
}

VekNuBorderGrid::Cell VekNuBorderGrid::neighbour(Cell cell, Vek_nu_border_tp border) {
  cell[swp::isUBorder(border) ? U : V] += swp::isLowBorder(border) ? -1 : 1;
  return cell;
}

VekNuVertexList& VekNuBorderGrid::inq_border(const Cell& cell, Vek_nu_border_tp border) {
  const Cell corner = swp::isLowBorder(border) ? cell : neighbour(cell, border);
  auto& sides = border == UMin ? u_min_sides_ : border == UMax ? u_max_sides_ : v_sides_;
  return sides[node(corner[U], corner[V])];
}

std::optional<VekNuBorderGrid::Cell> VekNuBorderGrid::find_start_patch(
    std::span<const VekNuSegTrim::Owner> loop) const {
  Cell cell;
  for (const Vek_nu_uv_dir dir : swp::kDirections) cell[dir] = find_start_index(dir, loop);
  if (VekNuGlobal::aborted()) return std::nullopt;
  return cell;
}

// A loop that starts on a knot line is in the cell where it last was off that line, or where the
// last segment along the line that is drawn in the cell beyond put it, or where the last hair
// corner beyond the line lies, or else where its start lies.
int VekNuBorderGrid::find_start_index(Vek_nu_uv_dir dir,
                                      std::span<const VekNuSegTrim::Owner> loop) const {
  const float value = swp::along(dir, loop.front()->start.uv);
  int index = 0;
  knots_[dir]->find_interval(value, index);
  const float line = knot(dir, index);
  if (swp::compareWithTolerance(value, line) != 0) return index;

  const VekNuSegTrim* next = loop.front().get();
  for (auto segment = loop.rbegin(); segment != loop.rend(); next = (segment++)->get()) {
    if (is_hair_corner(**segment, *next, dir)) {
      return swp::along(dir, (*segment)->end) < line ? std::max(index - 1, 0) : index;
    }
    if (reaches_along(**segment, *next, dir, line)) {
      return (*segment)->states[dir] == Vek_nu_trim_state::Increasing ? index
                                                                      : std::max(index - 1, 0);
    }
    if (const int side = (*segment)->last_side_of(dir, line)) {
      return side < 0 ? std::max(index - 1, 0) : index;
    }
  }
  // The whole loop lies within the tolerance of the line, and no segment passes it: the loop never
  // leaves the cell its start lies in.
  return value < line ? std::max(index - 1, 0) : index;
}

// The walk asks again whether a segment runs along the line each time it cuts it at a knot line
// across, so a segment that comes within the tolerance of the line only beyond such a cut runs
// along it too. The pieces are cut one from another in the order the walk meets the lines, so
// that their ends round as the walk's do.
bool VekNuBorderGrid::reaches_along(const VekNuSegTrim& segment, const VekNuSegTrim& leaving,
                                    Vek_nu_uv_dir dir, float line) const {
  const auto cutAlong = [&](const VekNuSegTrim& piece) {
    return lies_along(piece, dir, line) &&
           static_cast<const VekNuSegLin&>(piece).tip_fits_beyond(leaving, dir, line);
  };
  if (cutAlong(segment)) return true;
  if (!segment.is_linear()) return false;
  const Vek_nu_uv_dir other = swp::across(dir);
  const Vek_nu_trim_state state = segment.states[other];
  if (state == Vek_nu_trim_state::Same) return false;
  const bool rising = state == Vek_nu_trim_state::Increasing;
  const float to = swp::along(other, segment.end);
  VekNuSegTrim::Owner rest;
  for (int step = 1; step < cells(other); ++step) {
    const float at = knot(other, rising ? step : cells(other) - step);
    const VekNuSegTrim& piece = rest ? *rest : segment;
    if (swp::movement(at, to) != state ||
        swp::movement(at, swp::along(other, piece.start.uv)) != swp::reversed(state)) {
      continue;
    }
    VekNuSegTrim::Pieces pieces = piece.split(other, at);
    if (!pieces) continue;
    rest = std::move(pieces.second);
    if (cutAlong(*rest)) return true;
  }
  return false;
}

std::optional<float> VekNuBorderGrid::line_beside(Vek_nu_uv_dir dir, float value) const {
  int index = 0;
  knots_[dir]->find_interval(value, index);
  for (const int line : {index, index + 1}) {
    if (line > 0 && line < cells(dir) && swp::compareWithTolerance(value, knot(dir, line)) == 0) {
      return knot(dir, line);
    }
  }
  return std::nullopt;
}

// Beside a grid corner, the corner lies in its own cell only where it is placed exactly both ways:
// in each direction its arriving edge either comes from clearly on the corner's side of that line,
// or passes it by a hair and is cut there too. A tip across need not hold the corner between its
// crossings then, as the corner is cut out of the line across by its own cell's borders, but its
// two crossings must be two points: a tip narrower than a float step crosses the line at one, and
// the border could not tell which of them comes first. Otherwise the corner would lie on a border
// of the cell its edge came through, away from the grid corner.
bool VekNuBorderGrid::is_hair_corner(const VekNuSegTrim& arriving, const VekNuSegTrim& leaving,
                                     Vek_nu_uv_dir dir) const {
  const Vek_nu_uv_dir other = swp::across(dir);
  const std::optional<float> line = line_beside(dir, swp::along(dir, arriving.end));
  if (!line) return false;
  const std::optional<float> across = line_beside(other, swp::along(other, arriving.end));
  if (!across) return VekNuSegTrim::is_hair_beyond(arriving, leaving, dir, *line);

  using enum VekNuSegTrim::Tip;
  const auto hair = [&](Vek_nu_uv_dir d, float at, VekNuSegTrim::Tip tip) {
    return VekNuSegTrim::is_hair_beyond(arriving, leaving, d, at, tip);
  };
  const auto comesFromItsSide = [&](Vek_nu_uv_dir d, float at) {
    const Vek_nu_trim_state side = swp::exactMovement(at, swp::along(d, arriving.end));
    return side != Vek_nu_trim_state::Same &&
           swp::movement(at, swp::along(d, arriving.start.uv)) == side;
  };
  const auto crossesAtTwoPoints = [&](Vek_nu_uv_dir d, float at) {
    return hair(d, at, Any) && static_cast<const VekNuSegLin&>(arriving).find_cut(d, at) !=
                                   static_cast<const VekNuSegLin&>(leaving).find_cut(d, at);
  };
  // Where the corner is not within a tip in `dir`, it is within one across.
  const bool within = hair(dir, *line, Within);
  if (!within && !hair(other, *across, Within)) return false;
  return (within || crossesAtTwoPoints(dir, *line)) &&
         (!within || comesFromItsSide(other, *across) || hair(other, *across, Within) ||
          crossesAtTwoPoints(other, *across));
}

bool VekNuBorderGrid::lies_along(const VekNuSegTrim& segment, Vek_nu_uv_dir dir, float line) {
  return segment.is_linear() && static_cast<const VekNuSegLin&>(segment).runs_along(dir, line);
}

VekNuVertExtreme* VekNuBorderGrid::keep(std::unique_ptr<VekNuVertExtreme> vertex) {
  return crossings_.add(std::move(vertex));
}

VekNuBorderGrid::CrossingVertices VekNuBorderGrid::create_border_vertices(
    Vek_nu_border_tp border, const VekNuSegTrim& before, VekNuSegTrim::Owner after,
    const Cell& cell) {
  if (!swp::isUBorder(border)) {
    VekNuVertExtreme* const shared =
        keep(std::make_unique<VekNuVertExtreme>(before, std::move(after)));
    inq_border(cell, border).insert(shared, leftToRight);
    return {shared, shared};
  }

  using enum VekNuVertExtreme::Passage;
  const Vek_nu_border_tp facing = border == UMin ? UMax : UMin;
  VekNuVertExtreme* const leaving =
      keep(std::make_unique<VekNuVertExtreme>(border, Leaving, before, after->new_copy()));
  VekNuVertExtreme* const entering =
      keep(std::make_unique<VekNuVertExtreme>(facing, Entering, before, std::move(after)));
  inq_border(cell, border).insert(leaving, topToBottom);
  inq_border(neighbour(cell, border), facing).insert(entering, topToBottom);
  return {leaving, entering};
}

// The outer knot lines are never crossed, so their corners stay outside.
void VekNuBorderGrid::update_corners() {
  for (int j = 1; j < cells(V); ++j) {
    bool inside = false;
    for (int i = 1; i < cells(U); ++i) {
      inside ^= v_sides_[node(i - 1, j)].count % 2 != 0;
      if (inside) corners_[node(i, j)].corner_type = Vek_nu_vert_corner_tp::Inside;
    }
    for (int i = 1; i < cells(U); ++i) {
      VekNuVertCorner* const corner = &corners_[node(i, j)];
      if (corner->corner_type != Vek_nu_vert_corner_tp::Inside) continue;
      v_sides_[node(i - 1, j)].add_last(corner);
      v_sides_[node(i, j)].add_first(corner);
      for (auto* sides : {&u_min_sides_, &u_max_sides_}) {
        (*sides)[node(i, j)].add_last(corner);
        (*sides)[node(i, j - 1)].add_first(corner);
      }
    }
  }
}

bool VekNuBorderGrid::patch_is_in(int i, int j) const {
  return corners_[node(i, j + 1)].corner_type == Vek_nu_vert_corner_tp::Inside;
}
