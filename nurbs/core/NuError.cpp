// The error sink's three states: clear, warned and aborted.
#include "nurbs/core/NuError.h"

VekNuError::~VekNuError() = default;

void VekNuError::init_tessellation() {
  abort_flag = false;
  status = Status::Clear;
}

void VekNuError::error_handler(Vek_nu_error_enum) {
  abort_flag = true;
  status = Status::Error;
}

// Lowers the flag whatever raised it, an earlier unmended error or a panic included, so it must
// directly follow the error it answers.
void VekNuError::recover_handler(Vek_nu_warning_enum) {
  abort_flag = false;
  status = Status::Warning;
}

void VekNuError::panic_handler(Vek_nu_panic_enum) { error_handler(Vek_nu_error_enum::Internal); }
