// The points at which trim loops are cut into chains, and the orders in which they are kept.
//
// The sweep runs from high v to low. At equal v it takes the larger u first, as the slight turn
// that resolves level segments implies, but it opens new regions before all else and closes them
// after all else.
#pragma once

#include <array>
#include <optional>

#include "nurbs/core/SortItemList.h"
#include "nurbs/trim/NuSegTrim.h"

class VekNuMonotone;

enum class Vek_nu_vert_corner_tp { Inside = 0, Outside = 1 };

// What a vertex means to the sweep. The kept area is on a loop's left, so falling chains bound it
// on the left and rising chains on the right.
enum class Vek_nu_extreme_tp {
  Falling = 0,  // one left chain follows another
  Rising = 1,   // one right chain follows another
  Split = 2,    // a summit passed rightward: the top of a hole
  Start = 3,    // a summit passed leftward: the top of an island
  End = 4,      // a dip passed rightward: the bottom of an island
  Merge = 5,    // a dip passed leftward: the bottom of a hole
  Unclassified = 6,
};

class VekNuVertex {
 public:
  enum class Type { Plain = 0, Corner = 1, Extreme = 2 };

  // The chains of one patch at a vertex. The second is null when there is only one, and both are
  // after an error.
  using Chains = std::array<VekNuMonotone*, 2>;

  explicit VekNuVertex(VekNuSegTrim::Owner leaving) : segment(std::move(leaving)) {}
  explicit VekNuVertex(const Vek_pt_f2d& point);
  VekNuVertex(const VekNuVertex& other) : VekNuVertex(other.segment->new_copy()) {}
  virtual ~VekNuVertex();

  virtual std::unique_ptr<VekNuVertex> new_copy() const;
  virtual Type inq_type() const { return Type::Plain; }
  const Vek_pt_f2d& position() const { return segment->start.uv; }

  void set_monotone(VekNuMonotone* chain);
  void unset_monotone(const VekNuMonotone* chain);
  Chains inq_monotones(const VekNuPatch* patch) const;
  // These two give null after an error.
  VekNuMonotone* inq_monotone(const VekNuPatch* patch) const;
  VekNuMonotone* inq_other_monotone(const VekNuMonotone* chain) const;

  // -1 puts a first: from left to right, and from top to bottom.
  static int compare_u(const VekNuVertex* a, const VekNuVertex* b);
  static int compare_v(const VekNuVertex* a, const VekNuVertex* b);

  VekNuSegTrim::Owner segment;  // the one that leaves the vertex
  bool awaits_sweep = false;    // it is in a sweep list, and has not had its turn

 private:
  std::array<VekNuMonotone*, 4> chains_{};  // a corner has one in each of four cells
};

// A crossing of two knot lines.
class VekNuVertCorner final : public VekNuVertex {
 public:
  VekNuVertCorner(const Vek_pt_f2d& point, Vek_nu_vert_corner_tp type)
      : VekNuVertex(point), corner_type(type) {}

  std::unique_ptr<VekNuVertex> new_copy() const override;
  Type inq_type() const override { return Type::Corner; }

  Vek_nu_vert_corner_tp corner_type;
};

// Where a loop changes direction or crosses a knot line.
class VekNuVertExtreme final : public VekNuVertex {
 public:
  enum class Passage { Leaving, Entering };

  VekNuVertExtreme(const VekNuSegTrim& arriving, VekNuSegTrim::Owner leaving);
  // On a u border of a cell. For that cell the loop goes on along the border when it leaves, and
  // comes along the border when it enters: down the left one, and up the right one.
  VekNuVertExtreme(Vek_nu_border_tp border, Passage passage, const VekNuSegTrim& arriving,
                   VekNuSegTrim::Owner leaving);

  std::unique_ptr<VekNuVertex> new_copy() const override;
  Type inq_type() const override { return Type::Extreme; }

  // Both are extreme vertices. `compare_v` is the order of the sweep, and is no strict ordering;
  // `compare_u` orders the crossings of a v knot line.
  static int compare_v(const VekNuVertex* a, const VekNuVertex* b);
  static int compare_u(const VekNuVertex* a, const VekNuVertex* b);

  Vek_nu_extreme_tp extreme_type = Vek_nu_extreme_tp::Unclassified;

 private:
  // How the boundary passes the vertex on one side of it. A cell's border has no segment.
  struct Heading {
    swp::TrimStates states;
    float slope;
    const VekNuSegTrim* segment;
  };

  // The chain on the left of a summit or dip.
  struct LeftFlank {
    Vek_nu_trim_state u_state = Vek_nu_trim_state::Same;
    float slope = 0;
  };

  static Heading arrival_of(const VekNuSegTrim& segment);
  static Heading departure_of(const VekNuSegTrim& segment);
  static bool passes_rightward(const Heading& in, const Heading& out);
  static std::optional<bool> arrives_above(const Heading& in, const Heading& out);
  void compute_extreme_type(const Heading& in, const Heading& out);
  LeftFlank get_left_slope() const;
  int compare_coincident(const VekNuVertExtreme& other) const;

  // |dv/du|
  float slope_in_ = 0;
  float slope_out_ = 0;
};

using VekNuVertexList = VekSortItemList<VekNuVertex, swp::Items::Borrowed>;

// Refines two slope magnitudes that are too alike to be ordered, and reports them if they remain
// so: the segments then meet in a cusp.
void VekiNuVertExtremeGetSlopes(const VekNuSegTrim& arriving, const VekNuSegTrim& leaving,
                                float& slope_in, float& slope_out);
