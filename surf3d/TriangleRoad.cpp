// A strip or star is cut into runs by culling, a run into batches, and a batch into pieces of one
// side. What the transform accepts goes on as it is; a triangle that crosses the border of the view
// goes on alone, clipped to a polygon.
//
// Every piece is a fresh copy of the model lists' records, so nothing that texturing, lighting or
// the depth cue does to one reaches the next, or the caller. The road is compiled once for each
// route, and the fast one contains nothing of what it never needs.
#include "surf3d/TriangleRoad.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

#include "common/Failure.h"
#include "ctx3d/Swp3dTransform.h"
#include "ctx3d/Swp3dUtBlend.h"
#include "surf3d/FaceTextures.h"
#include "surf3d/SideTest.h"
#include "surf3d/StarBatch.h"
#include "surf3d/SurfaceLighting.h"
#include "surf3d/TriangleEdges.h"
#include "surf3d/TriangleRuns.h"
#include "surf3d/TriangleShading.h"
#include "vek/Normals.h"

namespace swp {
namespace {

using Pipeline = VekSwpCtx3dDef;
using Run = Veki_swp_tri_info;
using Side = Veki_surf_attr_3d;

std::array<Vek_pt_f3h, kStripBatch> devicePoints;
Veki_point_list inside;  // what the transform has made of them
std::array<int, kStripBatch> orientations;
std::array<Veki_swp_dist_info, kStripBatch> pieces;
StarBatch starBatch;
ClipStorage clipOutput;

// What only textures and silhouettes need, for one call.
struct Extras {
  Extras(const VekContext3d& ctx, Vek_pt_type type) : textures(ctx, type) {}

  const SurfaceTextures textures;
  std::vector<float> textureCoordinates;
  std::vector<uint32_t> flagWords;
};

struct NoExtras {
  NoExtras(const VekContext3d&, Vek_pt_type) {}
};

// Every stage may throw std::bad_alloc, where a lack of memory is not reported.
template <TriangleRoute kRoute>
class TriangleRoad {
 public:
  TriangleRoad(Pipeline& pipeline, const TriangleSites& sites, VekPrimData& primitive,
               const Veki_point_list* center, int tableSelector)
      : pipeline_(pipeline),
        ctx_(*pipeline.ctx),
        sites_(sites),
        primitive_(primitive),
        table_(pipeline.dpCtx->table(tableSelector)),
        model_(*primitive.getCurrentLevelData()),
        whole_{*model_.ptLists, model_.facets, &ctx_.surfFrontAttrs},
        center_(center ? *center : *model_.ptLists),
        sidesVary_(sidesMatter(ctx_) && !isCulling(ctx_)),
        transform_(pipeline.variantFor(
            whole_.ptList.ptType, &Pipeline::transformTstrip3d, &Pipeline::transformTstrip3dUseW,
            &Pipeline::transformTstrip3dClipNeg, &Pipeline::transformTstrip3dUseWClipNeg)),
        extras_(ctx_, whole_.ptList.ptType) {}

  bool travel() {
    if (needsFacetNormals() && !provideFacetNormals()) return false;
    if constexpr (!kFast) {
      if (ctx_.silhouetteEdges) copyFlagWords();
    }
    if (!kStar && sidesMatter(ctx_)) lighting_.emplace(pipeline_);

    std::span<const Run> runs(&whole_, 1);
    if (const auto build = runBuilder()) {
      const auto cut = [&] { (pipeline_.*build)(whole_, pipeline_.triInfoBuf); };
      if (!reportingOutOfMemory(ctx_, {sites_.file, sites_.runsLine}, cut)) return false;
      runs = pipeline_.triInfoBuf;
    }

    const LevelScope levels(primitive_);
    openDeviceLevel();
    for (const Run& run : runs) drawRun(run);
    return true;
  }

 private:
  static constexpr bool kStar = kRoute == TriangleRoute::Star;
  static constexpr bool kFast = kRoute == TriangleRoute::FastStrip;
  static inline const std::optional<Veki_lead_point> noPoint;

  bool isPicking() const { return !kFast && ctx_.pickMode; }
  bool isPicked() const { return !kFast && picked_; }
  bool isTextured(const Side& side) const {
    if constexpr (!kFast) return extras_.textures.of(side).active();
    return false;
  }

  // ---- The whole primitive

  bool needsFacetNormals() const {
    if constexpr (!kFast) return sidesMatter(ctx_) || extras_.textures.needFacetNormals();
    return sidesMatter(ctx_);
  }

  // `reverseNormals` turns given normals round, but not computed ones.
  bool provideFacetNormals() {
    Veki_facet_list& facets = whole_.facets;
    const bool given = facets.hasNormals();
    if (given && !ctx_.reverseNormals) return true;

    const ReportSite site{sites_.file, given ? sites_.reversedNormalsLine : sites_.normalsLine};
    if (!reportingOutOfMemory(ctx_, site, [&] { facetNormals_.resize(trianglesOf(whole_)); })) {
      return false;
    }
    if (given) {
      for (size_t i = 0; i < facetNormals_.size(); ++i) facetNormals_[i] = -facets.normals[i];
    } else if (!computeFacetNormals()) {
      return false;
    }
    facets.normals = facetNormals_.data();
    facets.flags |= Veki_facet_list::kNormals;
    return true;
  }

  bool computeFacetNormals() {
    constexpr bool kNormalize = true;
    if (kStar) {
      return VekiUtPdComputeTstarFnPl(ctx_.geomNormal, kNormalize, &whole_.ptList, &center_,
                                      primitive_.apiFlags, facetNormals_.data());
    }
    return VekiUtPdComputeTstripFnPl(ctx_.geomNormal, kNormalize, &whole_.ptList,
                                     primitive_.apiFlags, facetNormals_.data());
  }

  // Silhouettes are marked in words that last for this call only.
  void copyFlagWords() {
    Veki_point_list& points = whole_.ptList;
    std::vector<uint32_t>& words = extras_.flagWords;
    words.resize(points.numPts);
    for (size_t i = 0; points.flags && i < words.size(); ++i) words[i] = points.flags[i];
    points.flags = words.data();
    points.ptType = points.ptType.with(Vek_pt_type::kFlag);
  }

  // Null when the whole is one run.
  Pipeline::RunBuilder Pipeline::*runBuilder() const {
    if (!isCulling(ctx_) && !(kFast && sidesVary_)) return nullptr;
    if (kStar) return &Pipeline::faceCullTstar;
    const bool parallel = pipeline_.viewGroup->isViewParallel();
    if (isCulling(ctx_)) {
      return parallel ? &Pipeline::faceCullTstripParallel : &Pipeline::faceCullTstripPersp;
    }
    return parallel ? &Pipeline::faceDistTstripParallel : &Pipeline::faceDistTstripPersp;
  }

  void openDeviceLevel() {
    namespace flag = vek::triangle_flag;
    device_ = primitive_.newLevel(/*copy=*/false);
    device_->numPtLists = 1;
    device_->levelFlags =
        (primitive_.apiFlags & ~flag::kKindMask) | (kStar ? flag::kStar : flag::kStrip);
  }

  // ---- Runs and batches

  void drawRun(const Run& run) {
    oneByOne_ = goesOneByOne(run);
    const uint32_t batchPoints = oneByOne_ ? kTrianglePoints : kStar ? kStarBatch : kStripBatch;
    for (uint32_t done = 0, triangles = trianglesOf(run); done < triangles && !isPicked();) {
      done += drawBatch(run, done, std::min(triangles - done, batchPoints - 2));
    }
  }

  // Whether a run whose batches are not cut into pieces is shaded by its points from what its
  // facets have.
  bool goesOneByOne(const Run& run) const {
    if (kFast || sidesVary_) return false;
    const Side& side = *drawnSide(ctx_, run.side);
    const bool shaded = side.faceAttr3d->isLit() || (!kStar && ctx_.surfFrontAttr3d.isLit()) ||
                        (ctx_.depthCueMode && ctx_.depthCuePerVertex);
    return shaded && needsFacetDataTlist(ctx_, side, run);
  }

  // Deals with `count` triangles of a run, or only with those up to the first that needs clipping.
  // Returns their number.
  uint32_t drawBatch(const Run& run, uint32_t first, uint32_t count) {
    Run batch = partOf(run, first, count);
    inside.coords = devicePoints.data();
    inside.numPts = 0;
    const Vek_pt_f3d* center = kStar ? &center_.point<Vek_pt_f3d>(0) : nullptr;
    const ClipStatus status = (pipeline_.*transform_)(&batch.ptList, &inside, center);
    const uint32_t unclipped = count - std::min(count, batch.ptList.numPts);

    if (inside.numPts > 0) {
      setTriangles(batch, unclipped);
      drawInside(batch);
    }
    if (status != ClipStatus::Crossing) return unclipped;
    if (!isPicked()) drawClipped(partOf(run, first + unclipped, 1));
    return unclipped + 1;
  }

  // Makes consecutive triangles a strip or star of their own, with their silhouette marked.
  void detach(Veki_point_list& points) {
    if (kStar) {
      const bool startsTheStar = points.coords.data() == whole_.ptList.coords.data();
      starBatch.gather(center_, points);
      if (points.flags && !startsTheStar) points.flags[1] = farEdgeOf(points.flags[1]);
    }
    if (kFast || !ctx_.silhouetteEdges) return;

    primitive_.primFlags &= ~VekPrimData::kEdgeFlagsPresent;
    if (VekiUtPdVertexOrientation(&points, pipeline_.viewGroup, orientations.data(),
                                  ctx_.reverseNormals)) {
      primitive_.primFlags |= VekPrimData::kEdgeFlagsPresent;
      (kStar ? markTstarSilhouetteEdges : markTstripSilhouetteEdges)(points, orientations.data());
    }
  }

  // ---- Triangles inside the view

  void drawInside(Run& batch) {
    std::optional<Veki_lead_point> ownPoint;
    if constexpr (kStar) ownPoint = ownPointOf(batch.ptList);
    detach(batch.ptList);
    const Veki_lead_point* own = ownPoint ? &*ownPoint : nullptr;
    if (kFast || !sidesVary_) return drawPiece(batch, devicePoints.data(), own);

    const uint32_t count = kStar ? pipeline_.faceDistTstar(batch, pieces.data())
                                 : pipeline_.faceDistTstrip(batch, pieces.data());
    for (uint32_t i = 0; i < count && !isPicked(); ++i) {
      const uint32_t first = pieces[i].first;
      if (kStar && first > 0) {
        StarBatch::restartAt(batch.ptList, first);
        devicePoints[first] = devicePoints[0];
      }
      Run piece = partOf(batch, pieces[i]);
      drawPiece(piece, &devicePoints[first], first == 0 ? own : nullptr);
    }
  }

  void drawPiece(Run& piece, Vek_pt_f3h* points, const Veki_lead_point* own) {
    const Side& side = *drawnSide(ctx_, piece.side);
    if (!isPicking()) shade(side, piece, DeviceShape::Triangles);
    std::optional<Veki_lead_point> ownPoint;
    if constexpr (kStar) {
      if (own) ownPoint = settledOwnPoint(side, piece.ptList, *own);
    }
    piece.ptList.coords = points;
    piece.ptList.ptType = piece.ptList.ptType.with(Vek_pt_type::kW);
    if (isPicking()) return pickPiece(side, piece.ptList);
    handOver(side, piece.ptList, piece.facets, DeviceShape::Triangles, ownPoint);
  }

  // Only a strip that is drawn side by side, or one by one, is picked as the blend pass shows it.
  void pickPiece(const Side& side, const Veki_point_list& points) {
    if (kStar) {
      picked_ = pipeline_.pickTristar(&side, &points);
      return;
    }
    std::optional<BlendScope> pass;
    if (ctx_.faceDistinguish || ctx_.surfFrontAttr3d.isLit() || oneByOne_)
      pass.emplace(&ctx_, side);
    picked_ = pipeline_.pickTristrip(&side, &points);
  }

  // ---- A triangle that crosses the border

  void drawClipped(Run triangle) {
    Veki_point_list& corners = triangle.ptList;
    std::optional<Veki_lead_point> ownPoint;
    if constexpr (kStar) ownPoint = ownPointOf(corners);
    detach(corners);
    std::array<uint32_t, kTrianglePoints> edgeFlagRecord{};
    if (corners.flags) {
      edgeFlagRecord = polygonFlagsOf(corners, primitive_.apiFlags);
      corners.flags = edgeFlagRecord.data();
    }
    if (sidesVary_) {
      triangle.side = VekiUtFaceDistinguish(&ctx_, triangle.facets.normals.data(),
                                            &corners.point<Vek_pt_f3d>(0), pipeline_.viewGroup);
    }

    const Side& side = *drawnSide(ctx_, triangle.side);
    if (!isPicking()) shade(side, triangle, DeviceShape::Polygon);
    if constexpr (kStar) {
      if (ownPoint) ownPoint = settledOwnPoint(side, corners, *ownPoint);
    }
    drawPolygon(side, triangle, ownPoint, /*negate=*/false);
    if (!ctx_.skipNegWClip && !isPicked()) drawPolygon(side, triangle, ownPoint, /*negate=*/true);
  }

  // Where the depth cue takes one point, the triangles of a star take the colours of the star's
  // points that have their indices, at those points' depths, whichever of them the view cuts: a
  // run of them, or a triangle that the view cuts, starts at the point of its first triangle, whose
  // place the hub then takes. The colour is that point's own, unless the face has the hub's.
  std::optional<Veki_lead_point> ownPointOf(const Veki_point_list& corners) const {
    if (!ctx_.depthCueMode || ctx_.depthCuePerVertex ||
        corners.coords.data() == whole_.ptList.coords.data()) {
      return std::nullopt;
    }
    const Projector projector(*pipeline_.viewGroup);
    const ClipPoint clip = corners.ptType.hasW() ? projector.toClip(corners.point<Vek_pt_f3h>(0))
                                                 : projector.toClip(corners.point<Vek_pt_f3d>(0));
    return Veki_lead_point{projector.toDevice(clip).z,
                           corners.ptType.hasColor() ? corners.colors[0] : Vek_color{}};
  }

  // After shading: a lit point's colour is not known here, so a lit face keeps the hub's.
  static std::optional<Veki_lead_point> settledOwnPoint(const Side& side,
                                                        const Veki_point_list& points,
                                                        Veki_lead_point own) {
    if (side.faceAttr3d->isLit()) return std::nullopt;
    if (points.ptType.hasColor() && points.colors.stride() == 0) own.color = points.colors[0];
    return own;
  }

  // With `negate`, the part of the triangle that lies at negative w.
  void drawPolygon(const Side& side, const Run& triangle,
                   const std::optional<Veki_lead_point>& ownPoint, bool negate) {
    const Veki_point_list* corners = &triangle.ptList;
    Veki_point_list polygon = *corners;
    if (kStar) {
      pipeline_.clipTstar(corners, corners, &polygon, clipOutput, /*transform=*/true, negate);
    } else {
      pipeline_.clipPolygon(corners, &polygon, clipOutput, /*transform=*/true, negate);
    }
    if (polygon.numPts == 0) return;

    polygon.normals = {};
    polygon.ptType =
        polygon.ptType.with(Vek_pt_type::kW | Vek_pt_type::kFlag).without(Vek_pt_type::kNormal);
    if (isPicking()) {
      picked_ = kStar ? pipeline_.pickTristar(&side, &polygon)
                      : pipeline_.pickPolygon(&side, 1, &polygon);
    } else {
      handOver(side, polygon, triangle.facets, DeviceShape::Polygon, ownPoint);
    }
  }

  // ---- What both have in common

  // Textures and lights a piece in model coordinates, which is to be handed on as `shape`.
  void shade(const Side& side, Run& piece, DeviceShape shape) {
    const bool textured = isTextured(side);
    if constexpr (!kFast) {
      if (textured) {
        extras_.textures.of(side).addCoordinates(pipeline_.viewGroup, piece.ptList, piece.facets,
                                                 extras_.textureCoordinates);
      }
    }
    if (side.faceAttr3d->isLit()) light(side, piece, textured);

    // A face of one colour has that of its first corner, whichever point LI-2 comes to read.
    Veki_point_list& points = piece.ptList;
    if ((kStar || shape == DeviceShape::Polygon) &&
        takesFirstPointColor(pipeline_, side, points, piece.facets)) {
      points.colors = points.colors.repeating();
    }
  }

  void light(const Side& side, Run& piece, bool textured) const {
    if (kStar) {
      textured ? pipeline_.calcLightTstarComp(side, piece) : pipeline_.lightTstar(side, piece);
    } else {
      textured ? pipeline_.calcLightTstripComp(side, piece)
               : pipeline_.lightTstrip(*lighting_, side, piece);
    }
  }

  void handOver(const Side& side, Veki_point_list& points, const Veki_facet_list& facets,
                DeviceShape shape, const std::optional<Veki_lead_point>& ownPoint = noPoint) {
    if (ctx_.depthCueMode) {
      veki_swp_depth_cue_tstrip(&ctx_, pipeline_.viewGroup, side, points, facets, shape,
                                isTextured(side), kStar ? ownPoint : noPoint);
    }
    const ScopedValue list(device_->ptLists, &points);
    device_->facets = facets;
    device_->surfAttrs = &side;

    std::optional<BlendScope> pass;
    if (!kFast) pass.emplace(&ctx_, side);
    if (shape == DeviceShape::Polygon) return table_.li2GeneralPolygon(&primitive_, 0);
    kStar ? table_.li2TriangleList(&primitive_, 0) : table_.li2TriangleStrip(&primitive_, 0);
  }

  Pipeline& pipeline_;
  VekContext3d& ctx_;
  const TriangleSites& sites_;
  VekPrimData& primitive_;
  const VekOpTable3d& table_;
  const VekLevel& model_;
  Run whole_;
  const Veki_point_list& center_;
  const bool sidesVary_;  // both sides may be seen, and it matters which
  Pipeline::StripTransform Pipeline::*const transform_;

  std::conditional_t<kFast, NoExtras, Extras> extras_;
  std::optional<SurfaceLighting> lighting_;
  std::vector<Vek_pt_f3d> facetNormals_;

  VekLevel* device_ = nullptr;
  bool oneByOne_ = false;  // the batches of the current run are single triangles
  bool picked_ = false;    // a hit ends the primitive
};

}  // namespace

template <TriangleRoute kRoute>
bool renderTriangles(VekSwpCtx3dDef& pipeline, const TriangleSites& sites, VekPrimData& primitive,
                     const Veki_point_list* center, int tableSelector) {
  const std::span lists = primitive.getCurrentLevelData()->lists();
  if (lists.empty() || lists.front().numPts < kTrianglePoints) return true;

  bool finished = false;
  whileMemoryLasts([&] {
    finished = TriangleRoad<kRoute>(pipeline, sites, primitive, center, tableSelector).travel();
  });
  return finished;
}

template bool renderTriangles<TriangleRoute::FastStrip>(VekSwpCtx3dDef&, const TriangleSites&,
                                                        VekPrimData&, const Veki_point_list*, int);
template bool renderTriangles<TriangleRoute::GeneralStrip>(VekSwpCtx3dDef&, const TriangleSites&,
                                                           VekPrimData&, const Veki_point_list*,
                                                           int);
template bool renderTriangles<TriangleRoute::Star>(VekSwpCtx3dDef&, const TriangleSites&,
                                                   VekPrimData&, const Veki_point_list*, int);

}  // namespace swp
