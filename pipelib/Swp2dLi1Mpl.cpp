// 2D polylines, from model coordinates to LI-2 or the pick test.
//
// Points are transformed in batches of 64, each sharing its last point with the next. A batch goes
// on as runs that lie inside the clip rectangle and single clipped segments. A thin line hands each
// piece over on its own; a wide one hands all pieces of a list over in one call, so that the
// rasterizer makes one span list of them, and pixels where pieces overlap are drawn once. A run's
// colours and flag words are a stretch of the application's, and are never copied.
//
// The pieces still draw one line: each tells a wide line's rasterizer the point before it, so that
// the corner there is joined as the stroke says, and whether the line goes on after it, so that it
// gets no cap there; the last piece of a loop names the loop's second point, so that it closes
// the loop as the line drawn whole does, in the colour of its end and as the pattern has it at
// both ends; and under a running pattern each starts
// where the pattern has got to. What lies outside the view between two pieces is walked as the
// line drawn whole would walk it.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "common/Dashes.h"
#include "common/Failure.h"
#include "common/Scopes.h"
#include "pipelib/DeviceMap.h"
#include "pipelib/LineBounds.h"
#include "pipelib/SwpCtx2dDef.h"
#include "raster2d/Polyline.h"

using swp::ClipStatus;

namespace {

constexpr uint32_t kBatch = 64;

// Kept inline: it is the whole per-point cost of the transform, whose loop it belongs to. A wide
// line's bounds reach beyond the origin, where a point rounds down; the bounds lie within 2^31 of
// it, so the conversion of a point inside them is defined.
template <bool kBeyondOrigin>
[[gnu::always_inline]] inline swp::Placed2d placeWithin(const Vek_bounds_f2d& bounds,
                                                        Vek_pt_f2d device) {
  const bool inside = device.x >= bounds.xmin && device.x <= bounds.xmax &&
                      device.y >= bounds.ymin && device.y <= bounds.ymax;
  if (inside) {
    if constexpr (!kBeyondOrigin) return {swp::pixelOf(device), 0};
    const auto below = [](float v) {
      const auto towardZero = static_cast<int32_t>(v);
      return towardZero - (v < static_cast<float>(towardZero));
    };
    return {{below(device.x), below(device.y)}, 0};
  }
  if (!swp::isFinite(device)) return {{}, swp::Placed2d::kNotFinite};
  // A point's pixel is its coordinates rounded down, so only a point more than a pixel beyond a
  // side surely lies in a pixel beyond it.
  const Vek_bounds_f2d pixelFurther{bounds.xmin - 1, bounds.xmax + 1, bounds.ymin - 1,
                                    bounds.ymax + 1};
  const uint32_t beyond = swp::outcodeOf(device, pixelFurther);
  return {{}, beyond != 0 ? beyond : swp::Placed2d::kBeside};
}

// Whether a segment between points with these outcodes may show.
bool mayShow(uint32_t from, uint32_t to) { return (from & to & ~swp::Placed2d::kBeside) == 0; }

// A wide line's points may lie up to half its width outside, and be inside.
Vek_bounds_f2d boundsOf(const VekSwpCtx2dDef& pipeline) {
  return swp::lineBounds(pipeline.viewGroup->getDcClipBounds(), pipeline.ctx->curStroke);
}

template <class Point, bool kBeyondOrigin>
ClipStatus transformPolylineWithin(const swp::DeviceMap& map, const Vek_bounds_f2d& bounds,
                                   Veki_point_list& in, Veki_point_list& out) {
  const uint32_t count = in.numPts;
  const auto place = [&](uint32_t i) {
    return placeWithin<kBeyondOrigin>(bounds, map.toDeviceForLine(in.point<Point>(i)));
  };
  const auto clipFrom = [&](uint32_t i) {
    in.numPts = count - i;
    return ClipStatus::Crossing;
  };
  in.numPts = out.numPts = 0;
  out.isCut = false;

  swp::Placed2d current = place(0);
  if (current.outcode != 0) {
    for (uint32_t i = 1; i < count; ++i) {
      const uint32_t previous = std::exchange(current, place(i)).outcode;
      if (mayShow(previous, current.outcode)) return clipFrom(i - 1);
    }
    return ClipStatus::Outside;
  }
  for (;;) {
    out.point<Vek_pt_i2d>(out.numPts) = current.pixel;
    if (++out.numPts == count) return ClipStatus::Inside;
    current = place(out.numPts);
    if (current.outcode != 0) return clipFrom(out.numPts - 1);
  }
}

template <class Point>
ClipStatus transformPolyline(const swp::DeviceMap& map, const Vek_bounds_f2d& bounds,
                             Veki_point_list& in, Veki_point_list& out) {
  if (bounds.xmin < 0 || bounds.ymin < 0) {
    return transformPolylineWithin<Point, true>(map, bounds, in, out);
  }
  return transformPolylineWithin<Point, false>(map, bounds, in, out);
}

// How the rasterizer will see the stroke: whether it joins and caps, and how its pattern runs.
struct StrokeView {
  explicit StrokeView(const Veki_stroke& stroke, Vek_pt_type type)
      : wide(swp::isWideLine(stroke.width)),
        dashed(stroke.style != Vek_line_style::Solid && swp::hasDashes(stroke.pattern)),
        centered(dashed && swp::isCentered(stroke.pattern)),
        running(dashed && !centered),
        period(running ? swp::wholePixels(stroke.pattern->length) : 0),
        flags(type.hasFlag() &&
              (wide || stroke.colorSelector == vek::StrokeColor::Context || !type.hasColor())),
        edgeFlags{stroke.edgeFlagMask, stroke.edgeFlagValue} {}

  bool isHidden(uint32_t flag) const { return flags && (flag & edgeFlags.mask) != edgeFlags.value; }

  // The phase at the end of a segment that starts at `phase`. A thin line steps along the longer
  // axis and starts afresh after a gap; a wide one walks the true length up to the next whole
  // pixel, and a gap leaves it where it is.
  uint32_t phaseAfter(uint32_t phase, Vek_pt_i2d from, Vek_pt_i2d to, bool hidden) const {
    if (hidden) return wide ? phase : 0;
    if (!wide) return swp::advancePhase(phase, swp::chessboardDistance(from, to), period);
    const double length =
        std::hypot(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y);
    return swp::advancePhase(phase, vek::saturate<uint64_t>(std::ceil(length)), period);
  }

  // Whether a segment takes the pattern away from where the line starts it, at the pattern's
  // offset: one that is drawn and has a length, and on a thin line a hidden one.
  bool movesPattern(Vek_pt_i2d from, Vek_pt_i2d to, bool hidden) const {
    return hidden ? !wide : from != to;
  }

  bool wide, dashed, centered, running;
  uint32_t period;
  bool flags;  // whether flag words hide segments
  swp::EdgeFlagTest edgeFlags;
};

// How far a wide line has got, as the line drawn whole would walk it: whether it has drawn a
// segment, though it may not show, and whether the next one is joined to the last of them, whose
// start is `before`. Zero-length segments leave it as it is.
struct LineEnd {
  bool drawn = false;  // any segment of the list so far
  bool joinable = false;
  uint32_t index = 0;  // in the application's list
  Vek_pt_i2d point, before;
};

// What a list that goes out in pieces needs to know of its ends. A wide line that ends where it
// began is joined there, or, when a segment next to that point is hidden, neither joined nor
// capped. A loop starts where its first segment with a length does, and its points before that
// only repeat the start.
struct ListEnds {
  uint32_t still = 0;  // from this point on, a wide list stays where it is
  bool loops = false, gapped = false;
  uint32_t loopStarts = 0;
  Vek_pt_i2d loopAfter;
  // Of a loop: how its pattern starts the first segment, which decides the closing join; a solid
  // loop starts in its one dash.
  Veki_point_list::LoopStart loopPattern = Veki_point_list::LoopStart::None;
};

// Whether the pattern of a dashed line starts its first segment, from `from` to `to`, inside a
// dash, as the rasterizer walks it.
Veki_point_list::LoopStart patternStartOf(const VekLinePattern& pattern, Vek_pt_i2d from,
                                          Vek_pt_i2d to) {
  const uint32_t phase =
      swp::isCentered(&pattern)
          ? swp::centeredPhase(pattern.dashes, pattern.numDashes, pattern.balDash,
                               swp::wholePixels(pattern.length), swp::chessboardDistance(from, to))
          : swp::wholePixels(pattern.offset);
  const bool inDash = swp::dashPositionAt(pattern.dashes, pattern.numDashes, phase).index % 2 == 0;
  return inDash ? Veki_point_list::LoopStart::InDash : Veki_point_list::LoopStart::InGap;
}

// How a wide piece meets the pieces before and after it: the start of the segment that it joins
// at its first point, and the end of the loop's first segment when it closes a loop.
struct Joint {
  Vek_pt_i2d before, after;
};

// The pieces of one wide list, kept until the list has gone out. Each piece's pixels are preceded
// by the point before it, and followed by the point after it. A piece's storage may move while
// later pieces are kept, so the pieces learn where their points and colours are only when they are
// handed over.
class WidePieces {
 public:
  // A copy of a piece whose points lie packed, with colours of its own when it brings
  // `ownColors`. Throws std::bad_alloc.
  void keep(const Veki_point_list& piece, const Joint& joint, const Vek_color* ownColors) {
    const Vek_pt_i2d* first = &piece.point<Vek_pt_i2d>(0);
    kept_.push_back({pixels_.size() + 1, ownColors ? colors_.size() : kNone});
    pixels_.push_back(joint.before);
    pixels_.insert(pixels_.end(), first, first + piece.numPts);
    pixels_.push_back(joint.after);
    if (ownColors) colors_.insert(colors_.end(), ownColors, ownColors + 2);
    pieces_.push_back(piece);
  }

  bool empty() const { return pieces_.empty(); }

  // All pieces, pointing into the store, until the next `clear`.
  std::span<Veki_point_list> pieces() {
    for (size_t i = 0; i < pieces_.size(); ++i) {
      pieces_[i].coords = {pixels_.data() + kept_[i].pixels, pieces_[i].coords.stride()};
      if (kept_[i].colors != kNone) pieces_[i].colors = colors_.data() + kept_[i].colors;
    }
    return pieces_;
  }

  void clear() {
    pixels_.clear();
    colors_.clear();
    pieces_.clear();
    kept_.clear();
  }

 private:
  static constexpr size_t kNone = ~size_t{0};
  struct Kept {
    size_t pixels = 0, colors = kNone;  // where the piece's points and own colours start
  };

  std::vector<Vek_pt_i2d> pixels_;
  std::vector<Vek_color> colors_;
  std::vector<Veki_point_list> pieces_;
  std::vector<Kept> kept_;
};

// One call's road. Each step says whether it met a pick hit, which ends the call.
class PolylineRoad {
 public:
  PolylineRoad(VekSwpCtx2dDef& pipeline, VekPrimData& primitive, int tableSelector)
      : pipeline_(pipeline),
        primitive_(primitive),
        table_(pipeline.dpCtx->table(tableSelector)),
        transform_(swp::byPointType(primitive.apiPtType, &VekSwpCtx2dDef::transformPlineI2d,
                                    &VekSwpCtx2dDef::transformPlineI2dUseW,
                                    &VekSwpCtx2dDef::transformPlineF2d,
                                    &VekSwpCtx2dDef::transformPlineF2dUseW)),
        stroke_(pipeline.ctx->curStroke, primitive.apiPtType),
        kept_(stroke_.wide && !pipeline.ctx->pickMode ? &keptPieces() : nullptr) {
    static std::array<Vek_pt_i2d, kBatch> pixels;
    piece_.ptType = primitive.apiPtType;
    piece_.coords = pixels.data();
    level_ = primitive.newLevel(false);
    *level_ = {.numPtLists = 1, .ptLists = &piece_, .listFlag = true};
  }
  PolylineRoad(const PolylineRoad&) = delete;
  PolylineRoad& operator=(const PolylineRoad&) = delete;

  // What a list that ran out of memory left behind.
  ~PolylineRoad() {
    if (kept_) kept_->clear();
  }

  bool drawList(const Veki_point_list& given) {
    list_ = &given;
    Veki_point_list list = given;
    end_ = {};
    ends_.reset();
    phase_ = stroke_.running ? swp::wholePixels(pipeline_.ctx->curStroke.pattern->offset) : 0;
    walkedSoFar_ = false;
    for (uint32_t remaining = list.numPts, first = 0; remaining >= 2;) {
      list.numPts = std::min(remaining, kBatch);
      if (drawBatch(list, first)) return true;
      list.advance(list.numPts - 1);
      first += list.numPts - 1;
      remaining -= list.numPts - 1;
    }
    if (kept_ && !kept_->empty()) handOverKept();
    return false;
  }

 private:
  // Most lines never need it.
  Vek_pt_i2d pixelAt(const Veki_point_list& list, uint32_t index) {
    if (!map_) map_.emplace(*pipeline_.viewGroup);
    Vek_pt_i2d pixel;
    swp::withPointRecord(list.ptType, [&]<class Point>(Point) {
      pixel = swp::pixelBelow(map_->toDeviceForLine(list.point<Point>(index)));
    });
    return pixel;
  }

  Vek_pt_f2d deviceAt(const Veki_point_list& list, uint32_t index) {
    if (!map_) map_.emplace(*pipeline_.viewGroup);
    Vek_pt_f2d device;
    swp::withPointRecord(list.ptType, [&]<class Point>(Point) {
      device = map_->toDeviceForLine(list.point<Point>(index));
    });
    return device;
  }

  // Whether the segment after point `index` of the list is drawn from the pixel `end`. One that
  // starts outside the rectangle comes in wherever it crosses the edge, and one towards a point
  // that is not finite is not drawn at all.
  bool nextStartsAt(uint32_t index, Vek_pt_i2d end) {
    if (!swp::isFinite(deviceAt(*list_, index + 1))) return false;
    if (placeWithin<false>(boundsOf(pipeline_), deviceAt(*list_, index)).outcode == 0) return true;
    Veki_point_list segment = *list_;
    segment.advance(index);
    segment.numPts = 2;
    std::array<Vek_pt_i2d, 4> pixels;  // and the segment's own, when it is cut
    std::array<Vek_color, 2> colors;
    Veki_point_list next{.ptType = piece_.ptType, .coords = pixels.data(), .colors = colors.data()};
    pipeline_.clipPline(&segment, &next, /*centered=*/false, nullptr,
                        pipeline_.ctx->curStroke.width);
    return next.numPts == 2 && next.point<Vek_pt_i2d>(0) == end;
  }

  bool isHidden(const Veki_point_list& list, uint32_t index) const {
    return list.ptType.hasFlag() && stroke_.isHidden(list.flags[index]);
  }

  // Found when the list first goes out in more than one piece.
  const ListEnds& ends() {
    if (ends_) return *ends_;
    ListEnds& ends = ends_.emplace();
    const uint32_t last = list_->numPts - 1;
    ends.still = last;
    // A thin line draws its last segment, long or not, with the last pixel; under a centred
    // pattern a repeat of the end is a dash of its own.
    if (!stroke_.wide) return ends;
    const Vek_pt_i2d end = pixelAt(*list_, last);
    while (ends.still > 0 && pixelAt(*list_, ends.still - 1) == end) --ends.still;
    if (ends.still < 2 || pixelAt(*list_, 0) != end) return ends;
    uint32_t moves = 1;  // where the first segment with a length ends
    while (moves < ends.still && pixelAt(*list_, moves) == end) ++moves;
    ends.gapped = isHidden(*list_, moves) || isHidden(*list_, ends.still);
    ends.loops = !ends.gapped;
    ends.loopStarts = moves - 1;
    ends.loopAfter = pixelAt(*list_, moves);
    if (ends.loops) {
      ends.loopPattern =
          stroke_.dashed ? patternStartOf(*pipeline_.ctx->curStroke.pattern, end, ends.loopAfter)
                         : Veki_point_list::LoopStart::InDash;
    }
    return ends;
  }

  // The phase at each point of the batch, from the one that the batch starts with, and whether
  // the pattern has left the line's start by then.
  void followPattern(const Veki_point_list& batch) {
    Vek_pt_i2d from = pixelAt(batch, 0);
    phases_[0] = phase_;
    walked_[0] = walkedSoFar_;
    pixels_[0] = from;
    for (uint32_t i = 1; i < batch.numPts; ++i) {
      const Vek_pt_i2d to = pixelAt(batch, i);
      const bool hidden = isHidden(batch, i);
      phases_[i] = stroke_.phaseAfter(phases_[i - 1], from, to, hidden);
      walked_[i] = walked_[i - 1] || stroke_.movesPattern(from, to, hidden);
      pixels_[i] = from = to;
    }
    phase_ = phases_[batch.numPts - 1];
    walkedSoFar_ = walked_[batch.numPts - 1];
  }

  bool drawBatch(Veki_point_list rest, uint32_t first) {
    if (stroke_.running) followPattern(rest);
    const uint32_t batchFirst = first;
    while (rest.numPts >= 2) {
      const uint32_t before = rest.numPts;
      const ClipStatus status = (pipeline_.*transform_)(&rest, &piece_);
      piece_.colors = rest.colors;
      piece_.flags = rest.flags;
      // Until a segment moves it, the pattern is where the line starts it.
      piece_.patternState = stroke_.running && walked_[first - batchFirst];
      if (piece_.patternState) piece_.dashOffset = phases_[first - batchFirst];
      if (send(first)) return true;
      if (status != ClipStatus::Crossing) break;

      first += before - rest.numPts;
      rest.advance(before - rest.numPts);
      if (drawClipped(rest, first, first - batchFirst)) return true;
      rest.advance(1);
      --rest.numPts;
      ++first;
    }
    return false;
  }

  bool drawClipped(Veki_point_list segment, uint32_t first, uint32_t inBatch) {
    const Veki_stroke& stroke = pipeline_.ctx->curStroke;
    segment.numPts = 2;
    piece_.colors = segment.colors ? endColors_.data() : nullptr;
    piece_.flags = segment.flags;
    piece_.patternState = stroke_.dashed;
    if (stroke_.running) piece_.dashOffset = phases_[inBatch];
    pipeline_.clipPline(&segment, &piece_, stroke_.centered,
                        stroke_.dashed ? stroke.pattern : nullptr, stroke.width);
    if (stroke_.running && !walked_[inBatch] && piece_.point<Vek_pt_i2d>(0) == pixels_[inBatch]) {
      piece_.patternState = false;
    }
    // Where the rectangle cuts the line short, its end is no joint.
    const bool endMoved = piece_.numPts == 2 && piece_.point<Vek_pt_i2d>(1) != pixelAt(segment, 1);
    return send(first, endMoved);
  }

  // The piece in `piece_` starts at point `first` of the application's list.
  bool send(uint32_t first, bool endMoved = false) {
    if (piece_.numPts < 2) return false;
    if (pipeline_.ctx->pickMode) return pipeline_.pickPolyline(&piece_, /*closed=*/false);
    const uint32_t last = first + piece_.numPts - 1;
    piece_.joinsBefore = piece_.joinsAfter = false;
    piece_.closesLoop = Veki_point_list::LoopStart::None;
    const bool whole = first == 0 && last + 1 == list_->numPts;
    // Points that only repeat the end add nothing to the line.
    if (!whole && first > 0 && first >= ends().still) return false;
    if (whole || !kept_) {
      if (!whole) linkThin(last, endMoved);
      table_.li2MultiPolyline(&primitive_, 0);
      return false;
    }
    const bool ownColors = piece_.colors.data() == endColors_.data();
    Veki_point_list piece = piece_;
    // Nor do points that only repeat the start of a loop: a hidden one would part the loop there.
    const ListEnds& ends = this->ends();
    if (ends.loops && first < ends.loopStarts) {
      const uint32_t repeats = std::min(ends.loopStarts, last) - first;
      piece.advance(repeats);
      piece.numPts -= repeats;
      first += repeats;
      if (piece.numPts < 2) return false;
    }
    const Joint joint = linkWide(piece, first, last, endMoved);
    kept_->keep(piece, joint, ownColors ? endColors_.data() : nullptr);
    return false;
  }

  // One span list for all pieces of the list, one set of spans each.
  void handOverKept() {
    const std::span<Veki_point_list> pieces = kept_->pieces();
    *level_ = {.numPtLists = static_cast<uint32_t>(pieces.size()),
               .ptLists = pieces.data(),
               .listFlag = true};
    table_.li2MultiPolyline(&primitive_, 0);
    *level_ = {.numPtLists = 1, .ptLists = &piece_, .listFlag = true};
    kept_->clear();
  }

  // Used by one operation at a time in the whole process; it keeps its memory from call to call.
  static WidePieces& keptPieces() {
    static WidePieces pieces;
    return pieces;
  }

  // A thin line only needs to know whether it goes on, so that the pixel at the joint is drawn
  // once: it leaves its last pixel to the next piece only when that piece starts there. Before a
  // hidden segment a solid line draws that pixel, and a dashed one does not.
  void linkThin(uint32_t last, bool endMoved) {
    if (last >= ends().still || endMoved) return;
    piece_.joinsAfter = isHidden(*list_, last + 1)
                            ? stroke_.dashed
                            : nextStartsAt(last, piece_.point<Vek_pt_i2d>(piece_.numPts - 1));
  }

  // The segments up to point `index` that no piece brought: they lay outside the view. One
  // towards a point that is not finite is drawn by no road.
  void walkUnsentUpTo(uint32_t index) {
    if (end_.index == index) return;
    bool fromShows = swp::isFinite(deviceAt(*list_, end_.index));
    Vek_pt_i2d from = pixelAt(*list_, end_.index);
    for (uint32_t k = end_.index + 1; k <= index; ++k) {
      const bool toShows = swp::isFinite(deviceAt(*list_, k));
      const Vek_pt_i2d to = pixelAt(*list_, k);
      if (isHidden(*list_, k) || !fromShows || !toShows) {
        end_.joinable = false;
      } else if (from != to) {
        end_.drawn = end_.joinable = true;
        end_.before = from;
      }
      from = to;
      fromShows = toShows;
    }
    end_.index = index;
    end_.point = from;
  }

  // How a wide piece from point `first` to `last` meets the rest of the line.
  Joint linkWide(Veki_point_list& piece, uint32_t first, uint32_t last, bool endMoved) {
    const ListEnds& ends = this->ends();
    const bool endsLine = last >= ends.still;
    piece.joinsAfter = ((ends.loops || ends.gapped) && endsLine) || (!endsLine && !endMoved);
    Joint joint;
    if (ends.loops && endsLine && !endMoved) {
      piece.closesLoop = ends.loopPattern;
      joint.after = ends.loopAfter;
    }

    walkUnsentUpTo(first);
    const Vek_pt_i2d start = piece.point<Vek_pt_i2d>(0);
    piece.joinsBefore = end_.joinable && end_.point == start;
    joint.before = end_.before;
    // After a gap in the line, or a part that does not show, the piece has no cap; nor has the
    // start of a loop, which is joined where the loop ends.
    if ((!end_.drawn && ends.loops) || (!piece.joinsBefore && (end_.drawn || ends.gapped))) {
      piece.joinsBefore = true;
      joint.before = start;
    }
    if (!piece.joinsBefore || joint.before == start) end_.joinable = false;
    for (uint32_t i = 1; i < piece.numPts; ++i) {
      const Vek_pt_i2d from = piece.point<Vek_pt_i2d>(i - 1), to = piece.point<Vek_pt_i2d>(i);
      if (piece.ptType.hasFlag() && stroke_.isHidden(piece.flags[i])) {
        end_.joinable = false;
      } else if (from != to) {
        end_.drawn = end_.joinable = true;
        end_.before = from;
      }
    }
    end_.index = last;
    end_.point = piece.point<Vek_pt_i2d>(piece.numPts - 1);
    return joint;
  }

  VekSwpCtx2dDef& pipeline_;
  VekPrimData& primitive_;
  const VekOpTable& table_;
  VekSwpCtx2dDef::Transform VekSwpCtx2dDef::*transform_;
  const StrokeView stroke_;
  std::optional<swp::DeviceMap> map_;
  VekLevel* level_ = nullptr;
  WidePieces* const kept_;  // null when each piece goes out on its own
  Veki_point_list piece_;
  std::array<Vek_color, 2> endColors_;

  // Of the list being drawn.
  const Veki_point_list* list_ = nullptr;
  LineEnd end_;
  std::optional<ListEnds> ends_;
  uint32_t phase_ = 0;  // at the start of the batch to come
  bool walkedSoFar_ = false;
  std::array<uint32_t, kBatch> phases_{};
  std::array<bool, kBatch> walked_{};
  std::array<Vek_pt_i2d, kBatch> pixels_{};
};

}  // namespace

ClipStatus VekSwpCtx2dDef::transformPlineI2d(Veki_point_list* in, Veki_point_list* out) {
  return transformPolyline<Vek_pt_i2d>(swp::DeviceMap(*viewGroup), boundsOf(*this), *in, *out);
}

ClipStatus VekSwpCtx2dDef::transformPlineI2dUseW(Veki_point_list* in, Veki_point_list* out) {
  return transformPolyline<Vek_pt_i2h>(swp::DeviceMap(*viewGroup), boundsOf(*this), *in, *out);
}

ClipStatus VekSwpCtx2dDef::transformPlineF2d(Veki_point_list* in, Veki_point_list* out) {
  return transformPolyline<Vek_pt_f2d>(swp::DeviceMap(*viewGroup), boundsOf(*this), *in, *out);
}

ClipStatus VekSwpCtx2dDef::transformPlineF2dUseW(Veki_point_list* in, Veki_point_list* out) {
  return transformPolyline<Vek_pt_f2h>(swp::DeviceMap(*viewGroup), boundsOf(*this), *in, *out);
}

void VekSwpCtx2dDef::li1MultiPolyline(Vek_bbox* bbox, unsigned long numLists, Vek_pt_list* lists,
                                      int tableSelector) {
  static VekPrimData filePrimData;
  swp::whileMemoryLasts([&] {
    filePrimData.setApiData(numLists, 0, 0, bbox, lists, nullptr);
    const swp::LevelScope levels(filePrimData);
    const std::span given = filePrimData.getCurrentLevelData()->lists();
    PolylineRoad road(*this, filePrimData, tableSelector);
    for (const Veki_point_list& list : given) {
      if (road.drawList(list)) return;
    }
  });
}
