// The vocabulary that every stage of the NURBS tessellator shares: tolerances, the names of a
// patch's directions, borders and corners, and the flags that travel with its triangles.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

// Whether a point's last float is a weight, the others being coordinates times that weight.
using Vek_nu_rat = bool;

// What a compiled curve or surface keeps between displays. The two modes that cache a tessellation
// work in model coordinates.
enum class Vek_nu_gcache_mode {
  Compiled = 0,  // the compiled form only, tessellated anew at every display
  PerPiece = 1,  // each piece replays its own cache while its tessellation is unchanged
  Whole = 2,     // one cache, filled at creation
  Once = 3,      // nothing: drawn once and dropped
};

// The parameter that varies: u along a row, v along a column.
enum class Vek_nu_uv_dir { U = 0, V = 1 };

// What trimming leaves of a patch.
enum class Vek_nu_patch_tp { None = 0, Complete = 1, Trimmed = 2 };

enum class Vek_nu_border_tp { UMin = 0, UMax = 1, VMax = 2, VMin = 3 };
enum class Vek_nu_corner_tp { U0V0 = 0, U0V1 = 1, U1V0 = 2, U1V1 = 3 };

// The row of a triangle strip that a vertex lies on.
enum class Vek_nu_gts_op { Side0 = 0, Side1 = 1, None = 2 };

enum class Vek_nu_edge_flag {
  None = 0,     // inside the surface
  Hidden = 1,   // an invisible trim curve: it bounds the surface but is not drawn as an edge
  Visible = 2,  // a silhouette, the surface's boundary or a visible trim curve
};

// How a trim segment moves in one parameter; Same is no movement beyond the tolerance.
enum class Vek_nu_trim_state { Decreasing = 0, Increasing = 1, Same = 2 };

namespace swp {

// Knots, parameters and slopes closer than this are equal.
inline constexpr float kNuTolerance = 1e-5f;
inline constexpr float kNuInfinity = 1e20f;

inline bool nearlyZero(float a) { return std::fabs(a) < kNuTolerance; }
inline bool nearlyEqual(float a, float b) { return nearlyZero(a - b); }

// -1 when a is clearly below b, 1 when clearly above, else 0. Equality is not transitive, so this
// is no ordering for a standard sort.
inline int compareWithTolerance(float a, float b) {
  return a < b - kNuTolerance ? -1 : a > b + kNuTolerance ? 1 : 0;
}

constexpr bool inModelCoordinates(Vek_nu_gcache_mode mode) {
  return mode == Vek_nu_gcache_mode::PerPiece || mode == Vek_nu_gcache_mode::Whole;
}

constexpr Vek_nu_uv_dir across(Vek_nu_uv_dir dir) {
  return dir == Vek_nu_uv_dir::U ? Vek_nu_uv_dir::V : Vek_nu_uv_dir::U;
}

// One value for each enumerator, in the enumerators' order.
template <class Enum, class T, size_t N>
struct EnumArray {
  std::array<T, N> values{};

  constexpr T& operator[](Enum key) { return values[static_cast<size_t>(key)]; }
  constexpr const T& operator[](Enum key) const { return values[static_cast<size_t>(key)]; }
  constexpr auto begin() { return values.begin(); }
  constexpr auto end() { return values.end(); }
  constexpr auto begin() const { return values.begin(); }
  constexpr auto end() const { return values.end(); }
};

template <class T>
using PerDirection = EnumArray<Vek_nu_uv_dir, T, 2>;
template <class T>
using PerBorder = EnumArray<Vek_nu_border_tp, T, 4>;
template <class T>
using PerCorner = EnumArray<Vek_nu_corner_tp, T, 4>;

inline constexpr std::array kDirections{Vek_nu_uv_dir::U, Vek_nu_uv_dir::V};
inline constexpr std::array kBorders{Vek_nu_border_tp::UMin, Vek_nu_border_tp::UMax,
                                     Vek_nu_border_tp::VMax, Vek_nu_border_tp::VMin};
inline constexpr std::array kCorners{Vek_nu_corner_tp::U0V0, Vek_nu_corner_tp::U0V1,
                                     Vek_nu_corner_tp::U1V0, Vek_nu_corner_tp::U1V1};

// The patch-flags word: which way a piece faces, and what its output still needs.
namespace patch_flag {
inline constexpr int kFrontFacing = 0x1;
inline constexpr int kBackFacing = 0x2;
inline constexpr int kViewClip = 0x4;
inline constexpr int kModelClip = 0x8;
inline constexpr int kFaceCull = 0x10;
inline constexpr int kSilhouette = 0x80;
inline constexpr int kFacingUndecided = 0x100;
inline constexpr int kUntested = 0xff;  // nothing is known, so everything is needed
}  // namespace patch_flag

}  // namespace swp
