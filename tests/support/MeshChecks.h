// What can be said of a recorded mesh without knowing its surface: where it is open, and how it
// covers the parameter plane.
#pragma once

#include <span>
#include <vector>

#include "tests/support/NurbsRecorder.h"

namespace test {

struct MeshEdge {
  NurbsVertex from, to;
  EdgeKind kind = EdgeKind::Inner;
};

std::ostream& operator<<(std::ostream& out, const MeshEdge& edge);

struct MeshEdges {
  // Used in one direction more often than in the other, once for each use more: the mesh's
  // boundary, and its cracks.
  std::vector<MeshEdge> open;
  // Used twice in one direction: something is covered twice, or inside out.
  std::vector<MeshEdge> repeated;
  // Shared by two triangles, yet flagged by one.
  std::vector<MeshEdge> flaggedInside;
  // Open edges on one parameter line that run back over one another: where a seam's stitch leaves
  // out slivers, since its two sides overlap. Each set closes up, and leaves out only what both
  // sides cover; `open` has instead what is left of a line where they do not close up, as edges
  // between their ends, and every edge of a line that would leave a crack.
  std::vector<std::vector<MeshEdge>> omitted;
};

// Vertices closer than `weld` in every coordinate are one, and triangles that collapse are dropped.
MeshEdges meshEdges(std::span<const NurbsTriangle> triangles, double weld);

struct ParameterCover {
  double area = 0;      // signed
  double reversed = 0;  // of the triangles that wind the wrong way
};

ParameterCover parameterCover(std::span<const NurbsTriangle> triangles);

}  // namespace test
