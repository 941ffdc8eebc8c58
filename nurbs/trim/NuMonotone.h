// The chains that bound the regions of one cell: stretches of a trim loop, or of the cell's left or
// right border, that are monotone in both u and v and run from one vertex to another.
//
// A chain refers into its loop's segment array, so it lives only while the surface is compiled.
#pragma once

#include <span>

#include "nurbs/trim/NuVertex.h"

class VekNuTVSide;

class VekNuMonotone {
 public:
  // A chain cut at some height. All three are null when the cut failed.
  struct Cut {
    std::unique_ptr<VekNuVertex> vertex;
    std::unique_ptr<VekNuMonotone> upper;
    std::unique_ptr<VekNuMonotone> lower;
  };

  struct Shape {
    bool flat;
    bool point;
    bool line;  // a point is a line too
  };

  VekNuMonotone(const VekNuMonotone&) = delete;
  VekNuMonotone& operator=(const VekNuMonotone&) = delete;
  virtual ~VekNuMonotone();

  bool rises() const { return v_state == Vek_nu_trim_state::Increasing; }
  VekNuVertex* upper_end() const { return rises() ? end : start; }
  VekNuVertex* lower_end() const { return rises() ? start : end; }
  bool has_end(const VekNuVertex* vertex) const { return vertex == start || vertex == end; }

  virtual bool inq_is_one_line() const = 0;
  virtual bool is_border() const = 0;
  Shape inq_degenerate() const;

  // Where the chain is at the height of `point`: -1 to its left, 1 to its right, 0 through it.
  virtual int compare_u(const Vek_pt_f2d& point) const = 0;
  // At the height of `vertex`, or at the nearer end. The pieces replace this chain at its vertices.
  virtual Cut split_v(const VekNuVertex& vertex) = 0;
  // The chain in its patch's own parameters, from bottom to top.
  virtual std::unique_ptr<VekNuTVSide> create_tvregion_side() const = 0;

  VekNuVertex* const start;
  VekNuVertex* const end;
  const Vek_nu_trim_state v_state;
  VekNuPatch* const patch;

 protected:
  VekNuMonotone(VekNuVertex* start, VekNuVertex* end, Vek_nu_trim_state v_state, VekNuPatch* patch);

  float clamp_v(float v) const;
  void leave_vertices() const;
};

class VekNuMonotoneBor final : public VekNuMonotone {
 public:
  VekNuMonotoneBor(VekNuVertex* upper, VekNuVertex* lower, VekNuPatch* patch,
                   Vek_nu_border_tp border);

  bool inq_is_one_line() const override { return true; }
  bool is_border() const override { return true; }
  int compare_u(const Vek_pt_f2d& point) const override;
  Cut split_v(const VekNuVertex& vertex) override;
  std::unique_ptr<VekNuTVSide> create_tvregion_side() const override;

 private:
  Vek_nu_border_tp border_;
};

class VekNuMonotoneTrim final : public VekNuMonotone {
 public:
  // The chain is the segment that `start` holds, followed by `rest`.
  VekNuMonotoneTrim(std::span<VekNuSegTrim::Owner> rest, VekNuVertex* start, VekNuVertex* end,
                    VekNuPatch* patch);

  bool inq_is_one_line() const override { return rest_.empty() && start->segment->is_linear(); }
  bool is_border() const override { return false; }
  int compare_u(const Vek_pt_f2d& point) const override;
  Cut split_v(const VekNuVertex& vertex) override;
  std::unique_ptr<VekNuTVSide> create_tvregion_side() const override;

 private:
  size_t num_segments() const { return rest_.size() + 1; }
  VekNuSegTrim::Owner& segment(size_t index) const {
    return index == 0 ? start->segment : rest_[index - 1];
  }
  // The index of a segment that reaches height v.
  size_t find_xsect_seg_v(float v) const;

  std::span<VekNuSegTrim::Owner> rest_;
};

using VekNuMonotoneList = VekSortItemList<VekNuMonotone>;
