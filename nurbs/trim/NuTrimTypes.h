// What the trimming code shares: parameter points addressed by direction, the two halves of a cut,
// and the short ways to report.
//
// A parameter point keeps u in x and v in y.
#pragma once

#include <algorithm>
#include <memory>

#include "nurbs/core/NuTypes.h"
#include "nurbs/driver/NuGlobal.h"
#include "vek/Geometry.h"

namespace swp {

using TrimStates = PerDirection<Vek_nu_trim_state>;

inline constexpr TrimStates kNoMovement{{Vek_nu_trim_state::Same, Vek_nu_trim_state::Same}};
inline constexpr Vek_bounds_f2d kUnitSquare{0, 1, 0, 1};

// What a cut leaves, in the order of the thing that was cut. Both are null when it failed.
template <class T>
struct Halves {
  std::unique_ptr<T> first;
  std::unique_ptr<T> second;

  explicit operator bool() const { return first != nullptr; }
};

inline float& along(Vek_nu_uv_dir dir, Vek_pt_f2d& p) {
  return dir == Vek_nu_uv_dir::U ? p.x : p.y;
}
inline float along(Vek_nu_uv_dir dir, const Vek_pt_f2d& p) {
  return dir == Vek_nu_uv_dir::U ? p.x : p.y;
}

// The point with coordinate `dir` at `value`, and the other one at `other`.
inline Vek_pt_f2d pointOnLine(Vek_nu_uv_dir dir, float value, float other) {
  return dir == Vek_nu_uv_dir::U ? Vek_pt_f2d{value, other} : Vek_pt_f2d{other, value};
}

inline bool coincide(const Vek_pt_f2d& a, const Vek_pt_f2d& b) {
  return nearlyEqual(a.x, b.x) && nearlyEqual(a.y, b.y);
}

// The limits come in either order; not-a-number gives the lower one.
inline float clampBetween(float value, float a, float b) {
  return std::min(std::max(std::min(a, b), value), std::max(a, b));
}

inline Vek_pt_f2d clampInto(const Vek_bounds_f2d& box, const Vek_pt_f2d& p) {
  return {clampBetween(p.x, box.xmin, box.xmax), clampBetween(p.y, box.ymin, box.ymax)};
}

// Whether clamping moved a point so far that the application should hear of it.
inline bool movedNoticeably(const Vek_pt_f2d& from, const Vek_pt_f2d& to) {
  constexpr float kSilentClamp = 0.001f;
  return std::fabs(to.x - from.x) >= kSilentClamp || std::fabs(to.y - from.y) >= kSilentClamp;
}

inline Vek_nu_trim_state movement(float from, float to) {
  using enum Vek_nu_trim_state;
  const int order = compareWithTolerance(to, from);
  return order < 0 ? Decreasing : order > 0 ? Increasing : Same;
}

// Without the tolerance: the sweep needs the chains of straight steps to be monotone in u and v
// exactly, so that the slightest rise or fall between two corners is one, and only a level or
// vertical step is resolved.
constexpr Vek_nu_trim_state exactMovement(float from, float to) {
  using enum Vek_nu_trim_state;
  return to < from ? Decreasing : to > from ? Increasing : Same;
}

constexpr Vek_nu_trim_state reversed(Vek_nu_trim_state state) {
  using enum Vek_nu_trim_state;
  return state == Increasing ? Decreasing : state == Decreasing ? Increasing : Same;
}

// The border through which a movement in `dir` leaves a cell, and the parameter there.
constexpr Vek_nu_border_tp borderAhead(Vek_nu_uv_dir dir, Vek_nu_trim_state state) {
  using enum Vek_nu_border_tp;
  const bool rising = state == Vek_nu_trim_state::Increasing;
  return dir == Vek_nu_uv_dir::U ? (rising ? UMax : UMin) : (rising ? VMax : VMin);
}
constexpr float limitAhead(const Vek_bounds_f2d& cell, Vek_nu_uv_dir dir, Vek_nu_trim_state state) {
  const bool rising = state == Vek_nu_trim_state::Increasing;
  return dir == Vek_nu_uv_dir::U ? (rising ? cell.xmax : cell.xmin)
                                 : (rising ? cell.ymax : cell.ymin);
}

// Whether a movement that has reached `value` has clearly passed the border ahead of it. A loop
// that only touches a knot line, or runs along it, stays in the cell that it came from.
inline bool hasLeft(const Vek_bounds_f2d& cell, Vek_nu_uv_dir dir, Vek_nu_trim_state state,
                    float value) {
  return state != Vek_nu_trim_state::Same && movement(limitAhead(cell, dir, state), value) == state;
}
// Whether it has passed that border at all, however little.
inline bool hasPassed(const Vek_bounds_f2d& cell, Vek_nu_uv_dir dir, Vek_nu_trim_state state,
                      float value) {
  return state != Vek_nu_trim_state::Same &&
         exactMovement(limitAhead(cell, dir, state), value) == state;
}

constexpr bool isUBorder(Vek_nu_border_tp border) {
  return border == Vek_nu_border_tp::UMin || border == Vek_nu_border_tp::UMax;
}
constexpr bool isLowBorder(Vek_nu_border_tp border) {
  return border == Vek_nu_border_tp::UMin || border == Vek_nu_border_tp::VMin;
}

// The sweep's books do not balance, which is how loops that cross or face the wrong way show.
inline void trimError(const char* function, const char* message) {
  VekNuGlobal::error->error(Vek_nu_error_enum::Internal, function, message);
}

inline void trimPanic(const char* function, const char* message = nullptr) {
  VekNuGlobal::error->panic(Vek_nu_panic_enum::Inconsistency, function, message);
}

// Reports input that has been mended. An earlier error that was not mended stays in force.
inline void trimWarning(Vek_nu_error_enum code, Vek_nu_warning_enum recovery,
                        const char* function) {
  const bool wasAborted = VekNuGlobal::aborted();
  VekNuGlobal::error->error(code, function);
  if (!wasAborted) VekNuGlobal::error->recover(recovery);
}

}  // namespace swp
