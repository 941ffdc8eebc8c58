// NURBS curves in both dimensions, and surfaces with their trim loops, hints and colours.
//
// Orders, counts and knots mostly agree, or nothing would get past the input checks.
#include "fuzz/Trial.h"

namespace fuzz {
namespace {

// One direction of a curve or surface. `order` is what the library is told and may disagree with
// the other two members on purpose. `knots` is a view and owns nothing, so the input it was made
// from has to outlive it.
struct Basis {
  int32_t order = 0;
  uint32_t numPoints = 0;
  std::span<float> knots;

  int32_t numKnots() const { return static_cast<int32_t>(knots.size()); }
};

// The knots run from 0 to 1 unless they are spoilt.
Basis basis(Input& input, uint32_t mostSpans) {
  // Usually 2 to 4, but one time in 24 anything from 0 to 26.
  const uint32_t order = input.chance(24) ? input.below(27) : 2 + input.below(3);
  const uint32_t spans = 1 + input.below(mostSpans), numPoints = order + spans - 1;
  const bool clamped = !input.chance(4);
  // Starting at 1 - order puts the right number of knots before the first span. For order 3 and 2
  // spans there are 4 points and 7 knots: the even values -1, -0.5, 0, 0.5, 1, 1.5, 2 are clamped
  // to 0, 0, 0, 0.5, 1, 1, 1.
  int32_t next = 1 - static_cast<int32_t>(order);
  float last = 0;
  // One time in 40 a knot is missing. The `min` matters for order 0 with one span, where the count
  // is 0 and taking one away would wrap.
  const auto knots = input.array(numPoints + order - input.chance(40) * std::min(order, 1u), [&] {
    const float even = static_cast<float>(next++) / static_cast<float>(spans);
    const uint32_t spoil = input.byte();
    // A fresh value may be lower than the one before it and break the ascending order; the next
    // line repeats the last knot instead. `next` has advanced in either case, so later knots
    // return to their even places.
    if (spoil >= 252) return last = input.number(0, 1);
    if (spoil >= 236) return last;
    return last = clamped ? std::clamp(even, 0.0f, 1.0f) : even;
  });
  // One time in 60 the order is replaced only now, so the points and knots still fit the old one.
  return {input.chance(60) ? input.integer(-2, 6) : static_cast<int32_t>(order), numPoints, knots};
}

// `place(i)` gives a control point before it is weighted.
template <class Place>
Vek_pt_list controlPoints(Input& input, uint32_t dimension, uint32_t count, Place place) {
  const bool rational = input.chance(3);
  // Now and then the list has an arbitrary type and may be one point short. `count > 0` is tested
  // first, so 0 cannot wrap.
  if (input.chance(40))
    return input.points(input.pointType(2 + input.below(2)), count - (count > 0 && input.chance()));
  std::vector<float> words;
  for (uint32_t i = 0; i < count; ++i) {
    const Vek_pt_f3d point = place(i);
    // Rational points are stored multiplied by their weight, with the weight after them: (2, 4)
    // with weight 2 becomes 4, 8, 2.
    const float weight = rational ? input.number(1, 3) : 1;
    words.insert(words.end(), {point.x * weight, point.y * weight});
    if (dimension == 3) words.push_back(point.z * weight);
    if (rational) words.push_back(weight);
  }
  // `words` is a local vector, so its contents are copied into an array from the input, whose
  // pointer is what the list returns.
  size_t next = 0;
  // The type has to match the words written for each point: the dimension, plus one when rational.
  const Vek_pt_type type =
      Vek_pt_type{dimension}.with(Vek_pt_type::kFloat).with(Vek_pt_type::kW, rational);
  return {type, nullptr, count, 0, input.array(words.size(), [&] { return words[next++]; }).data()};
}

// As many colours as the order and the knots promise.
Vek_color_homogeneous* controlColors(Input& input, const Basis& u, int32_t rows = 1) {
  // Knots minus order is the number of control points: 7 knots of order 3 need 4 colours in each
  // row. An order above the knot count gives 0 rather than a negative count, and 64 bits keep the
  // product from overflowing.
  const auto count =
      static_cast<size_t>(std::max<int64_t>(int64_t{u.numKnots()} - u.order, 0) * rows);
  return input.array(count,
                     [&] {
                       return Vek_color_homogeneous{1, 0.5f, 0, input.number(1, 2)};
                     })
      .data();
}

Basis colorBasis(Input& input) {
  Basis colors = basis(input, 2);
  // Keeps knots minus order from being negative and rules out negative orders, so the counts
  // derived from it for the colours hold.
  colors.order = std::clamp(colors.order, 0, colors.numKnots());
  return colors;
}

// Displays a cache, perhaps also in the other dimension, moves the model, and displays it again.
template <class Context, class Record>
Call redisplayedCall(Input& input, Context& context, Record record) {
  // Everything that depends on the input is read here or in the capture of `moved`, so the call
  // can run later without reading bytes.
  const auto mode = input.choice<Vek_gcache_nurbs_mode>(4);
  const bool elsewhere = input.chance(4), tested = input.chance();
  return [=, &context, moved = input.matrix(0.5f)] {
    VekGcache cache(*context.sysState);
    // Recorded once and displayed at least three times. The second display repeats the first under
    // an unchanged model transform, and the last uses the moved one, so whatever the cache
    // retained is used both where it still fits and where it may not.
    record(cache, mode);
    context.displayGcache(cache);
    if (elsewhere) displayInOtherDimension(context, cache, tested);
    context.displayGcache(cache);
    context.setModelTransform(moved);
    context.displayGcache(cache);
  };
}

template <class Context>
Call curveCall(Input& input, Context& context) {
  // Control points reach 60 units in 2D and 1.5 in 3D.
  const bool flat = context.dimension == vek::Dimension::Two;
  const Basis t = basis(input, 5);
  const Vek_pt_list points = controlPoints(
      input, flat ? 2 : 3, t.numPoints, [&](uint32_t) { return input.vector(flat ? 60 : 1.5f); });
  // `data` holds pointers, and the lambdas below copy just those. What they point to is therefore
  // kept by the input instead of living on this stack.
  VekNurbsCurveData data(
      input.kept(Vek_nurbs_curve{t.order, t.numKnots(), t.knots.data(), points}));
  // The second limit's range is reversed so that the fallback is the full range from 0 to 1. The
  // limits are independent, so a range can also run backwards.
  if (input.chance(3))
    data.range = input.kept(Vek_bounds_f1d{input.number(0, 1), input.number(1, 0)});
  if (input.chance(4)) {
    // The colours have a basis of their own, whose order and knots need not match those of the
    // curve.
    const Basis c = colorBasis(input);
    data.colorSpline = input.kept(
        Vek_curve_color_spline{c.order, c.numKnots(), c.knots.data(), controlColors(input, c)});
  }
  if (input.chance())
    return [=, &context] { context.nurbsCurve(*data.curve, data.range, data.colorSpline); };
  return redisplayedCall(input, context, [=, &context](VekGcache& cache, auto mode) {
    cache.cacheNurbsCurve(&context, data, mode);
  });
}

// A closed curve around a centre, or through any points at all.
Vek_trim_curve trimCurve(Input& input, bool hole) {
  const Basis t = basis(input, 7);
  const Vek_pt_f2d center{hole ? input.number(0.25f, 0.75f) : 0.5f,
                          hole ? input.number(0.25f, 0.75f) : 0.5f};
  const bool wild = input.chance(3), closed = !input.chance(16);
  Vek_pt_f3d first;
  const Vek_pt_list points = controlPoints(input, 2, t.numPoints, [&](uint32_t i) {
    // The last point repeats the stored first one, because the cosine and sine of a full turn need
    // not round to exactly the values at 0, and the random radius would differ as well.
    if (closed && i > 0 && i + 1 == t.numPoints) return first;
    // Holes run the opposite way round from the outer loop.
    const float angle = (hole ? -2 : 2) * std::numbers::pi_v<float> * static_cast<float>(i) /
                        static_cast<float>(t.numPoints - 1);
    // Outer points lie 0.3 to 0.5 from the middle of the unit square, and holes are 0.1 to 0.2 in
    // radius.
    const float radius = hole ? input.number(0.1f, 0.2f) : input.number(0.5f, 0.3f);
    const Vek_pt_f3d point =
        wild ? Vek_pt_f3d{input.number(0, 1), input.number(0, 1)}
             : Vek_pt_f3d{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
    return i == 0 ? first = point : point;
  });

  // A fixed count is work that the caller asks for, so it is small or makes no sense.
  const auto approx = input.choice<Vek_trim_curve_approx>(2);
  float value = input.number(0, approx == Vek_trim_curve_approx::Adaptive ? 1 : 8);
  // Values such as 3e4 or 3e9 become 32. Those from 1e10 up, infinity and NaN are left alone; NaN
  // fails both comparisons.
  if (value > 32 && value < 1e10f) value = 32;
  const Vek_bounds_f1d range = input.chance(16)
                                   ? Vek_bounds_f1d{input.number(0, 1), input.number(1, 0)}
                                   : Vek_bounds_f1d{0, 1};
  return {t.order, t.numKnots(), t.knots.data(), range, points, input.chance(), approx, value};
}

Vek_trim_loop_list* trimLoops(Input& input) {
  uint32_t made = 0;
  const auto loops = input.array(input.below(4), [&] {
    // The first loop is the outer one and any later ones are holes.
    const bool hole = made++ > 0;
    // A loop is normally a single closed curve; one time in 16 it has 0 to 2 curves, so empty
    // loops occur.
    const auto curves =
        input.array(input.chance(16) ? input.below(3) : 1, [&] { return trimCurve(input, hole); });
    return Vek_trim_loop{static_cast<uint32_t>(curves.size()), curves.data()};
  });
  return input.kept(Vek_trim_loop_list{static_cast<uint32_t>(loops.size()), loops.data()});
}

Vek_nurbs_surf_simple_geom* hint(Input& input) {
  // The shape is decoded without looking at the surface, so a hint may contradict the geometry it
  // comes with.
  Vek_nurbs_surf_simple_geom shape{.type = input.choice<Vek_nurbs_surf_type>(5)};
  const Vek_pt_f3d at = input.vector(), axis = input.vector();
  const float size = input.number(0, 2);
  const int32_t outward = input.chance();
  // All parts were read above, so each type uses up the input alike. Types outside the three named
  // cases, unknown ones included, are filled in as flat.
  switch (shape.type) {
    case Vek_nurbs_surf_type::Cylinder: shape.cylinder = {at, axis, size, outward}; break;
    case Vek_nurbs_surf_type::Cone: shape.cone = {at, axis, size, outward}; break;
    case Vek_nurbs_surf_type::Sphere: shape.sphere = {at, size, outward}; break;
    default: shape.flat = {{at.x, at.y, at.z}, {axis.x, axis.y, axis.z}}; break;
  }
  return input.kept(shape);
}

// A sheet with bumps, which may be flat, pinched to a pole or rolled into a tube.
Vek_nurbs_surf* surface(Input& input) {
  const Basis u = basis(input, 3), v = basis(input, 3);
  const bool pole = input.chance(5), tube = input.chance(5), flat = input.chance(5),
             wild = input.chance(5);
  const Vek_pt_list points = controlPoints(input, 3, u.numPoints * v.numPoints, [&](uint32_t i) {
    // Points are stored row by row, with u running fastest.
    const uint32_t column = i % u.numPoints, row = i / u.numPoints;
    // The pole is tested first, so it holds for wild surfaces too: the whole first row falls on
    // one point.
    if (pole && row == 0) return Vek_pt_f3d{0, -1, 0};
    if (wild) return input.vector();
    const auto along = [](uint32_t k, uint32_t count) {
      // Spreads 0 to count - 1 evenly over -1 to 1: with 5 points, k = 1 gives -0.5. The `max`
      // avoids dividing by zero when there is one point, which then lands on -1.
      return 2 * static_cast<float>(k) / static_cast<float>(std::max(count, 2u) - 1) - 1;
    };
    // The last column takes the angle of the first, -pi instead of pi, so both get identical sines
    // and cosines and the tube's seam closes exactly.
    const float x = along(column, u.numPoints), y = along(row, v.numPoints),
                turn = std::numbers::pi_v<float> * (x == 1 ? -1 : x);
    return tube ? Vek_pt_f3d{std::sin(turn), y, std::cos(turn)}
                : Vek_pt_f3d{x, y, flat ? 0 : input.number(-0.5f, 0.5f)};
  });
  return input.kept(Vek_nurbs_surf{u.order, v.order, u.numKnots(), u.knots.data(), v.numKnots(),
                                   v.knots.data(), points});
}

Call surfaceCall(Input& input, VekContext3d& context) {
  VekNurbsSurfData data(surface(input));
  // Each extra stays null unless its chance comes up, so surfaces are tried with many combinations
  // of them.
  if (input.chance()) data.trimLoops = trimLoops(input);
  if (input.chance(6)) data.hint = hint(input);
  if (input.chance(6)) data.dataSplines = input.kept(Vek_surf_data_spline_list{});
  if (input.chance(6)) {
    // There is a row of colours for each control point in v. `colorBasis` keeps that row count
    // from being negative: 4 colours along u and 3 rows make 12.
    const Basis u = colorBasis(input), v = colorBasis(input);
    data.colorSpline = input.kept(
        Vek_surf_color_spline{u.order, v.order, u.numKnots(), u.knots.data(), v.numKnots(),
                              v.knots.data(), controlColors(input, u, v.numKnots() - v.order)});
  }
  // The same data is either drawn directly or recorded in a cache and displayed from there.
  if (input.chance())
    return [=, &context] {
      context.nurbsSurface(*data.surface, data.trimLoops, data.hint, data.colorSpline,
                           data.dataSplines);
    };
  return redisplayedCall(input, context, [=, &context](VekGcache& cache, auto mode) {
    cache.cacheNurbsSurface(&context, data, mode);
  });
}

Call decode3d(Input& input, VekContext3d& context) {
  // Set while decoding, so it already holds when the returned call runs.
  context.sysState->reportSwitch = !input.chance(8);
  return input.chance(6) ? curveCall(input, context) : surfaceCall(input, context);
}

}  // namespace

void drawNurbs(std::span<const uint8_t> bytes) {
  Input input(bytes);
  // One time in ten the trial is a curve in 2D. An empty input takes the 3D road and ends at a
  // surface, since `chance` is false without bytes.
  if (input.chance(10)) return runTrial<VekContext2d>(input, curveCall<VekContext2d>);
  runTrial<VekContext3d>(input, decode3d);
}

}  // namespace fuzz
