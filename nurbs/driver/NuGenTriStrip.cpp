// Splitting triangles at the silhouette, and making up the normals of degenerate points.
//
// The silhouette is where normal · view direction is zero. A triangle that it crosses goes out as a
// fan of its own, with the silhouette as a visible edge, and the strip then starts anew.
#include "nurbs/driver/NuGenTriStrip.h"

#include <cmath>

#include "nurbs/core/Isqrt.h"
#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuView.h"
#include "nurbs/patch/NuPatch.h"
#include "vek/Vector.h"

namespace {

using Edge = Vek_nu_edge_flag;
using Side = Vek_nu_gts_op;

constexpr float kOnSilhouette = 0.001f;  // of normal · view direction
constexpr float kBelowAnyDot = -1.5f;    // a stored value below this has yet to be computed
// A triangle whose height is this small a part of its length has no normal but rounding's.
constexpr float kCollapsedFacet = 1e-3f;

int following(int corner) { return (corner + 1) % 3; }
int preceding(int corner) { return (corner + 2) % 3; }

bool onSilhouette(const VekNuOutPoint& point) {
  return std::fabs(point.norm_dot_viewdir) < kOnSilhouette;
}

float facing(VekNuOutPoint& point) {
  if (!(point.norm_dot_viewdir < kBelowAnyDot)) return point.norm_dot_viewdir;
  Vek_pt_f3d to_eye;
  VekNuGlobal::context->view->compute_viewdir(point.point, to_eye);
  return point.compute_norm_dot_viewdir(to_eye);
}

Vek_pt_f2d blend(Vek_pt_f2d a, float weight_a, Vek_pt_f2d b, float weight_b) {
  return {a.x * weight_a + b.x * weight_b, a.y * weight_a + b.y * weight_b};
}

}  // namespace

VekNuGenTriStrip::~VekNuGenTriStrip() = default;

void VekNuGenTriStrip::init_proc(bool orientation) {
  VekNuContext& context = *VekNuGlobal::context;
  orientation_ = orientation != context.mirrored;
  degenerate_mode_ = VekNuOutPoint::degen_flag && context.do_lighting();
  silhouette_mode_ = (patch_flags & swp::patch_flag::kSilhouette) &&
                     context.gcache_mode != Vek_nu_gcache_mode::Whole && context.do_silh_edge();
  strip_count_ = 0;
  submit_suppressed_ = silhouette_mode_;
  if (!silhouette_mode_) init(orientation_);
}

void VekNuGenTriStrip::submit_proc() {
  if (!submit_suppressed_) submit();
}

void VekNuGenTriStrip::send_silh_or_degen(Side side, VekNuOutPoint& point,
                                          const Vek_pt_f2d& parameters, Edge along, Edge across) {
  Arrival arrival{side, {point, parameters}, along, across};
  if (strip_count_ >= 2) {
    degenerate_mode_ ? send_degen(arrival) : send_silh(arrival);
    point = arrival.vertex.point;  // the next strip need not work out its facing again
  }
  save_pt(arrival);
  ++strip_count_;
}

void VekNuGenTriStrip::save_pt(const Arrival& arrival) {
  saved_[arrival.side == Side::Side0 ? 0 : 1] = arrival.vertex;
  last_edge_ = arrival.across;
}

void VekNuGenTriStrip::send_vertex(Side side, const Vertex& vertex, Edge along, Edge across) {
  send(side, vertex.point, vertex.parameters, along, across);
}

void VekNuGenTriStrip::send_unsplit(const Arrival& arrival) {
  if (strip_count_ == 2) {
    if (silhouette_mode_) init(orientation_);
    send_vertex(Side::Side0, saved_[0], Edge::None, Edge::None);
    send_vertex(Side::Side1, saved_[1], Edge::None, last_edge_);
  }
  send_vertex(arrival.side, arrival.vertex, arrival.along, arrival.across);
  submit_suppressed_ = false;
}

// ---- Degenerate points

// A made-up normal suits only its own triangle, so where two of them would carry over into the
// next one the strip starts anew.
void VekNuGenTriStrip::send_degen(Arrival& arrival) {
  const std::array corners{&saved_[0].point, &saved_[1].point, &arrival.vertex.point};
  int invalid = 0;
  std::optional<Vek_pt_f3d> replacement;
  for (const VekNuOutPoint* corner : corners) {
    invalid += corner->invalid_normal;
    if (!corner->invalid_normal) replacement = corner->normal;
  }
  if (invalid == 1 || invalid == 3) {
    if (const auto facet = compute_facet_normal(arrival.vertex.point)) replacement = facet;
  }
  for (VekNuOutPoint* corner : corners) {
    if (corner->invalid_normal && replacement) corner->set_invalid_normal(*replacement, true);
  }

  silhouette_mode_ ? send_silh(arrival) : send_unsplit(arrival);
  if (invalid > 1) {
    submit();
    init(orientation_);
    strip_count_ = 1;
  }
}

// A collapsed triangle has none. It shows nothing itself, but its vertex goes on into the next one.
std::optional<Vek_pt_f3d> VekNuGenTriStrip::compute_facet_normal(const VekNuOutPoint& point) const {
  const Vek_pt_f3d across = saved_[0].point.point - saved_[1].point.point;
  const Vek_pt_f3d onward = point.point - saved_[1].point.point;
  Vek_pt_f3d normal = orientation_ ? vek::cross(across, onward) : vek::cross(onward, across);
  const float size2 = std::max(vek::dot(across, across), vek::dot(onward, onward));
  if (vek::length(normal) <= kCollapsedFacet * size2) return {};
  VekIsqrt::normalize(normal);
  return normal;
}

// ---- Silhouettes

void VekNuGenTriStrip::send_silh(Arrival& arrival) {
  const bool on_side1 = arrival.side != Side::Side0;
  const Edge from_side1 = on_side1 ? arrival.along : arrival.across;
  const Edge to_side0 = on_side1 ? arrival.across : arrival.along;
  const Triangle triangle{{&saved_[0], &saved_[1], &arrival.vertex},
                          {last_edge_, from_side1, to_side0}};

  if (strip_count_ == 2) crossings_[0] = silh_interp(saved_[0], saved_[1]);
  crossings_[1] = silh_interp(saved_[1], arrival.vertex);
  crossings_[2] = silh_interp(arrival.vertex, saved_[0]);

  if ((crossings_[0] || crossings_[1] || crossings_[2]) && process_silh(triangle)) {
    submit_suppressed_ = true;
    strip_count_ = 1;
  } else {
    send_unsplit(arrival);
  }
  crossings_[0] = crossings_[on_side1 ? 2 : 1];  // the edge that the next triangle shares
}

std::optional<VekNuGenTriStrip::Vertex> VekNuGenTriStrip::silh_interp(Vertex& a, Vertex& b) {
  const float facing_a = facing(a.point);
  const float facing_b = facing(b.point);
  if (facing_a * facing_b >= 0 && !onSilhouette(a.point) && !onSilhouette(b.point)) return {};

  const double total = double{std::fabs(facing_a)} + std::fabs(facing_b);
  const float weight_a = total > 0 ? static_cast<float>(std::fabs(facing_b) / total) : 0.5f;
  const float weight_b = 1 - weight_a;

  Vertex crossing{{}, blend(a.parameters, weight_a, b.parameters, weight_b)};
  VekNuOutPoint& point = crossing.point;
  point.uv = blend(a.point.uv, weight_a, b.point.uv, weight_b);
  const VekNuPatch* const patch = VekNuOutPoint::patch;
  if (patch && patch->ctrl->lc_valid && !patch->param->combined) {
    patch->ctrl->eval_pt_only(point);
  } else {
    point.point = a.point.point * weight_a + b.point.point * weight_b;
  }
  point.normal = a.point.normal * weight_a + b.point.normal * weight_b;
  VekIsqrt::normalize(point.normal);
  point.set_normal(point.normal);
  return crossing;
}

// False when the silhouette only touches a corner.
bool VekNuGenTriStrip::process_silh(const Triangle& triangle) {
  std::array<bool, 3> along_silhouette{};
  int crossed = 0;
  int crossed_edge = 0;
  int other_edge = 0;
  for (int edge = 0; edge < 3; ++edge) {
    const bool starts_on = onSilhouette(triangle.corners[edge]->point);
    const bool ends_on = onSilhouette(triangle.corners[following(edge)]->point);
    along_silhouette[edge] = starts_on && ends_on;
    if (crossings_[edge] && !starts_on && !ends_on) {
      ++crossed;
      crossed_edge = edge;
    } else {
      other_edge = edge;
    }
  }
  if (crossed == 0 && along_silhouette == std::array<bool, 3>{}) return false;

  if (!submit_suppressed_) submit();
  init(orientation_);
  if (crossed == 0) send_whole(triangle, along_silhouette);
  if (crossed == 1) send_split_through_corner(triangle, crossed_edge);
  if (crossed == 2) send_split_across(triangle, following(other_edge));
  submit();
  return true;
}

void VekNuGenTriStrip::send_whole(const Triangle& triangle,
                                  const std::array<bool, 3>& silhouette_edges) {
  const auto flag = [&](int edge) {
    return silhouette_edges[edge] ? Edge::Visible : triangle.edges[edge];
  };
  send_vertex(Side::Side0, *triangle.corners[0], Edge::None, Edge::None);
  send_vertex(Side::Side1, *triangle.corners[1], Edge::None, flag(0));
  send_vertex(Side::Side1, *triangle.corners[2], flag(1), flag(2));
}

// The silhouette runs from `edge` to the opposite corner, which is the fan's hub.
void VekNuGenTriStrip::send_split_through_corner(const Triangle& triangle, int edge) {
  const auto flag = [&](int k) { return triangle.edges[k]; };
  const int next = following(edge);
  const int hub = preceding(edge);
  send_vertex(Side::Side0, *triangle.corners[hub], Edge::None, Edge::None);
  send_vertex(Side::Side1, *triangle.corners[edge], Edge::None, flag(hub));
  send_vertex(Side::Side1, *crossings_[edge], flag(edge), Edge::Visible);
  send_vertex(Side::Side1, *triangle.corners[next], flag(edge), flag(next));
}

// The silhouette runs from `first_edge` to the edge after it, where the fan's hub is.
void VekNuGenTriStrip::send_split_across(const Triangle& triangle, int first_edge) {
  const auto flag = [&](int k) { return triangle.edges[k]; };
  const int second = following(first_edge);
  const int uncut = preceding(first_edge);
  send_vertex(Side::Side0, *crossings_[second], Edge::None, Edge::None);
  send_vertex(Side::Side1, *triangle.corners[uncut], Edge::None, flag(second));
  send_vertex(Side::Side1, *triangle.corners[first_edge], flag(uncut), Edge::None);
  send_vertex(Side::Side1, *crossings_[first_edge], flag(first_edge), Edge::Visible);
  send_vertex(Side::Side1, *triangle.corners[second], flag(first_edge), flag(second));
}
