// Annotation arcs, circles, elliptical arcs and rectangles, as they reach LI-2 and the raster.
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "tests/support/Pieces3d.h"
#include "tests/support/StateCheck.h"
#include "vek/Vector.h"

namespace {

using namespace test;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using Fill = Vek_arc_fill_style;
using Arc = Vek_arc_annot<float>;
using Circle = Vek_circle_annot<float>;
using Ellipse = Vek_ell_annot<float>;
using Rectangle = Vek_rect_annot<float>;

constexpr double kTurn = 2 * std::numbers::pi;

// One view unit is 200 pixels to the right, and 100 upward.
constexpr double kScaleX = 200, kScaleY = -100;

// The fixture draws on an odd-sized raster, so that the view's origin falls on the centre of pixel
// (200, 100) and the view's sides at x = 0 and 400.
struct Annotation : testing::Test, Stage3d {
  Annotation() : Stage3d(401, 201) { useSteps(17); }

  // An equal minimum and maximum leave the approximation type no choice, so a test knows the
  // number of points on a curve beforehand.
  void useSteps(uint32_t count) { ctx.curveMinSteps = ctx.curveMaxSteps = count; }

  template <class Record>
  void draw(const std::vector<Record>& records, Vek_bbox* bbox = nullptr) {
    auto list = vek::shapeList(records);
    list.bbox = bbox;
    // The list type, not the record type, picks the call, so annotation and model forms, float or
    // double, share a branch. A list type without a branch here would compile and draw nothing.
    if constexpr (std::is_same_v<decltype(list), Vek_arc_list>) ctx.multiArc(list);
    if constexpr (std::is_same_v<decltype(list), Vek_circle_list>) ctx.multiCircle(list);
    if constexpr (std::is_same_v<decltype(list), Vek_rect_list>) ctx.multiRectangle(list);
    if constexpr (std::is_same_v<decltype(list), Vek_ell_list>) ctx.multiEllipticalArc(list);
  }

  // The polylines and then the polygons that LI-2 is given.
  template <class Record>
  std::vector<Piece> piecesOf(const std::vector<Record>& records, Vek_bbox* bbox = nullptr) {
    // Both recorders have to be in place before the draw. Their pieces are joined by kind, so in a
    // mixed result the lines come before the faces, whatever the order of drawing.
    PieceRecorder lines(table().li2MultiPolyline);
    PieceRecorder faces(table().li2GeneralPolygon);
    draw(records, bbox);
    lines.pieces.insert(lines.pieces.end(), faces.pieces.begin(), faces.pieces.end());
    return lines.pieces;
  }

  // Expects one piece, whose points lie at these offsets in pixels from a projected point.
  template <class Record>
  void expectShape(const Record& record, Vek_pt_d3d reference,
                   const std::vector<Vek_pt_d3d>& offsets) {
    // Points are rows, multiplied from the left. Under perspective w is not 1, so it is divided
    // out of the anchor before the offsets are added: the offsets are already pixels and take no
    // foreshortening.
    const vek::Row anchor =
        vek::Row{reference.x, reference.y, reference.z, 1} * ctx.viewGroup.getDvmTrans()->matrix();
    const std::vector<Piece> pieces = piecesOf<Record>({record});
    // A failed size check returns from this function only, before the loop could index past a
    // shorter piece; the calling test goes on with its next shape.
    ASSERT_THAT(pieces, SizeIs(1));
    ASSERT_THAT(pieces[0].points, SizeIs(offsets.size()));
    for (size_t i = 0; i < offsets.size(); ++i) {
      ASSERT_NEAR(pieces[0].points[i].x, anchor[0] / anchor[3] + offsets[i].x, 0.05) << i;
      ASSERT_NEAR(pieces[0].points[i].y, anchor[1] / anchor[3] + offsets[i].y, 0.05) << i;
      // The whole shape lies at the depth of its reference point, so there is no offset in z.
      ASSERT_NEAR(pieces[0].points[i].z, anchor[2] / anchor[3], 1e-5 * VekDevice::kMaxDepth) << i;
    }
  }
};

// On an ellipse with semi-axes in view units, which is turned once it is in pixels.
std::vector<Vek_pt_d3d> offsetsAt(const std::vector<double>& angles, double a, double b,
                                  double rotation = 0) {
  std::vector<Vek_pt_d3d> offsets;
  for (const double t : angles) {
    // Scaling has to come before the turn, because a view unit is 200 pixels across but only 100
    // upward. With a = b = 0.5, a quarter turn gives (0, -50), which is 50 pixels up the raster.
    const vek::Row p = vek::Row{a * kScaleX * std::cos(t), b * kScaleY * std::sin(t), 0, 1} *
                       vek::rotateZ(rotation);
    offsets.push_back({p[0], p[1], 0});
  }
  return offsets;
}

TEST_F(Annotation, ShapesKeepTheirSizeAndOrientationUnderAnyTransform) {
  useSteps(5);
  const double q = kTurn / 4;
  // Five steps are five points: four quarter chords, with angle 0 repeated to close the turn. An
  // arc has its own ends and the quarter points between them. From -2.07, which is 4.21 in the
  // turn, to 2 these are the start, 3q and 0, then 0 again as the next turn begins, q and the end.
  const std::vector<double> turn{0, q, 2 * q, 3 * q, 0}, throughZero{-q - 0.5, -q, 0, 0, q, 2};
  std::mt19937 random(5);
  const auto real = [&](double low, double high) { return uniform(random, low, high); };
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    // The point stays within 0.4 * sqrt(3) * 2, about 1.4, of the model's origin, so after the
    // shift its z lies between -6.4 and -3.6. That keeps it within the depth of both views, and no
    // clip changes the number of points.
    ctx.setModelTransform(vek::scale(real(0.5, 2), -real(0.5, 2), real(0.5, 2)) *
                          vek::rotateX(real(0, 7)) * vek::rotateY(real(0, 7)) *
                          vek::translate(0, 0, -5));
    ctx.setViewTransform(round % 2 ? vek::perspective(1.2, 1, 1, 10) : vek::scale(0.3, 0.3, 0.1));
    const Vek_pt_f3d at{real(-0.4, 0.4), real(-0.4, 0.4), real(-0.4, 0.4)};
    const Vek_pt_d3d exact = vek::toDouble(at);
    const float r = real(0.02, 0.15), start = static_cast<float>(throughZero[0]);

    ctx.arcFillStyle = Fill::Open;
    expectShape(Circle{at, 0, r}, exact, offsetsAt(turn, r, r));
    expectShape(Vek_circle_annot<double>{exact, 0, r}, exact, offsetsAt(turn, r, r));
    // The negative width takes the corners to the left of the point: r = 0.1 ends 20 pixels to the
    // left, and the height of 0.25 lies 25 pixels up.
    expectShape(Rectangle{at, 0, -r, 0.25f}, exact,
                {{}, {-r * kScaleX, 0, 0}, {-r * kScaleX, kScaleY / 4, 0}, {0, kScaleY / 4, 0}});
    for (const Fill fill : {Fill::Open, Fill::Chord, Fill::Pie}) {
      ctx.arcFillStyle = fill;
      // A chord has the same points as an open arc, since a polygon closes itself. A pie puts the
      // centre, at offset zero, before them.
      const auto filled = [fill](std::vector<Vek_pt_d3d> offsets) {
        if (fill == Fill::Pie) offsets.insert(offsets.begin(), Vek_pt_d3d{});
        return offsets;
      };
      expectShape(Arc{at, 0, r, start, 2}, exact, filled(offsetsAt(throughZero, r, r)));
      expectShape(Ellipse{at, 0, r, r, 0, start, 2}, exact, filled(offsetsAt(throughZero, r, r)));
      expectShape(Vek_ell_annot<double>{exact, 0, r, 0.1, 0.8, start, 2}, exact,
                  filled(offsetsAt(throughZero, r, 0.1, 0.8)));
    }
  }
}

TEST_F(Annotation, ChordsKeepTheirLengthInViewUnitsOrPixels) {
  // The bounds lie far apart so that the length limit decides the number of steps, not one of
  // them.
  ctx.curveMinSteps = 1;
  ctx.curveMaxSteps = 1000;
  ctx.arcFillStyle = Fill::Chord;
  // Both limits are a tenth of the radius 0.5: 10 of its 100 pixels across, or 0.05 view units.
  // The small circle, drawn in one list with the large one, has the same 64 points, although 10
  // pixels are half of its own radius.
  for (const auto& [type, limit] : {std::pair{Vek_curve_approx::LengthPixels, 10.0f},
                                    std::pair{Vek_curve_approx::LengthVdc, 0.05f}}) {
    ctx.curveApproxType = type;
    ctx.curveApproxValue = limit;
    // 63 chords of a tenth of the radius go round a circle.
    EXPECT_THAT(piecesOf<Circle>({{{}, 0, 0.1f}, {{}, 0, 0.5f}})[0].points, SizeIs(64));
    // Equal start and end angles make a whole turn, not an empty arc. The 64 points of the circle
    // and the arc's own two ends make 66.
    EXPECT_THAT(piecesOf<Arc>({{{}, 0, 0.5f, 1, 1}})[0].points, SizeIs(66));
    EXPECT_THAT(piecesOf<Ellipse>({{{}, 0, 0.5f, 0.1f, 0, 1, 1}})[0].points, SizeIs(66));
  }
}

TEST_F(Annotation, LongOpenArcHasNoGapAcrossRunsOrTheClipEdge) {
  useSteps(200);
  // As the start moves on, every place in a run comes to lie on the edge of the view.
  for (float start = 1.2f; start < 5; start += 0.03f) {
    SCOPED_TRACE(start);
    // The centre lies at x = 350 and the radius is 100 pixels, so the view's side at 400 hides the
    // 60° on either side of angle 0. Starts from 1.2 to 5 radians are all in view, so the arc
    // leaves it once and comes back once.
    const std::vector<Piece> pieces = piecesOf<Arc>({{{0.75f, 0, 0}, 0, 0.5f, start, start}});
    Vek_pt_f3d pen = pieces.front().points.front();
    double sweep = 0;
    int jumps = 0;
    for (const Piece& piece : pieces) {
      EXPECT_LE(piece.points.size(), 64u);
      // The view ends a chord that crosses its side at the chord's last pixel in the view.
      if (std::hypot(piece.points[0].x - pen.x, piece.points[0].y - pen.y) > 0.01) {
        ++jumps;
        EXPECT_NEAR(pen.x, 399.5, 0.5);
        // The pen moves on to the new piece without adding to the sweep, so the hidden stretch is
        // not counted.
        pen = piece.points[0];
        EXPECT_NEAR(pen.x, 399.5, 0.5);
      }
      for (const Vek_pt_f3d& point : piece.points) {
        const auto angleOf = [](Vek_pt_f3d p) {
          return std::atan2((p.y - 100) / kScaleY, (p.x - 350) / kScaleX);
        };
        // The remainder folds each step into half a turn either way, so that passing from 3.13 to
        // -3.13 adds 0.02 and not -6.26. The exchange moves the pen to this point and yields the
        // previous one.
        sweep += std::remainder(angleOf(point) - angleOf(std::exchange(pen, point)), kTurn);
      }
    }
    EXPECT_EQ(jumps, 1);
    // The arc crosses x = 400 where it runs at 100 sin 60° pixels a radian across the side, and
    // each of the two pieces that the view cuts there stops short of the side by under a pixel.
    const double shortOfTheSide = 2 / (100 * std::sin(kTurn / 6));
    // The side hides 120° of the circle, which leaves two thirds of a turn.
    EXPECT_NEAR(sweep, kTurn * 2 / 3, shortOfTheSide + 1e-3);
  }
}

TEST_F(Annotation, ClippedPolygonKeepsItsFlagWord) {
  // The second rectangle lies wholly beyond the view at x = 2 and gives no piece. The third spans
  // 0.75 to 1.25 and is cut at 1.
  const std::vector<Piece> pieces = piecesOf<Rectangle>(
      {{{}, 4, 0.5f, 0.5f}, {{2, 0, 0}, 4, 0.5f, 0.5f}, {{0.75f, 0, 0}, 0, 0.5f, 0.5f}});
  ASSERT_THAT(pieces, SizeIs(2));
  EXPECT_THAT(pieces[0].flags, ElementsAre(4, 4, 4, 4));
  // The cut adds an edge that is not the rectangle's own, and one point carries the internal flag
  // for it. The order is left open because the clipped contour may begin at any corner.
  EXPECT_THAT(pieces[1].flags, testing::UnorderedElementsAre(0, 0, 0, vek::vertex_flag::kInternal));
}

TEST_F(Annotation, BoxAndModelClipPlanesChooseWholeShapes) {
  const Veki_plane keepLeft[] = {{{0.1, 0, 0}, {-1, 0, 0}}};
  ctx.setModelClipPlanes(keepLeft);
  // The plane keeps x below 0.1 and judges a shape by its reference point alone. The second, at
  // 0.5, goes; the third, at 0, stays and keeps its full 60 pixels, though it reaches across to
  // 0.3.
  const std::vector<Rectangle> shapes{
      {{-0.5f, 0, 0}, 0, 0.1f, 0.1f}, {{0.5f, 0, 0}, 0, 0.2f, 0.1f}, {{}, 0, 0.3f, 0.1f}};
  const auto widths = [&](Vek_bbox* bbox) {
    std::vector<long> found;
    for (const Piece& piece : piecesOf(shapes, bbox)) {
      found.push_back(std::lround(piece.points[1].x - piece.points[0].x));
    }
    return found;
  };
  const auto widthsWith = [&](uint32_t status) {
    Vek_bbox bbox{Vek_bbox::Type::Status, status, {}};
    return widths(&bbox);
  };
  EXPECT_THAT(widths(nullptr), ElementsAre(20, 60));
  // A box status of inside replaces the test against the plane, so the rectangle at 0.5, which the
  // plane would drop, is drawn too.
  EXPECT_THAT(widthsWith(Vek_bbox::kInsideModelClip), ElementsAre(20, 40, 60));
  EXPECT_THAT(widthsWith(Vek_bbox::kTooSmall), ElementsAre(20));
  EXPECT_THAT(widthsWith(Vek_bbox::kOutsideModelClip), IsEmpty());
  // This box lies wholly to the left of the view, and it is believed over the shapes, which are
  // themselves in view.
  Vek_bbox aside{.box = {-5, -4, 0, 1, 0, 1}};
  EXPECT_THAT(widths(&aside), IsEmpty());
}

TEST_F(Annotation, DepthCueFadesEveryColourOnce) {
  // At this depth one cue halves a colour. A second cue would leave a quarter, which the tolerance
  // of 1e-4 tells apart.
  const auto half = [](Vek_color full) {
    return Each(testing::Truly([full](Vek_color c) {
      return std::hypot(c.r - full.r / 2, c.g - full.g / 2, c.b - full.b / 2) < 1e-4;
    }));
  };
  ctx.depthCueMode = true;
  ctx.line = {.color = kRed, .color2 = kGreen, .style = Vek_line_style::TwoColor};
  const std::vector<Piece> pieces = piecesOf<Arc>({{{0.75f, 0, 0}, 0, 0.5f, 3, 3}});
  EXPECT_THAT(pieces, SizeIs(4));
  for (const Piece& piece : pieces) {
    EXPECT_THAT(piece.colors, AllOf(SizeIs(piece.points.size()), half(kRed)));
    EXPECT_THAT(piece.colors2, AllOf(SizeIs(piece.points.size()), half(kGreen)));
  }

  ctx.surfFrontAttr.color = kBlue;
  ctx.surfEdgeFlag = true;
  ctx.surfEdgeStyle = Vek_line_style::TwoColor;
  ctx.surfEdgeAltColor = kGreen;
  // All corners share the depth of the one reference point, so cueing per vertex or by one point
  // has to give the same halves.
  for (const bool perVertex : {false, true}) {
    ctx.depthCuePerVertex = perVertex;
    const std::vector<Rectangle> clipped{{{0.75f, 0, 0}, 1, 0.5f, 0.5f}};
    // Cut on the right, where its edges end half a pixel before the fill.
    const Piece face = piecesOf(clipped).at(0);
    EXPECT_THAT(face.colors, AllOf(SizeIs(6), half(kBlue)));
    EXPECT_THAT(face.edgeColors, AllOf(SizeIs(6), half(kWhite)));
    EXPECT_THAT(face.colors2, AllOf(SizeIs(6), half(kGreen)));
  }
}

TEST_F(Annotation, ShapesAreDrawnInBothPassesOfBlending) {
  ctx.line.blend = {vek::BlendEquation::Over, vek::BlendMethod::Blended};
  ctx.blendMethod = vek::BlendMethod::Blended;
  for (const vek::BlendPass pass : {vek::BlendPass::Opaque, vek::BlendPass::Transparent}) {
    // Each pass gets a frame of its own, so that the fill of the first cannot pass for that of the
    // second.
    ctx.newFrame();
    ctx.blendPass = pass;
    draw<Circle>({{{}, 0, 0.2f}});
    EXPECT_NE(pixel(200, 100), pixel(0, 0));
    EXPECT_THAT(piecesOf<Arc>({{{}, 0, 0.2f, 0, 1}}), SizeIs(1));
  }
}

TEST_F(Annotation, PickDrawsNothingAndEndsAtTheFirstHit) {
  const StateCheck state(ctx);
  Watched flushes(table().li1PickBufferFlush);
  ctx.pickMode = true;
  const auto hitsAt = [&](double x, auto shape) {
    ctx.clearPickHits();
    flushes.calls = 0;
    ctx.pickAperture = {x - 2, x + 2, 98, 102, 0, VekDevice::kMaxDepth};
    // Three copies of the shape lie under the aperture, so a count of 1 shows that the pick ended
    // at the first of them.
    EXPECT_THAT(piecesOf(std::vector(3, shape)), IsEmpty());
    EXPECT_EQ(flushes.calls, ctx.pickHitCount);
    return ctx.pickHitCount;
  };
  // The open arc is only a line, which crosses row 100 at x = 300, so an aperture around 280
  // misses it. The circle is filled and is hit at 280, while 310 lies 10 pixels beyond its rim.
  EXPECT_EQ(hitsAt(300, Arc{{}, 0, 0.5f, -1, 1}), 1u);
  EXPECT_EQ(hitsAt(280, Arc{{}, 0, 0.5f, -1, 1}), 0u);
  EXPECT_EQ(hitsAt(280, Circle{{}, 0, 0.5f}), 1u);
  EXPECT_EQ(hitsAt(310, Circle{{}, 0, 0.5f}), 0u);
}

TEST_F(Annotation, FailedAllocationLeavesEverythingAsItWas) {
  const Veki_plane keepLeft[] = {{{0.9, 0, 0}, {-1, 0, 0}}};
  ctx.setModelClipPlanes(keepLeft);
  ctx.depthCueMode = ctx.surfEdgeFlag = true;
  ctx.arcFillStyle = Fill::Pie;
  const StateCheck state(ctx);
  const auto check = [&](auto shape, const char* file) {
    const std::vector shapes(2, shape);
    // The state is verified after each failed allocation. The lower bound of 6 keeps the check
    // from passing on a draw that hardly allocates.
    EXPECT_GE(failEachAllocation([&] { draw(shapes); }, [&] { state.verify(); }), 6u);
    EXPECT_THAT(system.reports, Not(IsEmpty()));
    // Taking the reports out leaves the list empty, so the next shape is judged by its own reports
    // alone.
    for (const VekErrorReport& report : std::exchange(system.reports, {})) {
      EXPECT_EQ(report.file + " " + report.code, std::string(file) + " di-1");
    }
  };
  // At 0.8 the point passes the plane at 0.9, and a reach of 0.5 crosses the view's side at 1, so
  // the shapes are clipped rather than dropped early.
  const Vek_pt_f3d nearEdge{0.8f, 0, 0};
  check(Arc{nearEdge, 1, 0.5f, 0, 5}, "Swp3dLi1Marc");
  check(Circle{nearEdge, 1, 0.5f}, "Swp3dLi1Mcir");
  check(Ellipse{nearEdge, 1, 0.5f, 0.2f, 1, 0, 5}, "Swp3dLi1Mella");
  check(Rectangle{nearEdge, 1, 0.5f, 0.5f}, "Swp3dLi1Mrect");
}

// The model forms take part too: here they go all the way to the raster.
TEST_F(Annotation, SenselessNumbersDrawNothingBeyondTheViewport) {
  ctx.setDcViewport({50, 350, 50, 150});
  const float values[] = {0, 0, 0.3f, -0.7f, 2, -5, 1e-30f, 1e7f, -3e38f, INFINITY, NAN};
  std::mt19937 random(9);
  // Two draws in three choose among the first six, ordinary values, and the third among all
  // eleven. About 15 in 100 are thus extreme, and many shapes still have a sensible size.
  const auto any = [&] { return values[random() % (random() % 3 ? 6 : std::size(values))]; };
  for (int round = 0; round < 400; ++round) {
    ctx.setViewTransform(round % 2 ? vek::perspective(1.2, 1, 1, 10) : vek::Matrix{});
    ctx.setModelTransform(round % 5 ? vek::Matrix{} : vek::scale(any(), any(), any()));
    ctx.viewClipPlanes = random() % 2 ? vek::clip_plane::kAll : vek::clip_plane::kSides;
    ctx.skipNegWClip = random() % 2;
    ctx.depthCueMode = random() % 2;
    ctx.surfEdgeFlag = random() % 2;
    ctx.arcFillStyle = static_cast<Fill>(random() % 4);
    ctx.curveApproxType = static_cast<Vek_curve_approx>(random() % 12);
    ctx.curveApproxValue = any();
    // The two bounds are drawn independently, so the minimum may exceed the maximum, as with 3 and
    // 0, and either may be zero.
    ctx.curveMinSteps = static_cast<uint32_t>(random() % 4);
    ctx.curveMaxSteps = static_cast<uint32_t>(random() % 80);

    const Vek_pt_f3d at{any(), any(), any()};
    // The second axis has no length when both of its numbers are 0, and then the two axes span no
    // plane.
    const Vek_shape_plane<float> plane{{{1, any(), 0}, {0, any(), any()}}, {}, round % 3, 0};
    draw<Arc>({{at, 1, any(), any(), any()}});
    draw<Circle>({{at, 1, any()}});
    draw<Ellipse>({{at, 1, any(), any(), any(), any(), any()}});
    draw<Rectangle>({{at, 1, any(), any()}});
    draw<Vek_arc_f3d>({{at, 1, plane, any(), any(), any()}});
    draw<Vek_circle_f3d>({{at, 1, plane, any()}});
    draw<Vek_ell_3d<float>>({{at, 1, plane, any(), any(), any(), any(), any()}});
    draw<Vek_rect_f3d>({{at, 1, any(), any(), plane}});
  }
  int beyond = 0;
  for (int32_t y = 0; y <= 200; ++y) {
    for (int32_t x = 0; x <= 400; ++x) {
      // The viewport reaches 150 pixels across and 50 up or down from (200, 100), and one pixel
      // more is tolerated. The corner pixel, far outside it, gives the background.
      beyond += (std::abs(x - 200) > 151 || std::abs(y - 100) > 51) && pixel(x, y) != pixel(0, 0);
    }
  }
  EXPECT_EQ(beyond, 0);
  // Without this check, a run that drew nothing at all would pass.
  EXPECT_NE(pixel(200, 100), pixel(0, 0));
}

}  // namespace
