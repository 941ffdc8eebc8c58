// 3D polylines, from model coordinates to the LI-2 polyline or the pick test.
//
// Every point is transformed once. Lists that lie wholly inside go on together, but never after a
// later list of the call, so that where lists cross the later one shows; the others are cut into
// runs of inside segments and single clipped segments, each a hand-over of its own, which carries
// on a running pattern from where the list had got to.
#include "ctx3d/Swp3dLi1Mpl.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/Dashes.h"
#include "common/Failure.h"
#include "common/ScopeExit.h"
#include "ctx3d/Swp3dDepthCue.h"
#include "ctx3d/Swp3dTransform.h"
#include "ctx3d/Swp3dUtBlend.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "raster3d/Li2Rules.h"
#include "raster3d/PolylineWalk.h"
#include "raster3d/WideLine.h"
#include "vek/ModelClip.h"
#include "vek/Saturate.h"

namespace {

using swp::ClipStatus;

enum class SegmentFate { Dropped, Inside, Clipped };

// `reaching` holds the sides beyond which the line can still be seen: a wide line's edges reach
// over them, so a segment beyond one of them goes to the clipper, which knows how far.
SegmentFate fateOf(uint32_t fromOutcode, uint32_t toOutcode, uint32_t reaching) {
  using namespace swp::outcode;
  const uint32_t shared = fromOutcode & toOutcode & kPlanes;
  if ((shared & ~reaching) || ((fromOutcode | toOutcode) & kNotFinite)) {
    return SegmentFate::Dropped;
  }
  if (shared) return SegmentFate::Clipped;
  // Between ends on opposite sides of the eye, the image leaves the view and comes back.
  const bool inside = fromOutcode == toOutcode;
  return inside ? SegmentFate::Inside : SegmentFate::Clipped;
}

size_t totalPoints(std::span<const Veki_point_list> lists) {
  uint64_t total = 0;
  for (const Veki_point_list& list : lists) total += list.numPts;
  if (total > SIZE_MAX) throw std::bad_alloc();
  return static_cast<size_t>(total);
}

// Points `first` and on of a model list, at the device points given.
Veki_point_list pieceOf(const Veki_point_list& model, uint32_t first, uint32_t count,
                        Vek_pt_f3d* devicePoints) {
  Veki_point_list piece;
  piece.numPts = count;
  piece.ptType = model.ptType;
  piece.coords = devicePoints;
  piece.colors = model.colors + first;
  piece.flags = model.flags + first;
  return piece;
}

// The road of the current level's lists. Its steps return true at a pick hit, which ends it.
class PolylineRoad {
 public:
  // All storage is obtained here, so a failure draws nothing.
  PolylineRoad(VekSwpCtx3dDef& pipeline, VekPrimData& primitive, int tableSelector)
      : pipeline_(pipeline),
        ctx_(*pipeline.ctx),
        table_(pipeline.dpCtx->table(tableSelector)),
        primitive_(primitive),
        levels_(primitive),
        lists_(primitive.getCurrentLevelData()->lists()),
        output_(*primitive.newLevel(false)),
        devicePoints_(totalPoints(lists_)),
        outcodes_(devicePoints_.size()),
        states_(lists_.size()),
        wide_(swp::isWide(ctx_, ctx_.curStroke.width) && !ctx_.pickMode) {
    unsigned long insideCount = 0;
    pipeline.transformMPline3d(lists_.size(), lists_.data(), outcodes_.data(), states_.data(),
                               devicePoints_.data(), &insideCount);
    insideLists_.reserve(insideCount);
  }

  bool run() {
    size_t first = 0;
    for (size_t i = 0; i < lists_.size(); first += lists_[i++].numPts) {
      const Veki_point_list& list = lists_[i];
      Vek_pt_f3d* points = devicePoints_.data() + first;
      if (states_[i] == ClipStatus::Inside) {
        insideLists_.push_back(pieceOf(list, 0, list.numPts, points));
      } else if (sendInPieces(list, points, outcodes_.data() + first)) {
        return true;
      }
    }
    return !insideLists_.empty() && handOver(insideLists_);
  }

 private:
  // Under a running pattern every piece starts where the pattern has got to along the whole list,
  // as the rasterizer would walk it: a hidden segment starts the pattern afresh.
  void followPattern(const Veki_point_list& list, const Vek_pt_f3d* points) {
    phases_.clear();
    const VekLinePattern* pattern = ctx_.curStroke.pattern;
    const uint32_t period = pattern ? swp::wholePixels(pattern->length) : 0;
    if (swp::isCentered(pattern) || period == 0) return;
    const bool wide = swp::isWide(ctx_, ctx_.curStroke.width);
    const bool flagged = list.ptType.hasFlag();
    phases_.resize(list.numPts);
    phases_[0] = static_cast<uint32_t>(vek::saturate(pattern->offset));
    for (uint32_t k = 1; k < list.numPts; ++k) {
      if (flagged && !ctx_.curStroke.draws(list.flags[k])) {
        phases_[k] = 0;
        continue;
      }
      phases_[k] = swp::advancePhase(
          phases_[k - 1],
          swp::patternRun3d(steadyPoint(list, points, k - 1), steadyPoint(list, points, k), wide),
          period);
    }
  }

  // Where the pattern is measured at point k, as the clip measures it.
  Vek_pt_f3d steadyPoint(const Veki_point_list& list, const Vek_pt_f3d* points, uint32_t k) const {
    if (!swp::liesBeyondWholePixels(points[k])) return points[k];
    const vek::Matrix& toDevice = pipeline_.viewGroup->getDvmTrans()->matrix();
    return swp::steadyDevicePoint(
        points[k], swp::loadExactPoint(list.ptType, list.coords, k, &toDevice, false));
  }

  void setPhase(Veki_point_list& piece, uint32_t first) const {
    if (phases_.empty()) return;
    piece.patternState = true;
    piece.dashOffset = phases_[first];
  }

  // Pieces go out in the order of the line, so that where two segments share pixels the later one
  // shows, as it does when the line is drawn whole. A thin line's pieces go out one by one; a wide
  // line's go out in one call, each joined to the one before where they meet at a point that
  // neither has cut.
  bool sendInPieces(const Veki_point_list& list, Vek_pt_f3d* points, const uint32_t* outcodes) {
    if (ctx_.curStroke.style != Vek_line_style::Solid) followPattern(list, points);
    if (wide_) {
      if (!pieces_) pieces_.emplace();
      pieces_->lists.clear();
      pieces_->ends.clear();
      pieces_->cuts.clear();
      // Each segment gives at most two cut pieces, one on each side of the eye, and their storage
      // must not move while the pieces wait.
      pieces_->cuts.reserve(2 * size_t{list.numPts});
    }
    uint32_t runStart = 0;
    // A thin piece that ends where the line goes on leaves its last pixel to the segment after it.
    const auto goesOnAfter = [&](uint32_t end) {
      return end + 1 < list.numPts &&
             (!list.ptType.hasFlag() || ctx_.curStroke.draws(list.flags[end + 1]));
    };
    const auto sendRunUpTo = [&](uint32_t last) {
      if (last == runStart) return false;
      Veki_point_list run = pieceOf(list, runStart, last - runStart + 1, points + runStart);
      setPhase(run, runStart);
      if (!wide_) {
        run.joinsAfter = goesOnAfter(last);
        return send({&run, 1});
      }
      keep(run, {runStart, last, true, true});
      return false;
    };
    const auto sendClipped = [&](uint32_t first, bool negate) {
      if (!wide_) {
        CutSegment cut;
        std::optional<Veki_point_list> piece = clipped(list, first, negate, cut);
        if (!piece) return false;
        piece->joinsAfter = endsOnItsPixel(*piece, points[first + 1]) && goesOnAfter(first + 1);
        return send({&*piece, 1});
      }
      std::optional<Veki_point_list> piece =
          clipped(list, first, negate, pieces_->cuts.emplace_back());
      if (!piece) return false;
      const Vek_pt_f3d &from = piece->point<Vek_pt_f3d>(0), &to = piece->point<Vek_pt_f3d>(1);
      keep(*piece,
           {first, first + 1, sameSpot(from, points[first]), sameSpot(to, points[first + 1])});
      return false;
    };
    for (uint32_t k = 0; k + 1 < list.numPts; ++k) {
      const uint32_t reaching = wide_ ? swp::kSidesXY : thinReach(points[k], points[k + 1]);
      const SegmentFate fate = fateOf(outcodes[k], outcodes[k + 1], reaching);
      if (fate == SegmentFate::Inside) continue;
      if (sendRunUpTo(k)) return true;
      if (fate == SegmentFate::Clipped) {
        if (sendClipped(k, /*negate=*/false)) return true;
        if (!ctx_.skipNegWClip && sendClipped(k, /*negate=*/true)) return true;
      }
      runStart = k + 1;
    }
    if (sendRunUpTo(list.numPts - 1)) return true;
    if (!wide_ || pieces_->lists.empty()) return false;
    joinWherePiecesMeet(list);
    return send(pieces_->lists);
  }

  // A thin segment just beyond a side may light pixels in the view: it goes to the clipper, which
  // knows which.
  uint32_t thinReach(const Vek_pt_f3d& a, const Vek_pt_f3d& b) const {
    return swp::isOutOfSight(pipeline_.viewGroup->getDcClipBounds(), a, b, 0) ? 0 : swp::kSidesXY;
  }

  // Where a piece ends on the list, and whether the clipper left its ends where the list has them.
  struct PieceEnds {
    uint32_t first = 0, last = 0;
    bool firstKept = false, lastKept = false;
  };

  void keep(const Veki_point_list& piece, PieceEnds ends) {
    pieces_->lists.push_back(piece);
    pieces_->ends.push_back(ends);
  }

  static bool sameSpot(const Vek_pt_f3d& a, const Vek_pt_f3d& b) {
    return a.x == b.x && a.y == b.y;
  }

  // Whether a thin piece ends on the pixel of its segment's end, which the next segment lights
  // first. A cut moves an end up to a pixel beyond a side onto that pixel; one that the depth
  // planes moved leaves the segment short of its end.
  static bool endsOnItsPixel(const Veki_point_list& piece, const Vek_pt_f3d& end) {
    const Vek_pt_f3d& last = piece.point<Vek_pt_f3d>(1);
    const Vek_pt_f3d& drawnEnd = piece.cutFromSegment ? piece.pointAfter<Vek_pt_f3d>() : last;
    const auto pixel = [](float c) { return vek::saturate(std::floor(c)); };
    return sameSpot(drawnEnd, end) && pixel(last.x) == pixel(end.x) &&
           pixel(last.y) == pixel(end.y);
  }

  void joinWherePiecesMeet(const Veki_point_list& list) {
    const bool flagged = list.ptType.hasFlag();
    const auto drawn = [&](uint32_t end) {
      return !flagged || ctx_.curStroke.draws(list.flags[end]);
    };
    std::vector<Veki_point_list>& lists = pieces_->lists;
    for (size_t i = 0; i + 1 < lists.size(); ++i) {
      const PieceEnds &before = pieces_->ends[i], &after = pieces_->ends[i + 1];
      if (before.lastKept && after.firstKept && before.last == after.first && drawn(before.last) &&
          drawn(after.first + 1)) {
        lists[i].joinsAfter = lists[i + 1].joinsBefore = true;
      }
    }
  }

  // The clipper puts the ends of the segment as drawn around its visible part, one before and one
  // after it: a thin piece lights the pixels of the line between them, and a wide one lays its
  // dashes out along it, as the rasterizer does on a segment that it is given whole.
  struct CutSegment {
    std::array<Vek_pt_f3d, 4> ends;   // the segment's start, the visible part, the segment's end
    std::array<Vek_color, 4> colors;  // likewise
  };

  std::optional<Veki_point_list> clipped(const Veki_point_list& list, uint32_t first, bool negate,
                                         CutSegment& cut) {
    Veki_point_list segment = list;
    segment.advance(first);

    Veki_point_list piece = pieceOf(list, first, 0, cut.ends.data() + 1);
    if (list.ptType.hasColor()) piece.colors = cut.colors.data() + 1;
    const VekLinePattern* pattern = ctx_.curStroke.pattern;
    piece.patternState = swp::isCentered(pattern);
    setPhase(piece, first);
    pipeline_.clipPline(&segment, &piece, negate, swp::isCentered(pattern), pattern);
    if (piece.numPts < 2) return std::nullopt;
    return piece;
  }

  // The inside lists that wait go out first.
  bool send(std::span<Veki_point_list> pieces) {
    if (!insideLists_.empty()) {
      const bool hit = handOver(insideLists_);
      insideLists_.clear();
      if (hit) return true;
    }
    return handOver(pieces);
  }

  bool handOver(std::span<Veki_point_list> pieces) {
    if (ctx_.pickMode) {
      return std::any_of(pieces.begin(), pieces.end(), [this](const Veki_point_list& piece) {
        return pipeline_.pickPolyline(&piece, /*closed=*/false);
      });
    }
    swp::CuedColors cued;
    if (ctx_.depthCueMode) {
      cued = veki_swp_depth_cue_plists(&ctx_, pipeline_.viewGroup, pieces.data(), pieces.size(),
                                       totalPoints(pieces));
    }
    output_.numPtLists = static_cast<uint32_t>(pieces.size());
    output_.ptLists = pieces.data();
    output_.listFlag = true;
    table_.li2MultiPolyline(&primitive_, 0);
    return false;
  }

  VekSwpCtx3dDef& pipeline_;
  VekContext3d& ctx_;
  const VekOpTable3d& table_;
  VekPrimData& primitive_;
  const swp::LevelScope levels_;
  const std::span<const Veki_point_list> lists_;
  VekLevel& output_;

  std::vector<Vek_pt_f3d> devicePoints_;  // of all lists, one after another
  std::vector<uint32_t> outcodes_;        // likewise
  std::vector<ClipStatus> states_;
  std::vector<Veki_point_list> insideLists_;
  std::vector<uint32_t> phases_;  // of the list in pieces, at each of its points
  // The pieces of a wide line, to go out together, and the storage under those that are cut.
  struct WidePieces {
    std::vector<Veki_point_list> lists;
    std::vector<PieceEnds> ends;
    std::vector<CutSegment> cuts;
  };
  std::optional<WidePieces> pieces_;
  const bool wide_;  // drawn as surface pieces, which are cut at the sides
};

}  // namespace

void VekSwpCtx3dDef::li1MultiPolyline(Vek_bbox* bbox, unsigned long numLists, Vek_pt_list* lists,
                                      int tableSelector) {
  static VekPrimData filePrimData;
  swp::whileMemoryLasts([&] {
    filePrimData.setApiData(numLists, 0, 0, bbox, lists, nullptr);
    if (!swp::belongsToPass(ctx->curStroke.blend, ctx->blendPass)) return;

    vek::OwnedLists clipped;
    const swp::ScopeExit giveBack(
        [given = Veki_api_data(filePrimData)] { filePrimData.replaceApiData(given); });
    if (ctx->modelClipPlaneCount > 0 &&
        VekiUtPdModelClipMpline(ctx, viewGroup, &filePrimData, &clipped)) {
      filePrimData.replaceApiData(clipped.inPlaceOf(filePrimData));
    }
    PolylineRoad(*this, filePrimData, tableSelector).run();
  });
}

void print_pts(const VekLevel* level) {
  std::puts("===============================================");
  for (const Veki_point_list& list : level->lists()) {
    if (&list != level->ptLists) std::puts("-----------------------------------------------");
    const Veki_point_list& first = *level->ptLists;
    const vek::Strided<Vek_pt_f3d> points(list.coords.data(), first.coords.stride());
    const vek::Strided<Vek_color> colors(list.colors.data(), first.colors.stride());
    for (uint32_t i = 0; i < list.numPts; ++i) {
      std::printf("x = %4.2f, y = %4.2f, z = %4.2f", points[i].x, points[i].y, points[i].z);
      if (first.ptType.hasColor()) {
        std::printf("; r = %0.3f, g = %0.3f, b = %0.3f", colors[i].r, colors[i].g, colors[i].b);
      }
      std::putchar('\n');
    }
  }
}
