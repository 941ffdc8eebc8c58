// 2D polylines, from model coordinates to LI-2 or the pick test.
//
// Points are transformed in batches of 64, each sharing its last point with the next. A batch goes
// on as runs that lie inside the clip rectangle and single clipped segments, each a hand-over of
// its own. A run's colours and flag words are a stretch of the application's, and are never copied.
#include <algorithm>
#include <utility>

#include "common/Dashes.h"
#include "common/Failure.h"
#include "common/Scopes.h"
#include "pipelib/DeviceMap.h"
#include "pipelib/SwpCtx2dDef.h"

using swp::ClipStatus;

namespace {

constexpr uint32_t kBatch = 64;

template <class Point>
ClipStatus transformPolyline(const swp::DeviceMap& map, Veki_point_list& in, Veki_point_list& out) {
  const uint32_t count = in.numPts;
  const auto place = [&](uint32_t i) { return map.place(map.toDeviceForLine(in.point<Point>(i))); };
  const auto clipFrom = [&](uint32_t i) {
    in.numPts = count - i;
    return ClipStatus::Crossing;
  };
  in.numPts = out.numPts = 0;

  swp::Placed2d current = place(0);
  if (current.outcode != 0) {
    for (uint32_t i = 1; i < count; ++i) {
      const uint32_t previous = std::exchange(current, place(i)).outcode;
      if ((previous & current.outcode) == 0) return clipFrom(i - 1);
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
                                    &VekSwpCtx2dDef::transformPlineF2dUseW)) {
    static std::array<Vek_pt_i2d, kBatch> pixels;
    piece_.ptType = primitive.apiPtType;
    piece_.coords = pixels.data();
    *primitive.newLevel(false) = {.numPtLists = 1, .ptLists = &piece_, .listFlag = true};
  }

  bool drawList(Veki_point_list list) {
    for (uint32_t remaining = list.numPts; remaining >= 2;) {
      list.numPts = std::min(remaining, kBatch);
      if (drawBatch(list)) return true;
      list.advance(list.numPts - 1);
      remaining -= list.numPts - 1;
    }
    return false;
  }

 private:
  bool drawBatch(Veki_point_list rest) {
    while (rest.numPts >= 2) {
      const uint32_t before = rest.numPts;
      const ClipStatus status = (pipeline_.*transform_)(&rest, &piece_);
      piece_.colors = rest.colors;
      piece_.flags = rest.flags;
      piece_.patternState = false;
      if (send()) return true;
      if (status != ClipStatus::Crossing) break;

      rest.advance(before - rest.numPts);
      if (drawClipped(rest)) return true;
      rest.advance(1);
      --rest.numPts;
    }
    return false;
  }

  bool drawClipped(Veki_point_list segment) {
    const Veki_stroke& stroke = pipeline_.ctx->curStroke;
    const bool centered = swp::isCentered(stroke.pattern);
    segment.numPts = 2;
    piece_.colors = segment.colors ? endColors_.data() : nullptr;
    piece_.flags = segment.flags;
    piece_.patternState = centered;
    pipeline_.clipPline(&segment, &piece_, centered, centered ? stroke.pattern : nullptr,
                        stroke.width);
    return send();
  }

  bool send() {
    if (piece_.numPts < 2) return false;
    if (pipeline_.ctx->pickMode) return pipeline_.pickPolyline(&piece_, /*closed=*/false);
    table_.li2MultiPolyline(&primitive_, 0);
    return false;
  }

  VekSwpCtx2dDef& pipeline_;
  VekPrimData& primitive_;
  const VekOpTable& table_;
  VekSwpCtx2dDef::Transform VekSwpCtx2dDef::*transform_;
  Veki_point_list piece_;
  std::array<Vek_color, 2> endColors_;
};

}  // namespace

ClipStatus VekSwpCtx2dDef::transformPlineI2d(Veki_point_list* in, Veki_point_list* out) {
  return transformPolyline<Vek_pt_i2d>(swp::DeviceMap(*viewGroup), *in, *out);
}

ClipStatus VekSwpCtx2dDef::transformPlineI2dUseW(Veki_point_list* in, Veki_point_list* out) {
  return transformPolyline<Vek_pt_i2h>(swp::DeviceMap(*viewGroup), *in, *out);
}

ClipStatus VekSwpCtx2dDef::transformPlineF2d(Veki_point_list* in, Veki_point_list* out) {
  return transformPolyline<Vek_pt_f2d>(swp::DeviceMap(*viewGroup), *in, *out);
}

ClipStatus VekSwpCtx2dDef::transformPlineF2dUseW(Veki_point_list* in, Veki_point_list* out) {
  return transformPolyline<Vek_pt_f2h>(swp::DeviceMap(*viewGroup), *in, *out);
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
