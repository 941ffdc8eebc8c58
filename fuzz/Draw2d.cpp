// The 2D primitives.
#include "fuzz/Trial.h"

namespace fuzz {
namespace {

// Decoding happens here and drawing only when the returned call runs. The list is made in the
// lambda's capture, so the call itself reads no input.
template <class T>
Call shapesCall(Input& input, VekContext2d& context) {
  const auto value = [&](float low, float high) -> T {
    // Integers go through `integer`, which saturates: casting an infinity, a NaN or 1e20 straight
    // to int32_t is undefined.
    if constexpr (std::is_integral_v<T>) return input.integer(low, high);
    return static_cast<T>(input.number(low, high));
  };
  const auto circle = [&] {
    return Vek_circle_2d<T>{{value(-8, 56), value(-8, 56)},
                            input.below(2),
                            static_cast<typename Vek_circle_2d<T>::Radius>(value(0, 32))};
  };
  const auto arc = [&] {
    // Angles reach two full turns either way, so sweeps beyond a whole circle occur.
    constexpr float kTwoTurns = 4 * std::numbers::pi_v<float>;
    const auto [center, flag, radius] = circle();
    return Vek_arc_2d<T>{center, flag, radius, input.number(-kTwoTurns, kTwoTurns),
                         input.number(-kTwoTurns, kTwoTurns)};
  };
  const auto rectangle = [&] {
    return Vek_rect_2d<T>{value(-8, 56), value(-8, 56), input.byte(), value(-8, 56), value(-8, 56)};
  };
  const auto listOf = [&](auto make) {
    // There are 0 to 3 shapes, so empty lists are tried as well.
    auto list = vek::shapeList(input.array(input.below(4), make));
    list.bbox = input.bbox();
    return list;
  };

  // Arcs take three of the five values.
  switch (input.below(5)) {
    case 0: return [&context, list = listOf(rectangle)] { context.multiRectangle(list); };
    case 1: return [&context, list = listOf(circle)] { context.multiCircle(list); };
    default: return [&context, list = listOf(arc)] { context.multiArc(list); };
  }
}

// Anchor, offset and text are read before the switch, so each case starts from the same place in
// the input, whether or not it uses them.
Call anchoredCall(Input& input, VekContext2d& context) {
  const Vek_pt_f2d anchor{input.number(-8, 56), input.number(-8, 56)};
  const Vek_pt_f3d offset = input.vector(16);
  const void* text = input.text(context);
  switch (input.below(4)) {
    case 0: return [=, &context] { context.strokeText(text, anchor, {offset, {0, -1, 0}}); };
    case 1: return [=, &context] { context.annotationText(text, anchor, {offset.x, offset.y}); };
    case 2:
      return cachedCall(input, context, [=, &context](VekGcache& cache) {
        cache.cacheStrokeText(&context, static_cast<const char*>(text), anchor);
      });
    default:
      // `part` is decoded when the lambda is made. It is null about half the time, and also once
      // the bytes have run out.
      return [=, &context, part = input.chance() ? input.kept(input.rectangle()) : nullptr] {
        VekRaster source(20, 12);
        context.image(anchor, source, part);
      };
  }
}

Call decode(Input& input, VekContext2d& context) {
  // The first three cases differ only in coordinate type. Half of the values go to the calls
  // shared with 3D.
  switch (input.below(8)) {
    case 0: return shapesCall<float>(input, context);
    case 1: return shapesCall<int32_t>(input, context);
    case 2: return shapesCall<double>(input, context);
    case 3: return anchoredCall(input, context);
    default: return commonCall(input, context);
  }
}

}  // namespace

void draw2d(std::span<const uint8_t> bytes) {
  Input input(bytes);
  runTrial<VekContext2d>(input, decode);
}

}  // namespace fuzz
