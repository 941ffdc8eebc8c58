// Tests of a primitive's bounding box against the view. Each gives the bits of Vek_bbox::Status;
// a box that already holds an outcome gives that.
#pragma once

#include <cstdint>

#include "vek/Context.h"

// What a box is around. The stand-in tests all kinds alike.
enum class Vek_bbox_primitive : int32_t { Polyline = 2, Rectangle = 4, Arc, Circle, EllipticalArc };

uint32_t VekiUt2dCheckBbox(VekContext2d* context, Vek_bbox_primitive primitive,
                           const Vek_bbox* bbox, VekViewGrp2dItf* view);
uint32_t VekiUt3dCheckBbox(VekContext3d* context, Vek_bbox_primitive primitive,
                           const Vek_bbox* bbox, VekViewGrp3dItf* view);

// The same for a context of either kind. No box gives 0.
uint32_t vek_context_check_bbox(VekContext* context, Vek_bbox_primitive primitive,
                                const Vek_bbox* bbox);
