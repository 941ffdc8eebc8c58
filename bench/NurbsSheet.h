// The NURBS workloads' surface, and a stage that only counts what is made of it.
//
// The sheet is bicubic, with 13 by 13 spans of 16 steps each unless it is given more control points
// a side. A frame compiles and tessellates it, with normals, and keeps nothing.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "bench/Workload.h"
#include "vek/Vector.h"

namespace bench {

class NurbsSheet {
 public:
  static constexpr int kOrder = 4, kSpans = 13;  // of the workloads' sheet

  // `size` control points a side, spread over the same square.
  explicit NurbsSheet(int size = kSpans + kOrder - 1) : size_(size) {
    const int spans = size - kOrder + 1;
    for (int k = 0; k < size + kOrder; ++k) {
      knots_.push_back(static_cast<float>(std::clamp(k - (kOrder - 1), 0, spans)));
    }
    const double spacing = 1.8 / (size - 1);
    for (int j = 0; j < size; ++j) {
      for (int i = 0; i < size; ++i) {
        points_.push_back(vek::toFloat({-0.9 + spacing * i, -0.9 + spacing * j,
                                        0.15 * std::sin(0.9 * i) * std::cos(0.7 * j)}));
      }
    }
    const vek::Light light{.kind = vek::Light::Kind::Directional};
    VekContext3d& ctx = stage_.ctx;
    ctx.setLights({&light, 1});
    ctx.surfFrontAttr3d.illumination = vek::Illumination::PerVertex;
    ctx.setModelTransform(vek::rotateX(std::numbers::pi / 3));
    ctx.surfApprox = {Vek_curve_approx::FixedCount, 16, 16};
    ctx.dpCtx->opTable.li1QuadrilateralMesh.bind<&NurbsSheet::countMesh>(*this);
    ctx.dpCtx->opTable.li1TriangleList.bind<&NurbsSheet::countList>(*this);
  }

  void run(benchmark::State& state, const char* name, Vek_trim_loop_list* loops = nullptr) {
    Vek_nurbs_surf surface{kOrder,         kOrder,        size_ + kOrder,         knots_.data(),
                           size_ + kOrder, knots_.data(), vek::pointList(points_)};
    stage_.run(state, name, [&] {
      meshTriangles_ = listVertices_ = 0;
      stage_.ctx.nurbsSurface(surface, loops);
    });
    state.counters["mesh_triangles"] = static_cast<double>(meshTriangles_);
    state.counters["list_vertices"] = static_cast<double>(listVertices_);
  }

 private:
  void countMesh(unsigned long rows, unsigned long columns, Vek_facet_list*, Vek_pt_list*, int) {
    meshTriangles_ += 2 * (rows - 1) * (columns - 1);
  }
  void countList(Vek_facet_list*, Vek_pt_list* list, unsigned long, int) {
    listVertices_ += list->numPts;
  }

  int size_;
  Stage<VekContext3d> stage_;
  std::vector<float> knots_;
  std::vector<Vek_pt_f3d> points_;
  size_t meshTriangles_ = 0, listVertices_ = 0;
};

}  // namespace bench
