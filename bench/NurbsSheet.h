// The NURBS workloads' surface, and a stage that only counts what is made of it.
//
// The sheet is bicubic, with 13 by 13 spans of 16 steps each. A frame compiles and tessellates it,
// with normals, and keeps nothing.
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
  static constexpr int kSize = 16, kOrder = 4, kSpans = kSize - kOrder + 1;

  NurbsSheet() {
    for (int k = 0; k < kSize + kOrder; ++k) {
      knots_.push_back(static_cast<float>(std::clamp(k - (kOrder - 1), 0, kSpans)));
    }
    for (int j = 0; j < kSize; ++j) {
      for (int i = 0; i < kSize; ++i) {
        points_.push_back(vek::toFloat(
            {-0.9 + 0.12 * i, -0.9 + 0.12 * j, 0.15 * std::sin(0.9 * i) * std::cos(0.7 * j)}));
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
    Vek_nurbs_surf surface{kOrder,         kOrder,        kSize + kOrder,         knots_.data(),
                           kSize + kOrder, knots_.data(), vek::pointList(points_)};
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

  Stage<VekContext3d> stage_;
  std::vector<float> knots_;
  std::vector<Vek_pt_f3d> points_;
  size_t meshTriangles_ = 0, listVertices_ = 0;
};

}  // namespace bench
