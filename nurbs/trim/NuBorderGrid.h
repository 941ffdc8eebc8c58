// The knot lines of a trimmed surface, with every place where a loop crosses one.
//
// Each side of each cell has a list of its crossings: from top to bottom on a u line, from left to
// right on a v line. A corner is inside when the line to its left is crossed an odd number of
// times, and then it stands at the ends of the lists that meet there.
#pragma once

#include <span>
#include <vector>

#include "nurbs/driver/NuKnotArr.h"
#include "nurbs/trim/NuVertex.h"

class VekNuBorderGrid {
 public:
  // A cell's index in u and in v.
  using Cell = swp::PerDirection<int>;

  // One and the same vertex on a v line.
  struct CrossingVertices {
    VekNuVertExtreme* leaving;
    VekNuVertExtreme* entering;
  };

  VekNuBorderGrid(const VekNuKnotArr* u_knots, const VekNuKnotArr* v_knots);
  virtual ~VekNuBorderGrid();

  Vek_bounds_f2d domain() const;
  // The borders that a loop can cross. The outer ones of the surface are infinitely far away.
  Vek_bounds_f2d inner_borders(const Cell& cell) const;
  static Cell neighbour(Cell cell, Vek_nu_border_tp border);

  VekNuVertexList& inq_border(const Cell& cell, Vek_nu_border_tp border);

  // Whether the corner where `arriving` meets `leaving` lies a hair beyond an inner knot line in
  // `dir`, as VekNuSegTrim::is_hair_beyond says, and, beside a corner of the grid, is placed
  // exactly across as well: `arriving` comes from the side of the line across where the corner
  // lies, or passes that line by a hair too. Such a corner belongs to the cell it lies in.
  bool is_hair_corner(const VekNuSegTrim& arriving, const VekNuSegTrim& leaving,
                      Vek_nu_uv_dir dir) const;

  // Whether a straight segment runs along the knot line `line` in `dir`, as VekNuSegLin::runs_along
  // says, so that it is drawn in the cell its state in `dir` points to.
  static bool lies_along(const VekNuSegTrim& segment, Vek_nu_uv_dir dir, float line);

  // The cell in which a loop closes, which is where it starts. None after a panic.
  std::optional<Cell> find_start_patch(std::span<const VekNuSegTrim::Owner> loop) const;
  // Files the place where a loop leaves `cell`, between two pieces of a segment.
  CrossingVertices create_border_vertices(Vek_nu_border_tp border, const VekNuSegTrim& before,
                                          VekNuSegTrim::Owner after, const Cell& cell);

  // Once every loop has been filed.
  void update_corners();
  // For a cell that no loop enters.
  bool patch_is_in(int i, int j) const;

 private:
  int cells(Vek_nu_uv_dir dir) const { return knots_[dir]->count - 1; }
  float knot(Vek_nu_uv_dir dir, int index) const { return (*knots_[dir])[index].value; }
  // Of corner (i, j), and of the lists on the lines that lead up and to the right from it.
  size_t node(int i, int j) const;

  // The inner knot line in `dir` within the tolerance of `value`, if any.
  std::optional<float> line_beside(Vek_nu_uv_dir dir, float value) const;
  int find_start_index(Vek_nu_uv_dir dir, std::span<const VekNuSegTrim::Owner> loop) const;
  // Whether a straight segment, or what is left of it beyond a knot line across `dir` that it
  // clearly crosses, runs along `line` in `dir` and is cut there, as the walk cuts it with
  // `leaving` after it where the corner between them is no hair corner.
  bool reaches_along(const VekNuSegTrim& segment, const VekNuSegTrim& leaving, Vek_nu_uv_dir dir,
                     float line) const;
  VekNuVertExtreme* keep(std::unique_ptr<VekNuVertExtreme> vertex);

  swp::PerDirection<const VekNuKnotArr*> knots_;
  std::vector<VekNuVertCorner> corners_;
  VekItemList<VekNuVertExtreme> crossings_;

  // A u line has one list for the cell on its right and another for the cell on its left.
  std::vector<VekNuVertexList> u_min_sides_;
  std::vector<VekNuVertexList> u_max_sides_;
  std::vector<VekNuVertexList> v_sides_;
};
