#include "nurbs/trim/NuGarey.h"

#include "nurbs/driver/NuGenTriStrip.h"

using enum Vek_nu_gts_op;

namespace {

constexpr int kUsualDepth = 20;
constexpr Vek_nu_edge_flag kNoEdge = Vek_nu_edge_flag::None;

// The polygon's top and bottom are edges of the rows. Any other line between the chains is inside.
Vek_nu_edge_flag rowEdge(const Vek_nu_garey_pt& a, const Vek_nu_garey_pt& b) {
  return a.kind == b.kind ? a.row_edge : kNoEdge;
}

// Between two vertices that follow one another on the stack.
Vek_nu_edge_flag edgeBetween(const Vek_nu_garey_pt& upper, const Vek_nu_garey_pt& lower) {
  return upper.chain == lower.chain ? lower.trim_edge : rowEdge(upper, lower);
}

}  // namespace

VekNuGareyStack::VekNuGareyStack() {
  set_dim(kUsualDepth);
  set_dim(0);
}

bool VekNuGareyStack::convex_angle(const Vek_nu_garey_pt& a, const Vek_nu_garey_pt& b,
                                   const Vek_nu_garey_pt& c) {
  // Exactly, in double: a chain that bends into the polygon by less than the tolerance is still
  // reflex there, and a triangle cut off it would wind backwards.
  const auto [au, av] = a.point.uv;
  const double turn = (double{c.point.uv.x} - au) * (double{b.point.uv.y} - av) -
                      (double{c.point.uv.y} - av) * (double{b.point.uv.x} - au);
  return b.chain == swp::Hand::Left ? turn <= 0 : turn >= 0;
}

VekNuGarey::~VekNuGarey() = default;

void VekNuGarey::send(Vek_nu_garey_pt vertex) {
  if (stack_.count >= 2) {
    vertex.chain == stack_.last().chain ? send_adj_top(vertex) : send_adj_bottom(vertex);
  }
  stack_.push(vertex);
}

void VekNuGarey::send_adj_bottom(Vek_nu_garey_pt& vertex) {
  VekNuGenTriStrip& strip = *VekNuGlobal::primitive->tri_strip;
  strip.init_proc(vertex.chain == swp::Hand::Right);
  vertex.point.send(Side0);
  stack_.last().point.send(Side1, kNoEdge, rowEdge(vertex, stack_.last()));
  for (int i = stack_.count - 2; i >= 0; --i) {
    stack_[i].point.send(Side1, edgeBetween(stack_[i], stack_[i + 1]),
                         edgeBetween(stack_[i], vertex));
  }
  strip.submit_proc();

  stack_[0] = stack_.last();
  stack_.set_dim(1);
}

void VekNuGarey::send_adj_top(Vek_nu_garey_pt& vertex) {
  int top = stack_.count - 1;
  const auto canCutOffTop = [&] {
    return top > 0 && VekNuGareyStack::convex_angle(stack_[top - 1], stack_[top], vertex);
  };
  if (!canCutOffTop()) return;

  VekNuGenTriStrip& strip = *VekNuGlobal::primitive->tri_strip;
  strip.init_proc(vertex.chain == swp::Hand::Left);
  vertex.point.send(Side0);
  stack_[top].point.send(Side1, kNoEdge, vertex.trim_edge);
  do {
    Vek_nu_garey_pt& next = stack_[--top];
    next.point.send(Side1, edgeBetween(next, stack_[top + 1]), rowEdge(next, vertex));
  } while (canCutOffTop());
  strip.submit_proc();

  // What now leads down to the vertex is a diagonal.
  vertex.trim_edge = kNoEdge;
  stack_.set_dim(top + 1);
}
