// The generator of polylines: tessellated curves, and the iso-parameter lines of surfaces.
#pragma once

#include <memory>

#include "nurbs/driver/NuGenerator.h"
#include "nurbs/driver/NuTessGcache.h"
#include "vek/Geometry.h"

class VekNuOutPoint;

class VekNuWireFrame : public swp::NurbsGenerator<VekNuWireGcache> {
 public:
  virtual ~VekNuWireFrame() = default;

  // A polyline on a surface: `init`, then exactly `count` points.
  virtual void init(int count) = 0;
  virtual void send(const VekNuOutPoint& point) = 0;

  // A curve's polyline, into `cache` or, when that is null, to be drawn. A colour spline needs the
  // points' curve parameters; otherwise they may be null. Drawn 2D points are device coordinates.
  virtual void send_array(int count, const Vek_pt_f3d* points, const float* parameters,
                          VekNuWireGcache* cache) = 0;
  virtual void send_array2d(int count, const Vek_pt_f2d* points, VekNuWireGcache* cache) = 0;

  virtual void flush() = 0;
  // Forgets what has not been flushed.
  virtual void discard() = 0;
  virtual std::unique_ptr<VekNuWireGcache> new_gcache(bool owns_points) = 0;
};
