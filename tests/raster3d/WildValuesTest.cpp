// Values that make no sense, in every component and attribute at once. The sanitizers are the
// judge.
#include "tests/raster3d/Li2Stage.h"
#include "vek/Texture.h"

namespace test {
namespace {

// Its `below` hides the one of Dice and can return an enumeration directly.
class WildDice : public Dice {
 public:
  using Dice::Dice;

  template <class T = uint32_t>
  T below(int count) {
    // The remainder turns a draw equal to `count` into 0, so the result lies in 0 to count - 1.
    // `count` must be positive.
    return static_cast<T>(static_cast<int>((*this)(0, count)) % count);
  }

  // Yields a value from the range, or, when below(8) gives 0, one from the list: zero, negative,
  // tiny, huge, infinite or NaN. The list ignores `low` and `high`.
  float wild(double low, double high) {
    constexpr float kWild[] = {0, -1, 1e-45f, 1e-7f, 1e12f, -3e38f, INFINITY, -INFINITY, NAN};
    return below(8) == 0 ? kWild[below(std::size(kWild))] : (*this)(low, high);
  }
};

void setAttributes(VekContext3d& ctx, WildDice& dice, VekLinePattern& pattern) {
  ctx.zBufferMode = dice.below(2);
  ctx.surfZOffset = dice.below(2);
  ctx.zOffsetFactor = dice.wild(0, 1);
  ctx.depthCueMode = dice.below(2);
  ctx.depthCuePerVertex = dice.below(2);
  ctx.pickMode = dice.below(8) == 0;
  // Draws within braces are made from left to right, so a seed gives the same attributes with
  // every compiler.
  ctx.surfFrontAttr = {kRed, dice.below<vek::ColorSource>(5), dice.below<vek::InteriorStyle>(7)};
  ctx.surfFrontAttr.fillRule = dice.below<vek::FillRule>(3);
  ctx.surfFrontAttr3d.illumination = dice.below<vek::Illumination>(5);
  ctx.surfEdgeFlag = dice.below(2);
  ctx.surfEdgeWidth = dice.wild(0, 9);
  ctx.surfEdgeStyle = dice.below<Vek_line_style>(4);
  // Also covers edges that have no pattern at all.
  ctx.surfEdgePattern = dice.below(8) ? &pattern : nullptr;
  ctx.surfEdgeCap = dice.below<Vek_line_cap>(4);
  ctx.surfEdgeJoin = dice.below<Vek_line_join>(4);
  ctx.surfEdgeZOffset = dice.below<vek::ZOffset>(4);
  pattern.style = dice.below<Vek_lpat_style>(2);
  // The context holds the pattern's address, so a change made here still reaches it.
  pattern.offset = dice.wild(-9, 9);
}

TEST(WildValues, HarmNothing) {
  VekTmap map(3, 5, {});
  for (uint32_t seed = 0; seed < 3000; ++seed) {
    SCOPED_TRACE(seed);
    WildDice dice(seed);
    // The colour type goes by seed % 3 and the road by seed % 4. As 3 and 4 share no factor, each
    // road meets both colour types.
    Li2Stage stage(24, 24, seed % 3 ? vek::PipeColorType::Rgb : vek::PipeColorType::Index);
    const float dashes[] = {dice.wild(0, 5), dice.wild(0, 5), dice.wild(0, 5)};
    // Takes 0 to 3 of the dashes, so the pattern can be empty or odd.
    VekLinePattern pattern({dashes, dice.below(4)});
    setAttributes(stage.ctx, dice, pattern);
    stage.ctx.setTextures(vek::Side::Front, std::array{&map});

    // From 0 to 7 points, which includes lists too short for a line or a polygon.
    Vertices points(dice.below(8));
    for (Vertex& p : points) {
      p = {dice.wild(0, 23),
           dice.wild(0, 23),
           dice.wild(0, 1e7),
           dice.wild(0, 2),
           {dice.wild(0, 1), dice.wild(0, 1), dice.wild(0, 1)},
           dice.below(128),
           dice.wild(0, 2),
           dice.wild(0, 2)};
    }
    Shape shape(points, dice.below(2) * Vek_pt_type::kColor | dice.below(2) * Vek_pt_type::kFlag |
                            dice.below(2) * Vek_pt_type::kData);
    Veki_point_list& list = shape.list();
    // One array serves as every kind of colour. The flag follows the pointer, so light components
    // are announced only when there is an array to read.
    list.edgeColors = list.colors2 = list.lightComp1 = list.lightComp2 = list.colors;
    list.hasLightComps = bool(list.colors);

    const StateCheck state(stage.ctx);
    stage.draw(kRoads[seed % 4], shape);
  }
}

}  // namespace
}  // namespace test
