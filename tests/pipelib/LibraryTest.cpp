#include <dlfcn.h>
#include <gtest/gtest.h>

#include "common/ScopeExit.h"
#include "tests/support/Allocations.h"
#include "tests/support/Stage.h"
#include "vek/Version.h"

namespace {

TEST(Library, ItsEntryIsFoundByName) {
  void* library = dlopen("libvekswp.so", RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto entry = reinterpret_cast<VekSwpLib* (*)()>(dlsym(library, "veki_create_PipeLib"));
  ASSERT_NE(entry, nullptr);
  EXPECT_NO_THROW(VekSysState system(entry));
  dlclose(library);
}

TEST(Library, ServesOnlyACoreOfVersionFive) {
  const swp::ScopeExit restore([own = vekGetDdkVersion()] { vekSetDdkVersion(own); });
  const Veki_ddk_version older{4}, same{5, 9}, newer{6};
  for (const Veki_ddk_version* version :
       {&older, &same, &newer, static_cast<const Veki_ddk_version*>(nullptr)}) {
    vekSetDdkVersion(version);
    EXPECT_EQ(std::unique_ptr<VekSwpLib>(veki_create_PipeLib()) != nullptr, version == &same);
  }
}

// The leak checker is the other half of this test.
TEST(Library, AContextIsMadeWholeOrNotAtAll) {
  VekSysState system;
  VekRaster raster(4, 4);
  size_t refusals = 0;
  const auto makeBoth = [&] {
    try {
      VekContext2d flat(system, raster);
      VekContext3d solid(system, raster);
    } catch (const std::bad_alloc&) {
      ++refusals;
    }
  };
  const size_t failures = test::failEachAllocation(makeBoth, [] {});
  EXPECT_GT(failures, 0u);
  EXPECT_EQ(refusals, failures);
  EXPECT_TRUE(system.reports.empty());
}

}  // namespace
