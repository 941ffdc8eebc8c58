// The way back into the pipeline: tessellated primitives go to the LI-1 entries of the context that
// the NURBS primitive came from.
//
// What is drawn at once has been transformed already, and goes out in lighting coordinates (in 2D,
// device coordinates) and with the facet edges that the context asks for. What is replayed from a
// cache is in model coordinates.
#pragma once

#include <span>

#include "vek/OwnedLists.h"

namespace swp {

void drawPolylines(std::span<Vek_pt_list> polylines, bool in_lc);
void drawTriangles(Vek_pt_list& triangles, bool in_lc);
void drawMesh(int columns, int rows, Vek_pt_list& mesh, bool in_lc);

void replayPolylines(std::span<Vek_pt_list> polylines);
void replayTriangles(Vek_pt_list& triangles);
void replayMesh(int columns, int rows, Vek_pt_list& mesh);

// For vertices on their way into a cache: a copy in `storage` with the context's textures turned
// into colours, or the vertices themselves when the context does not texture per vertex.
const Vek_pt_list& withVertexTextures(const Vek_pt_list& vertices, vek::OwnedLists& storage);

}  // namespace swp
