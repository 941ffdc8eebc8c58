/*
 * Holds the pipeline library that the entry function returns and collects error reports up to a
 * fixed number.
 */
#include "vek/SysState.h"

#include <new>
#include <stdexcept>

#include "vek/Gcache.h"

namespace {

constexpr size_t kMaxReports = 4096;

std::string textOf(const char* text) { return text ? text : ""; }

}  // namespace

VekSysState::VekSysState(VekSwpLib* (*entry)()) : pipeLib_(entry()) {
  if (!pipeLib_) throw std::runtime_error("the pipeline library does not fit this core");
}

// Gives null when memory runs out, so the caller must test the result.
VekGcache* VekSysState::createGcache() { return new (std::nothrow) VekGcache(*this); }

void VekSysState::reportErrorI18N(const char* file, int line, const char* code, const char* detail,
                                  int errorType, int category, int objectType, const char* text1,
                                  const char* text2) noexcept try {
  // Once the limit is reached, new reports are dropped and the earliest stay. Null texts are
  // stored as empty strings.
  if (!reportSwitch || reports.size() >= kMaxReports) return;
  reports.push_back({textOf(file), line, textOf(code), textOf(detail), errorType, category,
                     objectType, textOf(text1), textOf(text2)});
} catch (const std::bad_alloc&) {
}
