// Wires a context up: the LI-1 and LI-2 entries lead to its pipeline object, LI-3 to its device.
#pragma once

#include <memory>
#include <new>

#include "vek/OpTable.h"

namespace vek {

// The entries lead to these very objects, so both must stay alive for as long as the table is
// called.
template <class Table, class Pipeline, class Device>
void bindEntries(Table& table, Pipeline& pipeline, Device& device) {
// One name serves for the table's entry and for the method, so the two must be spelled alike. The
// `template` keyword is needed because the entry's type depends on Table.
#define VEK_BIND(object, Class, entry) table.entry.template bind<&Class::entry>(object)
#define VEK_PIPELINE(entry) VEK_BIND(pipeline, Pipeline, entry)
#define VEK_DEVICE(entry) VEK_BIND(device, Device, entry)
  VEK_PIPELINE(li1NewFrame);
  VEK_PIPELINE(li1CopyBuffer);
  VEK_PIPELINE(li1SetPixel);
  VEK_PIPELINE(li1GetPixel);
  VEK_PIPELINE(li1SetMultiPixel);
  VEK_PIPELINE(li1SetPixelRow);
  VEK_PIPELINE(li1Image);
  VEK_PIPELINE(li1AnnotationText);
  VEK_PIPELINE(li1DisplayGcache);
  VEK_PIPELINE(li1Flush);
  VEK_PIPELINE(li1PickBufferFlush);
  VEK_PIPELINE(li1MultiMarker);
  VEK_PIPELINE(li1MultiPolyline);
  VEK_PIPELINE(li1NurbsCurve);
  VEK_PIPELINE(li1MultiArc);
  VEK_PIPELINE(li1MultiCircle);
  VEK_PIPELINE(li1MultiRectangle);
  VEK_PIPELINE(li1Polygon);
  VEK_PIPELINE(li1MultiSimplePolygon);
  VEK_PIPELINE(li1StrokeText);
  VEK_PIPELINE(li2GeneralPolygon);
  VEK_PIPELINE(li2MultiDot);
  VEK_PIPELINE(li2MultiPolyline);
  VEK_PIPELINE(li2MultiSimplePolygon);
  VEK_DEVICE(li3WritePixRect);
  VEK_DEVICE(li3MultiDot);
  VEK_DEVICE(li3Vector);
  VEK_DEVICE(li3MultiSpan);
  VEK_DEVICE(li3SetVectorAttr);
  VEK_DEVICE(li3SetSpanControl);
  VEK_DEVICE(li3Begin);
  VEK_DEVICE(li3End);
  // The branch not taken is discarded at compile time, so the 2D table needs no triangle or
  // surface entries and the other table no li2MultiRect.
  if constexpr (std::is_same_v<Table, VekOpTable2d>) {
    VEK_PIPELINE(li2MultiRect);
    VEK_PIPELINE(li2MultiEllipse);
    VEK_PIPELINE(li2MultiEllipticalArc);
  } else {
    VEK_PIPELINE(li1TriangleStrip);
    VEK_PIPELINE(li1TriangleList);
    VEK_PIPELINE(li1QuadrilateralMesh);
    VEK_PIPELINE(li1NurbsSurf);
    VEK_PIPELINE(li1MultiEllipticalArc);
    VEK_PIPELINE(li1Accumulate);
    VEK_PIPELINE(li1ClearAccumulation);
    VEK_PIPELINE(li2TriangleStrip);
    VEK_PIPELINE(li2TriangleList);
    VEK_DEVICE(li3ReadPixRect);
    VEK_DEVICE(li3SetDotAttr);
    VEK_DEVICE(li3GetSpanControl);
  }
#undef VEK_DEVICE
#undef VEK_PIPELINE
#undef VEK_BIND
}

// Makes a context's pipeline object, and fills its three tables alike.
template <class Context, class Device>
auto connectPipeline(Context& context, Device& device) {
  // The type of `&context` selects the createSwpCtx overload, and the pointer type follows from
  // what the context's pipeline() refers to, so one body serves both kinds of context.
  std::unique_ptr<std::remove_reference_t<decltype(context.pipeline())>> pipeline(
      context.sysState->pipeLib().createSwpCtx(&context));
  // The library reports failure as null; it turns into an exception here, before any table has
  // been touched.
  if (!pipeline) throw std::bad_alloc();
  auto& tables = *context.dpCtx;
  pipeline->dpCtx = &tables;
  bindEntries(tables.opTable, *pipeline, device);
  // This has to follow bindEntries, as the other two tables get their entries only by this copy.
  tables.opTableAlt = tables.opTableAttr = tables.opTable;
  // Ownership passes to the caller, while the tables already lead to the object: letting the
  // result go destroys what their entries call.
  return pipeline;
}

}  // namespace vek
