/*
 * Announces kOwnVersion until a caller sets another, which must outlive its use here.
 */
#include "vek/Version.h"

namespace {

constexpr Veki_ddk_version kOwnVersion;
const Veki_ddk_version* announced = &kOwnVersion;

}  // namespace

const Veki_ddk_version* vekGetDdkVersion() { return announced; }

void vekSetDdkVersion(const Veki_ddk_version* version) { announced = version; }
