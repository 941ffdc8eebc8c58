// Scan conversion of a general polygon: any number of contours, concave or self-intersecting.
//
// Edges wait in buckets by their first scanline, then stay in an active list sorted by x until
// their last. The fill rule pairs the active edges, and each pair gives one span from left to
// right. An edge's x on each scanline is worked out from its lower end, and everything else is
// stepped by addition, in double precision.
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <forward_list>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "common/Failure.h"
#include "raster3d/Li2Rules.h"
#include "raster3d/SpanOutput.h"
#include "raster3d/TextureInterp.h"

namespace {

using swp::pixelFloor;

enum class ColorKind { None, Index, Rgb };

// What is the same for every edge of a polygon.
struct Shading {
  ColorKind colorKind = ColorKind::None;
  float zOffset = 0;
  const Veki_surf_face_attr_3d* texturedFace = nullptr;  // null without texturing
  // The pixels that the spans keep to.
  Vek_bounds_i2d window{-INT32_MAX, INT32_MAX, -INT32_MAX, INT32_MAX};
};

struct Veki_swp_pgon_edge {
  int64_t lastY = 0;
  double x = 0, z = 0;
  std::array<double, 3> color{};  // an index is the first
  swp::FillEdge side;             // gives x
  double dzdy = 0;
  std::array<double, 3> dcolor{};
  swp::VekiSwp3dUvEdgeInfo uvEdge;
  Veki_swp_pgon_edge* next = nullptr;  // in its bucket, and later in the active list
  Veki_swp_pgon_edge* prev = nullptr;
  Veki_swp_pgon_edge* partner = nullptr;  // the next edge that starts or ends a span
  bool downward = false;                  // the contour runs towards greater y here
};
using Edge = Veki_swp_pgon_edge;

struct Veki_swp_edge_bucket {
  int64_t scanline = 0;
  Edge* edges = nullptr;  // sorted by x
  Veki_swp_edge_bucket* next = nullptr;
};
using Bucket = Veki_swp_edge_bucket;

bool enclosesArea(const Veki_point_list& contour) { return contour.numPts >= 3; }

bool isOnPixelGrid(const Veki_point_list& contour) {
  for (uint32_t i = 0; i < contour.numPts; ++i) {
    if (!swp::isOnPixelGrid(contour.point<Vek_pt_f3d>(i))) return false;
  }
  return true;
}

// The line along which the side from point `from` to point `to` finds its x: that of the whole
// edge that the clip cut it out of, where the contour knows it, so that the side's pixels are
// those of the whole edge in every view. The side's ends lie on that line but for their rounding,
// which along a side near level moves its x on its rows by far more than it moves the ends. The
// side takes the line where its x on the side's first and last rows lies near the side's own, or,
// for a line nearer level than upright, where both ends lie within a hair of it in y and its x on
// those rows lies within the side's run in x; the clip has put the corners where the line meets
// the box on the line's rows. Otherwise (the edge's corners have gone through a transform that
// single precision does not carry), or where the side runs the other way (a corner rounded off a
// level edge can give it rows), it keeps its own ends. Less than half a pixel beyond the side's
// run on its rows, its spans stay within the pixels of the box that the clip kept it in.
swp::FillEdge sideLineOf(const Veki_point_list& contour, uint32_t from, uint32_t to,
                         bool downward) {
  constexpr double kStray = 1.0 / 4, kOnLine = 1.0 / 64;
  const auto& a = contour.point<Vek_pt_f3d>(from);
  const auto& b = contour.point<Vek_pt_f3d>(to);
  const swp::FillEdge own = downward ? swp::FillEdge(a, b) : swp::FillEdge(b, a);
  const Veki_side_line* lines = contour.clip ? contour.clip->sideLines : nullptr;
  if (!lines || !lines[to].known) return own;
  const Veki_side_line& line = lines[to];
  const double dy = double{line.to.y} - line.from.y;
  if (downward ? dy <= 0 : dy >= 0) return own;
  const swp::FillEdge whole =
      downward ? swp::FillEdge(line.from, line.to) : swp::FillEdge(line.to, line.from);
  // The side's first and last rows; it has at least one.
  const double first = static_cast<double>(pixelFloor(std::min(a.y, b.y)) + 1);
  const double last = static_cast<double>(pixelFloor(std::max(a.y, b.y)));
  const double wholeFirst = whole.xAt(first), wholeLast = whole.xAt(last);
  const auto staysNear = [&](double x, double row) { return std::abs(x - own.xAt(row)) <= kStray; };
  if (staysNear(wholeFirst, first) && staysNear(wholeLast, last)) return whole;

  const double dx = double{line.to.x} - line.from.x;
  if (std::abs(dx) <= std::abs(dy)) return own;
  const auto onLine = [&](const Vek_pt_f3d& p) {
    return std::abs(line.from.y + (p.x - line.from.x) * (dy / dx) - p.y) <= kOnLine;
  };
  const double left = std::min(a.x, b.x) - kStray, right = std::max(a.x, b.x) + kStray;
  const auto withinRun = [&](double x) { return left <= x && x <= right; };
  return onLine(a) && onLine(b) && withinRun(wholeFirst) && withinRun(wholeLast) ? whole : own;
}

// The edge from point `upper` down to point `lower`, along `side`, at scanline y. An index is not
// prestepped.
void initPolygonEdge(Edge& edge, int64_t y, const Veki_point_list& contour, uint32_t upper,
                     uint32_t lower, const swp::FillEdge& side, const Shading& shading) {
  const auto &top = contour.point<Vek_pt_f3d>(upper), &bottom = contour.point<Vek_pt_f3d>(lower);
  const double inverseHeight = 1.0 / (bottom.y - top.y);
  const double prestep = static_cast<double>(y) - top.y;
  const auto ramp = [&](float from, float to, double& value, double& step) {
    step = (to - from) * inverseHeight;
    value = from + step * prestep;
  };

  edge.lastY = pixelFloor(bottom.y);
  edge.side = side;
  edge.x = edge.side.xAt(static_cast<double>(y));
  ramp(top.z, bottom.z, edge.z, edge.dzdy);
  edge.z += shading.zOffset;
  if (shading.colorKind == ColorKind::None) return;

  const Vek_color &from = contour.colors[upper], &to = contour.colors[lower];
  if (shading.colorKind == ColorKind::Rgb) {
    ramp(from.r, to.r, edge.color[0], edge.dcolor[0]);
    ramp(from.g, to.g, edge.color[1], edge.dcolor[1]);
    ramp(from.b, to.b, edge.color[2], edge.dcolor[2]);
  } else {
    edge.color[0] = from.index() + swp::kIndexRounding;
    edge.dcolor[0] = swp::indexDifference(to, from) * inverseHeight;
  }
}

// Takes an edge on by `rows` rows below the one it was set up at, as the scan's steps would: one by
// one, so that it holds what it holds there in a scan from its first row, but for very many rows.
void skipRows(Edge& edge, int64_t rows) {
  constexpr int64_t kStepped = 1 << 16;
  const auto skip = [&](double& value, double step) {
    if (rows > kStepped) {
      value += step * static_cast<double>(rows);
      return;
    }
    for (int64_t k = 0; k < rows; ++k) value += step;
  };
  skip(edge.z, edge.dzdy);
  for (size_t i = 0; i < edge.color.size(); ++i) skip(edge.color[i], edge.dcolor[i]);
}

// The edges of a polygon, in buckets sorted by scanline.
class Veki_swp_edge_table {
 public:
  Veki_swp_edge_table() = default;
  Veki_swp_edge_table(const Veki_swp_edge_table&) = delete;
  Veki_swp_edge_table& operator=(const Veki_swp_edge_table&) = delete;

  void buildPolygonEdges(std::span<const Veki_point_list> contours, const Veki_facet_list& facets,
                         const Shading& shading) {
    size_t numVertices = 0;
    for (const Veki_point_list& contour : contours) {
      if (enclosesArea(contour)) numVertices += contour.numPts;
    }
    edges_.reserve(numVertices);  // so that the links stay good
    for (const Veki_point_list& contour : contours) {
      if (enclosesArea(contour)) addContour(contour, facets, shading);
    }
  }

  // Of every edge.
  size_t textureCount() const { return edges_.empty() ? 0 : edges_[0].uvEdge.body.textures.size(); }

  int64_t firstY = INT32_MAX, lastY = -INT32_MAX;
  Bucket* buckets = nullptr;

 private:
  static constexpr size_t kBucketsPerBlock = 25;
  using Block = std::array<Bucket, kBucketsPerBlock>;

  void addContour(const Veki_point_list& contour, const Veki_facet_list& facets,
                  const Shading& shading) {
    const Veki_surf_face_attr_3d* face = shading.texturedFace;
    swp::TexCoordBlocks coords;
    swp::LightColors lights;
    if (face) {
      swp::computePolygonTexCoords(contour, *face, coords);
      lights = {*face, contour, facets};
    }
    const auto texturedVertex = [&](uint32_t k) {
      const size_t lit = lights.indexOf(0, k);
      return swp::TexturedVertex{&contour.point<Vek_pt_f3h>(k), coords[k],
                                 (lights.first + lit).data(), (lights.second + lit).data()};
    };

    const Vek_bounds_i2d& window = shading.window;
    for (uint32_t from = contour.numPts - 1, to = 0; to < contour.numPts; from = to++) {
      const int64_t fromRow = pixelFloor(contour.point<Vek_pt_f3d>(from).y);
      const int64_t toRow = pixelFloor(contour.point<Vek_pt_f3d>(to).y);
      if (fromRow == toRow) continue;
      // Rows beyond the window are never scanned.
      const int64_t firstRow = std::min(fromRow, toRow) + 1;
      const int64_t y = std::max<int64_t>(firstRow, window.ymin);
      if (std::max(fromRow, toRow) < y || y > window.ymax) continue;

      Edge& edge = edges_.emplace_back();
      edge.downward = fromRow < toRow;
      const uint32_t upper = edge.downward ? from : to, lower = edge.downward ? to : from;
      initPolygonEdge(edge, firstRow, contour, upper, lower,
                      sideLineOf(contour, from, to, edge.downward), shading);
      if (y > firstRow) [[unlikely]] {
        skipRows(edge, y - firstRow);
        edge.x = edge.side.xAt(static_cast<double>(y));
      }
      if (face) {
        edge.uvEdge.setUvInfo(*face, y, texturedVertex(upper), texturedVertex(lower), lights.mode);
      }
      addEdgeToBucket(edge, y);
    }
  }

  void addEdgeToBucket(Edge& edge, int64_t y) {
    Bucket** bucket = &buckets;
    while (*bucket && (*bucket)->scanline < y) bucket = &(*bucket)->next;
    if (!*bucket || (*bucket)->scanline != y) *bucket = &(newBucket() = {y, nullptr, *bucket});

    Edge** place = &(*bucket)->edges;
    while (*place && (*place)->x < edge.x) place = &(*place)->next;
    edge.next = std::exchange(*place, &edge);

    firstY = std::min(firstY, y);
    lastY = std::max(lastY, edge.lastY);
  }

  Bucket& newBucket() {
    if (freeBuckets_.empty()) freeBuckets_ = furtherBlocks_.emplace_front();
    Bucket& bucket = freeBuckets_.front();
    freeBuckets_ = freeBuckets_.subspan(1);
    return bucket;
  }

  std::vector<Edge> edges_;
  Block firstBlock_;
  std::forward_list<Block> furtherBlocks_;
  std::span<Bucket> freeBuckets_ = firstBlock_;
};

// The edges that cross the current scanline, sorted by x behind a sentinel.
template <ColorKind kColor, bool kTextured>
class ActiveEdges {
 public:
  explicit ActiveEdges(vek::FillRule rule) : rule_(rule) {
    head_.x = -std::numeric_limits<double>::infinity();
  }
  ActiveEdges(const ActiveEdges&) = delete;
  ActiveEdges& operator=(const ActiveEdges&) = delete;

  void mergeActiveEdges(Edge* arriving) {
    Edge* before = &head_;
    while (arriving) {
      while (before->next && before->next->x < arriving->x) before = before->next;
      Edge& edge = *std::exchange(arriving, arriving->next);
      linkAfter(*before, edge);
      before = &edge;
    }
    changed_ = true;
  }

  // The left edge of the first span. Its partner is that span's right edge, whose partner is the
  // next left edge, and so on.
  const Edge* firstLeftEdge() {
    if (std::exchange(changed_, false)) {
      rule_ == vek::FillRule::EvenOdd ? pairEdgesEvenOdd() : pairEdgesNonZero();
    }
    return head_.partner;
  }

  void leaveScanline(int64_t y) {
    const auto next = static_cast<double>(y + 1);
    for (Edge* edge = head_.next; edge; edge = edge->next) {
      edge->lastY == y ? unlink(*edge) : advance(*edge, next);
    }
    sortActiveEdges();
  }

 private:
  void pairEdgesEvenOdd() {
    pairEdges([](int winding) { return winding % 2 != 0; });
  }
  void pairEdgesNonZero() {
    pairEdges([](int winding) { return winding != 0; });
  }

  // Chains the edges at which the scanline enters or leaves the polygon.
  template <class IsInside>
  void pairEdges(IsInside isInside) {
    Edge* last = &head_;
    int winding = 0;
    for (Edge* edge = head_.next; edge; edge = edge->next) {
      const bool wasInside = isInside(winding);
      winding += edge->downward ? 1 : -1;
      if (isInside(winding) != wasInside) last = last->partner = edge;
    }
    last->partner = nullptr;
  }

  // An insertion sort, as the order changes only where edges cross. Equal x keep their order.
  void sortActiveEdges() {
    for (Edge* next = head_.next; next;) {
      Edge& edge = *std::exchange(next, next->next);
      Edge* before = edge.prev;
      while (before->x > edge.x) before = before->prev;
      if (before == edge.prev) continue;
      unlink(edge);
      linkAfter(*before, edge);
    }
  }

  void advance(Edge& edge, double row) const {
    edge.x = edge.side.xAt(row);
    edge.z += edge.dzdy;
    if constexpr (kColor == ColorKind::Index) edge.color[0] += edge.dcolor[0];
    if constexpr (kColor == ColorKind::Rgb) {
      for (size_t i = 0; i < edge.color.size(); ++i) edge.color[i] += edge.dcolor[i];
    }
    if constexpr (kTextured) edge.uvEdge.advance();
  }

  static void linkAfter(Edge& before, Edge& edge) {
    edge.prev = &before;
    edge.next = std::exchange(before.next, &edge);
    if (edge.next) edge.next->prev = &edge;
  }

  // The edge keeps its own links, so a walk can go on from it.
  void unlink(const Edge& edge) {
    edge.prev->next = edge.next;
    if (edge.next) edge.next->prev = edge.prev;
    changed_ = true;
  }

  Edge head_;
  vek::FillRule rule_;
  bool changed_ = false;  // since the edges were last paired
};

// Adds the span between two edges, unless they lie in one column of pixels. Depth is written even
// without a z-buffer.
template <ColorKind kColor, bool kTextured>
void emitPolygonSpan(swp::SpanBatch3d& batch, int64_t y, const Edge& left, const Edge& right,
                     const Vek_bounds_i2d& window) {
  constexpr double kLeastWidth = 1e-5;

  const int64_t leftColumn = pixelFloor(left.x);
  const int64_t first = std::max<int64_t>(leftColumn + 1, window.xmin);
  const int64_t length = std::min<int64_t>(pixelFloor(right.x), window.xmax) - first + 1;
  if (length <= 0) return;
  // From the edge to the centre of the first pixel.
  const double px =
      1 - (left.x - static_cast<double>(leftColumn)) + static_cast<double>(first - leftColumn - 1);
  const double width = right.x - left.x;
  const double inverseWidth = width > kLeastWidth ? 1 / width : 1;

  Veki_span_3d& span = batch.add();
  swp::placeSpan(span, first, y, length, 1);
  const double dz = (right.z - left.z) * inverseWidth;
  span.z = swp::fixedDepth(left.z + dz * px);
  span.dz = swp::fixedDepthStep(dz);

  const auto step = [&](size_t i) { return (right.color[i] - left.color[i]) * inverseWidth; };
  if constexpr (kColor == ColorKind::Index) {
    span.color = swp::fixedIndex(left.color[0]);
    span.dcolor = swp::fixedIndex(step(0));
    // Kept to the window, as far on as the device's steps from the edge would have brought it.
    if (first > leftColumn + 1) [[unlikely]] {
      const auto skipped = static_cast<uint32_t>(first - leftColumn - 1);
      span.color = Vek_color::ofIndex(span.color.index() + skipped * span.dcolor.index());
    }
  } else if constexpr (kColor == ColorKind::Rgb) {
    const auto start = [&](size_t i) { return left.color[i] + step(i) * px; };
    span.color = swp::rgbColor(start(0), start(1), start(2));
    span.dcolor = swp::rgbColor(step(0), step(1), step(2));
  }
  if constexpr (kTextured) {
    swp::initSpanInterp(left.uvEdge.body, right.uvEdge.body, px, static_cast<uint32_t>(span.length),
                        span.uvInfo);
  }
}

// Closed contours cross every scanline as often downward as upward, so the winding number ends each
// one at zero, outside, and every span's left edge has a right one. Stops at a pick hit.
template <ColorKind kColor, bool kTextured>
void scanPolygon(const Veki_swp_edge_table& table, vek::FillRule rule, const Vek_bounds_i2d& window,
                 swp::SpanBatch3d& batch) {
  ActiveEdges<kColor, kTextured> active(rule);
  const Bucket* bucket = table.buckets;
  const int64_t lastY = std::min<int64_t>(table.lastY, window.ymax);
  for (int64_t y = table.firstY; y <= lastY; ++y) {
    if (bucket && bucket->scanline == y) {
      active.mergeActiveEdges(std::exchange(bucket, bucket->next)->edges);
    }
    for (const Edge* left = active.firstLeftEdge(); left; left = left->partner->partner) {
      assert(left->partner);
      emitPolygonSpan<kColor, kTextured>(batch, y, *left, *left->partner, window);
      if (!batch.full()) continue;
      batch.send();
      if (batch.hit()) return;
    }
    active.leaveScanline(y);
  }
  if (!batch.empty()) batch.send();
}

// The loop is chosen once for the polygon.
void scanPolygon(const Veki_swp_edge_table& table, vek::FillRule rule, const Shading& shading,
                 swp::SpanBatch3d& batch) {
  const Vek_bounds_i2d& window = shading.window;
  const auto scan = [&]<bool kTextured>(std::bool_constant<kTextured>) {
    switch (shading.colorKind) {
      case ColorKind::None:
        return scanPolygon<ColorKind::None, kTextured>(table, rule, window, batch);
      case ColorKind::Index:
        return scanPolygon<ColorKind::Index, kTextured>(table, rule, window, batch);
      case ColorKind::Rgb:
        return scanPolygon<ColorKind::Rgb, kTextured>(table, rule, window, batch);
    }
  };
  shading.texturedFace ? scan(std::true_type{}) : scan(std::false_type{});
}

// The whole fill that the view cut the contours out of, where the clip kept the corners of every
// contour that the view's sides cut, for the blend, and their colours are still those of their clip
// vertices: each such contour's corners with their colours and side lines go in its place, and the
// other contours, which the sides left whole, stay. The fill rule then finds within the view the
// spans that the whole fill has there, between the edges it has, and the spans are kept to the
// view.
class WholeFill {
 public:
  static bool isKept(std::span<const Veki_point_list> contours) {
    return std::ranges::any_of(contours, hasWholeCorners) &&
           std::ranges::all_of(contours, [](const Veki_point_list& contour) {
             return contour.colors && (hasWholeCorners(contour) || !isCutBySides(contour));
           });
  }

  // Of contours whose whole fill is kept.
  explicit WholeFill(std::span<const Veki_point_list> contours) {
    size_t total = 0;
    for (const Veki_point_list& contour : contours) {
      if (hasWholeCorners(contour)) total += contour.clip->numWholeCorners;
    }
    // So that the lists and records keep pointing at their own.
    corners_.reserve(total);
    lines_.reserve(total);
    records_.reserve(contours.size());
    lists_.reserve(contours.size());
    for (const Veki_point_list& contour : contours) {
      if (!hasWholeCorners(contour)) {
        lists_.push_back(contour);
        continue;
      }
      if (!addWholeCorners(contour)) {
        lists_.clear();
        return;
      }
    }
  }

  bool empty() const { return lists_.empty(); }
  std::span<const Veki_point_list> contours() const { return lists_; }

  Vek_bounds_i2d window{};

 private:
  static bool hasWholeCorners(const Veki_point_list& contour) {
    return contour.clip && contour.clip->numWholeCorners > 0;
  }
  static bool isCutBySides(const Veki_point_list& contour) {
    return contour.clip && contour.clip->numClipVertices > 0;
  }

  // Whether the contour's colours are those of its clip vertices, and so those of its corners.
  bool addWholeCorners(const Veki_point_list& contour) {
    const Veki_clip_record& clip = *contour.clip;
    const auto same = [](const Vek_color& a, const Vek_color& b) {
      return std::bit_cast<std::array<uint32_t, 3>>(a) == std::bit_cast<std::array<uint32_t, 3>>(b);
    };
    for (uint32_t i = 0; i < contour.numPts; ++i) {
      if (!same(contour.colors[i], clip.clipVertices[clip.clipVertexOf[i]].cued)) return false;
    }
    const size_t first = corners_.size();
    for (const Veki_whole_corner& corner : std::span(clip.wholeCorners, clip.numWholeCorners)) {
      corners_.push_back({corner.device.x, corner.device.y, corner.device.z,
                          clip.clipVertices[corner.vertex].cued});
      lines_.push_back(corner.line);
    }
    Veki_clip_record& record = records_.emplace_back();
    record.sideLines = lines_.data() + first;
    Veki_point_list& list = lists_.emplace_back(
        Veki_point_list::of(vek::pointList(std::span(corners_).subspan(first))));
    list.clip = &record;
    window = clip.viewPixels;
    return true;
  }

  std::vector<Vek_pt_color_f3d> corners_;
  std::vector<Veki_side_line> lines_;
  std::vector<Veki_clip_record> records_;
  std::vector<Veki_point_list> lists_;
};

bool hasColors(std::span<const Veki_point_list> contours) {
  return swp::pointTypeOf(contours).hasColor() &&
         std::ranges::all_of(contours, [](const auto& contour) { return bool(contour.colors); });
}

}  // namespace

// The fill rule, and the colour of a polygon whose points have none, are the front's on both sides.
bool VekSwpCtx3dDef::renderGeneralPolygon(uint32_t count, const Veki_point_list* lists,
                                          const Veki_facet_list* facets, const Vek_color* color,
                                          const SwpSurfAttr* side, int tableSelector) {
  const std::span contours(lists, count);
  for (const Veki_point_list& contour : contours) {
    if (enclosesArea(contour) && !isOnPixelGrid(contour)) return false;
  }
  const bool shadedByPoints = !color && hasColors(contours);
  if (!color && !shadedByPoints) color = &ctx->surfFrontAttr.color;

  Shading shading;
  if (shadedByPoints && !ctx->pickMode) {
    shading.colorKind = ctx->device->isRgb() ? ColorKind::Rgb : ColorKind::Index;
  }
  if (ctx->surfZOffset && ctx->zBufferMode) shading.zOffset = swp::depthOffset(*ctx);
  if (side->texturing) shading.texturedFace = side->faceAttr3d;

  return swp::whileMemoryLasts([&] {
    std::optional<WholeFill> whole;
    if (shading.colorKind != ColorKind::None && !shading.texturedFace &&
        WholeFill::isKept(contours)) [[unlikely]] {
      whole.emplace(contours);
      if (whole->empty()) whole.reset();
    }
    if (whole) shading.window = whole->window;
    Veki_swp_edge_table table;
    table.buildPolygonEdges(whole ? whole->contours() : contours, *facets, shading);
    if (shading.texturedFace) {
      swp::makeRoomForTextures(swp::SpanBatch3d::kCapacity, table.textureCount());
    }
    const bool hit = [&] {
      swp::SpanBatch3d batch(dpCtx->table(tableSelector), color);
      scanPolygon(table, ctx->surfFrontAttr.fillRule, shading, batch);
      return batch.hit();
    }();
    if (hit) swp::recordDeviceHit(*ctx);
  });
}
