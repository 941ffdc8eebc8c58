// Triangulation of a polygon that is monotone in v, from its vertices in order of falling v.
//
// A stack holds the reflex chain that is still open. A vertex of the other chain sees all of it; a
// vertex of the same chain cuts off the convex corners. Either way the triangles leave as one fan.
#pragma once

#include "nurbs/trim/NuTVRow.h"

struct Vek_nu_garey_pt {
  enum class Kind { TopRow = 0, BottomRow = 1, Side = 2 };

  Kind kind = Kind::Side;
  VekNuOutPoint point;
  swp::Hand chain = swp::Hand::Left;
  Vek_nu_edge_flag trim_edge = Vek_nu_edge_flag::None;  // from the point above it on its chain
  Vek_nu_edge_flag row_edge = Vek_nu_edge_flag::None;   // along its row, to the other chain
};

class VekNuGareyStack : public VekArrOf<Vek_nu_garey_pt> {
 public:
  VekNuGareyStack();

  void push(const Vek_nu_garey_pt& vertex) { append(vertex); }
  // At b, between a above it and c below. A straight angle counts as convex.
  static bool convex_angle(const Vek_nu_garey_pt& a, const Vek_nu_garey_pt& b,
                           const Vek_nu_garey_pt& c);
};

class VekNuGarey {
 public:
  virtual ~VekNuGarey();

  void start() { stack_.set_dim(0); }
  void send(Vek_nu_garey_pt vertex);

 private:
  void send_adj_bottom(Vek_nu_garey_pt& vertex);
  void send_adj_top(Vek_nu_garey_pt& vertex);

  VekNuGareyStack stack_;
};
