// Transforming a piece beside neighbours that were transformed before it.
#include "nurbs/driver/NurbsCtx.h"
#include "tests/nurbs/core/Nets.h"
#include "vek/Transform.h"

namespace test {
namespace {

class PieceTransform : public testing::Test {
 protected:
  PieceTransform() { shift.set(vek::translate(1, 2, 3), 3); }

  static Vek_pt_d3d shifted(Vek_pt_f3d p) { return vek::toDouble(p) + Vek_pt_d3d{1, 2, 3}; }

  VekSwpNurbsCtx adapter{nullptr};
  // Declared after the adapter, so the previous context is put back before the adapter it points
  // to is destroyed.
  swp::ScopedValue<VekNuContext*> installed{VekNuGlobal::context, &adapter};
  VekTransform shift;
  Dice dice{9};
};

// The neighbours are unrelated nets, so a copied point cannot pass for a transformed one.
TEST_F(PieceTransform, APatchTakesItsSharedBordersFromItsNeighbours) {
  const VekNuBasisBiBez net = dice.net(3, 4, false);
  const VekNuBasisBiBez left = dice.net(3, 4, true), lower = dice.net(3, 4, true);
  for (auto [hasLeft, hasLower] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
    VekNuBasisBiBez out;
    // The output is rational although the net is not, because the borders copied from the
    // neighbours carry weights.
    out.set_dim(4, true, 3, 4);
    net.transform(&shift, out, false, hasLeft ? &left : nullptr, hasLower ? &lower : nullptr);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 4; ++j) {
        // The lower neighbour is asked first, so it decides the corner (0, 0) when both are given.
        // Its last column, j = 3, becomes column 0, and the last row of the left one, i = 2,
        // becomes row 0.
        const Vek_pt_d3d expected = hasLower && j == 0  ? vek::toDouble(lower.point3d(i, 3))
                                    : hasLeft && i == 0 ? vek::toDouble(left.point3d(2, j))
                                                        : shifted(net.point3d(i, j));
        EXPECT_LT(apart(out.point3d(i, j), expected), 1e-6)
            << i << ", " << j << " with neighbours " << hasLeft << hasLower;
      }
    }
  }
}

TEST_F(PieceTransform, ACurveStartsExactlyWhereThePreviousOneEnded) {
  const auto curve = dice.net<VekNuBasisUniBez>(3, 1, true);
  const auto previous = dice.net<VekNuBasisUniBez>(3, 1, true);
  VekNuBasisUniBez out;
  curve.transform(&shift, out, true, &previous);
  // The four floats are compared exactly and undivided, since even a rounding difference would
  // open a gap between the two curves; only points 1 and 2 go through the transform.
  EXPECT_THAT(out.point(0).c, testing::ElementsAreArray(previous.point(2).c));
  for (int i : {1, 2}) EXPECT_LT(apart(out.point3d(i), shifted(curve.point3d(i))), 2e-6);
}

}  // namespace
}  // namespace test
