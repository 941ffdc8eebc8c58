// Scan conversion of one device-space triangle into spans.
//
// With the vertices sorted by y into P0, P1, P2, every span starts at the long edge P0-P2 and runs
// to the upper edge P0-P1 or the lower edge P1-P2, to the right or to the left. Depth, colour and
// texture are channels that ride on that one walk. Differences between vertices are single
// precision, but for the edges' x; slopes and running values are double. The edges' x is worked
// out from their lower ends on the first scanline of each batch and of the lower edge, and stepped
// by addition from there, as the channels are. A span's ends are the columns that swp::FillEdge
// gives, found without its division wherever a bound on the difference shows that they are the
// same.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "common/Failure.h"
#include "raster3d/SpanOutput.h"
#include "raster3d/TextureInterp.h"

namespace {

using swp::FillEdge;
using swp::pixelFloor;

// Stands in for a width of 0.
constexpr float kLeastExtent = 1e-5f;

float nonZero(float extent) { return extent == 0 ? kLeastExtent : extent; }

// Two values abreast: of the long side in lane 0, of the side that ends the span in lane 1.
using Lanes = double __attribute__((vector_size(2 * sizeof(double))));
using WholeLanes = int64_t __attribute__((vector_size(2 * sizeof(int64_t))));

// Adding 1.5 * 2^39 to a number of magnitude below 2^38 rounds it to a multiple of 2^-13, and the
// sum's bits hold it times 2^13, plus those of 1.5 * 2^39, whose low 13 bits are 0.
constexpr int kFractionBits = 13;
constexpr double kFixedShift = 0x1.8p39;
constexpr int64_t kFixedShiftColumns = std::bit_cast<int64_t>(kFixedShift) >> kFractionBits;

// The long side's column, and how far the other side's lies to its right.
struct Columns {
  int64_t start = 0, across = 0;
};

// The columns of the long side and of the upper (`end` 0) or lower side on a row, by FillEdge.
[[gnu::noinline]] Columns exactColumns(const Vek_pt_f3h& p0, const Vek_pt_f3h& p1,
                                       const Vek_pt_f3h& p2, size_t end, double row) {
  const FillEdge side = end == 0 ? FillEdge(p0, p1) : FillEdge(p1, p2);
  const int64_t start = pixelFloor(FillEdge(p0, p2).xAt(row));
  return {start, pixelFloor(side.xAt(row)) - start};
}

// The two sides that bound the spans above P1, or those below it, followed by their slopes: each
// from its upper corner to its lower one, with FillEdge's differences.
class SidePair {
 public:
  SidePair() = default;
  template <class Point>
  [[gnu::always_inline]] SidePair(const Point& upperA, const Point& lowerA, const Point& upperB,
                                  const Point& lowerB)
      : lowerX_{lowerA.x, lowerB.x},
        lowerY_{lowerA.y, lowerB.y},
        slope_(Lanes{double{upperA.x} - lowerA.x, double{upperB.x} - lowerB.x} /
               Lanes{double{upperA.y} - lowerA.y, double{upperB.y} - lowerB.y}) {}

  [[gnu::always_inline]] Lanes xAt(double row) const { return lowerX_ + (row - lowerY_) * slope_; }
  // From one row to the next.
  [[gnu::always_inline]] Lanes step() const { return slope_; }

 private:
  Lanes lowerX_{}, lowerY_{}, slope_{};
};

// The columns of the sides on a row, the floors of their FillEdge::xAt, from their x worked out by
// slope on an earlier row and stepped by it since; false where that cannot tell.
//
// xAt and the earlier row's x are both lower x + (row - lower y) dx / dy with three roundings of at
// most u = 2^-53 each. On a side's own rows |row - lower y| is at most |dy|, so each lies within
// u |lower x| + 3.0001 u |dx| <= 7.0002 u S of it, where S < 2^31 bounds the corners' |x|
// (|lower x| <= S, |dx| <= 2 S). Each of the k <= 99 steps since (x is worked out afresh on the
// first row of each batch and of the lower side) adds a rounding of at most 1.0001 u S, and k times
// the slope's own, u |dx / dy|, which is at most u |dx| as both rows lie on the side, k < |dy|. So
// the stepped x lies within (2 * 7.0002 + 2 + 99 * 1.0001) u S < 2.75e-5 of xAt. It is rounded to m
// steps of 2^-13; where m is not a multiple of 2^13, x lies within [n + 2^-14, n + 1 - 2^-14], n
// being m / 2^13 rounded down, so that no whole number lies within 6.1e-5 of x, and n is the floor
// of x and of xAt. Plain form: {pixelFloor(long side's xAt(row)), pixelFloor(short side's xAt(row))
// - that}.
[[gnu::always_inline]] inline bool columnsOf(Lanes x, Columns& columns) {
  const auto steps = std::bit_cast<WholeLanes>(x + kFixedShift);
  const int64_t start = steps[0], end = steps[1];
  constexpr int64_t kFraction = (int64_t{1} << kFractionBits) - 1;
  if ((start & kFraction) == 0 || (end & kFraction) == 0) return false;
  columns = {(start >> kFractionBits) - kFixedShiftColumns,
             (end >> kFractionBits) - (start >> kFractionBits)};
  return true;
}

// The outline of a triangle, ready to be walked.
class Shape {
 public:
  // False when it lies within one row or one column of pixels, or off the grid.
  [[gnu::always_inline]] bool setUp(const Vek_pt_f3h* const* pts) {
    if (!swp::areOnPixelGrid(*pts[0], *pts[1], *pts[2])) return false;
    order_ = orderByY(pts[0]->y, pts[1]->y, pts[2]->y);
    const Vek_pt_f3h &p0 = *pts[order_[0]], &p1 = *pts[order_[1]], &p2 = *pts[order_[2]];

    firstY = pixelFloor(p0.y) + 1;
    lowerY = pixelFloor(p1.y) + 1;
    endY = pixelFloor(p2.y) + 1;
    if (firstY == endY) return false;
    const int64_t column = pixelFloor(p0.x);
    if (((pixelFloor(p1.x) ^ column) | (pixelFloor(p2.x) ^ column)) == 0) return false;

    setUpEdges(p0, p1, p2);
    return true;
  }

  // What the caller gave for the k-th vertex from the top.
  template <class T>
  [[gnu::always_inline]] const T& sorted(const T* const* values, size_t k) const {
    return *values[order_[k]];
  }
  size_t vertex(size_t k) const { return order_[k]; }

  // The steps of a value that is v1 at P1, v2 at P2, and greater by `rise` at P0 than at P2.
  double stepPerScanline(double rise) const { return rise * inverseHeight_; }
  double stepPerPixel(float v1, float v2, float rise) const {
    return static_cast<double>(v1 - (v2 + middleShare_ * rise)) / width_;
  }

  int64_t firstY = 0, lowerY = 0, endY = 0;  // lowerY is the lower edge's first scanline
  double prestepY = 0;                       // from P0 down to the first scanline
  int32_t dir = 1;

 private:
  using Order = std::array<uint8_t, 3>;

  // Vertices of equal y keep their order.
  static Order orderByY(float y0, float y1, float y2) {
    static constexpr Order kOrders[] = {{0, 1, 2}, {1, 0, 2}, {0, 2, 1}, {0, 1, 2},
                                        {0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    return kOrders[(y0 > y1) + 2 * (y1 > y2) + 4 * (y0 > y2)];
  }

  // A flat top leaves the upper edge without height, and a flat bottom the lower edge, but neither
  // has a scanline either. P1 is placed against the long edge at its own height, a flat bottom too,
  // and in double precision, so that a sliver knows which way it spans however thin it is.
  [[gnu::always_inline]] void setUpEdges(const Vek_pt_f3h& p0, const Vek_pt_f3h& p1,
                                         const Vek_pt_f3h& p2) {
    const float lowerHeight = p1.y - p2.y;
    inverseHeight_ = 1.0 / (p0.y - p2.y);
    const double oppositeX = p2.x + lowerHeight * stepPerScanline(p0.x - p2.x);
    dir = p1.x > oppositeX ? 1 : -1;
    // The opposite x takes three float differences and three double roundings, within
    // 3.0001 * 2^-24 of a term of magnitude at most |P0.x - P2.x|, and rounds once more in the sum.
    // Where P1 lies nearer the long edge than that, the exact turn of P2, P1, P0 tells the side:
    // P1 lies right of the long edge where it is negative.
    const double error = kOppositeError * (std::abs(double{p0.x} - p2.x) + std::abs(oppositeX));
    if (std::abs(p1.x - oppositeX) <= error) [[unlikely]] {
      const int turn = swp::exactTurn(p2.x, p2.y, p1.x, p1.y, p0.x, p0.y);
      if (turn != 0) dir = -turn;
    }
    prestepY = static_cast<double>(firstY) - p0.y;
    width_ = nonZero(std::abs(p1.x - static_cast<float>(oppositeX)));
    middleShare_ = static_cast<float>(lowerHeight * inverseHeight_);
  }

  // A bound, with room to spare, on the opposite x's error relative to those magnitudes.
  static constexpr double kOppositeError = 0x1p-21;

  Order order_{};
  double inverseHeight_ = 0;
  float middleShare_ = 0;  // of the long edge that lies below P1
  float width_ = 0;        // from the long edge across to P1
};

// One value of a channel, followed down the long edge.
struct Ramp {
  double value = 0, perScanline = 0, perPixel = 0;

  Ramp() = default;
  [[gnu::always_inline]] Ramp(const Shape& shape, float v0, float v1, float v2)
      : perScanline(shape.stepPerScanline(v0 - v2)), perPixel(shape.stepPerPixel(v1, v2, v0 - v2)) {
    value = v0 + shape.prestepY * perScanline;
  }

  double at(double px) const { return value + perPixel * px; }
  void advance() { value += perScanline; }
};

// The arguments of a generator.
struct Triangle {
  const Vek_pt_f3h* const* pts;
  const Vek_color* const* colors;
  const Vek_color* flatColor;
  float zOffset;
};

// A channel fills its part of a span whose first pixel lies `px` from the long edge, and is then
// advanced to the next scanline. Its set-up is inlined into the walk, so that the shape and the
// ramps of a triangle stay in registers rather than in memory that each call reads back.
struct NoChannel {
  NoChannel() = default;
  NoChannel(const Shape&, const Triangle&) {}
  void write(Veki_span_3d&, double) const {}
  void advance() {}
  void takeLowerEdge() {}
};

class DepthChannel {
 public:
  [[gnu::always_inline]] DepthChannel(const Shape& shape, const Triangle& triangle)
      : depth_(shape, shape.sorted(triangle.pts, 0).z, shape.sorted(triangle.pts, 1).z,
               shape.sorted(triangle.pts, 2).z),
        step_(swp::fixedDepthStep(depth_.perPixel)) {
    depth_.value += triangle.zOffset;
    // Counted in the fixed-point unit, a power of two, which scales every sum and product exactly.
    depth_.value *= swp::kDepthUnits;
    depth_.perScanline *= swp::kDepthUnits;
    depth_.perPixel *= swp::kDepthUnits;
  }

  [[gnu::always_inline]] void write(Veki_span_3d& span, double px) const {
    span.z = swp::fixedDepthOfUnits(depth_.at(px));
    span.dz = step_;
  }
  void advance() { depth_.advance(); }

 private:
  Ramp depth_;
  int32_t step_;
};

// An index is prestepped in neither direction: the first span starts with P0's own.
class IndexChannel {
 public:
  IndexChannel(const Shape& shape, const Triangle& triangle) {
    const auto color = [&](size_t k) { return shape.sorted(triangle.colors, k); };
    const int32_t rise = swp::indexDifference(color(0), color(2));
    index_ = static_cast<float>(color(0).index() + swp::kIndexRounding);
    perScanline_ = shape.stepPerScanline(rise);
    step_ = swp::fixedIndex(shape.stepPerPixel(static_cast<float>(color(1).index()),
                                               static_cast<float>(color(2).index()),
                                               static_cast<float>(rise)));
  }

  void write(Veki_span_3d& span, double) const {
    span.color = swp::fixedIndex(index_);
    span.dcolor = step_;
  }
  void advance() { index_ += perScanline_; }

 private:
  double index_ = 0, perScanline_ = 0;
  Vek_color step_;
};

// Red and green ride abreast in two lanes, blue alone. Plain form: a Ramp for each component, the
// span's colour their values at px rounded to single precision.
class RgbChannel {
 public:
  [[gnu::always_inline]] RgbChannel(const Shape& shape, const Triangle& triangle)
      : RgbChannel(component(shape, triangle, &Vek_color::r),
                   component(shape, triangle, &Vek_color::g),
                   component(shape, triangle, &Vek_color::b)) {}

  void write(Veki_span_3d& span, double px) const {
    const Lanes redGreen = redGreen_ + redGreenPerPixel_ * px;
    const auto narrow = __builtin_convertvector(redGreen, FloatLanes);
    span.color = {narrow[0], narrow[1], static_cast<float>(blue_.at(px))};
    span.dcolor = step_;
  }
  void advance() {
    redGreen_ += redGreenPerScanline_;
    blue_.advance();
  }

 private:
  using FloatLanes = float __attribute__((vector_size(2 * sizeof(float))));

  // Red and green are rounded to single precision again, in their lanes: GCC 12 drops the rounding
  // of the two components where it pairs their set-up into lanes itself.
  [[gnu::always_inline]] RgbChannel(const Ramp& r, const Ramp& g, const Ramp& b)
      : redGreen_(__builtin_convertvector(
            __builtin_convertvector(Lanes{r.value, g.value}, FloatLanes), Lanes)),
        redGreenPerScanline_{r.perScanline, g.perScanline},
        redGreenPerPixel_{r.perPixel, g.perPixel},
        blue_(b),
        step_(swp::rgbColor(r.perPixel, g.perPixel, b.perPixel)) {}

  [[gnu::always_inline]] static Ramp component(const Shape& shape, const Triangle& triangle,
                                               float Vek_color::*part) {
    Ramp ramp(shape, shape.sorted(triangle.colors, 0).*part, shape.sorted(triangle.colors, 1).*part,
              shape.sorted(triangle.colors, 2).*part);
    ramp.value = static_cast<float>(ramp.value);
    return ramp;
  }

  Lanes redGreen_{}, redGreenPerScanline_{}, redGreenPerPixel_{};
  Ramp blue_;
  Vek_color step_;
};

// Keeps its storage from one triangle to the next.
class TextureChannel {
 public:
  void setUp(const Shape& shape, const Vek_pt_f3h* const* pts, const float* const* data,
             const Veki_surf_face_attr_3d& face, const Vek_color* const* lightColors1,
             const Vek_color* const* lightColors2, Veki_lighting_mode mode) {
    swp::computeTriangleTexCoords(pts, data, face, coords_);
    const auto vertex = [&](size_t k) {
      const size_t given = shape.vertex(k);
      const size_t lit = mode == Veki_lighting_mode::PerVertex ? given : 0;
      return swp::TexturedVertex{pts[given], coords_[given], lightColors1[lit], lightColors2[lit]};
    };
    long_.setUvInfo(face, shape.firstY, vertex(0), vertex(2), mode);
    upper_.setUvInfo(face, shape.firstY, vertex(0), vertex(1), mode);
    lower_.setUvInfo(face, shape.lowerY, vertex(1), vertex(2), mode);
    short_ = &upper_;
    swp::makeRoomForTextures(static_cast<size_t>(shape.endY - shape.firstY),
                             long_.body.textures.size());
  }

  void write(Veki_span_3d& span, double px) const {
    swp::initSpanInterp(long_.body, short_->body, px, static_cast<uint32_t>(span.length),
                        span.uvInfo);
  }
  void advance() {
    long_.advance();
    short_->advance();
  }
  void takeLowerEdge() { short_ = &lower_; }

 private:
  swp::TexCoordBlocks coords_;
  swp::VekiSwp3dUvEdgeInfo long_, upper_, lower_;
  swp::VekiSwp3dUvEdgeInfo* short_ = nullptr;
};

// Sends a batch for every hundred scanlines, even one without spans, until the device reports a
// pick hit. Returns whether it has.
//
// On small triangles an empty scanline cannot be predicted, so the loop does not branch on it.
template <class Depth, class Color, class Texture>
[[gnu::always_inline]] inline bool walk(const Shape& shape, const Triangle& triangle,
                                        Texture& texture, const VekOpTable3d& table) {
  Depth depth(shape, triangle);
  Color color(shape, triangle);
  const int32_t dir = shape.dir;
  const auto corner = [&](size_t k) -> const Vek_pt_f3h& { return shape.sorted(triangle.pts, k); };
  // The sides of the spans above P1, and those below it.
  const SidePair sides[] = {{corner(0), corner(2), corner(0), corner(1)},
                            {corner(0), corner(2), corner(1), corner(2)}};

  swp::SpanBatch3d batch(table, triangle.flatColor);
  int64_t y = shape.firstY;
  do {
    const int64_t batchEnd = std::min(y + swp::SpanBatch3d::kCapacity, shape.endY);
    // The sides' x, worked out on the batch's first row and on the lower side's first, and stepped
    // from there.
    const SidePair& first = sides[y >= shape.lowerY];
    Lanes sideX = first.xAt(static_cast<double>(y)), step = first.step();
    for (; y < batchEnd; ++y) {
      if (y == shape.lowerY) [[unlikely]] {
        texture.takeLowerEdge();
        sideX = sides[1].xAt(static_cast<double>(y));
        step = sides[1].step();
      }
      Columns columns;
      if (!columnsOf(sideX, columns)) [[unlikely]]
        columns = exactColumns(corner(0), corner(1), corner(2), y >= shape.lowerY,
                               static_cast<double>(y));
      const double startX = sideX[0];
      const int64_t startColumn = columns.start;
      const int64_t length = columns.across * dir;
      const int64_t x = startColumn + (dir > 0);
      const double px = std::abs(static_cast<double>(x) - startX);

      Veki_span_3d& span = batch.addIf(length > 0);
      swp::placeSpan(span, x, y, length, dir);
      depth.write(span, px);
      color.write(span, px);
      if (length > 0) texture.write(span, px);

      sideX += step;
      depth.advance();
      color.advance();
      texture.advance();
    }
    batch.send();
  } while (y < shape.endY && !batch.hit());
  return batch.hit();
}

template <class Depth, class Color>
[[gnu::always_inline]] inline void scanPlain(VekSwpCtx3dDef& pipeline, const Triangle& triangle,
                                             int tableSelector) {
  Shape shape;
  if (!shape.setUp(triangle.pts)) return;
  NoChannel texture;
  if (walk<Depth, Color>(shape, triangle, texture, pipeline.dpCtx->table(tableSelector))) {
    pipeline.triangleHit = true;
  }
}

template <class Depth>
bool walkTextured(const Shape& shape, const Triangle& triangle, TextureChannel& texture, bool rgb,
                  const VekOpTable3d& table) {
  if (triangle.flatColor) return walk<Depth, NoChannel>(shape, triangle, texture, table);
  if (rgb) return walk<Depth, RgbChannel>(shape, triangle, texture, table);
  return walk<Depth, IndexChannel>(shape, triangle, texture, table);
}

}  // namespace

#define SWP_PLAIN_GENERATOR(name, Depth, Color)                                                   \
  void VekSwpCtx3dDef::name(const Vek_pt_f3h* const* pts, const Vek_color* const* colors,         \
                            const float* const*, const Veki_surf_face_attr_3d*,                   \
                            const Vek_color* const*, const Vek_color* const*, Veki_lighting_mode, \
                            const Vek_color* flatColor, float zOffset, int tableSelector) {       \
    scanPlain<Depth, Color>(*this, {pts, colors, flatColor, zOffset}, tableSelector);             \
  }

SWP_PLAIN_GENERATOR(processNoInterpTri, NoChannel, NoChannel)
SWP_PLAIN_GENERATOR(processNoInterpZbufTri, DepthChannel, NoChannel)
SWP_PLAIN_GENERATOR(processInterpIdxTri, NoChannel, IndexChannel)
SWP_PLAIN_GENERATOR(processInterpIdxZbufTri, DepthChannel, IndexChannel)
SWP_PLAIN_GENERATOR(processInterpRgbTri, NoChannel, RgbChannel)
SWP_PLAIN_GENERATOR(processInterpRgbZbufTri, DepthChannel, RgbChannel)

#undef SWP_PLAIN_GENERATOR

void VekSwpCtx3dDef::processTextMapTri(const Vek_pt_f3h* const* pts, const Vek_color* const* colors,
                                       const float* const* data,
                                       const Veki_surf_face_attr_3d* faceAttr3d,
                                       const Vek_color* const* lightColors1,
                                       const Vek_color* const* lightColors2,
                                       Veki_lighting_mode lightingMode, const Vek_color* flatColor,
                                       float zOffset, int tableSelector) {
  Shape shape;
  if (!shape.setUp(pts)) return;

  // Running out of memory costs this triangle alone.
  swp::whileMemoryLasts([&] {
    static TextureChannel texture;
    texture.setUp(shape, pts, data, *faceAttr3d, lightColors1, lightColors2, lightingMode);
    // Textured pixels are depth-cued by the device, which then needs depths without a z-buffer too.
    const bool depth = ctx->zBufferMode || ctx->depthCueMode;
    const auto walker = depth ? walkTextured<DepthChannel> : walkTextured<NoChannel>;
    triangleHit |= walker(shape, {pts, colors, flatColor, zOffset}, texture, ctx->device->isRgb(),
                          dpCtx->table(tableSelector));
  });
}
