/*
 * Packs reference splines into the float arrays and raw-pointer records that the tessellator
 * reads. The constructors fill in the geometry, setColors() and addLoop() add the optional parts,
 * and data() gathers pointers to whatever is present at that moment. The arrays live in the
 * RecordStorage base, which is built before the records' own fields, so their initialisers can
 * already call keep().
 */
#include "tests/support/NurbsRecords.h"

#include <algorithm>

namespace test {
namespace {

int32_t numKnots(const SplineBasis& basis) { return static_cast<int32_t>(basis.knots.size()); }

// Maps the second knot to 0 and the last but one to 1, so the outermost knots may fall outside: 0
// 1 2 3 4 becomes -0.5 0 0.5 1 1.5. Those two knots must differ.
std::vector<float> normalizedKnots(const SplineBasis& basis) {
  const double low = basis.fromNormalized(0);
  const double high = basis.fromNormalized(1);
  std::vector<float> knots;
  for (float knot : basis.knots) knots.push_back(static_cast<float>((knot - low) / (high - low)));
  return knots;
}

template <class T>
T* addressOrNull(std::optional<T>& value) {
  return value ? &*value : nullptr;
}

}  // namespace

// Coordinates are sent multiplied by their weight: (2, 4, 6) with weight 0.5 is packed as 1, 2, 3,
// 0.5. One weight other than 1 gives every point a fourth float, or a third in 2D.
Vek_pt_list RecordStorage::keep(const std::vector<ControlPoint>& points, int dimension) {
  const bool rational = std::ranges::any_of(points, [](auto& point) { return point.weight != 1; });
  std::vector<float> packed;
  for (const auto& [position, weight] : points) {
    packed.push_back(static_cast<float>(position.x * weight));
    packed.push_back(static_cast<float>(position.y * weight));
    if (dimension == 3) packed.push_back(static_cast<float>(position.z * weight));
    if (rational) packed.push_back(static_cast<float>(weight));
  }
  packed.shrink_to_fit();  // so that the sanitizer sees a read past the end
  const Vek_pt_type type = dimension == 3 ? Vek_pt_f3d::kType : Vek_pt_f2d::kType;
  return {type.with(Vek_pt_type::kW, rational), nullptr, static_cast<uint32_t>(points.size()), 0,
          keep(std::move(packed))};
}

Vek_color_homogeneous* RecordStorage::keepAsColors(const std::vector<ControlPoint>& points) {
  auto& colors = colors_.emplace_back();
  for (const auto& [position, weight] : points) {
    const Vec3d color = position * weight;
    colors.push_back({static_cast<float>(color.x), static_cast<float>(color.y),
                      static_cast<float>(color.z), static_cast<float>(weight)});
  }
  // Taken only after the last push_back, since growth may move the buffer.
  return colors.data();
}

CurveRecord::CurveRecord(const SplineCurve& spline, int dimension)
    : curve{spline.basis.order, numKnots(spline.basis), keep(spline.basis.knots),
            keep(spline.points, dimension)} {}

void CurveRecord::setColors(const SplineCurve& spline) {
  colors = {spline.basis.order, numKnots(spline.basis), keep(normalizedKnots(spline.basis)),
            keepAsColors(spline.points)};
}

// The result points into this record. An optional field that is set later is missing from it until
// data() is called again.
VekNurbsCurveData CurveRecord::data() {
  return {&curve, addressOrNull(range), addressOrNull(colors)};
}

SurfaceRecord::SurfaceRecord(const SplineSurface& spline)
    : surface{spline.u.order,     spline.v.order,       numKnots(spline.u),    keep(spline.u.knots),
              numKnots(spline.v), keep(spline.v.knots), keep(spline.points, 3)} {}

std::span<Vek_trim_curve> SurfaceRecord::addLoop(const std::vector<SplineCurve>& curves,
                                                 TrimStyle style) {
  auto& records = trimCurves_.emplace_back();
  for (const auto& [basis, points] : curves) {
    const Vek_bounds_f1d whole{static_cast<float>(basis.start()), static_cast<float>(basis.end())};
    records.push_back({basis.order, numKnots(basis), keep(basis.knots), whole, keep(points, 2),
                       style.visible, style.approxType, style.approxValue});
  }
  // Earlier loops' records stay put because trimCurves_ is a deque. loops_ is a vector and may
  // move as it grows, so loopList_ has to be set again after each addition.
  loops_.push_back({static_cast<uint32_t>(records.size()), records.data()});
  loopList_ = {static_cast<uint32_t>(loops_.size()), loops_.data()};
  return records;
}

void SurfaceRecord::setColors(const SplineSurface& spline) {
  colors = {spline.u.order,
            spline.v.order,
            numKnots(spline.u),
            keep(normalizedKnots(spline.u)),
            numKnots(spline.v),
            keep(normalizedKnots(spline.v)),
            keepAsColors(spline.points)};
}

VekNurbsSurfData SurfaceRecord::data() {
  return {&surface, loops_.empty() ? nullptr : &loopList_, addressOrNull(hint),
          addressOrNull(colors), addressOrNull(dataSplines)};
}

std::vector<std::string> takeReportCodes(VekSysState& system) {
  std::vector<std::string> codes;
  for (const VekErrorReport& report : system.reports) codes.push_back(report.code);
  system.reports.clear();
  return codes;
}

}  // namespace test
