// A patch's iso-parameter lines, and the stepping that makes its grid stick to them.
//
// A range is cut at every line inside it, and each stretch between cuts is divided into equal steps
// no longer than the wanted one. Both ends and every line are hit exactly.
#pragma once

#include <optional>

#include "nurbs/core/ArrTp.h"

namespace swp {

// The length of each of n equal steps over [0, 1].
inline float stepOf(int n) { return static_cast<float>(1.0 / n); }

}  // namespace swp

// The lines of one direction and a walk over them. It is a value: a copy walks on its own.
class Vek_nu_sticky_state {
 public:
  struct Stop {
    float param = 0;
    bool on_line = false;
    bool last = false;
  };

  // No lines.
  Vek_nu_sticky_state() = default;
  // Lines at first + i * line_spacing; none when the first lies beyond the patch.
  Vek_nu_sticky_state(float line_spacing, float first);

  // The lines of the lower or upper half of the patch, in that half's own parameters.
  Vek_nu_sticky_state half(bool upper) const;

  // A range of a single point yields that point twice.
  void start(float lo, float hi, float wanted_step);
  std::optional<Stop> next();

  // How many stops the range would have without lines, and at most how many it has.
  int count_without_lines() const;
  int count_bound() const;
  Stop end() const { return {hi_, end_on_line_, true}; }

  bool exists = false;
  float first_line = 0;
  float spacing = 1;

 private:
  float line(double index) const;
  double first_line_from(float param) const;
  void begin_stretch();
  Stop take_step(bool on_line);
  Stop pass_line();

  float wanted_step_ = 1;
  float lo_ = 0, hi_ = 0;
  float current_ = 0;
  float current_step_ = 0;
  int stops_left_ = 0;     // before the stretch's end, however far rounding leaves `current_` short
  double line_index_ = 0;  // of `next_line_`
  float next_line_ = 0;    // where the stretch ends: a line, or hi
  bool done_ = true;
  bool end_on_line_ = false;
  bool start_pending_ = false;
};

class VekNuStickyLines {
 public:
  virtual ~VekNuStickyLines() = default;

  void set_exists(bool exists);
  void set_data(float spacing_u, float first_u, float spacing_v, float first_v);
  void inq_data(float& spacing_u, float& first_u, float& spacing_v, float& first_v) const;
  // In either direction.
  bool exist() const { return u.exists || v.exists; }

  const Vek_nu_sticky_state& along(Vek_nu_uv_dir dir) const {
    return dir == Vek_nu_uv_dir::U ? u : v;
  }

  static void init(Vek_nu_sticky_state& state, float lo, float hi, float wanted_step) {
    state.start(lo, hi, wanted_step);
  }
  // False once the range is exhausted; the outputs then repeat its end.
  static bool get_next(Vek_nu_sticky_state& state, float& param, bool& on_line, bool& last);
  static int inq_dynam_num(const Vek_nu_sticky_state& state) { return state.count_without_lines(); }
  static int inq_total_num(const Vek_nu_sticky_state& state) { return state.count_bound(); }
  static void get_array(Vek_nu_sticky_state& state, VekFloatArr& params, VekBooleanArr& on_line);

  Vek_nu_sticky_state u, v;
};
