// The tessellator's error sink: it turns error codes into the core's reports.
//
// An error stops the primitive whether or not reports are switched on. A recovery is never
// reported, and does not take back the report before it.
#pragma once

#include "nurbs/core/NuError.h"

class VekSysState;

class VekSwpNurbsErr final : public VekNuError {
 public:
  void error(Vek_nu_error_enum code, const char* function, const char* message = nullptr,
             const char* text3 = nullptr, const char* text4 = nullptr,
             const char* text5 = nullptr) override;
  void recover(Vek_nu_warning_enum warning) override;
  void panic(Vek_nu_panic_enum code, const char* function, const char* message = nullptr,
             const char* text3 = nullptr, const char* text4 = nullptr,
             const char* text5 = nullptr) override;

  // Starts a primitive whose problems go to this system state.
  void attach(VekSysState& system);

 private:
  VekSysState* sys_state_ = nullptr;
};
