// A Bezier piece of a trim curve, with points (u, v) or (uw, vw, w), and the two ways to cut it:
// where it crosses an iso-parameter line, and where it turns back in u or v.
//
// A cut is snapped, so that the halves meet exactly on the line or stay monotone up to the turn.
// Leg i of the control polygon joins points i and i + 1.
#pragma once

#include "nurbs/core/NuBasisUniBez.h"

class VekNuBasisTrim : public VekNuBasisUniBez {
 public:
  using Half = std::unique_ptr<VekNuBasisTrim>;

  // Walks the control points from `index` on against the line where coordinate `dir` is c. Gives 0
  // and the first leg that crosses or touches it; or, with `index` -1, the side (-1 below, 1 above)
  // on which they all lie.
  int compare_iso(Vek_nu_uv_dir dir, float c, int& index) const;

  // f = coordinate `dir` minus c, as a scalar piece with this piece's weights.
  void get_coord_values(Vek_nu_uv_dir dir, float c, VekNuBasisTrim& f) const;

  // A zero of this scalar piece, sought from leg `index`. It need not be the first one.
  bool find_root(int index, float& t) const;

  // Each searches and cuts; without a cut the halves are left alone.
  bool split(Vek_nu_uv_dir dir, int index, float c, Half& left, Half& right) const;
  bool find_extreme_within(int index, bool check_u, bool check_v, Half& left, Half& right) const;

  // The snapped cuts themselves, at a parameter already known.
  void cut_on_line(Vek_nu_uv_dir dir, float t, float c, Half& left, Half& right) const;
  void cut_at_extreme(Vek_nu_uv_dir dir, float t, Half& left, Half& right) const;
};
