// The boundary of an operation. Inside it, running out of memory is an exception and scope objects
// clean up; at the boundary the primitive is dropped, with a report or without.
#pragma once

#include <new>
#include <stdexcept>

#include "vek/Context.h"

namespace swp {

inline constexpr const char* kOutOfMemory = "di-1";

// The place that a report names.
struct ReportSite {
  const char* file = "";
  int line = 0;
};

inline void reportError(const VekContext& context, ReportSite site, const char* code,
                        const char* text = nullptr) {
  constexpr int kErrorType = 1, kCategory = 0;
  context.sysState->reportErrorI18N(site.file, site.line, code, nullptr, kErrorType, kCategory,
                                    static_cast<int>(context.dimension), text, nullptr);
}

// Runs `work`, and says whether memory sufficed. A size that no container can hold is a failed
// allocation too.
template <class Work>
bool whileMemoryLasts(Work&& work) {
  try {
    work();
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return false;
}

// The same, with a report when memory did not suffice.
template <class Work>
bool reportingOutOfMemory(const VekContext& context, ReportSite site, Work&& work) {
  if (whileMemoryLasts(work)) return true;
  reportError(context, site, kOutOfMemory);
  return false;
}

}  // namespace swp
