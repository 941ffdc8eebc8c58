// The core's own state: the pipeline library that it draws with, and the errors reported to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vek/Pipeline.h"

class VekGcache;

struct VekErrorReport {
  std::string file;
  int line = 0;
  std::string code;
  std::string detail;
  int errorType = 0, category = 0, objectType = 0;
  std::string text1, text2;
};

// It must outlive its contexts.
class VekSysState {
 public:
  // Throws std::runtime_error when the entry gives no library object.
  explicit VekSysState(VekSwpLib* (*entry)() = veki_create_PipeLib);

  VekSwpLib& pipeLib() const { return *pipeLib_; }

  // Null when memory has run out. What it gives goes back through `objectDestroy`.
  VekGcache* createGcache();
  void objectDestroy(VekApiObject* object) { pipeLib_->destroyApiObject(object); }

  // Any text may be null. A report that cannot be stored is dropped.
  void reportErrorI18N(const char* file, int line, const char* code, const char* detail,
                       int errorType, int category, int objectType, const char* text1,
                       const char* text2) noexcept;

  bool reportSwitch = true;
  std::vector<VekErrorReport> reports;  // the first few thousand, until the application clears them

 private:
  std::unique_ptr<VekSwpLib> pipeLib_;
};
