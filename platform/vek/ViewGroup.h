// The transforms between a context's coordinate systems, worked out on demand and kept.
//
// Model to clip coordinates is M E Q G C: the model transform M, the view transform V = E Q G into
// view coordinates (VDC), and the map C of the VDC window onto the cube from -w to w, with w > 0 in
// front of the eye. E is rigid and leads to lighting coordinates; Q is a shear or a perspective;
// G is a scale with an offset in x and y. View z grows toward the viewer, so clip z = +w is device
// depth 0.
//
// Points may be given in another system than model coordinates. Every query follows the current
// system, and each system has its own transform objects, so pointers stay good across a change.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "vek/Geometry.h"
#include "vek/Matrix.h"
#include "vek/Transform.h"

class VekContext3d;

enum class Vek_coord_sys_2d : int32_t { Model = 0, View = 1, Device = 3 };
enum class Vek_coord_sys_3d : int32_t { Model = 0, Lighting = 1, View = 2, Device = 4 };

namespace vek {

// The bits of a context's `viewClipPlanes`: each switches on one side of the VDC window.
namespace clip_plane {
inline constexpr uint32_t kXmin = 1, kXmax = 2, kYmin = 4, kYmax = 8, kZmin = 16, kZmax = 32;
inline constexpr uint32_t kSides = kXmin | kXmax | kYmin | kYmax;
inline constexpr uint32_t kAll = kSides | kZmin | kZmax;
}  // namespace clip_plane

inline constexpr uint32_t kMaxModelClipPlanes = 31;

// The stack of current coordinate systems.
template <class System>
class ViewCache {
 public:
  void pushCurCoordSys() { saved_.at(depth_++) = current_; }
  void popCurCoordSys() { setCurCoordSys(saved_.at(--depth_)); }
  void setCurCoordSys(System system) {
    coordSysChangeFlag |= system != current_;
    current_ = system;
  }

  System curCoordSys() const { return current_; }
  size_t depth() const { return depth_; }

  bool coordSysChangeFlag = false;

 private:
  System current_ = System::Model;
  std::array<System, 8> saved_{};
  size_t depth_ = 0;
};

// What an application says about its view. 2D ignores everything to do with z.
struct ViewSettings {
  Matrix model;
  Matrix view;
  Vek_bounds_d3d window;
  Vek_bounds_d3d viewport;
  bool yUp = false;  // the window's y runs against the device's
  std::array<Veki_plane, kMaxModelClipPlanes> modelClipPlanes{};  // world coordinates

  void setViewport(const Vek_bounds_i2d& pixels, double maxDepth) {
    const auto wide = [](int32_t bound) { return static_cast<double>(bound); };
    viewport = {wide(pixels.xmin), wide(pixels.xmax), wide(pixels.ymin), wide(pixels.ymax), 0,
                maxDepth};
  }
};

// The transforms that both dimensions have, for one coordinate system.
struct CommonTransforms {
  VekTransform model, view, vm, cvm, dvm, dcInv, annotPlace;
  bool valid = false;
};

}  // namespace vek

using VekViewCache2d = vek::ViewCache<Vek_coord_sys_2d>;
using VekViewCache3d = vek::ViewCache<Vek_coord_sys_3d>;

class VekViewGrp2dItf {
 public:
  // The settings, for a change: everything is worked out anew afterwards.
  vek::ViewSettings& change();

  VekTransform* getVmTrans() { return &current().vm; }                  // to VDC
  VekTransform* getCvmTrans() { return &current().cvm; }                // to clip coordinates
  VekTransform* getDvmTrans() { return &current().dvm; }                // to the device
  VekTransform* getDcInvTrans() { return &current().dcInv; }            // clip to device
  VekTransform* getAnnotPlaceTrans() { return &current().annotPlace; }  // from the device
  VekTransform* getMNormInvTrans() { return &current().model; }         // M, for its norm
  VekTransform* getVNormInvTrans() { return &current().view; }          // V, for its norm

  // Whole numbers, both ends included.
  Vek_bounds_d2d getDcClipBounds() const {
    const Vek_bounds_d3d& box = settings_.viewport;
    return {box.xmin, box.xmax, box.ymin, box.ymax};
  }
  uint32_t getClipPlaneMask() const { return vek::clip_plane::kSides; }

  VekViewCache2d viewCache;

 private:
  vek::CommonTransforms& current() {
    vek::CommonTransforms& system = systems_[static_cast<size_t>(viewCache.curCoordSys())];
    if (!system.valid) evaluate(system);
    return system;
  }
  void evaluate(vek::CommonTransforms& system) const;

  vek::ViewSettings settings_;
  std::array<vek::CommonTransforms, static_cast<size_t>(Vek_coord_sys_2d::Device) + 1> systems_;
};

// Which changes of a view somebody wants to hear of: masks over the three change words.
struct Veki_view_flag_3d {
  uint32_t view = 0, clip = 0, model = 0;
};

using VekViewConcern3d = Veki_view_flag_3d;

class VekViewGrp3dItf {
 public:
  static constexpr uint32_t kViewChanged = 0x4000;

  explicit VekViewGrp3dItf(const VekContext3d& context) : context_(context) {}

  // The settings, for a change: everything is worked out anew afterwards.
  vek::ViewSettings& change();

  VekTransform* getEmTrans() { return &current().em; }  // to lighting coordinates
  VekTransform* getEmInvTrans() { return &current().emInv; }
  VekTransform* getVmTrans() { return &current().vm; }    // to VDC
  VekTransform* getCvmTrans() { return &current().cvm; }  // to clip coordinates
  VekTransform* getCvmInvTrans() { return &current().cvmInv; }
  VekTransform* getDvmTrans() { return &current().dvm; }                // to the device
  VekTransform* getAnnotPlaceTrans() { return &current().annotPlace; }  // from the device
  VekTransform* getDcInvTrans() { return &current().dcInv; }    // clip to device: scale and offset
  VekTransform* getCgqInvTrans() { return &current().cgqInv; }  // clip to lighting coordinates
  VekTransform* getETrans() { return &current().e; }            // world to lighting coordinates
  VekTransform* getQTrans() { return &current().q; }  // elements 8 and 9, or w = 1 + [11] z
  VekTransform* getGTrans() { return &current().g; }
  VekTransform* getMNormInvTrans() { return &current().model; }  // M, for its norm and properties
  VekTransform* getVNormInvTrans() { return &current().view; }   // V, for its norm

  // Scales VDC to device units; element 5 is negative when the view's y runs up.
  VekTransform* getAnnotSizeTrans() { return &current().annotSize; }

  // Whether V splits into E Q G. When it does not, E is the identity.
  bool isViewCanonical() { return current().canonical; }
  bool isViewParallel() { return current().parallel; }

  // The eye or, in a parallel view, the unit direction of sight into the scene. A face is front
  // when its normal points against the direction of sight.
  const Vek_pt_d3d& getLcEyePoint() { return current().lcEye; }
  const Vek_pt_d3d& getMcEyePoint() { return current().mcEye; }

  // As many as the context's `modelClipPlaneCount`. In VDC and on the device they keep everything.
  Veki_plane* getModelClipPlanes() { return current().planes.data(); }
  std::span<const Veki_plane> activeModelClipPlanes();

  // x and y are whole numbers; both ends are included.
  const Vek_bounds_d3d& getDcClipBounds() const { return settings_.viewport; }

  // The sides of the device box that clip, in the order of its bounds. x and y always do.
  uint32_t getClipPlaneMask() const;

  // The concern lives as long as the view group.
  const VekViewConcern3d* createViewConcern(const Veki_view_flag_3d& flag);

  // Whether something that the concern names has changed since this was last asked.
  bool takeChanges(const VekViewConcern3d& concern);

  // Differs after every change of the settings.
  uint64_t revision() const { return revision_; }

  VekViewCache3d viewCache;
  uint32_t changeFlags = kViewChanged;

 private:
  struct Transforms : vek::CommonTransforms {
    VekTransform em, emInv, cvmInv, cgqInv, e, q, g, annotSize;
    bool canonical = true, parallel = true;
    Vek_pt_d3d lcEye, mcEye;
    std::array<Veki_plane, vek::kMaxModelClipPlanes> planes{};
  };

  Transforms& current() {
    Transforms& system = systems_[static_cast<size_t>(viewCache.curCoordSys())];
    if (!system.valid) evaluate(system);
    return system;
  }
  void evaluate(Transforms& system) const;

  const VekContext3d& context_;
  vek::ViewSettings settings_;
  std::array<Transforms, static_cast<size_t>(Vek_coord_sys_3d::Device) + 1> systems_;
  VekViewConcern3d concern_;
  Veki_view_flag_3d changeWords_{~0u, ~0u, ~0u};
  uint64_t revision_ = 0;
};
