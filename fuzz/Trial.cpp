/*
 * Turns an input's bytes into arguments for drawing calls, and those into closures. The builders
 * decode every value before they return. Their closures hold spans and pointers by value and the
 * context by reference, so the input, which owns the arrays, and the context must both outlive
 * them. Decoding first also lets a trial show the arrays to its state check before it makes the
 * call. Cached drawing records into a local cache on each call, and a final picture tests the
 * system that the calls shared.
 */
#include "fuzz/Trial.h"

namespace fuzz {
namespace {

constexpr uint32_t kDataValues = 3;

Call polygonsCall(Input& input, VekContext& context, Vek_pt_type type) {
  const uint32_t flags = input.below(16);
  // Triangles win when both flags are set. The result is the fewest points that a 2D list may
  // have, so a short list is lengthened to 3 or 4; in 3D the minimum stays 0.
  const uint32_t promised = flags & vek::polygon_flag::kTriangles        ? 3
                            : flags & vek::polygon_flag::kQuadrilaterals ? 4
                                                                         : 0;
  const auto lists = input.lists(type, type.dimension() == 2 ? promised : 0);
  const Vek_facet_list facets = input.facets(lists.size());
  Vek_bbox* bbox = input.bbox();
  if (!input.chance(4))
    return [=, &context] { context.multiSimplePolygon(flags, lists, facets, bbox); };
  const bool asOutlines = input.chance(), filled = input.chance();
  return cachedCall(input, context, [=, &context](VekGcache& cache) {
    asOutlines ? cache.cacheOutlines(&context, lists, facets, filled)
               : cache.cacheSimplePolygons(&context, flags, lists, facets);
  });
}

Call polygonCall(Input& input, VekContext& context, Vek_pt_type type) {
  const auto lists = input.lists(type);
  const Vek_facet_list facet = input.facets(1);
  if (!input.chance(4)) return [=, &context] { context.polygon(lists, facet); };
  return cachedCall(input, context, [=, &context](VekGcache& cache) {
    cache.cachePolygon(&context, facet.facetType, facet.facets, nullptr, lists.size(),
                       lists.data());
  });
}

Call pixelsCall(Input& input, VekContext& context) {
  const auto positions = input.array(input.below(4), [&] {
    return Vek_pt_i2d{input.integer(-5, 60), input.integer(-5, 60)};
  });
  // setMultiPixel gets a bare colour pointer, so there must be one colour for each position.
  const auto colors = input.array(positions.size(), [&] { return input.color(); });
  const uint32_t x = input.word(), y = input.byte();
  return [=, &context] {
    context.setMultiPixel(positions, colors.data());
    context.setPixelRow(x, y, colors);
    context.newFrame();
  };
}

}  // namespace

Vek_pt_type Input::pointType(uint32_t dimension) {
  using enum Vek_pt_type::Bit;
  // Bits 4 and 8 must both be set to give a w. Bit 16 depends on the dimension: set, it makes 2D
  // coordinates integers, but adds normals in 3D. Byte 28 thus gives integers with w in 2D, and
  // floats with w and normals in 3D.
  const uint32_t bits = byte();
  const Vek_pt_type type = Vek_pt_type{dimension}
                               .with(kColor, bits & 1)
                               .with(kFlag, bits & 2)
                               .with(kW, (bits & 12) == 12);
  return dimension == 2 ? type.with(kFloat, !(bits & 16))
                        : type.with(kFloat).with(kNormal, bits & 16).with(kData, bits & 32);
}

// A long list repeats a few decoded points, so that a short input can make one.
Vek_pt_list Input::points(Vek_pt_type type, uint32_t count) {
  constexpr uint32_t kMostDecoded = 23;
  std::vector<uint32_t> words;
  const auto addFloat = [&](float value) { words.push_back(std::bit_cast<uint32_t>(value)); };
  // Integer coordinates go into the same word buffer as their two's complement bits, so -1 becomes
  // 0xffffffff.
  const auto addCoordinate = [&](float low, float high) {
    type.isFloat() ? addFloat(number(low, high))
                   : words.push_back(static_cast<uint32_t>(integer(low, high)));
  };
  for (uint32_t i = 0; i < std::min(count, kMostDecoded); ++i) {
    for (uint32_t k = 0; k < type.dimension(); ++k)
      type.dimension() == 2 ? addCoordinate(-8, 56) : addCoordinate(-1.25f, 1.25f);
    if (type.hasW()) addCoordinate(2, -0.5f);
    for (int k = 0; k < 3 * type.hasColor(); ++k) addFloat(number(0, 1));
    for (int k = 0; k < 3 * type.hasNormal(); ++k) addFloat(number(-1, 1));
    if (type.hasFlag()) words.push_back(byte());
    for (uint32_t k = 0; k < kDataValues * type.hasData(); ++k) addFloat(number(-2, 2));
  }
  // The size is in words. At six words a point, 100 points need 600, filled by cycling through the
  // 138 words of the 23 decoded points. The words pushed for a point must add up to the layout's
  // size, or the repeats would drift out of step. For a count of 0 the lambda never runs, so the
  // modulo never meets an empty buffer.
  const size_t size = count * vek::PointLayout(type, kDataValues).size / sizeof(uint32_t);
  size_t next = 0;
  return {type, nullptr, count, kDataValues,
          array(size, [&] { return words[next++ % words.size()]; }).data()};
}

// So does a long list of lists.
std::span<Vek_pt_list> Input::lists(Vek_pt_type type, uint32_t fewestPoints) {
  const bool many = chance(64);
  // Adding `many` ensures at least one list to repeat; without it the modulo below could divide by
  // zero.
  const auto few = array(below(4) + many, [&] {
    return points(type, std::max(many ? below(8) : pointCount(), fewestPoints));
  });
  size_t next = 0;
  return many ? array(400 + byte(), [&] { return few[next++ % few.size()]; }) : few;
}

Vek_facet_list Input::facets(size_t count) {
  Vek_facet_list list{static_cast<Vek_facet_type>(below(4)), static_cast<uint32_t>(count)};
  // Only the first five facets are decoded, and the sixth equals the first. When the count is 0
  // both arrays are empty, and the modulo is not reached.
  const auto few = array(std::min<size_t>(count, 5) * list.facetSize() / sizeof(float),
                         [&] { return number(-1, 1); });
  size_t next = 0;
  list.facets = array(count * list.facetSize() / sizeof(float), [&] {
                  return few[next++ % few.size()];
                }).data();
  return list;
}

Vek_bbox* Input::bbox() {
  if (!chance(6)) return nullptr;
  // The corners are decoded independently, so low may exceed high on any axis.
  const Vek_pt_f3d low = vector(40), high = vector(40);
  return kept(Vek_bbox{chance() ? Vek_bbox::Type::Status : Vek_bbox::Type::Box,
                       byte(),
                       {low.x, high.x, low.y, high.y, low.z, high.z}});
}

// The first bound of a pair may exceed the second, as 20 and 5 do, so the rectangle can be
// inverted as well as reach outside the raster.
Vek_bounds_i2d Input::rectangle() {
  return {integer(-8, 24), integer(0, 64), integer(-8, 24), integer(0, 64)};
}

// The context's text flags decide whether the result points to a string or to a Vek_stext_list, so
// they must be set before this is called and still hold when the text is drawn.
const void* Input::text(const VekContext& context) {
  const auto string = [&] {
    const uint32_t length = below(5);
    uint32_t next = 0;
    // The extra element is the terminating zero, so length 0 still gives a valid empty string. A
    // decoded zero byte can end the string earlier.
    return array(length + 1, [&] { return static_cast<char>(next++ < length ? byte() : 0); })
        .data();
  };
  if (!(context.stextFlags & vek::text_flag::kStringList)) return string();
  const auto entries = array(below(3), [&] {
    return Vek_stext_list::Entry{chance(4) ? nullptr : vek_sfont_simplex, string()};
  });
  return kept(Vek_stext_list{static_cast<uint32_t>(entries.size()), entries.data()});
}

// Arrays decoded after this call are not covered, while those of a trial's earlier calls still
// are.
void Input::showArraysTo(test::StateCheck& check) const {
  for (const Array& each : arrays_) check.keep(each.bytes);
}

Call cachedCall(Input& input, VekContext& context, std::function<void(VekGcache&)> record) {
  // Decoded outside the closure, so that repeated calls behave alike. A value of 41 (32 + 8 + 1)
  // decomposes polygons and passes `test` as true to the displays in both dimensions.
  const uint32_t switches = input.byte();
  return [=, &context] {
    VekGcache cache(*context.sysState);
    cache.setDoPolygonDecomp(switches & 1);
    cache.setBypassModelClip(switches & 2);
    cache.decompFillOnly = switches & 4;
    record(cache);
    context.displayGcache(cache, switches & 8);
    if (switches & 32) displayInOtherDimension(context, cache, switches & 8);
    if (switches & 16) context.displayGcache(cache);
  };
}

void displayInOtherDimension(const VekContext& home, VekGcache& cache, bool test) {
  VekRaster raster(Input::kWidth, Input::kHeight);
  // Generic because the two context types differ. The temporary context lives until the whole
  // conditional expression ends, so it outlasts both checks.
  const auto show = [&](auto&& away) {
    const test::CountingRaster counts(away);
    const test::StateCheck state(away);
    away.displayGcache(cache, test);
    EXPECT_EQ(counts.total(), 0);
  };
  home.dimension == vek::Dimension::Two ? show(VekContext3d(*home.sysState, raster))
                                        : show(VekContext2d(*home.sysState, raster));
}

Call commonCall(Input& input, VekContext& context) {
  const Vek_pt_type type = input.pointType(context.dimension == vek::Dimension::Two ? 2 : 3);
  // The default takes 5, 6 and 7, so polygon lists get three of the nine values.
  switch (input.below(9)) {
    case 0:
    case 1: {
      const auto lists = input.lists(type);
      if (!input.chance(8)) return [=, &context] { context.multiPolyline(lists); };
      return cachedCall(input, context,
                        [=, &context](VekGcache& cache) { cache.cachePolylines(&context, lists); });
    }
    case 2: {
      const Vek_pt_list list = input.points(type, input.pointCount());
      if (!input.chance(8)) return [=, &context] { context.multiMarker(list); };
      return cachedCall(input, context,
                        [=, &context](VekGcache& cache) { cache.cacheMarkers(&context, list); });
    }
    case 3:
    case 4: return polygonCall(input, context, type);
    case 8: return pixelsCall(input, context);
    default: return polygonsCall(input, context, type);
  }
}

bool drawsNormally(VekSysState& system) {
  VekRaster raster(9, 9, vek::PipeColorType::Index);
  const auto countOf = [&](uint32_t index) {
    return std::count(raster.pixels.row(0), raster.pixels.row(9), index);
  };

  VekContext2d flat(system, raster);
  flat.surfFrontAttr.color = Vek_color::ofIndex(1);
  flat.polygon(vek::pointList(std::array<Vek_pt_i2d, 4>{{{1, 1}, {8, 1}, {8, 8}, {1, 8}}}));
  // Counted before the patch is drawn, since that covers part of the square. The square spans 1 to
  // 8 but fills pixels 1 to 7, as the far edges are left out.
  const bool flatIsRight = countOf(1) == 7 * 7;

  // A bilinear patch from pixel 1.6 to pixel 6.4.
  VekContext3d solid(system, raster);
  solid.surfFrontAttr.color = Vek_color::ofIndex(2);
  // Two control points of order 2 need four knots; this one span serves both directions.
  float knots[] = {0, 0, 1, 1};
  const Vek_pt_f3d corners[] = {{-0.6f, -0.6f}, {0.6f, -0.6f}, {-0.6f, 0.6f}, {0.6f, 0.6f}};
  Vek_nurbs_surf patch{2, 2, 4, knots, 4, knots, vek::pointList(corners)};
  solid.nurbsSurface(patch);
  // The pixel centres between 1.6 and 6.4 are 2 to 6, five each way.
  return flatIsRight && countOf(2) == 5 * 5;
}

}  // namespace fuzz
