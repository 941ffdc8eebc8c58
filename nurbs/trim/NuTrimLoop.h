// A closed chain of trim curves, and the list of all the loops of a surface.
//
// The kept area lies to the left of a loop. A compiled loop is a closed array of segments, each
// ending exactly where the next starts, and each either rising or falling in both u and v.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "nurbs/core/SortItemList.h"
#include "nurbs/trim/NuTrimCurve.h"

class VekNuTrimLoop : public VekSortItemList<VekNuTrimCurve> {
 public:
  VekNuTrimLoop();
  ~VekNuTrimLoop() override;

  // `domain` is the part of the unit square that the surface's patches cover.
  void compile(const Vek_bounds_f2d& domain);

  std::vector<std::unique_ptr<VekNuSegTrim>> segments;

 private:
  std::optional<int> get_num_segments() const;
  void check_discontinuity(const Vek_bounds_f2d& domain);
  void gen_segments(const Vek_bounds_f2d& domain);
  void join_segments();
  void process_same_states();
  void process_degen_states();
  std::optional<size_t> next_inc_dec_seg(Vek_nu_uv_dir dir, size_t index);
  void drop_unresolvable();
};

class VekNuTrimLoopList : public VekItemList<VekNuTrimLoop> {
 public:
  void compile(const Vek_bounds_f2d& domain);
};
