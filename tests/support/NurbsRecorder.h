// Catches what the tessellator hands to the polyline, triangle-list and mesh entries, and decodes
// it into plain triangles and polylines. Nothing is drawn while it lives.
//
// Whatever coordinate system a primitive came in, it is recorded in model and in device
// coordinates, so cached and uncached output can be compared with each other and with a spline.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "tests/support/Splines.h"
#include "vek/Context.h"

namespace test {

struct NurbsVertex {
  Vec3d position;  // model coordinates
  Vec3d device;
  Vec3d normal;  // model coordinates, as long as it was sent; zero when there is none
  Vec3d color;
  double u = 0, v = 0;  // normalised over the whole surface
};

enum class EdgeKind {
  Inner,    // not shown at all
  Outline,  // part of a hollow outline, but not drawn as an edge
  Drawn,
};

// The corners are in front-facing order, as the triangle entries take them in the coordinates that
// they were sent in. Edge k runs from corner k to the next.
struct NurbsTriangle {
  std::array<NurbsVertex, 3> corners;
  std::array<EdgeKind, 3> edges{};

  Vec3d areaVector() const {
    const Vec3d origin = corners[0].position;
    return cross(corners[1].position - origin, corners[2].position - origin) * 0.5;
  }
  // Signed: positive when it winds like Su × Sv.
  double parameterArea() const {
    const auto& [a, b, c] = corners;
    return ((b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u)) / 2;
  }
};

using NurbsPolyline = std::vector<NurbsVertex>;

// One call of an entry.
struct NurbsBatch {
  enum class Kind { Polylines, Triangles, Mesh };

  Kind kind = Kind::Polylines;
  Vek_pt_type type;
  size_t numLists = 0;
  size_t numPoints = 0;
  bool inModelCoordinates = false;
  bool allEdges = false;
};

struct NurbsOutput {
  std::vector<NurbsTriangle> triangles;
  std::vector<NurbsPolyline> polylines;
  std::vector<NurbsBatch> batches;
};

class NurbsRecorder : public NurbsOutput {
 public:
  explicit NurbsRecorder(VekContext2d& context);
  explicit NurbsRecorder(VekContext3d& context);

  // What has been recorded; the recorder starts afresh.
  NurbsOutput take() { return std::exchange(static_cast<NurbsOutput&>(*this), {}); }

 private:
  std::vector<std::shared_ptr<void>> hooks_;
};

// Makes surfaces carry (u, v), and normals, at each vertex.
void requestParameters(VekContext3d& context);
void requestNormals(VekContext3d& context);

}  // namespace test
