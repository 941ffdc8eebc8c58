// How the pick tests of both dimensions record a hit, and learn of one that another operation has
// recorded for them.
#pragma once

#include "vek/Context.h"

namespace swp {

// `opTable` is the first table, whatever the operation's selector. Throws std::bad_alloc.
inline void recordPick(VekContext& context, const VekOpTable& opTable) {
  opTable.li1PickBufferFlush(0);
  context.addPickToBuffer(context.pickId1, context.pickId2);
}

// Whether the newest record of the hit list names what is being drawn now.
inline bool lastPickIsOurs(const VekContext& context) {
  if (!context.pickHitListOn || context.pickHitCount == 0) return false;
  const vek::PickHit& last = context.pickHitList[context.pickHitCount - 1];
  return last.id1 == context.pickId1 && last.id2 == context.pickId2;
}

}  // namespace swp
