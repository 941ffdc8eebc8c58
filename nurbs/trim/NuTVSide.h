// The left or right side of a trimmed region, in its patch's own parameters and from bottom to top:
// a piece of the patch's border, or a run of trim segments that is monotone in u and in v.
#pragma once

#include <vector>

#include "nurbs/trim/NuSegLin.h"

struct VekNuRowEnd;

// How u changes on the way up.
enum class Vek_nu_tv_side_tp { Decreasing = 0, Increasing = 1, Border = 2 };

class VekNuTVSide {
 public:
  using Owner = std::unique_ptr<VekNuTVSide>;

  struct Limits {
    Vek_pt_f2d lower;
    Vek_pt_f2d upper;
  };

  // Both pieces are null after a panic.
  struct Cut {
    Owner lower;
    Owner upper;
    Vek_pt_f2d crossing;
  };

  virtual ~VekNuTVSide();
  virtual Owner new_copy() const = 0;

  // Whether a neighbouring patch lies beyond the side. That is so for more than the kind Border:
  // also for the straight sides that a subdivision or a pole gives a patch.
  virtual bool is_border() const = 0;
  // Whether it is the whole of the border u = 0 or u = 1.
  virtual bool is_complete(Vek_nu_edge_flag& edge) const = 0;
  virtual Limits inq_limits() const = 0;
  void inq_v_limits(float& lower, float& upper) const;

  // -1 when the side is below or to the left of a line, 1 when above or to the right, else 0. A
  // line at its top still cuts it, and leaves a piece of no height that carries the seam.
  int compare_u(float u) const;
  int compare_v(float v) const;
  // The value of coordinate `dir` on the side that is nearest to `value`.
  float nearest(Vek_nu_uv_dir dir, float value) const;

  virtual Cut split_u(float u) const = 0;
  virtual Cut split_v(float v) const = 0;
  virtual void xform_subdiv(int half_u, int half_v) = 0;

  // The corners of its segments, from bottom to top; a border has none.
  virtual void append_corners(std::vector<Vek_pt_f2d>&) const {}

  // A border needs none of these, since the rows' outer columns lie on it.
  virtual void mc_eval(VekNuPatch*) {}
  virtual void tessellate(VekNuSegLinArr&, VekNuPatch*, VekNuSegTrim::Into) {}
  // Sets the end of the row at v. `previous` is that of the row below, and null for the first.
  virtual void xsect(float, VekNuRowEnd&, const VekNuRowEnd* /*previous*/, bool /*last*/) const {}

  const Vek_nu_tv_side_tp kind;

 protected:
  explicit VekNuTVSide(Vek_nu_tv_side_tp kind) : kind(kind) {}
  VekNuTVSide(const VekNuTVSide&) = default;

  bool spans_patch() const;
};

class VekNuTVSideBor final : public VekNuTVSide {
 public:
  VekNuTVSideBor(const Vek_pt_f2d& lower, const Vek_pt_f2d& upper)
      : VekNuTVSide(Vek_nu_tv_side_tp::Border), limits_{lower, upper} {}

  Owner new_copy() const override { return std::make_unique<VekNuTVSideBor>(*this); }
  bool is_border() const override { return true; }
  bool is_complete(Vek_nu_edge_flag& edge) const override;
  Limits inq_limits() const override { return limits_; }
  Cut split_u(float u) const override;
  Cut split_v(float v) const override;
  void xform_subdiv(int half_u, int half_v) override;

 private:
  Limits limits_;
};

// The geometry of a side made of segments.
class VekNuTVSideTrim : public VekNuTVSide {
 public:
  // The last entry is a point at the upper end, so the entries' starts are all the vertices.
  using Entries = std::vector<VekNuSegTrim::Owner>;

  bool is_border() const override { return border_; }
  bool is_complete(Vek_nu_edge_flag& edge) const override;
  Limits inq_limits() const override;
  void append_corners(std::vector<Vek_pt_f2d>& to) const override;
  Cut split_u(float u) const override;
  Cut split_v(float v) const override;
  void xform_subdiv(int half_u, int half_v) override;
  void mc_eval(VekNuPatch* patch) override;

 protected:
  VekNuTVSideTrim(Entries entries, Vek_nu_tv_side_tp kind);
  VekNuTVSideTrim(const Vek_pt_f2d& lower, const Vek_pt_f2d& upper, Vek_nu_tv_side_tp kind,
                  Vek_nu_edge_flag edge);
  VekNuTVSideTrim(const VekNuTVSideTrim& other);

  virtual std::unique_ptr<VekNuTVSideTrim> new_instance(Entries entries) const = 0;

  Entries entries_;
  bool evaluated_ = false;  // otherwise the two ends have no model coordinates

 private:
  Cut split(Vek_nu_uv_dir dir, float value, const char* function, const char* message) const;
  Cut split_segments(size_t index, VekNuSegTrim::Pieces pieces) const;

  bool border_ = false;
};

// Such a side, drawn in straight steps.
class VekNuTVSideLin final : public VekNuTVSideTrim {
 public:
  VekNuTVSideLin(Entries entries, Vek_nu_tv_side_tp kind)
      : VekNuTVSideTrim(std::move(entries), kind) {}
  VekNuTVSideLin(const Vek_pt_f2d& lower, const Vek_pt_f2d& upper, Vek_nu_tv_side_tp kind,
                 Vek_nu_edge_flag edge = Vek_nu_edge_flag::None)
      : VekNuTVSideTrim(lower, upper, kind, edge) {}

  Owner new_copy() const override { return std::make_unique<VekNuTVSideLin>(*this); }

  // The steps stay in `storage`, and end with a point.
  void tessellate(VekNuSegLinArr& storage, VekNuPatch* patch, VekNuSegTrim::Into into) override;
  std::span<VekNuSegLin> inq_segments() const { return steps_; }
  void xsect(float v, VekNuRowEnd& end, const VekNuRowEnd* previous, bool last) const override;

 private:
  std::unique_ptr<VekNuTVSideTrim> new_instance(Entries entries) const override;

  std::span<VekNuSegLin> steps_;
};
