// Triangles as closed three-point polylines, for hollow faces and for edges.
//
// An edge that two triangles of a strip or star share belongs to one of them and is marked as
// internal in the other, so with flag words every edge is drawn at most once.
#include "common/Failure.h"
#include "ctx3d/SwpCtx3dDef.h"
#include "ctx3d/TriangleOrder.h"

namespace {

using swp::TriangleCorners;
using swp::TriangleOrder;
using namespace vek::vertex_flag;

// Makes the flag words of outlines from those of the points.
class EdgeRule {
 public:
  EdgeRule(const VekContext3d& ctx, TriangleOrder order) : order_(order) {
    const bool edgesDrawn = ctx.surfEdgeFlag || ctx.silhouetteEdges;
    keptBits_ = edgesDrawn ? kInternal | kEdge : kInternal;
    outlineIsEdges_ = order == TriangleOrder::Strip && !edgesDrawn && ctx.edgeCvtWords[0] &&
                      (ctx.modelClipPlaneCount || ctx.edgeCvtWords[1]);
  }

  // Word i governs the edge that ends at corner i.
  void apply(vek::Strided<const uint32_t> flags, const TriangleCorners& corners, bool isFirst,
             bool isLast, vek::Strided<uint32_t> words) const {
    const uint32_t newest = flags[corners[2]];
    words[0] = far(newest);
    words[1] = order_ == TriangleOrder::Star && !isFirst ? kInternal : near(flags[corners[1]]);
    words[2] = order_ == TriangleOrder::Strip && !isLast ? kInternal : near(newest);
  }

 private:
  uint32_t near(uint32_t flag) const {
    if (outlineIsEdges_) return flag & kEdge ? 0 : kInternal;
    return flag & keptBits_;
  }
  uint32_t far(uint32_t flag) const {
    static_assert(kFarEdge >> 1 == kEdge && kFarInternal >> 1 == kInternal);
    return near(flag >> 1);
  }

  TriangleOrder order_;
  uint32_t keptBits_ = 0;
  bool outlineIsEdges_ = false;  // only what is flagged as an edge belongs to a hollow outline
};

// Where the colours of the outlines come from. A source that is null makes none.
struct OutlineColors {
  OutlineColors(const Veki_point_list& points, const Veki_swp_color_selector* selector)
      : colors2(points.colors2) {
    if (!selector) {
      colors = points.edgeColors;
      return;
    }
    edgeColors = points.edgeColors;
    flat = *selector == Veki_swp_color_selector::OnePoint;
    const bool fromPoints = flat || *selector == Veki_swp_color_selector::PerVertex;
    if (fromPoints && points.ptType.hasColor()) colors = points.colors;
  }

  vek::Strided<Vek_color> colors, colors2, edgeColors;
  bool flat = false;  // every corner takes the first one's entry of `colors`
};

// Copies one component of a triangle's corners into its place in `storage`, and returns that place.
template <class T>
vek::Strided<T> gather(vek::Strided<T> source, const TriangleCorners& corners,
                       std::vector<T>& storage, size_t triangle) {
  if (!source) return {};
  T* place = &storage[corners.size() * triangle];
  for (size_t i = 0; i < corners.size(); ++i) place[i] = source[corners[i]];
  return place;
}

void fillOutlines(const VekContext3d& ctx, const VekLevel& level, uint32_t count,
                  const Veki_swp_color_selector* selector, swp::TriangleLists& room) {
  const Veki_point_list& points = *level.ptLists;
  const TriangleOrder order = swp::triangleOrder(level.levelFlags);
  const EdgeRule edgeRule(ctx, order);
  const OutlineColors source(points, selector);
  const bool flagged =
      points.ptType.hasFlag() && !(level.levelFlags & vek::triangle_flag::kAllEdges);
  const Vek_pt_type type = points.ptType.with(Vek_pt_type::kFlag, flagged)
                               .with(Vek_pt_type::kColor, bool{source.colors});

  for (uint32_t k = 0; k < count; ++k) {
    const TriangleCorners corners = swp::triangleCorners(order, k);
    const auto colors = source.flat ? source.colors.repeating(corners[0]) : source.colors;

    Veki_point_list& outline = room.lists[k] = {};
    outline.numPts = corners.size();
    outline.ptType = type;
    outline.coords = gather(points.coords.as<Vek_pt_f3d>(), corners, room.coords, k);
    outline.colors = gather(colors, corners, room.colors, k);
    outline.colors2 = gather(source.colors2, corners, room.colors2, k);
    outline.edgeColors = gather(source.edgeColors, corners, room.edgeColors, k);
    if (flagged) {
      outline.flags = &room.flags[corners.size() * k];
      edgeRule.apply(points.flags, corners, k == 0, k + 1 == count, outline.flags);
    }
  }
}

}  // namespace

std::unique_ptr<swp::TriangleLists> VekSwpCtx3dDef::createLi2TriPtList(size_t triangles) {
  std::unique_ptr<swp::TriangleLists> lists;
  swp::whileMemoryLasts([&] { lists = std::make_unique<swp::TriangleLists>(triangles); });
  if (lists) ++li2TriPtListCount;
  return lists;
}

void VekSwpCtx3dDef::destroyLi2TriPtList(std::unique_ptr<swp::TriangleLists>& lists) {
  if (lists) --li2TriPtListCount;
  lists.reset();
}

swp::TriangleListLoan VekSwpCtx3dDef::cvtLi2Tri2Lines(VekPrimData* primitive,
                                                      const Veki_swp_color_selector* selector) {
  primitive->saveLevel();
  const VekLevel& triangles = *primitive->getCurrentLevelData();
  VekLevel& outlines = *primitive->newLevel(false);
  outlines.facets = triangles.facets;
  outlines.listFlag = true;
  const uint32_t count =
      swp::triangleCount(swp::triangleOrder(triangles.levelFlags), triangles.ptLists->numPts);

  swp::TriangleListLoan loan;
  if (li2TriPtListInUse || count > li2TriPtList->lists.size()) {
    loan.further = createLi2TriPtList(count);
  } else {
    loan.lent = li2TriPtListInUse = true;
  }
  if (swp::TriangleLists* room = loan.lent ? li2TriPtList.get() : loan.further.get()) {
    fillOutlines(*ctx, triangles, count, selector, *room);
    outlines.ptLists = room->lists.data();
    outlines.numPtLists = count;
  }
  return loan;
}

VekSwpCtx3dDef::TriangleOutlines::TriangleOutlines(VekSwpCtx3dDef& pipeline, VekPrimData& primitive,
                                                   const Veki_swp_color_selector* selector)
    : pipeline_(pipeline),
      primitive_(primitive),
      loan_(pipeline.cvtLi2Tri2Lines(&primitive, selector)),
      lists_(primitive.getCurrentLevelData()->lists()) {}

VekSwpCtx3dDef::TriangleOutlines::~TriangleOutlines() {
  if (loan_.lent) pipeline_.li2TriPtListInUse = false;
  pipeline_.destroyLi2TriPtList(loan_.further);
  primitive_.restoreLevel();
}
