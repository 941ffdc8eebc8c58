// One Bézier piece of a displayed curve, on its way to a polyline.
//
// At every display the piece is transformed, dropped if its hull is out of sight, given a step
// count and evaluated. What is drawn at once is evaluated after the transform; what goes into a
// cache, in model coordinates.
#pragma once

#include "nurbs/driver/NuPcSpan.h"

class VekNuWireGcache;

class VekNuSpanNurb : public VekNuSpan {
 public:
  // A rational piece of a higher order gets no derivative bounds.
  static constexpr int kMaxBoundedRatOrder = 8;

  void compile() override { compute_deriv_bounds(); }

  // True when the piece is dropped. `previous` is the piece whose end this one shares, or null.
  virtual bool pipeline(int& num_steps, const VekNuSpanNurb* previous, Vek_nu_gcache_mode mode);
  virtual bool pipeline2d(int& num_steps, const VekNuSpanNurb* previous, Vek_nu_gcache_mode mode);

  // A display calls the first before the pipeline, and the other two after it.
  virtual void init_tess_changed();
  virtual void set_num_steps(int num_steps, bool dropped);
  virtual void tessellate(bool is_3d, Vek_nu_gcache_mode mode);

  virtual void compute_deriv_bounds();
  virtual void tessellate3d(Vek_nu_gcache_mode mode);
  virtual void tessellate2d(Vek_nu_gcache_mode mode);

  // The part of the curve's parameter range that the piece covers.
  void set_xform(float start, float end);
  float xform_global(float t) const { return t * knot_length_ + knot_start_; }

  static void init_clipvec(int count);
  static swp::Scratch<VekIntArr> clip_bitvec;  // the outcodes of the last view clip test

  // Borrowed for one display: the piece in lighting (in 2D, device) and in clip coordinates.
  VekNuBasisUniBez* lc_basis = nullptr;
  VekNuBasisUniBez* clip_basis = nullptr;
  VekNuWireGcache* wire_gcache = nullptr;  // its own, the whole curve's, or none
  float deriv_bound = 0;
  float deriv2_bound = 0;
  bool rejected = false;

 private:
  // The previous piece's transformed bases, where this piece may copy its first point from them.
  struct Joint {
    explicit Joint(const VekNuSpanNurb* previous);

    const VekNuBasisUniBez* lc = nullptr;
    const VekNuBasisUniBez* clip = nullptr;
  };

  void transform_to_clip(const Joint& joint);
  void transform_to_lighting(const Joint& joint, bool clip_basis_valid);
  const float* point_parameters() const;

  template <class Point, class Send>
  void tessellate_as(Vek_nu_gcache_mode mode, Send send);

  bool changed_ = true;  // the piece's own cache is not the polyline of its present steps
  int clip_flags_ = 0;
  float knot_start_ = 0;
  float knot_length_ = 1;
};
