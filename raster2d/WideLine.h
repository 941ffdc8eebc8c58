// Scan conversion of one device-space polyline, two or more pixels wide, into span groups.
//
// The caller has added a set with one span list for each segment to every group. All spans lie
// inside the view group's clip rectangle. Lack of memory throws std::bad_alloc.
#pragma once

#include "raster2d/SpanGroup.h"
#include "vek/Attributes.h"
#include "vek/PrimData.h"
#include "vek/ViewGroup.h"

// Without `singleColor`, each span refers to the colour of the point at which its segment ends. A
// segment is drawn when that point's flag word, masked, equals `edgeFlagValue`.
void VekiWideLine(Veki_lspan_group* group, Veki_point_list* list, unsigned long stride,
                  unsigned long width, Vek_line_cap cap, Vek_line_join join, float miterLimit,
                  int closed, int singleColor, unsigned long edgeFlagMask,
                  unsigned long edgeFlagValue, VekViewGrp2dItf* viewGroup);

// The line starts `dashOffset` pixels into dash `dashIndex`. Even dashes go to `group`, odd ones to
// `oddGroup` if there is one. `balDash` and `patternLength` matter only to a centred pattern.
void VekiWideDash(Veki_lspan_group* group, Veki_point_list* list, unsigned long stride,
                  const float* dashes, int numDashes, unsigned long dashIndex,
                  unsigned long dashOffset, unsigned long width, Vek_line_cap cap,
                  Vek_line_join join, float miterLimit, Veki_lspan_group* oddGroup,
                  Vek_lpat_style patternStyle, Vek_lpat_bal_dash balDash,
                  unsigned long patternLength, int closed, int singleColor,
                  unsigned long edgeFlagMask, unsigned long edgeFlagValue,
                  VekViewGrp2dItf* viewGroup);
