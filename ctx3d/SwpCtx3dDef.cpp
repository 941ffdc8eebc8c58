// Birth and death of a 3D pipeline object, and the state that all of them share.
#include "ctx3d/SwpCtx3dDef.h"

#include <new>

namespace {

// The list points into `storage`, which must outlive it. The count starts at four even over the
// ten cap and join points.
Veki_point_list widePieceOver(std::span<Vek_pt_color_flag_f3d> storage) {
  constexpr uint32_t kQuadrilateral = 4;
  Veki_point_list list = Veki_point_list::of(vek::pointList(storage));
  list.numPts = kQuadrilateral;
  return list;
}

}  // namespace

std::array<Veki_span_3d, VekSwpCtx3dDef::kSpanBatch> VekSwpCtx3dDef::span;
Veki_span_list_3d VekSwpCtx3dDef::spanList;
const std::array<float, 9> VekSwpCtx3dDef::qtrCircleTable{
    0.0f, 0.19509f, 0.382683f, 0.55557f, 0.707107f, 0.83147f, 0.92388f, 0.980785f, 1.0f};
bool VekSwpCtx3dDef::tlist_called_di = false;
bool VekSwpCtx3dDef::tlist_do_mclip = true;
bool VekSwpCtx3dDef::do_vert_tmap = true;

VekSwpCtx3dDef::VekSwpCtx3dDef(VekContext3d* context)
    : VekSwpCtx3d(context),
      backSurfAttr(&context->surfBackAttr, &context->surfBackAttr3d, false),
      frontSurfAttr(&context->surfFrontAttr, &context->surfFrontAttr3d, true),
      li2TriPtList(createLi2TriPtList(swp::TriangleLists::kUsualCount)),
      wideQuadList(widePieceOver(wideQuadPts)),
      wideCapJoinList(widePieceOver(wideCapJoinPts)),
      viewConcern(viewGroup->createViewConcern(viewFlag)) {
  // A throw here skips the destructor body, but members already built are still destroyed.
  if (!li2TriPtList) throw std::bad_alloc();
  // The batch is static, so each new context resets the list that the others use too.
  spanList = {0, span.data()};

  constexpr size_t kWideClipPoints = 30;
  wideClipPts.provide(wideClipList, kWideClipPoints, wideCapJoinList);

  // The level keeps the address of a member list, so the object must stay where it is. As a star,
  // points 0 to 3 give triangles 0 1 2 and 0 2 3.
  VekLevel& piece = *primData.newLevel(false);
  piece.numPtLists = 1;
  piece.ptLists = &wideQuadList;
  piece.listFlag = true;
  piece.levelFlags = vek::triangle_flag::kStar;
  piece.surfAttrs = &context->surfFrontAttrs;
}

VekSwpCtx3dDef::~VekSwpCtx3dDef() {
  // The records outlive this object, and this also resets those that another context filled.
  for (Veki_span_3d& record : span) record.uvInfo.setNumInfo(0);
}

void VekSwpCtx3dDef::li1NewFrame(int) {}

// Leaves `found` and the other outputs as the caller set them.
void VekSwpCtx3dDef::li1GetPixel(Vek_pt_i2d*, Vek_color*, int*, int) {}
