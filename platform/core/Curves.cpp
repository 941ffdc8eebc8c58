// A step count comes from one number for the whole list: the radius of a circle that runs as fast,
// and bends as much, as the worst place of the list's worst shape.
#include "vek/Curves.h"

#include "vek/ShapeFrame.h"

namespace {

using vek::ApproxSpace;

// Turns the largest radius into a number of table points, one more than the chords of a full turn.
// For a chord length limit of 10 on a radius of 100, the sine is 0.05 and the angle about 0.1, so
// 63 chords and 64 points.
uint32_t stepsForRadius(const VekContext& context, double radius) {
  // Relies on the order of the enumeration: the types up to LengthPixels limit a chord's length,
  // the later ones its distance from the arc.
  const bool limitsLength = context.curveApproxType <= Vek_curve_approx::LengthPixels;
  // A radius of 0 with a positive limit gives infinity, which the cap on the sine turns into the
  // coarsest step. An infinite radius gives 0, thus an angle of 0 and as many steps as allowed.
  const double limit = std::max(context.curveApproxValue / radius, 0.0);

  // On the unit circle, the chord of an angle a is 2 sin(a/2) long and 2 sin^2(a/4) from its arc.
  const double sine = std::min(limitsLength ? limit / 2 : std::sqrt(limit / 2), 1.0);
  const double angle = std::asin(sine) * (limitsLength ? 2 : 4);
  const uint32_t steps =
      angle > 0 ? vek::saturate<uint32_t>(std::ceil(vek::kTurn / angle) + 1) : UINT32_MAX;
  // The minimum is applied last, so it wins if the two limits contradict each other.
  return std::max(std::min(steps, context.curveMaxSteps), context.curveMinSteps);
}

// The one routine behind all. A radius that is not a number counts for nothing.
template <template <class> class Record, class List, class RadiusOf>
uint32_t stepsForList(const VekContext& context, const List& list, RadiusOf radiusOf) {
  // Stays 0 for an empty list, which then gets the fewest steps.
  double largest = 0;
  vek::withRecords<Record>(list, [&](auto shapes) {
    // The order of the arguments matters: std::max returns its first when the comparison fails, so
    // a NaN in second place is ignored.
    for (const auto& shape : shapes) largest = std::max<double>(largest, radiusOf(shape));
  });
  return stepsForRadius(context, largest);
}

// Of the ellipse u cos t + v sin t.
double majorRadius(Vek_pt_d3d u, Vek_pt_d3d v) {
  // The root of the larger eigenvalue of the matrix of dot products, so u and v need not be
  // perpendicular. For u = (3, 0, 0) and v = (0, 4, 0) it is 12.5 + 3.5 = 16, and the radius 4.
  const double uu = vek::dot(u, u), vv = vek::dot(v, v);
  return std::sqrt((uu + vv) / 2 + std::hypot((uu - vv) / 2, vek::dot(u, v)));
}

// About the image of its centre, the image of an ellipse is q(t) / w(t) with q an ellipse again.
// Its speed and its bending are at most |q| w0 / w^2, where w0 is the centre's w.
double projectedRadius(Vek_pt_d3d center, Vek_pt_d3d u, Vek_pt_d3d v, const vek::Matrix& matrix) {
  const vek::Row c = vek::Row{center.x, center.y, center.z, 1} * matrix;
  // The 0 in fourth place keeps the translation out of the axes; only the centre is moved by it.
  const vek::Row a = vek::Row{u.x, u.y, u.z, 0} * matrix, b = vek::Row{v.x, v.y, v.z, 0} * matrix;
  // Along the ellipse w swings about the centre's by at most hypot(a[3], b[3]). With a centre at
  // 10 and axes of 3 and 4 it never falls below 5.
  const double leastW = std::abs(c[3]) - std::hypot(a[3], b[3]);
  if (leastW <= 0) return INFINITY;  // it reaches the plane of the eye

  // Takes out the part of each axis that only follows the centre's image as w changes. The z is 0
  // because depth does not show in the outline.
  const auto aboutCenter = [&c](const vek::Row& axis) {
    return Vek_pt_d3d{axis[0] - c[0] / c[3] * axis[3], axis[1] - c[1] / c[3] * axis[3], 0};
  };
  // Dividing by the least w gives an upper bound, so steps may be too many but not too few.
  // Without perspective, with w = 1 throughout, the factor is 1 and the plain major radius
  // remains.
  return majorRadius(aboutCenter(a), aboutCenter(b)) * std::abs(c[3]) / (leastW * leastW);
}

void keepQuiet(size_t /*direction*/) {}

template <template <class> class Record, class List>
uint32_t modelSteps(const VekContext& context, VekViewGrp3dItf& view, const List& list,
                    ApproxSpace space) {
  const VekTransform* toSpace = space == ApproxSpace::Vdc ? view.getVmTrans() : view.getDvmTrans();
  return stepsForList<Record>(context, list, [&](const auto& shape) {
    const auto frame = vek::frameOf(shape.plane, keepQuiet);
    // A shape whose plane yields no frame adds nothing to the count; addEllipticalArc leaves such
    // an arc out too.
    if (!frame) return 0.0;
    const auto ellipse = vek::ellipseOf(shape, *frame);
    const Vek_pt_d3d u = vek::inPrecision<double>(ellipse.u) * ellipse.radius;
    const Vek_pt_d3d v = vek::inPrecision<double>(ellipse.v) * ellipse.radius;
    // In model space no matrix is applied, so `toSpace` goes unused.
    if (space == ApproxSpace::Model) return majorRadius(u, v);
    return projectedRadius(vek::inPrecision<double>(ellipse.center), u, v, toSpace->matrix());
  });
}

template <template <class> class Record, class List>
uint32_t annotationSteps(VekContext3d& context, const List& list) {
  const bool inPixels = vek::spaceOf(context.curveApproxType) == ApproxSpace::Pixels;
  const vek::Matrix size =
      inPixels ? context.viewGroup.getAnnotSizeTrans()->matrix() : vek::Matrix{};
  // Only the scales along x and y count, and their signs do not. With scales of 2 and -3, a circle
  // of radius 5 counts as max(10, 15) = 15.
  const auto longer = [&size](double alongX, double alongY) {
    return std::max(std::abs(alongX * size[0][0]), std::abs(alongY * size[1][1]));
  };
  return stepsForList<Record>(context, list, [&](const auto& shape) {
    if constexpr (std::is_same_v<List, Vek_ell_list>) {
      return longer(shape.a, shape.b);
    } else {
      return longer(shape.radius, shape.radius);
    }
  });
}

void fillTurn(float* cosines, float* sines, long n, double step) {
  for (long k = 0; k < n; ++k) {
    // Each angle is multiplied out from k, so rounding errors do not add up along the table.
    const double angle = static_cast<double>(k) * step;
    cosines[k] = static_cast<float>(std::cos(angle));
    sines[k] = static_cast<float>(std::sin(angle));
  }
}

template <class Real>
void addEllipticalArc(const Vek_ell_3d<Real>& arc, const vek::ArcTable& table,
                      Vek_arc_fill_style fill, vek::OwnedLists& out) {
  const auto frame = vek::frameOf(arc.plane, keepQuiet);
  const auto angles = vek::ArcAngles<Real>::of(arc.start_angle, arc.stop_angle);
  // Leaves before beginList, so a bad arc produces no empty list, and `out` may hold fewer lists
  // than there were arcs.
  if (!frame || !angles) return;
  out.beginList();
  out.addFacet(&frame->normal);
  vek::ellipseOf(arc, *frame).trace(table, *angles, fill, arc.flag, [&](Vek_pt_flag_f3d point) {
    out.addPoint(&point, sizeof point);
  });
}

}  // namespace

uint32_t VekiUtWcArcApprox(VekContext3d* context, VekViewGrp3dItf* view, const Vek_arc_list* arcs) {
  return modelSteps<Vek_arc_3d>(*context, *view, *arcs, ApproxSpace::Model);
}

uint32_t VekiUtVdcArcApprox(VekContext3d* context, VekViewGrp3dItf* view,
                            const Vek_arc_list* arcs) {
  return modelSteps<Vek_arc_3d>(*context, *view, *arcs, ApproxSpace::Vdc);
}

uint32_t VekiUtDcArcApprox(VekContext3d* context, VekViewGrp3dItf* view, const Vek_arc_list* arcs) {
  return modelSteps<Vek_arc_3d>(*context, *view, *arcs, ApproxSpace::Pixels);
}

uint32_t VekiUtWcCircleApprox(VekContext3d* context, VekViewGrp3dItf* view,
                              const Vek_circle_list* circles) {
  return modelSteps<Vek_circle_3d>(*context, *view, *circles, ApproxSpace::Model);
}

uint32_t VekiUtVdcCircleApprox(VekContext3d* context, VekViewGrp3dItf* view,
                               const Vek_circle_list* circles) {
  return modelSteps<Vek_circle_3d>(*context, *view, *circles, ApproxSpace::Vdc);
}

uint32_t VekiUtDcCircleApprox(VekContext3d* context, VekViewGrp3dItf* view,
                              const Vek_circle_list* circles) {
  return modelSteps<Vek_circle_3d>(*context, *view, *circles, ApproxSpace::Pixels);
}

uint32_t VekiUtAnnArcApprox(VekContext3d* context, const Vek_arc_list* arcs) {
  return annotationSteps<Vek_arc_annot>(*context, *arcs);
}

uint32_t VekiUtAnnCircleApprox(VekContext3d* context, const Vek_circle_list* circles) {
  return annotationSteps<Vek_circle_annot>(*context, *circles);
}

uint32_t VekiUtAnnEllArcApprox(VekContext3d* context, const Vek_ell_list* arcs) {
  return annotationSteps<Vek_ell_annot>(*context, *arcs);
}

// Both ends are in the table, hence n - 1 steps; n must be at least 2. With n = 5 the step is a
// quarter turn, floats 0 to 4 are the cosines, 5 to 9 the sines, and the last point repeats the
// first.
void VekiUtCalcSingleCircle(float* table, long n) {
  fillTurn(table, table + n, n, vek::kTurn / static_cast<double>(n - 1));
}

// Needs room for 4n floats: the cosines twice, then the sines twice. An arc that starts at any k
// below n can thus read n entries on without wrapping its index.
void VekiUtCalcDoubleCircle(float* table, long n, float step) {
  float *cosines = table, *sines = table + 2 * n;
  fillTurn(cosines, sines, n, step);
  std::copy_n(cosines, n, cosines + n);
  std::copy_n(sines, n, sines + n);
}

// Turns all the arcs into polylines with one shared table, fine enough for the worst of them. On
// success `facets` points into `out`, so it is good only while `out` is left alone.
bool VekiUtMellaToPline(VekContext3d* context, VekViewGrp3dItf* view, const Vek_ell_list* arcs,
                        vek::OwnedLists* out, Vek_facet_list* facets) {
  const vek::ArcTable table(vek::stepCount(*context, [&](ApproxSpace space) {
    return modelSteps<Vek_ell_3d>(*context, *view, *arcs, space);
  }));
  out->reset(Vek_pt_flag_f3d::kType, 0, Vek_facet_type::Normal);
  vek::withRecords<Vek_ell_3d>(*arcs, [&](auto records) {
    for (const auto& arc : records) addEllipticalArc(arc, table, context->arcFillStyle, *out);
  });
  // Without a list there is no first facet to point to, so `facets` stays untouched.
  if (out->empty()) return false;

  // The lists' facets, one each, lie one after another.
  *facets = {Vek_facet_type::Normal, out->size(), out->facetLists().front().facets};
  return true;
}
