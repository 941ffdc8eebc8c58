// The 3D primitives.
#include "fuzz/Trial.h"
#include "vek/Vector.h"

namespace fuzz {
namespace {

// These four overloads turn a list's type into the matching context method, which lets `callFor`
// be written once for all shapes. Each lambda copies the list but refers to the context, so the
// context must outlive the call.
Call drawList(VekContext3d& context, Vek_arc_list list) {
  return [=, &context] { context.multiArc(list); };
}
Call drawList(VekContext3d& context, Vek_circle_list list) {
  return [=, &context] { context.multiCircle(list); };
}
Call drawList(VekContext3d& context, Vek_rect_list list) {
  return [=, &context] { context.multiRectangle(list); };
}
Call drawList(VekContext3d& context, Vek_ell_list list) {
  return [=, &context] { context.multiEllipticalArc(list); };
}

template <class Real>
Call shapesCall(Input& input, VekContext3d& context) {
  // The coordinates are decoded as floats and widened to `Real`, so both instantiations read the
  // same bytes.
  const auto point = [&] {
    const auto [x, y, z] = input.vector();
    return vek::Point3d<Real>{x, y, z};
  };
  // The parts are independent, so the two leading vectors can be parallel or zero and need not
  // span a plane.
  const auto plane = [&] {
    return Vek_shape_plane<Real>{{point(), point()}, point(), input.chance(), input.chance()};
  };
  const auto size = [&] { return input.number(0, 1); };
  const auto angle = [&] {
    return input.number(-4 * std::numbers::pi_v<float>, 4 * std::numbers::pi_v<float>);
  };
  const auto flag = [&] { return input.byte(); };
  // The type that `make` returns decides the list type, and through it which `drawList` is chosen.
  // The list holds 0 to 2 shapes.
  const auto callFor = [&](auto make) {
    auto list = vek::shapeList(input.array(input.below(3), make));
    list.bbox = input.bbox();
    return drawList(context, list);
  };

  // The first four cases are shapes that carry a plane of their own; the last four are annotation
  // shapes, which have none.
  switch (input.below(8)) {
    case 0:
      return callFor(
          [&] { return Vek_arc_3d<Real>{point(), flag(), plane(), size(), angle(), angle()}; });
    case 1: return callFor([&] { return Vek_circle_3d<Real>{point(), flag(), plane(), size()}; });
    case 2:
      return callFor([&] { return Vek_rect_3d<Real>{point(), flag(), size(), size(), plane()}; });
    case 3:
      return callFor([&] {
        return Vek_ell_3d<Real>{point(), flag(),  plane(), size(),
                                size(),  angle(), angle(), angle()};
      });
    case 4:
      return callFor([&] {
        return Vek_arc_annot<Real>{point(), flag(), size(), angle(), angle()};
      });
    case 5: return callFor([&] { return Vek_circle_annot<Real>{point(), flag(), size()}; });
    case 6: return callFor([&] { return Vek_rect_annot<Real>{point(), flag(), size(), size()}; });
    default:
      return callFor([&] {
        return Vek_ell_annot<Real>{point(), flag(), size(), size(), angle(), angle(), angle()};
      });
  }
}

Call trianglesCall(Input& input, VekContext3d& context) {
  const Vek_pt_list list = input.points(input.pointType(3), input.pointCount());
  const uint32_t flags = input.below(8);
  // A strip of n points has n - 2 triangles. Raising the count to at least 2 first keeps the
  // unsigned subtraction from wrapping: 0 or 1 points give 0 facets, 7 points give 5.
  const Vek_facet_list facets = input.facets(std::max(list.numPts, 2u) - 2);
  // Plain strips and plain lists get three of the eight values each, the two cached forms one
  // each.
  switch (input.below(8)) {
    case 0:
    case 1:
    case 2: return [=, &context] { context.triangleStrip(list, facets); };
    case 3:
      return cachedCall(input, context, [=, &context](VekGcache& cache) {
        // `list` is the lambda's own copy here, so its address is good for as long as the call
        // runs. Capturing by reference would leave it pointing at a local of a function that has
        // returned.
        cache.cacheTriangleLists(&context, flags, {&list, 1});
      });
    case 4:
      return cachedCall(input, context, [=, &context](VekGcache& cache) {
        cache.cacheTriangleStrips(&context, {&list, 1}, {&facets, 1});
      });
    default: return [=, &context] { context.triangleList(flags, list, facets); };
  }
}

Call meshCall(Input& input, VekContext3d& context) {
  const uint32_t rows = input.below(5), columns = input.below(5);
  const Vek_pt_list list = input.points(input.pointType(3), rows * columns);
  // A mesh of 4 rows and 3 columns has 12 points and 3 * 2 = 6 facets. The test keeps 0 - 1 from
  // wrapping in unsigned arithmetic; a single row or column passes it and gives no facets.
  const Vek_facet_list facets =
      input.facets(rows > 0 && columns > 0 ? (rows - 1) * (columns - 1) : 0);
  return [=, &context] { context.quadrilateralMesh(rows, columns, list, facets); };
}

Call anchoredCall(Input& input, VekContext3d& context) {
  const Vek_pt_f3d anchor = input.vector(), offset = input.vector();
  const void* text = input.text(context);
  // Unlike in the 2D version this is not optional, because the accumulate case dereferences it.
  Vek_bounds_i2d* part = input.kept(input.rectangle());
  switch (input.below(5)) {
    case 0: return [=, &context] { context.strokeText(text, anchor, {offset, {0, 1, 0}}); };
    case 1: return [=, &context] { context.annotationText(text, anchor, offset); };
    case 2:
      return cachedCall(input, context, [=, &context](VekGcache& cache) {
        cache.cacheStrokeText(&context, static_cast<const char*>(text), anchor);
      });
    case 3:
      return [=, &context] {
        VekRaster source(20, 12);
        context.image(anchor, source, part);
      };
    default:
      // This changes the device while decoding, before the returned call runs.
      context.device->has48BitAccumulation = input.chance();
      // Only the lower corner of this rectangle is used, as the second position given to
      // `accumulate`.
      return [=, &context, corner = input.rectangle()] {
        // Clearing first gives the accumulation known contents to add to. The anchor's coordinates
        // double as the clear values.
        context.clearAccumulation({anchor.x, anchor.y, anchor.z});
        context.accumulate(*part, {corner.xmin, corner.ymin}, offset.x, offset.y,
                           vekDisplayedBuffer);
      };
  }
}

Call decode(Input& input, VekContext3d& context) {
  // Triangles get three of twelve values and the shared calls five. Shapes come in float and
  // double but not in int32_t, as 2D has them.
  switch (input.below(12)) {
    case 0: return shapesCall<float>(input, context);
    case 1: return shapesCall<double>(input, context);
    case 2: return anchoredCall(input, context);
    case 3: return meshCall(input, context);
    case 4:
    case 5:
    case 6: return trianglesCall(input, context);
    default: return commonCall(input, context);
  }
}

}  // namespace

void draw3d(std::span<const uint8_t> bytes) {
  Input input(bytes);
  runTrial<VekContext3d>(input, decode);
}

}  // namespace fuzz
