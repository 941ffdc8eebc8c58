// The outline is cut at every crossing with the four lines of the window, so each stretch between
// two cuts lies wholly inside or wholly outside it. The stretches inside are followed; a closed
// shape's contours then go from where its outline leaves the window along the window's edge, in
// the outline's own sense of turning, to the next place where it comes back in. As the shape and
// the window are traced in the same sense, what the contours enclose is their intersection.
#include "pipelib/VisibleArc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

using namespace swp;

constexpr double kTwoPi = 2 * std::numbers::pi;

// How far a chord may leave the curve, in pixels.
constexpr double kSagitta = 0.2;

double cross(PlanePoint a, PlanePoint b) { return a.x * b.y - a.y * b.x; }
double dot(PlanePoint a, PlanePoint b) { return a.x * b.x + a.y * b.y; }

// Into [from, from + 2 pi).
double turnFrom(double from, double t) { return t - kTwoPi * std::floor((t - from) / kTwoPi); }

// A stretch of the outline: part of the ellipse, by its parameter, or of a segment from 0 to 1.
struct Stretch {
  bool curved = true;
  double from = 0, to = 0;
  PlanePoint a, b;  // a segment's ends
};

class Outline {
 public:
  Outline(const ParametricArc& arc, Vek_arc_fill_style fillStyle)
      : arc_(arc),
        cyclic_(arc.whole || fillStyle != Vek_arc_fill_style::Open),
        filled_(fillStyle != Vek_arc_fill_style::Open) {
    stretches_.push_back({true, arc.from, arc.to});
    if (arc.whole || fillStyle == Vek_arc_fill_style::Open) return;
    const PlanePoint start = pointOn(stretches_[0], arc.from), end = pointOn(stretches_[0], arc.to);
    if (fillStyle == Vek_arc_fill_style::Pie) {
      stretches_.push_back({false, 0, 1, end, arc.centre});
      stretches_.push_back({false, 0, 1, arc.centre, start});
    } else {
      stretches_.push_back({false, 0, 1, end, start});
    }
  }

  // Whether the outline comes back to where it began, and whether it bounds an area.
  bool isCyclic() const { return cyclic_; }
  bool isFilled() const { return filled_; }
  const std::vector<Stretch>& stretches() const { return stretches_; }

  PlanePoint pointOn(const Stretch& stretch, double s) const {
    if (!stretch.curved) return stretch.a + (stretch.b - stretch.a) * s;
    return arc_.centre + arc_.u * std::cos(s) + arc_.v * std::sin(s);
  }

  // Where a stretch meets the line where coordinate `axis` (0 for x) has `value`, within it.
  void addCrossings(const Stretch& stretch, int axis, double value, std::vector<double>& at) const {
    const auto along = [axis](PlanePoint p) { return axis == 0 ? p.x : p.y; };
    if (!stretch.curved) {
      const double change = along(stretch.b) - along(stretch.a);
      const double s = change == 0 ? -1 : (value - along(stretch.a)) / change;
      if (s > 0 && s < 1) at.push_back(s);
      return;
    }
    // along(u) cos t + along(v) sin t = reach cos(t - phase)
    const double reach = std::hypot(along(arc_.u), along(arc_.v));
    const double ratio = (value - along(arc_.centre)) / reach;
    if (!(std::abs(ratio) <= 1)) return;
    const double phase = std::atan2(along(arc_.v), along(arc_.u)), turn = std::acos(ratio);
    for (const double t : {phase + turn, phase - turn}) {
      const double s = turnFrom(stretch.from, t);
      if (s > stretch.from && s < stretch.to) at.push_back(s);
    }
  }

  // The parameter steps that keep chords of the ellipse within kSagitta of it: the sagitta of a
  // step dt is at most a dt^2 / 8, with a the longer semi-axis.
  double curveStep() const {
    const double uu = dot(arc_.u, arc_.u), vv = dot(arc_.v, arc_.v), uv = dot(arc_.u, arc_.v);
    const double major = std::sqrt((uu + vv) / 2 + std::hypot((uu - vv) / 2, uv));
    return major > 0 ? std::sqrt(8 * kSagitta / major) : kTwoPi;
  }

  // The steps of a curve followed on a grid fixed by the arc alone, and the parameter of each.
  size_t gridSteps() const {
    return static_cast<size_t>(std::max(1.0, std::ceil((arc_.to - arc_.from) / curveStep())));
  }
  double gridAt(size_t k) const {
    const size_t steps = gridSteps();
    return k >= steps ? arc_.to : arc_.from + (arc_.to - arc_.from) * (double(k) / double(steps));
  }
  // The last step at or before a parameter, and the first at or after it.
  size_t stepBefore(double t) const {
    const double k = std::floor((t - arc_.from) / (arc_.to - arc_.from) * double(gridSteps()));
    return static_cast<size_t>(std::clamp(k, 0.0, double(gridSteps())));
  }
  size_t stepAfter(double t) const {
    const double k = std::ceil((t - arc_.from) / (arc_.to - arc_.from) * double(gridSteps()));
    return static_cast<size_t>(std::clamp(k, 0.0, double(gridSteps())));
  }

  // Whether the shape covers a point: in the frame where the ellipse is the unit circle.
  bool covers(PlanePoint p, Vek_arc_fill_style fillStyle) const {
    const double det = cross(arc_.u, arc_.v);
    if (!(std::abs(det) > 0)) return false;
    const PlanePoint d = p - arc_.centre;
    const PlanePoint q{cross(d, arc_.v) / det, cross(arc_.u, d) / det};
    if (dot(q, q) >= 1) return false;
    if (arc_.whole) return true;
    if (fillStyle == Vek_arc_fill_style::Pie) {
      return turnFrom(arc_.from, std::atan2(q.y, q.x)) <= arc_.to;
    }
    const double middle = (arc_.from + arc_.to) / 2, half = (arc_.to - arc_.from) / 2;
    return dot(q, {std::cos(middle), std::sin(middle)}) > std::cos(half);
  }

  // +1 when the outline turns the way the window's edge is followed, from its top left corner
  // rightward.
  int sense() const { return cross(arc_.u, arc_.v) >= 0 ? 1 : -1; }

 private:
  ParametricArc arc_;
  bool cyclic_, filled_;
  std::vector<Stretch> stretches_;
};

// A part of a stretch between two cuts.
struct Part {
  size_t stretch = 0;
  double from = 0, to = 0;
  bool inside = false;
};

// Consecutive parts inside the window, as points, and where they enter and leave it.
struct Run {
  Contour points;
  PlanePoint entry, exit;
  bool bounded = true;   // false for an outline wholly inside
  size_t firstStep = 0;  // of the grid, for an outline followed on it
};

class Cutter {
 public:
  Cutter(const Outline& outline, const Window& window, uint32_t flag, bool onGrid)
      : outline_(outline), window_(window), flag_(flag), onGrid_(onGrid) {}

  std::vector<Run> runs() const {
    const std::vector<Part> parts = cut();
    std::vector<Run> runs;
    std::optional<Run> current;
    for (const Part& part : parts) {
      const Stretch& stretch = outline_.stretches()[part.stretch];
      if (!part.inside) {
        if (current) runs.push_back(std::move(*current));
        current.reset();
        continue;
      }
      if (!current) {
        current = Run{{}, outline_.pointOn(stretch, part.from)};
        if (onGrid_) current->firstStep = outline_.stepBefore(part.from);
      }
      follow(stretch, part, current->points);
      current->exit = outline_.pointOn(stretch, part.to);
    }
    if (current) {
      // A closed outline may come back inside where it began.
      const bool wraps = outline_.isCyclic() && !runs.empty() && parts.front().inside;
      if (wraps) {
        Run& first = runs.front();
        current->points.insert(current->points.end(), first.points.begin(), first.points.end());
        current->exit = first.exit;
        first = std::move(*current);
      } else {
        current->bounded = !(parts.front().inside && outline_.isCyclic());
        runs.push_back(std::move(*current));
      }
    }
    return runs;
  }

  bool isInside(PlanePoint p) const {
    return p.x >= window_.xmin && p.x <= window_.xmax && p.y >= window_.ymin && p.y <= window_.ymax;
  }

 private:
  std::vector<Part> cut() const {
    std::vector<Part> parts;
    for (size_t i = 0; i < outline_.stretches().size(); ++i) {
      const Stretch& stretch = outline_.stretches()[i];
      std::vector<double> cuts{stretch.from, stretch.to};
      for (const double x : {window_.xmin, window_.xmax})
        outline_.addCrossings(stretch, 0, x, cuts);
      for (const double y : {window_.ymin, window_.ymax})
        outline_.addCrossings(stretch, 1, y, cuts);
      std::ranges::sort(cuts);
      for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        if (cuts[k + 1] <= cuts[k]) continue;
        const PlanePoint middle = outline_.pointOn(stretch, (cuts[k] + cuts[k + 1]) / 2);
        parts.push_back({i, cuts[k], cuts[k + 1], isInside(middle)});
      }
    }
    return parts;
  }

  void follow(const Stretch& stretch, const Part& part, Contour& points) const {
    if (onGrid_) {
      // From the step before the part to the one after it, whatever the window.
      const size_t last = outline_.stepAfter(part.to);
      for (size_t k = outline_.stepBefore(part.from); k <= last; ++k) {
        append(outline_.pointOn(stretch, outline_.gridAt(k)), points);
      }
      return;
    }
    const double step = stretch.curved ? outline_.curveStep() : 1;
    constexpr double kMostSteps = 1 << 16;
    const double steps = std::clamp(std::ceil((part.to - part.from) / step), 1.0, kMostSteps);
    for (double k = 0; k <= steps; ++k) {
      append(outline_.pointOn(stretch, part.from + (part.to - part.from) * (k / steps)), points);
    }
  }

 public:
  void append(PlanePoint p, Contour& points) const {
    append({vek::saturate(std::round(p.x)), vek::saturate(std::round(p.y)), flag_}, points);
  }
  static void append(const Vek_pt_flag_i2d& pixel, Contour& points) {
    if (!points.empty() && points.back().x == pixel.x && points.back().y == pixel.y) return;
    points.push_back(pixel);
  }

 private:
  const Outline& outline_;
  Window window_;
  uint32_t flag_;
  bool onGrid_;
};

// Positions along the window's edge, from its top left corner rightward and round.
class WindowEdge {
 public:
  explicit WindowEdge(const Window& w)
      : window_(w), width_(w.xmax - w.xmin), height_(w.ymax - w.ymin) {}

  double length() const { return 2 * (width_ + height_); }

  double positionOf(PlanePoint p) const {
    const std::array<double, 4> away{std::abs(p.y - window_.ymin), std::abs(p.x - window_.xmax),
                                     std::abs(p.y - window_.ymax), std::abs(p.x - window_.xmin)};
    switch (std::ranges::min_element(away) - away.begin()) {
      case 0: return std::clamp(p.x - window_.xmin, 0.0, width_);
      case 1: return width_ + std::clamp(p.y - window_.ymin, 0.0, height_);
      case 2: return width_ + height_ + std::clamp(window_.xmax - p.x, 0.0, width_);
      default: return 2 * width_ + height_ + std::clamp(window_.ymax - p.y, 0.0, height_);
    }
  }

  std::array<PlanePoint, 4> corners() const {
    return {PlanePoint{window_.xmin, window_.ymin},
            {window_.xmax, window_.ymin},
            {window_.xmax, window_.ymax},
            {window_.xmin, window_.ymax}};
  }
  std::array<double, 4> cornerPositions() const {
    return {0, width_, width_ + height_, 2 * width_ + height_};
  }

  // How far on from `from` `to` lies, going the given way round.
  double ahead(double from, double to, int sense) const {
    const double gap = std::fmod(sense * (to - from), length());
    return gap < 0 ? gap + length() : gap;
  }

 private:
  Window window_;
  double width_, height_;
};

std::vector<Contour> chain(std::vector<Run> runs, const Cutter& cutter, const WindowEdge& edge,
                           int sense) {
  std::vector<double> entries;
  for (const Run& run : runs) entries.push_back(edge.positionOf(run.entry));
  std::vector<bool> used(runs.size());
  std::vector<Contour> contours;
  for (size_t start = 0; start < runs.size(); ++start) {
    if (used[start]) continue;
    Contour contour;
    for (size_t at = start, links = 0; links <= runs.size(); ++links) {
      used[at] = true;
      for (const Vek_pt_flag_i2d& point : runs[at].points) cutter.append(point, contour);
      const double exit = edge.positionOf(runs[at].exit);
      size_t next = at;
      double nearest = INFINITY;
      for (size_t i = 0; i < runs.size(); ++i) {
        const double gap = edge.ahead(exit, entries[i], sense);
        if (gap < nearest && (!used[i] || i == start)) {
          nearest = gap;
          next = i;
        }
      }
      // The corners passed on the way there, in order.
      std::vector<std::pair<double, PlanePoint>> passed;
      for (size_t c = 0; c < 4; ++c) {
        const double gap = edge.ahead(exit, edge.cornerPositions()[c], sense);
        if (gap > 0 && gap < nearest) passed.push_back({gap, edge.corners()[c]});
      }
      std::ranges::sort(passed, {}, &std::pair<double, PlanePoint>::first);
      for (const auto& [gap, corner] : passed) cutter.append(corner, contour);
      if (next == start || used[next]) break;
      at = next;
    }
    if (contour.size() >= 3) contours.push_back(std::move(contour));
  }
  return contours;
}

}  // namespace

namespace swp {

std::vector<Contour> visibleOutline(const ParametricArc& arc, Vek_arc_fill_style fillStyle,
                                    const Window& window, uint32_t flag) {
  const Outline outline(arc, fillStyle);
  const Cutter cutter(outline, window, flag, false);
  std::vector<Run> runs = cutter.runs();

  if (!outline.isFilled()) {
    std::vector<Contour> pieces;
    for (Run& run : runs) {
      if (!run.bounded) run.points.push_back(run.points.front());
      if (run.points.size() >= 2) pieces.push_back(std::move(run.points));
    }
    return pieces;
  }
  if (runs.size() == 1 && !runs[0].bounded) return {std::move(runs[0].points)};
  const WindowEdge edge(window);
  if (runs.empty()) {
    // Either the window lies wholly inside the shape, or the shape wholly outside the window.
    const PlanePoint middle{(window.xmin + window.xmax) / 2, (window.ymin + window.ymax) / 2};
    if (!outline.covers(middle, fillStyle)) return {};
    Contour contour;
    for (const PlanePoint& corner : edge.corners()) cutter.append(corner, contour);
    return {contour};
  }
  return chain(std::move(runs), cutter, edge, outline.sense());
}

std::vector<ArcPiece> visiblePieces(const ParametricArc& arc, const Window& window) {
  const Outline outline(arc, Vek_arc_fill_style::Open);
  const Cutter cutter(outline, window, vek::vertex_flag::kEdge, true);
  std::vector<ArcPiece> pieces;
  for (Run& run : cutter.runs()) {
    if (!run.bounded) run.points.push_back(run.points.front());
    if (run.points.size() >= 2) pieces.push_back({std::move(run.points), run.firstStep});
  }
  return pieces;
}

uint64_t lengthUpTo(const ParametricArc& arc, size_t step, StepLength length) {
  const Outline outline(arc, Vek_arc_fill_style::Open);
  const auto pixelAt = [&](size_t k) {
    const PlanePoint p = outline.pointOn(outline.stretches()[0], outline.gridAt(k));
    return Vek_pt_i2d{vek::saturate(std::round(p.x)), vek::saturate(std::round(p.y))};
  };
  uint64_t sum = 0;
  Vek_pt_i2d from = pixelAt(0);
  for (size_t k = 1; k <= step; ++k) {
    const Vek_pt_i2d to = pixelAt(k);
    sum += length(from, to);
    from = to;
  }
  return sum;
}

}  // namespace swp
