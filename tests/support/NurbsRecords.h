// The core's NURBS records, built from the reference splines, and ways to draw them.
//
// A record owns the arrays that it points to, so it cannot be copied. Its fields are public: a test
// of bad input spoils them after construction.
#pragma once

#include <deque>
#include <optional>

#include "nurbs/driver/Nurbs.h"
#include "tests/support/Splines.h"
#include "vek/Context.h"

namespace test {

// Keeps packed arrays at fixed addresses.
class RecordStorage {
 public:
  RecordStorage() = default;
  RecordStorage(const RecordStorage&) = delete;
  RecordStorage& operator=(const RecordStorage&) = delete;

 protected:
  float* keep(std::vector<float> values) { return floats_.emplace_back(std::move(values)).data(); }
  // Homogeneous when any weight is not 1.
  Vek_pt_list keep(const std::vector<ControlPoint>& points, int dimension);
  // The points' positions, as r, g and b.
  Vek_color_homogeneous* keepAsColors(const std::vector<ControlPoint>& points);

 private:
  std::deque<std::vector<float>> floats_;
  std::deque<std::vector<Vek_color_homogeneous>> colors_;
};

class CurveRecord : RecordStorage {
 public:
  explicit CurveRecord(const SplineCurve& spline, int dimension = 3);

  // The spline's x, y and z are r, g and b. Its knots are mapped to [0, 1] like the curve's.
  void setColors(const SplineCurve& spline);

  VekNurbsCurveData data();

  Vek_nurbs_curve curve;
  std::optional<Vek_bounds_f1d> range;
  std::optional<Vek_curve_color_spline> colors;
};

// How the curves of a trim loop are approximated and shown.
struct TrimStyle {
  Vek_trim_curve_approx approxType = Vek_trim_curve_approx::Fixed;
  float approxValue = 8;
  bool visible = true;
};

class SurfaceRecord : RecordStorage {
 public:
  explicit SurfaceRecord(const SplineSurface& spline);

  // The curves' x and y are the surface's raw u and v. Returns the loop's records.
  std::span<Vek_trim_curve> addLoop(const std::vector<SplineCurve>& curves, TrimStyle style = {});
  void setColors(const SplineSurface& spline);

  VekNurbsSurfData data();

  Vek_nurbs_surf surface;
  std::optional<Vek_nurbs_surf_simple_geom> hint;
  std::optional<Vek_surf_color_spline> colors;
  std::optional<Vek_surf_data_spline_list> dataSplines;

 private:
  std::deque<std::vector<Vek_trim_curve>> trimCurves_;
  std::vector<Vek_trim_loop> loops_;
  Vek_trim_loop_list loopList_;
};

inline VekSwpNurbs nurbsEntry(VekContext2d& context) {
  return {&context, &context.viewGroup, false};
}
inline VekSwpNurbs nurbsEntry(VekContext3d& context) {
  return {&context, &context.viewGroup, true};
}

// Compiles and draws once, straight through the tessellator's entry object.
template <class Context, class Record>
void drawNurbs(Context& context, Record& record) {
  const auto data = record.data();
  VekSwpNurbs entry = nurbsEntry(context);
  entry.setUsrData(&data, Vek_gcache_nurbs_mode::Compiled, false);
  std::is_same_v<Record, CurveRecord> ? entry.tesselateCurv() : entry.tesselateSurf();
}

// A handle such as a geometry cache keeps. The record must outlive it.
template <class Record>
class KeptNurbs {
 public:
  template <class Context>
  KeptNurbs(Context& context, Record& record, Vek_gcache_nurbs_mode mode) {
    const auto data = record.data();
    handle_ = nurbsEntry(context).setUsrData(&data, mode, true);
  }
  KeptNurbs(const KeptNurbs&) = delete;
  KeptNurbs& operator=(const KeptNurbs&) = delete;
  ~KeptNurbs() {
    kIsCurve ? VekSwpNurbs::destroyGcacheCurve(handle_) : VekSwpNurbs::destroyGcacheSurf(handle_);
  }

  template <class Context>
  void display(Context& context) const {
    VekSwpNurbs entry = nurbsEntry(context);
    kIsCurve ? entry.displayGcacheCurve(handle_) : entry.displayGcacheSurf(handle_);
  }

 private:
  static constexpr bool kIsCurve = std::is_same_v<Record, CurveRecord>;
  void* handle_ = nullptr;
};

// The codes reported since the last call, such as "di-134".
std::vector<std::string> takeReportCodes(VekSysState& system);

}  // namespace test
