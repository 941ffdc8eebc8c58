/*
 * Copies the bytes of a context's attributes when a check is made and compares them when verify()
 * runs, which the destructor also does. Meanwhile wrappers around the device's operation table
 * follow brackets as they open and close and note which carriers reach LI-2. The wrappers write
 * into the check's own lists, so it cannot be copied, and the context has to outlive it.
 */
#include "tests/support/StateCheck.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/Recorder.h"

// Needs a variable called context in scope; the member's own spelling becomes the name in the
// failure message.
#define KEEP(member) keepBytes(&context.member, sizeof context.member, #member)

namespace test {
namespace {

// Only a carrier in a library's static storage is sure to outlive its operation.
bool isStatic(const VekPrimData* carrier) {
  // dladdr gives 0 for an address in no loaded object, as on the heap or the stack, where verify()
  // could later read a dead carrier.
  Dl_info object;
  return dladdr(carrier, &object) != 0;
}

}  // namespace

StateCheck::StateCheck(VekContext2d& context) { watch(context); }

StateCheck::StateCheck(VekContext3d& context) {
  watch(context);
  KEEP(surfBackAttr);
  KEEP(surfFrontAttr3d.illumination);
  KEEP(depthCueMode);
  KEEP(faceCullMode);
  KEEP(faceDistinguish);
  KEEP(geomNormal);
  KEEP(modelClipPlaneCount);
  KEEP(gcacheModelClipped);
  KEEP(silhouetteEdges);
  KEEP(stripEdgeFlags);
}

template <class Context>
void StateCheck::watch(Context& context) {
  KEEP(imageWriteMode);
  KEEP(surfEdgeFlag);
  KEEP(surfFrontAttr);
  KEEP(viewClipPlanes);

  const auto& cache = context.viewGroup.viewCache;
  // The cache is held by reference and read again in verify(), while depth and system are copies
  // of what it held at the start.
  verifyCoordinateSystem_ = [&cache, depth = cache.depth(), system = cache.curCoordSys()] {
    EXPECT_EQ(cache.depth(), depth) << "a coordinate system is left pushed";
    EXPECT_TRUE(cache.curCoordSys() == system) << "the coordinate system has changed";
  };

  auto& table = context.dpCtx->opTable;
  hooks_.emplace_back(
      new Watched(table.li3Begin, [this](Veki_li3_kind kind) { openBrackets_.push_back(kind); }));
  hooks_.emplace_back(new Watched(table.li3End, [this](Veki_li3_kind kind) {
    // ASSERT_TRUE returns from the lambda on failure, so pop_back never meets an empty list.
    ASSERT_TRUE(!openBrackets_.empty() && openBrackets_.back() == kind)
        << "bracket " << kind << " is not open";
    openBrackets_.pop_back();
  }));

  const auto remember = [this](const VekPrimData* carrier, int) {
    if (std::ranges::count(carriers_, carrier) == 0 && isStatic(carrier))
      carriers_.push_back(carrier);
  };
  const auto watchCarriers = [&](auto&... entries) {
    (hooks_.emplace_back(new Watched(entries, remember)), ...);
  };
  watchCarriers(table.li2GeneralPolygon, table.li2MultiDot, table.li2MultiPolyline,
                table.li2MultiSimplePolygon);
  if constexpr (std::is_same_v<Context, VekContext3d>)
    watchCarriers(table.li2TriangleStrip, table.li2TriangleList);
}

void StateCheck::keepBytes(const void* address, size_t size, std::string name) {
  const auto* first = static_cast<const std::byte*>(address);
  regions_.push_back({address, {first, first + size}, std::move(name)});
}

void StateCheck::verify() const {
  for (const Region& region : regions_) {
    EXPECT_TRUE(std::equal(region.bytes.begin(), region.bytes.end(),
                           static_cast<const std::byte*>(region.address)))
        << region.name << " has changed";
  }
  verifyCoordinateSystem_();
  EXPECT_TRUE(openBrackets_.empty()) << "a bracket is left open";
  for (const VekPrimData* carrier : carriers_) {
    EXPECT_EQ(carrier->savedLevels(), 0u) << "a level is left saved";
    EXPECT_FALSE(carrier->primFlags & VekPrimData::kClosed) << "polylines are left closed";
  }
}

}  // namespace test
