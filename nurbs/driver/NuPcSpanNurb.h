// A curve that is displayed, and the handle by which a geometry cache keeps one.
//
// Construction checks the curve and cuts it into pieces, once. A curve with an error that was not
// recovered from stays a valid object, and never draws anything.
#pragma once

#include "nurbs/driver/NuSpanNurb.h"
#include "nurbs/driver/NuTessGcache.h"
#include "vek/Nurbs.h"

class VekNuPcSpanNurb : public VekNuPcSpan {
 public:
  // `gcache` is the handle's. The points and knots are not referred to afterwards.
  VekNuPcSpanNurb(Vek_nu_gcache_mode mode, VekNuWireGcache* gcache, int order,
                  const VekNuPointArr& points, const VekFloatArr& raw_knots, float umin,
                  float umax);
  ~VekNuPcSpanNurb() override;

  void compile() override;
  void check_input() override;
  virtual void tessellate(Vek_nu_gcache_mode mode, VekNuWireGcache* gcache);

 private:
  VekNuSpanNurb& piece(int index) { return static_cast<VekNuSpanNurb&>(*pieces[index]); }

  bool build(const VekFloatArr& raw_knots);
  void hand_out_caches(Vek_nu_gcache_mode mode, VekNuWireGcache* whole);

  VekNuError::Status status_ = VekNuError::Status::Clear;
  std::vector<std::unique_ptr<VekNuWireGcache>> piece_caches_;
};

class VekNuCurveGcache {
 public:
  // The range is normalised like the knots. Without `keep` nothing is cached, whatever the mode.
  VekNuCurveGcache(Vek_gcache_nurbs_mode mode, int order, const VekNuPointArr& points,
                   const VekFloatArr& raw_knots, float umin, float umax, bool keep);

  void tessellate();

  // The application's, or null. A cached polyline has no colours.
  const Vek_curve_color_spline* color_spline = nullptr;

 private:
  Vek_nu_gcache_mode mode_;
  std::unique_ptr<VekNuWireGcache> wire_gcache_;
  std::unique_ptr<VekNuPcSpanNurb> curve_;  // gone once the whole of it is in the cache
};
