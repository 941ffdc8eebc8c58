// Runs every input that has once shown a fault, and a fixed set of random ones, through its target.
#include <filesystem>
#include <fstream>
#include <random>

#include "fuzz/Trial.h"

namespace {

using Target = void (*)(std::span<const uint8_t>);

void replay(const std::string& name, Target draw) {
  for (const auto& file : std::filesystem::directory_iterator(VEK_FUZZ_CASES)) {
    if (!file.path().filename().string().starts_with(name + "-")) continue;
    SCOPED_TRACE(file.path());
    std::ifstream stream(file.path(), std::ios::binary);
    draw(std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), {}));
  }
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::vector<uint8_t> bytes(1024);
    std::generate(bytes.begin(), bytes.end(),
                  [random = std::mt19937(seed)]() mutable { return random() & 255; });
    draw(bytes);
  }
}

TEST(BadInput, BreaksNothingIn2d) { replay("2d", fuzz::draw2d); }
TEST(BadInput, BreaksNothingIn3d) { replay("3d", fuzz::draw3d); }
TEST(BadInput, BreaksNothingInNurbs) { replay("nurbs", fuzz::drawNurbs); }

}  // namespace
