// What a transform variant finds out about its points while it takes them to the device.
#pragma once

namespace swp {

enum class ClipStatus : int {
  Inside = 0,    // every point is within the clip bounds
  Outside = 1,   // nothing is visible
  Crossing = 2,  // the variant stopped where the points enter or leave
};

}  // namespace swp
