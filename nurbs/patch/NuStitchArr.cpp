#include "nurbs/patch/NuStitchArr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGenTriStrip.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/patch/NuBorder.h"
#include "nurbs/patch/NuCtrlPatch.h"
#include "nurbs/patch/NuOutPtRowCol.h"
#include "nurbs/patch/NuPatch.h"
#include "nurbs/patch/NuSurfPrim.h"

namespace {

using Border = Vek_nu_border_tp;
using Entry = Vek_nu_stitch_entry;
using Entries = std::span<const Entry>;
using Kind = Vek_nu_stitch_kind;
using swp::kNuTolerance;

bool isEnd(const Entry& entry) { return entry.kind == Kind::End; }

bool strictlyInside(float param, float lo, float hi) {
  return param >= lo + kNuTolerance && param < hi - kNuTolerance;
}

// Takes the next stretch, both its ends included, off a list of points. Empty when none is left.
Entries takeStretch(Entries& rest) {
  const auto open = std::find_if(rest.begin(), rest.end(), isEnd);
  const auto close = open == rest.end() ? open : std::find_if(open + 1, rest.end(), isEnd);
  if (close == rest.end()) return {};
  rest = Entries(close + 1, rest.end());
  return Entries(open, close + 1);
}

Entries pointsInside(Entries stretch, float lo, float hi) {
  const auto inside = [&](const Entry& entry) { return strictlyInside(entry.param, lo, hi); };
  const auto begin = std::find_if(stretch.begin(), stretch.end(), inside);
  return Entries(begin, std::find_if_not(begin, stretch.end(), inside));
}

// Adds to a seam what two stretches have in common, if anything.
void mergeOverlap(Entries a, Entries b, VekNuStitchArr& seam) {
  const float lo = std::max(a.front().param, b.front().param);
  const float hi = std::min(a.back().param, b.back().param);
  if (hi - lo < kNuTolerance) return;

  a = pointsInside(a, lo, hi);
  b = pointsInside(b, lo, hi);
  seam.append({lo, Kind::End});
  while (!a.empty() || !b.empty()) {
    const int order = a.empty()   ? 1
                      : b.empty() ? -1
                                  : swp::compareWithTolerance(a.front().param, b.front().param);
    seam.append(order > 0 ? Entry{b.front().param, Kind::OtherPoint}
                          : Entry{a.front().param, order < 0 ? Kind::Point : Kind::End});
    if (order <= 0) a = a.subspan(1);
    if (order >= 0) b = b.subspan(1);
  }
  seam.append({hi, Kind::End});
}

// One patch's side of a seam, before its points are known.
struct Side {
  const VekNuStitchArr& pieces;
  const VekNuStickyLines& lines;
  int steps;

  void listPoints(VekNuStitchArr& out) const { out.list_points(pieces, lines, swp::stepOf(steps)); }
};

// Patches in one row or column share their iso lines, so these two have the same points.
bool stepAlike(const Side& a, const Side& b) {
  return a.steps == b.steps &&
         std::ranges::equal(a.pieces, b.pieces, swp::nearlyEqual, &Entry::param, &Entry::param);
}

template <class List>
void joinSides(const Side& first, const Side& second, List& seam) {
  static swp::Scratch<List> first_points, second_points;
  first.listPoints(*first_points);
  second.listPoints(*second_points);
  seam.create_subdiv(first_points.get(), second_points.get());
}

void buildStitching(const Side& side, Vek_nu_patch_tp type, VekNuStitchArr& out) {
  type == Vek_nu_patch_tp::None ? out.reset() : side.listPoints(out);
}

template <class List>
void listWholeBorder(int n, const VekNuStickyLines& lines, List& out) {
  static swp::Scratch<List> whole;
  Side{*whole, lines, n}.listPoints(out);
}

// The points on a border of a patch of the grid: its children's, or else listed into `spare`.
const VekNuStitchArr* pointsOn(VekNuPatch& patch, Border border, VekNuStitchArr& spare) {
  VekNuParamPatch& param = *patch.param;
  if (patch.sub.has_children) return &param.stitch.border(border);
  const Side side{param.border_pieces(border), param.sticky,
                  param.steps(swp::kBorderInfo[border].dir)};
  buildStitching(side, param.border_types[border], spare);
  return &spare;
}

// A strip's side 0 is on the right as it advances: the lower patch along u, the right one along v.
void joinPoints(const VekNuStitchArr* own, const VekNuStitchArr* facing, Vek_nu_uv_dir dir,
                VekNuStitchArr& seam) {
  dir == Vek_nu_uv_dir::U ? seam.create_subdiv(facing, own) : seam.create_subdiv(own, facing);
}

template <class List>
bool joinSubdivided(VekNuPatch& self, VekNuPatch& neighbor, Border border, List& seam) {
  if (!self.sub.has_children && !neighbor.sub.has_children) return false;
  static swp::Scratch<List> spare;  // at most one side needs it
  const swp::BorderInfo& info = swp::kBorderInfo[border];
  joinPoints(pointsOn(self, border, *spare), pointsOn(neighbor, info.opposite, *spare), info.dir,
             seam);
  return true;
}

Vek_nu_gts_op sideOf(Kind kind) {
  return kind == Kind::Point ? Vek_nu_gts_op::Side0 : Vek_nu_gts_op::Side1;
}

Vek_nu_gts_op sideOpposite(Kind kind) {
  return kind == Kind::Point ? Vek_nu_gts_op::Side1 : Vek_nu_gts_op::Side0;
}

// How far inside the patch the way into it is taken, where there are no normals to tell the side.
constexpr float kInward = 1.f / 64;

// A point of a strip: one of the line's, or one on a chord between two of them. `anchor` is the
// line's point at it or just before it.
struct StripPoint {
  VekNuOutPoint* point = nullptr;
  int anchor = -1;
};

// Which way the surface faces along a seam, as Su x Sv says. From the points' own normals, or else,
// where there are none or a hint may have turned them round, from the points beside them on the
// line and just inside the patch.
class SeamFacing {
 public:
  SeamFacing(VekNuCtrlPatch& ctrl, const VekNuOutPtRowCol& line, Vek_nu_uv_dir dir)
      : line_(line),
        dir_(dir),
        normals_(ctrl.normals && !(ctrl.hint && ctrl.hint->use_optim())),
        flip_(normals_ && VekNuGlobal::context->mirrored) {
    if (normals_) return;
    static swp::Scratch<VekNuOutPtArr> near, far;
    inside_ = {near.get(), far.get()};
    for (size_t depth = 0; depth < inside_.size(); ++depth) {
      VekNuOutPtArr& row = *inside_[depth];
      row.set_dim(line.count);
      for (int k = 0; k < line.count; ++k) {
        VekNuOutPoint& point = row[k];
        point.uv = line[k].uv;
        point.param(dir == Vek_nu_uv_dir::U ? Vek_nu_uv_dir::V : Vek_nu_uv_dir::U) =
            kInward * static_cast<float>(depth + 1);
        ctrl.eval_pt_only(point);
      }
    }
  }

  // Whether the triangle that `next` makes with the latest points of sides 0 and 1 winds against
  // the surface, by more than rounding. Out of line: inlined here, it grows the library enough that
  // the optimiser stops inlining the normalisation of every evaluated normal (measured).
  [[gnu::noinline]] bool backward(const StripPoint& side0, const StripPoint& side1,
                                  const StripPoint& next) const {
    // Points as close as this are one, and a triangle on them is only an edge.
    const auto apart = [&](const StripPoint& a, const StripPoint& b) {
      return std::fabs(a.point->param(dir_) - b.point->param(dir_)) >= kNuTolerance;
    };
    if (!apart(side0, side1) || !apart(side1, next) || !apart(next, side0)) return false;
    Vek_pt_f3d surface = normals_ ? sumOfNormals(side0, side1, next)
                                  : tangentCross(std::min(side0.anchor, side1.anchor), next.anchor);
    if (flip_) surface = -surface;
    // A strip turns side 0 into side 1 and on to the next point, seen from its front.
    return vekNuFacesAgainst(side1.point->point, side0.point->point, next.point->point, surface);
  }

 private:
  static Vek_pt_f3d sumOfNormals(const StripPoint& a, const StripPoint& b, const StripPoint& c) {
    const auto valid = [](const StripPoint& p) {
      return p.point->invalid_normal ? Vek_pt_f3d{} : p.point->normal;
    };
    return valid(a) + valid(b) + valid(c);
  }

  // Su x Sv over the stretch from one point of the line to a later one. The way into the patch is
  // the derivative across the border, 4 (P(h) - P(0)) - (P(2h) - P(0)) = 2h S' + O(h^3): a single
  // chord P(h) - P(0) would bend toward the surface's inside by half the angle the chord subtends,
  // and a stitch that stands upright on a curved border would then seem to face against the
  // surface.
  Vek_pt_f3d tangentCross(int low, int high) const {
    // Points on one chord share its lower end; the chord itself is the way along.
    high = std::min(std::max(high, low + 1), line_.count - 1);
    low = std::min(low, high - 1);
    const Vek_pt_f3d along = line_[high].point - line_[low].point;
    const Vek_pt_f3d& border = line_[low].point;
    const Vek_pt_f3d into =
        ((*inside_[0])[low].point - border) * 4.f - ((*inside_[1])[low].point - border);
    return dir_ == Vek_nu_uv_dir::U ? vek::cross(along, into) : vek::cross(into, along);
  }

  const VekNuOutPtRowCol& line_;
  Vek_nu_uv_dir dir_;
  bool normals_;
  bool flip_;  // the normals face the front of a mirrored patch, where Su x Sv faces its back
  std::array<VekNuOutPtArr*, 2> inside_{};  // the points kInward and twice that inside the patch
};

// The generator's strips for one run of a seam. A triangle that would wind against the surface is
// left out: it lies where the two sides' chords overlap, which both sides already cover.
class SeamStrips {
 public:
  explicit SeamStrips(const SeamFacing& facing) : facing_(facing) {}

  // A point that makes a triangle on one line with the latest two, which faces no way, need not be
  // looked at.
  void add(const StripPoint& point, Vek_nu_gts_op side, bool on_one_line = false) {
    const bool skip = !on_one_line && latest_[0].point && latest_[1].point &&
                      facing_.backward(latest_[0], latest_[1], point);
    if (skip) {
      close();
    } else if (!open_) {
      // After a triangle left out, the strip starts again from the two points it would have
      // joined, once another point follows.
      generator().init_proc(true);
      open_ = true;
      if (latest_[0].point) send(latest_[0], Vek_nu_gts_op::Side0);
      if (latest_[1].point) send(latest_[1], Vek_nu_gts_op::Side1);
    }
    latest_[side == Vek_nu_gts_op::Side0 ? 0 : 1] = point;
    if (!skip) send(point, side);
  }

  // Ends the strip; the next one starts afresh from the next point.
  void cut() {
    close();
    latest_ = {};
  }

  void close() {
    if (open_) generator().submit_proc();
    open_ = false;
  }

 private:
  static VekNuGenTriStrip& generator() { return *VekNuGlobal::primitive->tri_strip; }
  static void send(const StripPoint& point, Vek_nu_gts_op side) { point.point->send(side); }

  const SeamFacing& facing_;
  std::array<StripPoint, 2> latest_{};
  bool open_ = false;
};

// Where the chords a0 a1 and b0 b1 meet, as a fraction of a0 a1; nothing where they pass each
// other, apart by more than rounding, or meet beyond either's ends. Measured across the first
// chord, so that chords that are nearly parallel, as on a gently bending border, lose nothing to
// cancellation: with h(p) the part of p - a0 across a0 a1, b0 + (b1 - b0) t comes nearest the line
// where h(b0) + (h(b1) - h(b0)) t is shortest.
std::optional<float> chordsMeet(const Vek_pt_f3d& a0, const Vek_pt_f3d& a1, const Vek_pt_f3d& b0,
                                const Vek_pt_f3d& b1) {
  const Vek_pt_f3d da = a1 - a0, db = b1 - b0, r0 = b0 - a0;
  const float aa = vek::dot(da, da);
  if (!(aa > 0)) return std::nullopt;
  const float along0 = vek::dot(r0, da) / aa, along_step = vek::dot(db, da) / aa;
  const Vek_pt_f3d h0 = r0 - da * along0, step = db - da * along_step;
  const float steps = vek::dot(step, step);
  if (!(steps > 0)) return std::nullopt;
  const float t = -vek::dot(h0, step) / steps;
  const float s = along0 + along_step * t;
  if (!(s > 0 && s < 1 && t > 0 && t < 1)) return std::nullopt;
  const Vek_pt_f3d left = h0 + step * t;
  constexpr float kRounding2 = 1e-8f;  // a gap of 1e-4 of a chord, squared
  if (!(vek::dot(left, left) <= kRounding2 * std::max(aa, vek::dot(db, db)))) return std::nullopt;
  return s;
}

// A seam's two sides each draw chords between their own points, so between two shared points the
// sliver to close is bounded by both sides' polylines. Where the points interleave on a border that
// bends, the polylines cross, and a plain zig-zag over the points would cover the ground beyond the
// crossings twice, wound both ways; on a border in one plane the two layers tie in depth. So each
// run of one side's points is closed against the other side's chord under it by a fan from where
// the chords cross, and one run ends, the next begins, at that crossing.
class SeamRun {
  // A fraction of the chord between two of the line's points.
  struct Crossing {
    int from = 0, to = 0;
    float fraction = 0;
  };

 public:
  SeamRun(const VekNuStitchArr& seam, VekNuOutPtRowCol& line, Vek_nu_uv_dir dir,
          const SeamFacing& facing)
      : seam_(seam), line_(line), dir_(dir), strips_(facing) {
    // Fewer than the points: one at each change of side.
    static swp::Scratch<VekNuOutPtArr> points;
    static swp::Scratch<VekArrOf<Crossing>> crossings;
    points_ = points.get();
    points_->set_dim(line.count);
    crossings_ = crossings.get();
    crossings_->set_dim(line.count);
  }

  // The strips from the shared point `first` through the next one, which it returns.
  int draw(int first) {
    int last = first + 1;
    while (!isEnd(seam_[last])) ++last;
    // Where some chords pass each other without meeting, the border bends out of a plane, or not
    // at all, and no two triangles of a plain zig-zag lie in one plane.
    int crossed = 0;
    bool meet = true;
    for (int k = first + 2; k < last && meet; ++k) {
      if (seam_[k].kind != seam_[k - 1].kind) meet = crossing(first, k, (*crossings_)[crossed++]);
    }
    crossed = 0;

    strips_.add({&line_[first], first}, sideOpposite(seam_[first + 1].kind));
    for (int k = first + 1; k < last; ++k) {
      const Kind own = seam_[k - 1].kind;
      // The run's fan ends where the chords meet, and the next run's turns about that point. The
      // strip goes on between them through a triangle on the other side's chord, of no area.
      const bool turn = meet && k > first + 1 && seam_[k].kind != own;
      if (turn) strips_.add(pointAt((*crossings_)[crossed++]), sideOf(own));
      strips_.add({&line_[k], k}, sideOf(seam_[k].kind), turn);
    }
    strips_.add({&line_[last], last}, Vek_nu_gts_op::Side0);
    strips_.cut();
    return last;
  }

 private:
  // Where the chord of the run that ends at k - 1 meets the other side's chord under the run that
  // starts at k. False where they do not meet.
  bool crossing(int first, int k, Crossing& out) const {
    const Kind own = seam_[k - 1].kind;
    int own_next = k + 1, other_prev = k - 2;
    while (!isEnd(seam_[own_next]) && seam_[own_next].kind != own) ++own_next;
    while (other_prev > first && seam_[other_prev].kind == own) --other_prev;
    const auto s = chordsMeet(line_[k - 1].point, line_[own_next].point, line_[other_prev].point,
                              line_[k].point);
    if (!s) return false;
    out = {k - 1, own_next, *s};
    return true;
  }

  StripPoint pointAt(const Crossing& crossing) {
    const VekNuOutPoint &a = line_[crossing.from], &b = line_[crossing.to];
    VekNuOutPoint& point = (*points_)[used_++];
    point = a;
    Vek_pt_f2d at = a.uv;
    at.x += (b.uv.x - a.uv.x) * crossing.fraction;
    at.y += (b.uv.y - a.uv.y) * crossing.fraction;
    dir_ == Vek_nu_uv_dir::U ? point.linear_interp_u(at, a, b) : point.linear_interp_v(at, a, b);
    return {&point, crossing.from};
  }

  const VekNuStitchArr& seam_;
  VekNuOutPtRowCol& line_;
  Vek_nu_uv_dir dir_;
  SeamStrips strips_;
  VekNuOutPtArr* points_ = nullptr;
  VekArrOf<Crossing>* crossings_ = nullptr;
  int used_ = 0;
};

}  // namespace

// A triangle whose height across the surface is less than this part of its length faces no way but
// rounding's. One that stands up from the surface, where a row or border bends out of it, is seen
// edge on and faces no way either.
bool vekNuFacesAgainst(const Vek_pt_f3d& a, const Vek_pt_f3d& b, const Vek_pt_f3d& c,
                       const Vek_pt_f3d& surface) {
  constexpr float kRoundingHeight = 1e-4f;
  const float facing = vek::dot(vek::cross(b - a, c - a), surface);
  if (!(facing < 0)) return false;
  // facing < -kRoundingHeight * longest^2 * |surface|, squared.
  const float longest2 =
      std::max({vek::dot(b - a, b - a), vek::dot(c - a, c - a), vek::dot(c - b, c - b)});
  const double bound = double{kRoundingHeight} * longest2;
  return double{facing} * facing > bound * bound * vek::dot(surface, surface);
}

VekNuStitchArr::VekNuStitchArr(Vek_nu_uv_dir dir) : dir_(dir) { VekNuStitchArr::reset(); }

void VekNuStitchArr::reset() {
  static constexpr Entry kWholeBorder[] = {{0, Kind::Default}, {1, Kind::Default}};
  copy(kWholeBorder, 2);
}

// A trimmed patch keeps its columns across all its pieces, but spaces its rows anew in each one.
// Pieces that touch become one stretch, whose joint is a point that the other side may lack.
void VekNuStitchArr::list_points(const VekNuStitchArr& pieces, const VekNuStickyLines& lines,
                                 float step) {
  set_dim(0);
  Vek_nu_sticky_state walk = lines.along(dir_);
  bool in_piece = false;
  for (int k = 0; k + 1 < pieces.count; ++k) {
    if (pieces[k].kind != Kind::Junction) in_piece = !in_piece;
    const float start = pieces[k].param;
    const float end = pieces[k + 1].param;
    if (!in_piece || end - start < kNuTolerance) continue;

    if (!empty() && swp::nearlyEqual(last().param, start)) {
      last().kind = Kind::Point;
    } else {
      append({start, Kind::End});
    }
    dir_ == Vek_nu_uv_dir::U ? walk.start(0, 1, step) : walk.start(start, end, step);
    while (const auto stop = walk.next()) {
      if (strictlyInside(stop->param, start, end)) append({stop->param, Kind::Point});
    }
    append({end, Kind::End});
  }
  if (empty()) reset();
}

void VekNuStitchArr::combine_pts(const VekNuStitchArr* a, const VekNuStitchArr* b) {
  set_dim(0);
  for (const Entry& entry : *a) append({entry.param * 0.5f, entry.kind});

  Entries upper(b->data(), b->end());
  if (swp::nearlyEqual(a->last().param, 1) && swp::nearlyZero(upper.front().param)) {
    const int ends = isEnd(a->last()) + isEnd(upper.front());
    last() = {0.5f, ends == 2 ? Kind::Point : ends == 1 ? Kind::End : upper.front().kind};
    upper = upper.subspan(1);
  }
  for (const Entry& entry : upper) append({0.5f + entry.param * 0.5f, entry.kind});
}

void VekNuStitchArr::create_subdiv(const VekNuStitchArr* a, const VekNuStitchArr* b) {
  set_dim(0);
  Entries rest_a(a->data(), a->end()), rest_b(b->data(), b->end());
  Entries stretch_a = takeStretch(rest_a), stretch_b = takeStretch(rest_b);
  while (!stretch_a.empty() && !stretch_b.empty()) {
    mergeOverlap(stretch_a, stretch_b, *this);
    if (stretch_a.back().param < stretch_b.back().param) {
      stretch_a = takeStretch(rest_a);
    } else {
      stretch_b = takeStretch(rest_b);
    }
  }
  active = !empty();
}

void VekNuStitchArr::set_param(VekNuOutPtRowCol*& line) const {
  static swp::Scratch<VekNuOutPtRow> row;
  static swp::Scratch<VekNuOutPtCol> column;
  line = dir_ == Vek_nu_uv_dir::U ? static_cast<VekNuOutPtRowCol*>(row.get()) : column.get();
  line->set_non_uniform(count, 0);
  for (int k = 0; k < count; ++k) (*line)[k].param(dir_) = (*this)[k].param;
}

// Each run of unshared points, with the shared point before it and the one after, is drawn apart.
void VekNuStitchArr::tessellate(VekNuPatch* patch) {
  VekNuOutPtRowCol* line = nullptr;
  set_param(line);
  patch->ctrl->eval(line);

  const SeamFacing facing(*patch->ctrl, *line, dir_);
  SeamRun run(*this, *line, dir_, facing);
  for (int k = 0; k + 1 < count;) {
    k = isEnd((*this)[k + 1]) ? k + 1 : run.draw(k);
  }
}

void VekNuStitchHoriArr::create(const VekNuStitchHoriArr& own, const VekNuStitchHoriArr& other,
                                const VekNuStickyLines* own_lines,
                                const VekNuStickyLines* other_lines, int own_n, int other_n) {
  const Side above{own, *own_lines, own_n}, below{other, *other_lines, other_n};
  active = !stepAlike(above, below);
  if (active) joinSides(below, above, *this);
}

void VekNuStitchVertArr::create(const VekNuStitchVertArr& own, const VekNuStitchVertArr& other,
                                const VekNuStickyLines* own_lines,
                                const VekNuStickyLines* other_lines, int own_n, int other_n) {
  const Side right{own, *own_lines, own_n}, left{other, *other_lines, other_n};
  active = own.joined || other.joined || !stepAlike(right, left);
  if (active) joinSides(right, left, *this);
}

void VekNuStitchVertArr::reset() {
  VekNuStitchArr::reset();
  joined = false;
}

void VekNuStitchVertArr::init_v(const VekNuStickyLines* lines, float wanted_step) {
  points_.reset();
  next_point_ = 0;
  if (empty()) {
    return VekNuGlobal::error->panic(Vek_nu_panic_enum::Inconsistency, "VekNuStitchVertArr::init_v",
                                     "VekArr empty");
  }
  points_ = std::make_unique<VekNuStitchVertArr>();
  points_->list_points(*this, *lines, wanted_step);
}

bool VekNuStitchVertArr::get_next_v(float& param) {
  if (!points_ || next_point_ == points_->count) return true;
  const Entry& entry = (*points_)[next_point_++];
  param = entry.param;
  return entry.kind == Kind::Default;
}

VekNuStitchArr& VekNuStitch::border(Border which) {
  return *swp::PerBorder<VekNuStitchArr*>{{&left, &right, &top, &bottom}}[which];
}

VekNuStitchArr& VekNuStitch::seam(Vek_nu_uv_dir dir) {
  return *swp::PerDirection<VekNuStitchArr*>{{&hori, &vert}}[dir];
}

void VekNuStitch::reset_borders() {
  for (const Border which : swp::kBorders) border(which).reset();
}

void VekNuStitch::create_hori_unif_pts(int n, const VekNuStickyLines* lines,
                                       VekNuStitchHoriArr* out) {
  listWholeBorder(n, *lines, *out);
}

void VekNuStitch::create_vert_unif_pts(int n, const VekNuStickyLines* lines,
                                       VekNuStitchVertArr* out) {
  listWholeBorder(n, *lines, *out);
}

void VekNuStitch::build_hori_stitching(const VekNuStitchHoriArr* pieces, Vek_nu_patch_tp type,
                                       const VekNuStickyLines* lines, int n,
                                       VekNuStitchHoriArr* out) {
  buildStitching({*pieces, *lines, n}, type, *out);
}

void VekNuStitch::build_vert_stitching(const VekNuStitchVertArr* pieces, Vek_nu_patch_tp type,
                                       const VekNuStickyLines* lines, int n,
                                       VekNuStitchVertArr* out) {
  buildStitching({*pieces, *lines, n}, type, *out);
}

bool VekNuStitch::create_left_subdiv(VekNuPatch* self, VekNuPatch* left_patch) {
  return joinSubdivided(*self, *left_patch, Border::UMin, vert);
}

bool VekNuStitch::create_bottom_subdiv(VekNuPatch* self, VekNuPatch* bottom_patch) {
  return joinSubdivided(*self, *bottom_patch, Border::VMin, hori);
}

void VekNuStitch::combine_subdiv_pts(VekNuPatch* c0, VekNuPatch* c1, VekNuPatch* c2,
                                     VekNuPatch* c3) {
  const auto child =
      swp::quarters(c0->param.get(), c1->param.get(), c2->param.get(), c3->param.get());
  for (const Border which : swp::kBorders) {
    const swp::BorderInfo& info = swp::kBorderInfo[which];
    border(which).combine_pts(&child[info.first_corner]->stitch.border(which),
                              &child[info.last_corner]->stitch.border(which));
  }

  // Each of the two children on a high border meets the child straight across from it.
  for (const Vek_nu_uv_dir dir : swp::kDirections) {
    const Border low = swp::lowBorderAlong(dir), high = swp::highBorderAlong(dir);
    for (const auto corner : {&swp::BorderInfo::first_corner, &swp::BorderInfo::last_corner}) {
      VekNuParamPatch& self = *child[swp::kBorderInfo[high].*corner];
      VekNuParamPatch& facing = *child[swp::kBorderInfo[low].*corner];
      if (self.culled || facing.culled) continue;
      joinPoints(&self.stitch.border(low), &facing.stitch.border(high), dir, self.stitch.seam(dir));
    }
  }
}
