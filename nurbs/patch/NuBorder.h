// How the borders, corners and quarters of a patch relate to one another.
//
// Everything that walks round a patch, or hands something on to its four children, reads these two
// tables. A border runs from its first corner to its last as its parameter grows.
#pragma once

#include "nurbs/core/NuTypes.h"
#include "vek/Geometry.h"

namespace swp {

struct BorderInfo {
  Vek_nu_uv_dir dir;  // the parameter that varies along it
  bool high;          // the other parameter is 1 there, not 0
  // The orientation of a strip whose side 0 is this border and whose side 1 lies inside the patch.
  bool strip_orientation;
  Vek_nu_border_tp first_end, last_end, opposite;
  Vek_nu_corner_tp first_corner, last_corner;

  constexpr float fixed() const { return high ? 1 : 0; }
};

struct CornerInfo {
  bool high_u, high_v;
  Vek_nu_border_tp u_border, v_border;  // the borders of constant u and of constant v through it

  constexpr Vek_pt_f2d uv() const { return {high_u ? 1.f : 0.f, high_v ? 1.f : 0.f}; }
};

inline constexpr PerBorder<BorderInfo> kBorderInfo = [] {
  using enum Vek_nu_uv_dir;
  using enum Vek_nu_border_tp;
  using enum Vek_nu_corner_tp;
  return PerBorder<BorderInfo>{{{{V, false, false, VMin, VMax, UMax, U0V0, U0V1},
                                 {V, true, true, VMin, VMax, UMin, U1V0, U1V1},
                                 {U, true, false, UMin, UMax, VMin, U0V1, U1V1},
                                 {U, false, true, UMin, UMax, VMax, U0V0, U1V0}}}};
}();

inline constexpr PerCorner<CornerInfo> kCornerInfo = [] {
  using enum Vek_nu_border_tp;
  return PerCorner<CornerInfo>{{{{false, false, UMin, VMin},
                                 {false, true, UMin, VMax},
                                 {true, false, UMax, VMin},
                                 {true, true, UMax, VMax}}}};
}();

// The two borders that run along `dir`.
constexpr Vek_nu_border_tp lowBorderAlong(Vek_nu_uv_dir dir) {
  return dir == Vek_nu_uv_dir::U ? Vek_nu_border_tp::VMin : Vek_nu_border_tp::UMin;
}
constexpr Vek_nu_border_tp highBorderAlong(Vek_nu_uv_dir dir) {
  return kBorderInfo[lowBorderAlong(dir)].opposite;
}

// The children of a subdivision go round the patch, starting at (0, 0) and rising in v. This files
// each under the corner that it shares with its parent.
template <class T>
constexpr PerCorner<T> quarters(T c0, T c1, T c2, T c3) {
  return {{c0, c1, c3, c2}};
}

// A child shares with its parent the two borders through their common corner.
template <class T>
constexpr void copyOuterBorders(Vek_nu_corner_tp corner, const PerBorder<T>& parent,
                                PerBorder<T>& child) {
  const CornerInfo& info = kCornerInfo[corner];
  child[info.u_border] = parent[info.u_border];
  child[info.v_border] = parent[info.v_border];
}

// The corners in the order of a mesh of one quadrilateral: row by row.
inline constexpr std::array kMeshCorners{Vek_nu_corner_tp::U0V0, Vek_nu_corner_tp::U1V0,
                                         Vek_nu_corner_tp::U0V1, Vek_nu_corner_tp::U1V1};

// Where a corner's control point, and its neighbours in u and in v, are in a net of nu by nv.
struct CornerIndices {
  int corner, next_in_u, next_in_v;

  constexpr CornerIndices(Vek_nu_corner_tp which, int nu, int nv)
      : corner((kCornerInfo[which].high_u ? (nu - 1) * nv : 0) +
               (kCornerInfo[which].high_v ? nv - 1 : 0)),
        next_in_u(corner + (kCornerInfo[which].high_u ? -nv : nv)),
        next_in_v(corner + (kCornerInfo[which].high_v ? -1 : 1)) {}
};

// The index of point k of the line of control points that lies `depth` lines inside a border.
constexpr int borderPointIndex(Vek_nu_border_tp border, int k, int nu, int nv, int depth = 0) {
  const BorderInfo& info = kBorderInfo[border];
  return info.dir == Vek_nu_uv_dir::U ? k * nv + (info.high ? nv - 1 - depth : depth)
                                      : (info.high ? nu - 1 - depth : depth) * nv + k;
}

// Whether every component of a vector is smaller than `tolerance`.
inline bool negligible(const Vek_pt_f3d& v, float tolerance) {
  return std::fabs(v.x) < tolerance && std::fabs(v.y) < tolerance && std::fabs(v.z) < tolerance;
}

inline float componentSum(const Vek_pt_f3d& v) {
  return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z);
}

}  // namespace swp
