// The tessellator's process-wide singletons, and the bracket round every tessellation.
//
// One primitive is in progress at a time. All three statics are null before `open` and after
// `close`.
#pragma once

#include "nurbs/core/NuError.h"

class VekNuContext;
class VekNuGenTriStrip;
class VekNuPcPatch;
class VekNuQuadMesh;
class VekNuWireFrame;

class VekNuGlobal {
 public:
  struct Generators {
    VekNuGenTriStrip* tri_strip = nullptr;
    VekNuQuadMesh* quad_mesh = nullptr;
    VekNuWireFrame* wire_frame = nullptr;
  };

  VekNuGlobal() = delete;

  // Takes over all five objects.
  static void open(VekNuContext* adapter, VekNuError* sink, VekNuGenTriStrip* tri_strip,
                   VekNuQuadMesh* quad_mesh, VekNuWireFrame* wire_frame);
  // Frees the scratch arrays and the singletons; the generators only when asked to.
  static void close(bool delete_generators);
  static void delete_primitive();

  // For a surface, and for a curve.
  static void init_tessellation(VekNuPcPatch* surface);
  static void init_tessellation();
  static void finish_tessellation();
  // In place of finishing: drops what the generators still hold.
  static void abandon_tessellation();

  // Whether an error has stopped the primitive in progress.
  static bool aborted() { return error->abort_flag; }

  static VekNuContext* context;
  static VekNuError* error;
  static Generators* primitive;
};
