// Which report each error gets. The texts that the tessellator passes are not reported.
#include "nurbs/driver/NurbsError.h"

#include <cstdio>

#include "vek/SysState.h"

namespace {

// The core's message numbers.
enum Report : int {
  kInternalError = 2,
  kInvalidParameter = 130,
  kTooFewPoints = 134,
  kBadKnots = 222,
  kBadWeight = 223,
  kBadRange = 224,
  kBadTrimming = 228,
  kBadHint = 229,
};

constexpr const char* kFile = "NurbsError";
constexpr int kInternalErrorLine = 93;
constexpr int kInputErrorLine = 159;
constexpr int kErrorType = 1, kCategory = 0, kObjectType = 0;

// The two range checks compare enumerator values, so they rely on the hint codes and the trim
// codes each being declared as one unbroken run; a code added inside a run takes that run's
// report. A code that neither the ranges nor the switch name comes out as kInvalidParameter.
Report reportFor(Vek_nu_error_enum code) {
  using enum Vek_nu_error_enum;
  if (code >= FlatHint && code <= ConeHint) return kBadHint;
  if (code >= TrimOrderTooLow && code <= TrimApproxOrder) return kBadTrimming;
  switch (code) {
    case Internal: return kInternalError;
    case SurfTooFewPoints:
    case CurveTooFewPoints: return kTooFewPoints;
    case SurfKnotSequence:
    case CurveKnotSequence: return kBadKnots;
    case SurfWeight:
    case CurveWeight: return kBadWeight;
    case CurveRange: return kBadRange;
    default: return kInvalidParameter;
  }
}

}  // namespace

// Copies the report switch, so a later change in the system state has no effect here until the
// next attach. The state is held by a bare pointer and has to outlive the errors sent to this
// sink.
void VekSwpNurbsErr::attach(VekSysState& system) {
  init_tessellation();
  sys_state_ = &system;
  enabled = system.reportSwitch;
}

void VekSwpNurbsErr::error(Vek_nu_error_enum code, const char*, const char*, const char*,
                           const char*, const char*) {
  // Stays above the return, or the handler would miss errors while reports are off.
  error_handler(code);
  if (!enabled || !sys_state_) return;

  const Report report = reportFor(code);
  const bool internal = report == kInternalError;
  char text[16];
  // SurfWeight gives "di-223" and Internal "di-2". Even the longest 32-bit int fits: 3 + 11
  // characters and the terminator make 15 bytes.
  std::snprintf(text, sizeof text, "di-%d", report);
  sys_state_->reportErrorI18N(kFile, internal ? kInternalErrorLine : kInputErrorLine, text, nullptr,
                              kErrorType, kCategory, kObjectType,
                              internal ? "VekSwpNurbsErr::error()" : nullptr,
                              internal ? "VEK_NE_INTERNAL_ERROR" : nullptr);
}

void VekSwpNurbsErr::recover(Vek_nu_warning_enum warning) { recover_handler(warning); }

void VekSwpNurbsErr::panic(Vek_nu_panic_enum code, const char* function, const char* message,
                           const char* text3, const char* text4, const char* text5) {
  // The panic's own code goes to this handler alone; the report that follows is the one for
  // Internal.
  panic_handler(code);
  error(Vek_nu_error_enum::Internal, function, message, text3, text4, text5);
}
