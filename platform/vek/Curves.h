// The core's share in dividing 3D circles and arcs into chords: step counts, tables of the unit
// circle, and the points of elliptical arcs.
//
// A step count n divides a full turn into n - 1 chords, so point n - 1 lies on point 0.
#pragma once

#include <cstdint>

#include "vek/Context.h"
#include "vek/OwnedLists.h"

// The count at which no chord of any shape of the list is longer than `curveApproxValue` or, for a
// type of deviation, farther than that from its arc; held to the context's minimum and maximum.
// Wc measures in the shapes' own coordinates, Vdc in the view's x and y, and Dc in pixels.
uint32_t VekiUtWcArcApprox(VekContext3d* context, VekViewGrp3dItf* view, const Vek_arc_list* arcs);
uint32_t VekiUtVdcArcApprox(VekContext3d* context, VekViewGrp3dItf* view, const Vek_arc_list* arcs);
uint32_t VekiUtDcArcApprox(VekContext3d* context, VekViewGrp3dItf* view, const Vek_arc_list* arcs);
uint32_t VekiUtWcCircleApprox(VekContext3d* context, VekViewGrp3dItf* view,
                              const Vek_circle_list* circles);
uint32_t VekiUtVdcCircleApprox(VekContext3d* context, VekViewGrp3dItf* view,
                               const Vek_circle_list* circles);
uint32_t VekiUtDcCircleApprox(VekContext3d* context, VekViewGrp3dItf* view,
                              const Vek_circle_list* circles);

// The same for annotation shapes: in pixels for the pixel types, otherwise in view units.
uint32_t VekiUtAnnArcApprox(VekContext3d* context, const Vek_arc_list* arcs);
uint32_t VekiUtAnnCircleApprox(VekContext3d* context, const Vek_circle_list* circles);
uint32_t VekiUtAnnEllArcApprox(VekContext3d* context, const Vek_ell_list* arcs);

// Fills 2n floats: the cosines of the n angles from 0 to a full turn, then their sines.
void VekiUtCalcSingleCircle(float* table, long n);

// Fills 4n floats: the cosines of the n angles k * step twice in a row, then their sines twice.
void VekiUtCalcDoubleCircle(float* table, long n, float step);

// Gives each elliptical arc a list of flagged model points, as the context's fill style has it, and
// a normal in `facets`, which points into `out`. An arc without a plane or with an angle that is
// not finite is left out. False when none is left. Throws std::bad_alloc.
bool VekiUtMellaToPline(VekContext3d* context, VekViewGrp3dItf* view, const Vek_ell_list* arcs,
                        vek::OwnedLists* out, Vek_facet_list* facets);
