#include "nurbs/trim/NuTrimPcPatch.h"

#include <vector>

#include "nurbs/patch/NuPatch.h"
#include "nurbs/trim/NuBorderGrid.h"
#include "nurbs/trim/NuSegLin.h"
#include "nurbs/trim/NuTrimCompile.h"
#include "nurbs/trim/NuTrimLoop.h"
#include "nurbs/trim/NuTrimPatch.h"

using enum Vek_nu_uv_dir;

namespace {

// Walks once round a loop and cuts it into chains. The chain in progress starts at a vertex, which
// holds its first segment, and goes on with the loop's array from `rest_`.
class LoopCutter {
 public:
  LoopCutter(std::span<VekNuSegTrim::Owner> segments, VekNuBorderGrid& grid, VekNuPatchArr& patches)
      : segments_(segments), grid_(grid), patches_(patches), hair_corners_(segments.size()) {
    for (size_t k = 0; k < segments.size(); ++k) {
      const VekNuSegTrim& next = *segments[(k + 1) % segments.size()];
      for (const Vek_nu_uv_dir dir : swp::kDirections) {
        hair_corners_[k][dir] = grid.is_hair_corner(*segments[k], next, dir);
      }
    }
  }

  void cut() {
    const std::optional<VekNuBorderGrid::Cell> startCell = grid_.find_start_patch(segments_);
    if (!startCell) return;
    enter(*startCell);
    VekNuVertex* const origin = create_extreme_vertex(*segments_.back(), segments_[0]->new_copy());
    begin_chain(origin, 0);

    for (size_t k = 0; k < segments_.size() && !VekNuGlobal::aborted(); ++k) {
      cut_at_borders(k);
      if (k + 1 == segments_.size()) {
        create_monotones(k, origin);
      } else if (current(k)->is_opposite(*segments_[k + 1])) {
        VekNuVertex* const turn = create_extreme_vertex(*current(k), segments_[k + 1]->new_copy());
        create_monotones(k, turn);
        begin_chain(turn, k + 1);
      }
    }
  }

 private:
  // What is left of segment k.
  VekNuSegTrim::Owner& current(size_t k) { return k < rest_ ? vertex_->segment : segments_[k]; }

  // The vertex holds segment k, or its remainder.
  void begin_chain(VekNuVertex* vertex, size_t k) {
    vertex_ = vertex;
    rest_ = k + 1;
  }

  void enter(const VekNuBorderGrid::Cell& cell) {
    cell_ = cell;
    VekNuPatch& patch = patches_(cell[U], cell[V]);
    patch.set_type(Vek_nu_patch_tp::Trimmed);
    sweep_ = &patch.trim->sweep();
  }

  // A vertex that could not be classified stays out of the sweep, which will not run.
  VekNuVertex* create_extreme_vertex(const VekNuSegTrim& arriving, VekNuSegTrim::Owner leaving) {
    auto owner = std::make_unique<VekNuVertExtreme>(arriving, std::move(leaving));
    VekNuVertExtreme* const vertex = owner.get();
    sweep_->insert_vertex(std::move(owner));
    if (!VekNuGlobal::aborted()) sweep_->insert_sort_vertex(vertex);
    return vertex;
  }

  std::optional<VekNuSegTrim::Crossing> find_border_crossing(size_t k) {
    return current(k)->find_border_crossing(grid_.inner_borders(cell_));
  }

  // Where segment k ends a hair beyond a knot line, at a corner that belongs to the cell beyond.
  // That is judged on the loop's own segments, as the start cell is.
  std::optional<VekNuSegTrim::Crossing> find_hair_crossing(size_t k) {
    if (!current(k)->is_linear()) return std::nullopt;
    std::optional<VekNuSegTrim::Crossing> crossing =
        static_cast<const VekNuSegLin&>(*current(k)).find_hair_crossing(grid_.inner_borders(cell_));
    if (!crossing || !hair_corners_[k][swp::isUBorder(crossing->border) ? U : V]) {
      return std::nullopt;
    }
    return crossing;
  }

  // A segment along the knot line ahead of it is drawn in the cell beyond, so that the cell it was
  // reached from draws no region without width along the line. That is judged before any other
  // crossing: the segment may go on into the next cell along the line.
  std::optional<VekNuSegTrim::Crossing> find_crossing_along(size_t k) {
    if (!current(k)->is_linear()) return std::nullopt;
    return static_cast<const VekNuSegLin&>(*current(k))
        .find_crossing_along(grid_.inner_borders(cell_), *segments_[(k + 1) % segments_.size()],
                             hair_corners_[k]);
  }

  void cut_at_borders(size_t k) {
    while (!VekNuGlobal::aborted()) {
      std::optional<VekNuSegTrim::Crossing> crossing = find_crossing_along(k);
      if (!crossing) crossing = find_border_crossing(k);
      if (!crossing) crossing = find_hair_crossing(k);
      if (!crossing) return;
      current(k) = std::move(crossing->pieces.first);
      create_border_vertices(k, crossing->border, std::move(crossing->pieces.second));
    }
  }

  // Crossings of a v line are where a sweep starts or stops, so only those of a u line are swept.
  void create_border_vertices(size_t k, Vek_nu_border_tp border, VekNuSegTrim::Owner beyond) {
    const auto [leaving, entering] =
        grid_.create_border_vertices(border, *current(k), std::move(beyond), cell_);
    if (VekNuGlobal::aborted()) return;
    if (swp::isUBorder(border)) sweep_->insert_sort_vertex(leaving);
    create_monotones(k, leaving);

    enter(VekNuBorderGrid::neighbour(cell_, border));
    if (swp::isUBorder(border)) sweep_->insert_sort_vertex(entering);
    begin_chain(entering, k);
  }

  // Ends the chain in progress with segment `last`; each turn inside a curve on the way ends one
  // chain more.
  void create_monotones(size_t last, VekNuVertex* end) {
    for (size_t k = rest_ - 1; k <= last; ++k) find_extremes_within(k);
    end_chain(last, end);
  }

  void find_extremes_within(size_t k) {
    while (VekNuSegTrim::Pieces pieces = current(k)->find_extreme_within()) {
      VekNuVertex* const turn = create_extreme_vertex(*pieces.first, std::move(pieces.second));
      current(k) = std::move(pieces.first);
      end_chain(k, turn);
      begin_chain(turn, k);
    }
  }

  void end_chain(size_t last, VekNuVertex* end) {
    sweep_->create_monotone(segments_.subspan(rest_, last + 1 - rest_), vertex_, end);
  }

  std::span<VekNuSegTrim::Owner> segments_;
  VekNuBorderGrid& grid_;
  VekNuPatchArr& patches_;

  // Whether the corner at the end of each segment lies a hair beyond a knot line in u, in v.
  std::vector<swp::PerDirection<bool>> hair_corners_;

  VekNuBorderGrid::Cell cell_;
  VekNuTrimCompile* sweep_ = nullptr;  // of that cell
  VekNuVertex* vertex_ = nullptr;
  size_t rest_ = 0;
};

}  // namespace

VekNuTrimPcPatch::VekNuTrimPcPatch(VekNuTrimLoopList* loops) : loops(loops) {}

VekNuTrimPcPatch::~VekNuTrimPcPatch() = default;

void VekNuTrimPcPatch::compile(const VekNuKnotArr* u_knots, const VekNuKnotArr* v_knots,
                               VekNuPatchArr* patches) {
  if (!loops) {
    for (VekNuPatch& patch : *patches) patch.set_type(Vek_nu_patch_tp::Complete);
    return;
  }
  grid_ = std::make_unique<VekNuBorderGrid>(u_knots, v_knots);
  loops->compile(grid_->domain());
  if (!VekNuGlobal::aborted()) gen_monotones(*patches);
  if (!VekNuGlobal::aborted()) compile_patches(*patches);
}

void VekNuTrimPcPatch::gen_monotones(VekNuPatchArr& patches) {
  for (VekNuTrimLoop* loop : *loops) {
    process_loop(*loop, patches);
    if (VekNuGlobal::aborted()) return;
  }
  grid_->update_corners();
}

void VekNuTrimPcPatch::process_loop(VekNuTrimLoop& loop, VekNuPatchArr& patches) {
  if (!loop.segments.empty()) LoopCutter(loop.segments, *grid_, patches).cut();
}

void VekNuTrimPcPatch::compile_patches(VekNuPatchArr& patches) {
  using enum Vek_nu_patch_tp;
  for (int i = 0; i < patches.dim1; ++i) {
    for (int j = 0; j < patches.dim2 && !VekNuGlobal::aborted(); ++j) {
      VekNuPatch& patch = patches(i, j);
      if (patch.type == Trimmed) {
        patch.trim->compile(i, j, grid_.get());
      } else {
        patch.set_type(grid_->patch_is_in(i, j) ? Complete : None);
      }
    }
  }
}
