// Patches against the Bernstein sum in double precision. Random points lie in [-1, 1]^3.
#include "nurbs/core/NuBasisBiPow.h"
#include "tests/nurbs/core/Nets.h"

namespace test {
namespace {

using Net = VekNuBasisBiBez;

// A corner, a point on each of the edges u = 1 and v = 1, and one inside.
constexpr std::pair<float, float> kSamples[] = {{0, 0}, {1, 0.3f}, {0.2f, 1}, {0.65f, 0.45f}};

template <class Check>
void forRandomNets(int maxOrder, Check check) {
  Dice dice(11);
  for (int nu = 2; nu <= maxOrder; ++nu) {
    for (int nv = 2; nv <= maxOrder; ++nv) {
      for (bool rat : {false, true}) {
        SCOPED_TRACE(testing::Message() << nu << " by " << nv << (rat ? ", rational" : ""));
        check(dice.net(nu, nv, rat));
      }
    }
  }
}

double weightAt(const Net& net, double u, double v) {
  if (!net.rat) return 1;
  // The weights come as a net of their own, whose value is read from the first coordinate.
  Net weights;
  net.get_weight(weights);
  return exact(weights, u, v).x;
}

Vek_pt_d3d exactNormal(const Net& net, double u, double v) {
  // The order of the factors fixes the side the normal points to, and the library's normal nets
  // are held to the same one.
  return vek::cross(exact(net, u, v, 1, 0), exact(net, u, v, 0, 1));
}

Net normalNet(const Net& net) {
  Net su, sv, normals;
  net.poly_deriv_u(su);
  net.poly_deriv_v(sv);
  net.normal_bunch(su, sv, normals);
  return normals;
}

Vek_pt_f3d pointOf(const VekNuBasisBiPSym& net, float u, float v) {
  VekNuBasisUniSym row;
  Vek_pt_f3d p, mirrored;
  // The two calls take their parameters differently: eval_v wants v as it is, sym_eval the
  // distance from the middle, so u = 0.65 goes in as 0.15. The second point is a required output
  // that isn't used here.
  net.eval_v(v, row);
  row.with_curve3d([&](auto curve) { curve.sym_eval(u - 0.5f, p, mirrored); });
  return p;
}

TEST(PatchBasis, RowsAndColumnsOfBothFormsGiveTheSurface) {
  forRandomNets(9, [](const Net& net) {
    VekNuBasisBiPSym centred;
    net.conv_basis(Vek_nu_basis_conv_tp::BezierToSymmetric, net, centred);
    // The power form loses about half a digit with each order.
    const int order = std::max(net.dim1, net.dim2);
    // Orders up to 6 get 1e-4, 7 and 8 get 1e-3, and 9 gets 3e-3; the Bezier checks below stay at
    // 1e-5 for all of them.
    const double powerTolerance = order <= 6 ? 1e-4 : order <= 8 ? 1e-3 : 3e-3;
    for (auto [u, v] : kSamples) {
      const Vek_pt_d3d expected = exact(net, u, v);
      VekNuBasisUniBez row, column;
      // Fixing v leaves a curve in u and fixing u leaves one in v, so each is then evaluated at
      // the other parameter.
      net.eval_v(v, row);
      net.eval_u(u, column);
      EXPECT_LT(apart(exact(row, u), expected), 1e-5);
      EXPECT_LT(apart(exact(column, v), expected), 1e-5);

      VekNuBasisUniSym powerColumn;
      Vek_pt_f3d p;
      // For a column it is the patch that takes the centred parameter, while the curve made from
      // it takes v unshifted.
      centred.eval_u(u - 0.5f, powerColumn);
      powerColumn.eval(v, p);
      EXPECT_LT(apart(p, expected), powerTolerance);
      EXPECT_LT(apart(pointOf(centred, u, v), expected), powerTolerance);
    }
  });
}

TEST(PatchBasis, DerivativeNetsFollowTheQuotientRule) {
  struct Derivative {
    void (Net::*make)(Net&) const;
    int du, dv;
  };
  forRandomNets(6, [](const Net& net) {
    for (auto [make, du, dv] : {Derivative{&Net::deriv_u, 1, 0},
                                {&Net::deriv_v, 0, 1},
                                {&Net::deriv_uu, 2, 0},
                                {&Net::deriv_vv, 0, 2},
                                {&Net::deriv_uv, 1, 1}}) {
      Net derivative;
      (net.*make)(derivative);
      for (auto [u, v] : kSamples) {
        // Derivatives grow with the order and with uneven weights, so the error is measured
        // against the largest size of the net instead of a fixed length.
        EXPECT_LE(apart(exact(derivative, u, v), exact(net, u, v, du, dv)),
                  1e-4 * derivative.bound())
            << du << " times in u, " << dv << " in v";
      }
    }
  });
}

TEST(PatchBasis, TangentAndNormalNetsAreTheTrueOnesTimesAPowerOfTheWeight) {
  forRandomNets(6, [](const Net& net) {
    Net su, sv;
    VekNuBasisBiPSym centred, powerSu, powerSv;
    net.norm_deriv_u(su);
    net.norm_deriv_v(sv);
    net.conv_basis(Vek_nu_basis_conv_tp::BezierToSymmetric, net, centred);
    centred.norm_deriv_u(powerSu);
    centred.norm_deriv_v(powerSv);
    const Net normals = normalNet(net);
    // In power form the products of rational nets lose more digits, so orders 5 and 6 get a
    // hundred times the tolerance.
    const double powerTolerance = net.rat && std::max(net.dim1, net.dim2) > 4 ? 2e-3 : 2e-5;
    for (auto [u, v] : kSamples) {
      const double w = weightAt(net, u, v);
      // Leaving out the division of the quotient rule gives the tangent times w^2 and keeps the
      // net polynomial. At w = 2 it is 4 times too long, and the normal below 8 times. Weights are
      // positive, so the directions stay right.
      const Vek_pt_d3d alongU = exact(net, u, v, 1, 0) * (w * w);
      const Vek_pt_d3d alongV = exact(net, u, v, 0, 1) * (w * w);
      EXPECT_LT(apart(exact(su, u, v), alongU), 1e-5 * su.bound());
      EXPECT_LT(apart(exact(sv, u, v), alongV), 1e-5 * sv.bound());
      EXPECT_LT(apart(pointOf(powerSu, u, v), alongU), powerTolerance * su.bound());
      EXPECT_LT(apart(pointOf(powerSv, u, v), alongV), powerTolerance * sv.bound());
      EXPECT_LT(apart(exact(normals, u, v), exactNormal(net, u, v) * (w * w * w)),
                1e-5 * normals.bound());
    }
  });
}

TEST(PatchBasis, TangentsHoldAtTheHighestOrder) {
  // The tangent multiplies two nets of degree 24 in v, so its degree there reaches 48, a much
  // harder case for the binomial factors than the small orders above.
  const Net net = Dice(3).net(25, 25, true);
  Net su;
  net.norm_deriv_u(su);
  for (auto [u, v] : kSamples) {
    const double w = weightAt(net, u, v);
    EXPECT_LT(apart(exact(su, u, v), exact(net, u, v, 1, 0) * (w * w)), 1e-5 * su.bound());
  }
}

TEST(PatchBasis, QuartersAndElevationsLieOnTheParent) {
  forRandomNets(6, [](const Net& net) {
    // These follow the order of the outputs of subdivide, in halves of u and v. For quarter 1 the
    // point (0.65, 0.45) is (0.325, 0.725) on the parent.
    constexpr std::pair<int, int> kOrigins[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    Net quarters[4], raised;
    net.subdivide(&quarters[0], &quarters[1], &quarters[2], &quarters[3]);
    net.degelev(2, raised);
    // Degrees are multiplied by the factor, so 3 points across become 5.
    EXPECT_EQ(raised.dim2, 2 * net.dim2 - 1);
    for (auto [u, v] : kSamples) {
      EXPECT_LT(apart(exact(raised, u, v), exact(net, u, v)), 1e-5);
      for (int k = 0; k < 4; ++k) {
        const auto [i, j] = kOrigins[k];
        EXPECT_LT(apart(exact(quarters[k], u, v), exact(net, (i + u) / 2, (j + v) / 2)), 1e-5);
      }
    }
  });
}

TEST(PatchBasis, TheCentreIsOnAChordInADirectionOfOneStep) {
  const Net net = Dice(5).net(4, 3, false);
  const auto centre = [&](int nu, int nv) {
    Vek_pt_f3d p;
    net.eval_midpoint(nu, nv, p);
    return p;
  };
  const auto s = [&](double u, double v) { return exact(net, u, v); };
  // With two or more steps in both directions the centre is on the surface itself. A direction of
  // one step has only its two ends to join, so the centre is the mean of those, and with one step
  // each way the mean of the four corners.
  EXPECT_LT(apart(centre(2, 3), s(0.5, 0.5)), 1e-6);
  EXPECT_LT(apart(centre(1, 3), (s(0, 0.5) + s(1, 0.5)) * 0.5), 1e-6);
  EXPECT_LT(apart(centre(3, 1), (s(0.5, 0) + s(0.5, 1)) * 0.5), 1e-6);
  EXPECT_LT(apart(centre(1, 1), (s(0, 0) + s(0, 1) + s(1, 0) + s(1, 1)) * 0.25), 1e-6);
}

TEST(PatchBasis, TheSecondDerivativeOfARuledPatchElevatesToNothing) {
  RecordingSink sink;
  Net second, raised;
  // Two points in u make the patch linear there, so nothing is left after two derivatives. The
  // empty net must pass through elevation and bound without raising the abort flag.
  Dice(2).net(2, 4, false).deriv_uu(second);
  second.degelev(2, raised);
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(raised.bound(), 0);
  EXPECT_FALSE(sink.abort_flag);
}

TEST(PatchBasis, MisuseIsReportedAndReadsNothingOutOfBounds) {
  RecordingSink sink;
  Dice dice(4);
  const auto curve = dice.net<VekNuBasisUniBez>(3, 1, false);
  const auto power = dice.net<VekNuBasisBiPow>(2, 2, false);
  const Net net = dice.net(10, 2, false);
  VekNuBasisUniBez curveOut;
  VekNuBasisBiPow powerOut;
  Net netOut;
  curve.mul(curve, curveOut);
  power.mul(power, powerOut);
  net.mul(net, netOut, Net::Product::Scale);
  net.conv_basis(Vek_nu_basis_conv_tp::BezierToPower, net, powerOut);
  // The names must appear in the order of the four calls above, one report for each.
  EXPECT_THAT(sink.raisedBy,
              testing::ElementsAre("VekNuBasisUniBez::mul", "VekNuBasisUniPow::mul",
                                   "VekNuBasisBiBez::mul", "VekNuBasis::conv_basis"));
  EXPECT_TRUE(curveOut.empty() && powerOut.empty());
  // This product still gets its full size in u, 10 + 10 - 1, although it was reported.
  EXPECT_EQ(netOut.dim1, 19);
}

struct Cone {
  Vek_pt_f3d axis, front, back;
  float cosine = 0;

  explicit Cone(const Net& net) {
    normalNet(net).get_normal_cone(1, axis, cosine);
    // The apexes are computed only for a cone with a positive cosine, so check the cosine before
    // using front or back.
    if (cosine > 0) net.cone_apex(front, back, axis, cosine);
  }
};

// A skewed sheet in a random plane, its points moved by up to `roughness`.
Net randomSheet(Dice& dice, bool rat, float roughness) {
  const int nu = dice.whole(2, 4), nv = dice.whole(2, 4);
  const Vek_pt_f3d origin = dice.vector(), e1 = dice.vector(), e2 = dice.vector();
  // The lambda draws from the same dice that net uses for the weights, so the random values
  // interleave in a fixed order. With a roughness of 0 the points form an even flat grid.
  return dice.net<Net>(nu, nv, rat, [&](int i, int j) {
    return origin + e1 * static_cast<float>(i) + e2 * static_cast<float>(j) +
           dice.vector() * roughness;
  });
}

// An eye at an apex is the worst case: the rest of its cone is further from every tangent plane.
TEST(NormalCone, HoldsEveryNormalAndItsApexesSeeOneSideOnly) {
  // Nothing reads the sink here, but its constructor also fills the inverse square root table.
  RecordingSink sink;
  Dice dice(13);
  int cones = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const Net net = randomSheet(dice, trial % 4 == 0, dice.real(0, 0.6f));
    const Cone cone(net);
    // Rough sheets may have no usable cone, and their apexes were never set. The count at the end
    // makes sure that enough sheets had one for the test to mean something.
    if (cone.cosine <= 0) continue;
    ++cones;
    // Steps of 0.25 are exact in binary, so both loops reach 1 and the far edges are tested too.
    for (double u = 0; u <= 1; u += 0.25) {
      for (double v = 0; v <= 1; v += 0.25) {
        const Vek_pt_d3d p = exact(net, u, v), n = vek::normalized(exactNormal(net, u, v));
        ASSERT_GT(vek::dot(n, vek::toDouble(cone.axis)), cone.cosine - 1e-4) << trial;
        // The front apex must lie on the positive side of the tangent plane at each sample and the
        // back apex on the negative side, with 1e-4 for rounding.
        ASSERT_GT(vek::dot(n, vek::toDouble(cone.front) - p), -1e-4) << trial;
        ASSERT_LT(vek::dot(n, vek::toDouble(cone.back) - p), 1e-4) << trial;
      }
    }
  }
  EXPECT_GT(cones, 500);
}

TEST(NormalCone, APoleHasNoneAndATinyPatchHasItsApexesOnIt) {
  RecordingSink sink;
  Dice dice(1);
  // Both points of the row i = 0 fall on the origin. The surface is (u, uv, 0) with the normal (0,
  // 0, u), which vanishes along that edge, so no cone can hold it.
  const Net pole = dice.net<Net>(2, 2, false, [](int i, int j) {
    return Vek_pt_f3d{static_cast<float>(i), static_cast<float>(i * j), 0};
  });
  EXPECT_EQ(Cone(pole).cosine, Net::kNoCone);

  const Net tiny = dice.net<Net>(2, 2, false, [](int i, int j) {
    return Vek_pt_f3d{5 + 0.001f * static_cast<float>(i), 0.001f * static_cast<float>(j), 2};
  });
  // The patch is only 0.001 wide, so its apexes must stay within 0.002 of the corner. The axis and
  // cosine are given directly to test the apexes apart from the search for a cone.
  Vek_pt_f3d front, back;
  tiny.cone_apex(front, back, {0, 0, 1}, 0.9f);
  EXPECT_LT(apart(front, {5, 0, 2}), 0.002);
  EXPECT_LT(apart(back, {5, 0, 2}), 0.002);
}

}  // namespace
}  // namespace test
