// Birth and death of a 2D pipeline object, and the batch of spans that all of them share.
#include "pipelib/SwpCtx2dDef.h"

Veki_span_2d VekSwpCtx2dDef::span[swp::SpanBatch::kCapacity];
Veki_span_list_2d VekSwpCtx2dDef::spanList;

VekSwpCtx2dDef::VekSwpCtx2dDef(VekContext2d* context) : VekSwpCtx2d(context) {
  spanList.spans = span;
}

VekSwpCtx2dDef::~VekSwpCtx2dDef() = default;

void VekSwpCtx2dDef::li1NewFrame(int) {}
