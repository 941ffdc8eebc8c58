// The version of the interface between the core and a pipeline library.
#pragma once

#include <cstdint>

struct Veki_ddk_version {
  uint16_t major = 5;
  uint16_t minor = 0;
};

// The core's version record, or null when it has none.
const Veki_ddk_version* vekGetDdkVersion();

// Makes the core answer with another record, so that a pipeline's version check can be tried.
void vekSetDdkVersion(const Veki_ddk_version* version);
