// The entry that libFuzzer calls. The build names the target.
#include "fuzz/Trial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::VEK_FUZZ_TARGET({data, size});
  return 0;
}
