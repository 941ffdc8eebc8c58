// The generator through which every triangle of a surface leaves the tessellator.
//
// A strip has two sides, and each vertex forms a triangle with the latest vertex of either side.
// With orientation true that triangle winds (side 1, side 0, new vertex). On the way to the derived
// class, triangles are split where a silhouette crosses them and missing normals are made up.
#pragma once

#include <array>
#include <optional>

#include "nurbs/driver/NuGenerator.h"
#include "nurbs/driver/NuTessGcache.h"
#include "nurbs/patch/NuOutPoint.h"

class VekNuGenTriStrip : public swp::NurbsGenerator<VekNuTriGcache> {
 public:
  virtual ~VekNuGenTriStrip();

  // One strip is `init_proc`, `send_proc` for each vertex, and `submit_proc`. `parameters` are the
  // point's over the whole surface, and are read only when the context maps them. `along` flags the
  // edge from the previous vertex of the same side, `across` the one to the other side.
  void init_proc(bool orientation);
  void send_proc(Vek_nu_gts_op side, VekNuOutPoint& point, const Vek_pt_f2d& parameters,
                 Vek_nu_edge_flag along, Vek_nu_edge_flag across) {
    if (silhouette_mode_ || degenerate_mode_) {
      send_silh_or_degen(side, point, parameters, along, across);
    } else {
      send(side, point, parameters, along, across);
    }
  }
  void submit_proc();

  // The same three steps, for a strip that needs no more work.
  virtual void init(bool orientation) = 0;
  virtual void send(Vek_nu_gts_op side, const VekNuOutPoint& point, const Vek_pt_f2d& parameters,
                    Vek_nu_edge_flag along, Vek_nu_edge_flag across) = 0;
  virtual void submit() = 0;

  virtual void flush() = 0;
  // Forgets what has not been flushed.
  virtual void discard() = 0;
  virtual std::unique_ptr<VekNuTriGcache> new_gcache(bool owns_points) = 0;

 private:
  struct Vertex {
    VekNuOutPoint point;
    Vek_pt_f2d parameters;
  };

  // A vertex as it arrives.
  struct Arrival {
    Vek_nu_gts_op side;
    Vertex vertex;
    Vek_nu_edge_flag along;
    Vek_nu_edge_flag across;
  };

  // Corners 0 and 1 are the saved vertices and corner 2 the new one. Edge k leaves corner k.
  struct Triangle {
    std::array<const Vertex*, 3> corners;
    std::array<Vek_nu_edge_flag, 3> edges;  // kept through a split, so a hidden trim still outlines
  };

  void send_silh_or_degen(Vek_nu_gts_op side, VekNuOutPoint& point, const Vek_pt_f2d& parameters,
                          Vek_nu_edge_flag along, Vek_nu_edge_flag across);
  void save_pt(const Arrival& arrival);
  void send_unsplit(const Arrival& arrival);
  void send_vertex(Vek_nu_gts_op side, const Vertex& vertex, Vek_nu_edge_flag along,
                   Vek_nu_edge_flag across);

  void send_degen(Arrival& arrival);
  std::optional<Vek_pt_f3d> compute_facet_normal(const VekNuOutPoint& point) const;

  void send_silh(Arrival& arrival);
  static std::optional<Vertex> silh_interp(Vertex& a, Vertex& b);
  bool process_silh(const Triangle& triangle);
  void send_whole(const Triangle& triangle, const std::array<bool, 3>& silhouette_edges);
  void send_split_through_corner(const Triangle& triangle, int edge);
  void send_split_across(const Triangle& triangle, int first_edge);

  bool orientation_ = true;
  bool silhouette_mode_ = false;
  bool degenerate_mode_ = false;
  bool submit_suppressed_ = false;  // the derived class has no strip open

  // In either mode the first two vertices are held back until their triangle is known.
  int strip_count_ = 0;
  std::array<Vertex, 2> saved_;                          // the latest vertex of each side
  Vek_nu_edge_flag last_edge_ = Vek_nu_edge_flag::None;  // between those two
  std::array<std::optional<Vertex>, 3> crossings_;       // of the silhouette with each edge
};
