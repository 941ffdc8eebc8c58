// The way back into the pipeline: tessellated primitives go to the LI-1 entries of the context that
// the NURBS primitive came from.
//
// What is drawn at once has been transformed already, and goes out in lighting coordinates (in 2D,
// device coordinates) and with the facet edges that the context asks for. What is replayed from a
// cache is in model coordinates.
#pragma once

#include <span>

#include "vek/Geometry.h"

namespace swp {

void drawPolylines(std::span<Vek_pt_list> polylines, bool in_lc);
void drawTriangles(Vek_pt_list& triangles, bool in_lc);
void drawMesh(int columns, int rows, Vek_pt_list& mesh, bool in_lc);

void replayPolylines(std::span<Vek_pt_list> polylines);
void replayTriangles(Vek_pt_list& triangles);
void replayMesh(int columns, int rows, Vek_pt_list& mesh);

// Vertices on their way into a cache, with the context's vertex textures applied if it has any.
class TexturedList {
 public:
  TexturedList(Vek_pt_list& vertices, bool textured);
  TexturedList(const TexturedList&) = delete;
  TexturedList& operator=(const TexturedList&) = delete;
  ~TexturedList();

  const Vek_pt_list& get() const { return list_; }

 private:
  Vek_pt_list list_;
  bool owned_ = false;
};

}  // namespace swp
