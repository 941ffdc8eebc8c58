// The pieces of 3D polylines that reach LI-2: their geometry, order, dashes and colours.
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "ctx3d/Swp3dLi1Mpl.h"
#include "tests/support/CountingRaster.h"
#include "tests/support/Pieces3d.h"
#include "vek/Vector.h"

namespace {

using namespace test;
using swp::ClipStatus;
using testing::ElementsAre;
using testing::IsEmpty;
using Points = std::vector<Vek_pt_f3d>;
using Segment = std::array<Vek_pt_d3d, 2>;

// The part of a segment between homogeneous device points that lies within the sides of the box
// whose bits are set in `sides`.
std::optional<Segment> clipExactly(const vek::Row& p, const vek::Row& q, const Vek_bounds_d3d& box,
                                   uint32_t sides) {
  // The order of this array gives each side its bit in `sides`: side / 2 is the axis and an odd
  // side is an upper bound, so bit 3 stands for ymax.
  const std::array bounds{box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax};
  double enter = 0, leave = 1;
  for (size_t side = 0; side < bounds.size(); ++side) {
    if (!(sides >> side & 1)) continue;
    const double sign = side % 2 ? -1 : 1;
    // Distances are taken before the divide by w, which keeps them linear along the segment, so it
    // crosses the side at dp / (dp - dq): with dp = -1 and dq = 3 that is 0.25. With both sides of
    // an axis set, a point with negative w lies outside one of them, which is why exactSegments
    // also tries the negated points.
    const double dp = sign * (p[side / 2] - bounds[side] * p[3]);
    const double dq = sign * (q[side / 2] - bounds[side] * q[3]);
    // After this return at most one end lies outside the side, so dp and dq differ wherever they
    // are subtracted below and the division is never by zero.
    if (dp < 0 && dq < 0) return std::nullopt;
    if (dp < 0) enter = std::max(enter, dp / (dp - dq));
    if (dq < 0) leave = std::min(leave, dp / (dp - dq));
  }
  // Mixes the homogeneous coordinates first and divides afterwards. Mixing the divided points
  // instead would put the cut in the wrong place wherever the two ends differ in w.
  const auto at = [&](double t) {
    const auto mixed = [&](size_t j) { return std::lerp(p[j], q[j], t); };
    return Vek_pt_d3d{mixed(0), mixed(1), mixed(2)} * (1 / mixed(3));
  };
  // A segment that only touches the box, or passes a corner outside it, has enter >= leave and
  // gives nothing rather than a piece without length.
  return enter < leave ? std::optional(Segment{at(enter), at(leave)}) : std::nullopt;
}

// Allows a hundredth of a pixel across the picture and 500 units of device depth. The ends are
// compared in order, so a piece sent in the reverse direction does not match.
bool near(const Segment& a, const Segment& b) {
  const auto close = [](Vek_pt_d3d d) {
    return std::hypot(d.x, d.y) < 0.01 && std::abs(d.z) < 500;
  };
  return close(a[0] - b[0]) && close(a[1] - b[1]);
}

// Fixture that draws through the context and looks at what arrives at the li2MultiPolyline entry
// of the table. Tests compare the recorded pieces in `sent` with segments that exactSegments works
// out independently in double precision.
struct Polyline : testing::Test, Stage3d {
  Polyline() : Stage3d(256, 256) {}

  // Forgets the pieces of earlier draws, so that each check sees one call alone. It leaves
  // `sent.calls` as it is; a test that counts calls resets that itself.
  template <class List>
  void draw(const List& points) {
    sent.pieces.clear();
    ctx.polyline(vek::pointList(points));
  }

  // Joins neighbouring points within a piece only, never the end of one piece to the start of the
  // next. A piece with no points or a single one adds no segment.
  std::vector<Segment> sentSegments() const {
    std::vector<Segment> segments;
    for (const Piece& piece : sent.pieces) {
      for (size_t i = 1; i < piece.points.size(); ++i) {
        segments.push_back({vek::toDouble(piece.points[i - 1]), vek::toDouble(piece.points[i])});
      }
    }
    return segments;
  }

  // A thin line that the view cuts goes on as the pixels of the whole line that lie in the view,
  // which the tests of the line's pixels judge. A wide one with bevel joins is cut where its
  // centre line passes beyond the sides by half the width of the diagonal and a pixel more.
  void useWideStroke() {
    // The width and `reach` belong together: half of width 2 times the square root of 2, plus one
    // pixel, is 2.414. Another width here needs another reach, or exactSegments cuts in a
    // different place.
    ctx.line.width = 2;
    ctx.line.join = Vek_line_join::Bevel;
    reach = 1 + std::numbers::sqrt2;
  }

  // Works out what draw should have sent for the same points. It reads the transform, viewport and
  // clip planes from the context when called, so they must still be as they were for the draw.
  // Segments come out in the order of the points, those of one segment from both signs next to
  // each other.
  std::vector<Segment> exactSegments(const std::vector<Vek_pt_f3h>& points) {
    const vek::Matrix& toDevice = ctx.viewGroup.getDvmTrans()->matrix();
    Vek_bounds_d3d box = ctx.getDcViewport();
    const auto widened = [&](double& bound, double by) { bound = float(bound + by); };
    // Only x and y are widened. The depth bounds stay as they are, so a wide line is still
    // expected to end at the depth planes themselves.
    widened(box.xmin, -reach);
    widened(box.xmax, reach);
    widened(box.ymin, -reach);
    widened(box.ymax, reach);
    std::vector<Segment> segments;
    for (size_t i = 1; i < points.size(); ++i) {
      // Negating all four coordinates leaves the place of a point unchanged but turns a negative w
      // positive: (-10, 0, 0, -1) and (10, 0, 0, 1) both lie at x = 10. The second sign thus finds
      // the part behind the eye, and one segment through the eye's plane can give two pieces. With
      // skipNegWClip set, only the first sign counts.
      for (const double sign : {1, -1}) {
        if (sign < 0 && ctx.skipNegWClip) continue;
        const auto device = [&](const Vek_pt_f3h& p) {
          return vek::Row{sign * p.x, sign * p.y, sign * p.z, sign * p.w} * toDevice;
        };
        const auto part = clipExactly(device(points[i - 1]), device(points[i]), box,
                                      ctx.viewGroup.getClipPlaneMask());
        if (part) segments.push_back(*part);
      }
    }
    return segments;
  }

  PieceRecorder<decltype(VekOpTable::li2MultiPolyline)> sent{table().li2MultiPolyline};
  // Stays 0 until useWideStroke is called, which makes exactSegments cut at the viewport's own
  // sides.
  double reach = 0;
};

TEST_F(Polyline, PiecesAreTheExactlyClippedSegmentsOnBothSidesOfTheEye) {
  usePerspective(ctx);
  useWideStroke();
  // A fixed seed makes the generator run through the same numbers each time, so a trial number in
  // a failure message can be reproduced.
  std::mt19937 random(4);
  size_t total = 0;
  for (int trial = 0; trial < 1200; ++trial) {
    SCOPED_TRACE(trial);
    // Three bits of the trial number choose the setting, so each of the eight combinations gets
    // 150 trials. Trial 6, for example, clips both signs of w, draws homogeneous points and leaves
    // out the depth planes.
    ctx.skipNegWClip = trial % 2;
    const bool homogeneous = trial % 4 >= 2;
    // Without the depth planes, points behind the eye can lie within the sides.
    ctx.viewClipPlanes = trial % 8 >= 4 ? vek::clip_plane::kSides : vek::clip_plane::kAll;
    Points plain;
    std::vector<Vek_pt_f3h> points;
    for (int i = 0; i < 12; ++i) {
      const Vek_pt_f3d p{uniform(random, -4, 4), uniform(random, -4, 4), uniform(random, -12, 2)};
      // In homogeneous trials about one point in four gets w = -0.5. Its coordinates are
      // multiplied by the same w, so it keeps the place p while it changes sides of the eye, and
      // segments between the two signs cross over.
      const float w = !homogeneous ? 1 : random() % 4 ? 2 : -0.5f;
      plain.push_back(p);
      points.push_back({p.x * w, p.y * w, p.z * w, w});
    }
    homogeneous ? draw(points) : draw(plain);
    const std::vector<Segment> got = sentSegments(), expected = exactSegments(points);
    // Order is not judged here, only that each expected segment has its own partner; lists of
    // different lengths fail at once.
    ASSERT_TRUE(
        std::is_permutation(got.begin(), got.end(), expected.begin(), expected.end(), near));
    total += got.size();
  }
  // Guards against trials that compare nothing with nothing: of the 13,200 segments drawn, well
  // over a third must leave a piece.
  EXPECT_GT(total, 5000u);
}

TEST_F(Polyline, PiecesGoOutInTheLinesOrderAndInsideListsTogetherBeforeTheNextCutOne) {
  useDeviceCoordinates(ctx);
  const Points inside(5, {10, 10, 10}), beyond(4, {300, 10, 10}), none;
  // The flags number the points, so the recorded ones tell which input points a piece came from.
  // Segments 0-1 and 1-2 lie inside and share a piece, 2-3 leaves, 3-4 lies wholly outside and
  // gives nothing, 4-5 enters, and 5-6 starts a new run.
  const std::vector<Vek_pt_flag_f3d> wandering{{10, 9, 9, 0},  {20, 9, 9, 1}, {30, 9, 9, 2},
                                               {-30, 9, 9, 3}, {-9, 9, 9, 4}, {40, 9, 9, 5},
                                               {50, 9, 9, 6}};
  draw(wandering);
  std::vector<std::vector<uint32_t>> flags;
  for (const Piece& piece : sent.pieces) flags.push_back(piece.flags);
  EXPECT_THAT(flags, ElementsAre(ElementsAre(0, 1, 2), ElementsAre(2, 3), ElementsAre(4, 5),
                                 ElementsAre(5, 6)));

  sent.pieces.clear();
  // This part calls multiPolyline directly, so it has to clear what draw would clear, and the call
  // count too.
  sent.calls = 0;
  const Points leaving{{10, 10, 10}, {300, 10, 10}};
  ctx.multiPolyline(std::array{vek::pointList(inside), vek::pointList(beyond), vek::pointList(none),
                               vek::pointList(leaving), vek::pointList(inside)});
  // The list beyond the view and the empty one leave a single piece of no points between them.
  // Four pieces in three calls mean that two pieces shared a call.
  EXPECT_THAT(sent.sizes(), ElementsAre(5, 0, 2, 5));
  EXPECT_EQ(sent.calls, 3u);
}

TEST_F(Polyline, SegmentsAtAPointWithoutAPlaceAreLeftOut) {
  ctx.viewClipPlanes = vek::clip_plane::kSides;
  for (const bool skipNegW : {false, true}) {
    // One point at infinity with w = 0, one that is not a number and one with an infinite
    // coordinate. Each must take both segments that meet at it out of the line.
    for (const Vek_pt_f3h lost : {Vek_pt_f3h{0, 0, 1, 0}, {NAN, 0, 0, 1}, {0, INFINITY, 0, 1}}) {
      ctx.skipNegWClip = skipNegW;
      draw(std::vector<Vek_pt_f3h>{
          {0, 0}, {0, 0.5f}, lost, {0.5f, 0}, {0.5f, 0.5f}, {0, 0}, lost, {9, 0}});
      // The lost points are the third and the seventh of eight. Before the first stands a run of
      // two, between them a run of three, and the last point is left alone without a segment.
      EXPECT_THAT(sent.sizes(), ElementsAre(2, 3));
    }
  }
}

TEST_F(Polyline, HugeSegmentsStayInTheBox) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 2000; ++trial) {
    const Vek_pt_f3d far{uniform(random, -1e6, 1e6), uniform(random, -1e6, 1e6), 0};
    // The two ends lie on opposite sides of the model's origin, so the segment runs through the
    // middle of the view however far away they are.
    draw(Points{far, far * -0.75f});
    for (const Segment& segment : sentSegments()) {
      for (const Vek_pt_d3d& end : segment) {
        // No tolerance: device coordinates from 0 to 255 are allowed and not a rounding error
        // more.
        ASSERT_LE(std::max(std::abs(end.x - 127.5), std::abs(end.y - 127.5)), 127.5) << trial;
      }
    }
  }
}

TEST_F(Polyline, SegmentsFromFarAwayAreClippedExactly) {
  std::vector<std::vector<Vek_pt_f3h>> lines{{{1000, -100, 0, 1}, {0, 0, 0, 1}}};
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    // Through a point of the view, from one far end to the other.
    const Vek_pt_d3d through{uniform(random, -0.9, 0.9), uniform(random, -0.9, 0.9), 0};
    const double bearing = uniform(random, 0, 2 * std::numbers::pi);
    const Vek_pt_d3d way{std::cos(bearing), std::sin(bearing), 0};
    const auto at = [&](double s) {
      const Vek_pt_d3d p = through + way * s;
      return Vek_pt_f3h{float(p.x), float(p.y), 0, 1};
    };
    // Uniform in the logarithm, so distances near 1e5 are as well represented as those near 1e6.
    const auto farAway = [&] { return std::exp(uniform(random, std::log(1e5), std::log(1e6))); };
    lines.push_back({at(farAway()), at(-farAway())});
    // Here each segment has one far end and one in the view, the first starting far away and the
    // second ending there, while the line above is far at both ends.
    lines.push_back({at(-farAway()), at(0.01), at(farAway())});
  }
  ctx.setModelTransform(vek::scale(0.75, 1, 1));
  useWideStroke();
  for (const auto& points : lines) {
    draw(points);
    const std::vector<Segment> got = sentSegments(), expected = exactSegments(points);
    ASSERT_TRUE(std::is_permutation(got.begin(), got.end(), expected.begin(), expected.end(), near))
        << &points - lines.data();
  }
}

// A point far behind the eye, at s times a direction, ends the segments that the point at infinity
// in that direction ends, however great s is, whichever end of them it is.
TEST_F(Polyline, SegmentsToAPointFarBehindTheEyeEndWhereItsDirectionEnds) {
  usePerspective(ctx);
  useWideStroke();
  // With w = 0 these are points at infinity, which serve as the exact answer for the finite points
  // below.
  const Vek_pt_f3h directions[] = {{0, 1, 1, 0}, {1, 0, 1, 0}, {-0.7f, -0.4f, 1, 0}};
  for (const Vek_pt_f3h& direction : directions) {
    // The largest value is just under the greatest finite float, about 3.4e38. No component of a
    // direction exceeds 1, so the coordinates still fit.
    for (const double s : {1e9, 1e15, 1e17, 1e20, 3e38}) {
      for (const bool behindToo : {false, true}) {
        SCOPED_TRACE(testing::Message() << "direction " << &direction - directions << ", s " << s);
        ctx.skipNegWClip = !behindToo;
        // The 0.3 puts the point slightly off the ray through the origin. It survives where
        // direction.x is 0; where that is 1, rounding to float already swallows it at s = 1e9.
        const Vek_pt_f3h away{float(0.3 + s * direction.x), float(s * direction.y),
                              float(s * direction.z), 1};
        const Vek_pt_f3h a{-0.5f, -0.5f, -3, 1}, b{0.4f, 0.1f, -4, 1};
        draw(std::vector{away, a, b, away});
        const std::vector<Segment> got = sentSegments(),
                                   expected = exactSegments({direction, a, b, direction});
        ASSERT_TRUE(
            std::is_permutation(got.begin(), got.end(), expected.begin(), expected.end(), near))
            << got.size() << " segments where " << expected.size() << " are due";
      }
    }
  }
}

TEST_F(Polyline, ClippedSegmentCarriesItsCentredPhaseAndARunDoesNot) {
  useDeviceCoordinates(ctx);
  const std::array dashes{10.0f, 10.0f};
  VekLinePattern pattern(dashes);
  pattern.style = Vek_lpat_style::Centered;
  // The context holds a pointer, so the pattern must outlive the draws, and the later change of
  // its length takes effect without being set again.
  ctx.line.pattern = &pattern;
  ctx.setDcViewport({0, 60, 0, 60});

  // The first segment's pixels run from -31 to 50, as they run from 69 to 150 when it and the
  // view are moved right by 100, which gives it the same phase there.
  draw(Points{{-30.5f, 5, 5}, {50.5f, 5, 5}, {10.5f, 5, 5}, {90.5f, 5, 5}});
  ASSERT_THAT(sent.sizes(), ElementsAre(2, 2, 2));
  EXPECT_TRUE(sent.pieces[0].patternState);
  // Half of the 81 steps from -31 to 50 is about 40 and the first dash has its middle at 5, so the
  // start has phase 5 - 40 = -35, which is 5 in a period of 20. Pixel 0, where the view cuts the
  // line, lies 31 steps further on, at 36, which is 16.
  EXPECT_EQ(sent.pieces[0].dashOffset, 16u);
  EXPECT_FALSE(sent.pieces[1].patternState);
  // This segment starts inside the view and is cut at its far end, so nothing is added to the
  // phase of its start: 5 - 40 is again 5 in a period of 20.
  EXPECT_EQ(sent.pieces[2].dashOffset, 5u);
  ctx.setDcViewport({100, 160, 0, 60});
  draw(Points{{69.5f, 5, 5}, {150.5f, 5, 5}});
  ASSERT_THAT(sent.sizes(), ElementsAre(2));
  EXPECT_EQ(sent.pieces[0].dashOffset, 16u);
  ctx.setDcViewport({0, 60, 0, 60});

  // The start lies beyond the range of a 32-bit integer. The next draw clears the pieces unread,
  // so this call only has to return.
  draw(Points{{-3e9f, 5, 5}, {50, 5, 5}});
  // A period shorter than a pixel: the cut segment is expected to carry phase 0.
  pattern.length = 0.5f;
  draw(Points{{-30, 5, 5}, {50, 5, 5}});
  EXPECT_EQ(sent.pieces.at(0).dashOffset, 0u);
}

TEST(PolylineDashes, ClippingMovesNoCentredDash) {
  const std::array dashes{9.0f, 7.0f};
  VekLinePattern pattern(dashes);
  pattern.style = Vek_lpat_style::Centered;
  std::mt19937 random(6);
  for (int trial = 0; trial < 100; ++trial) {
    pattern.balDash = trial % 2 ? Vek_lpat_bal_dash::FirstGap : Vek_lpat_bal_dash::FirstDash;
    // The ends lie left of column 40 and right of column 87, so the narrow viewport cuts the line
    // on both sides in every trial.
    const Points line{{uniform(random, 1, 38), uniform(random, 50, 78), 5},
                      {uniform(random, 90, 126), uniform(random, 50, 78), 5}};
    const auto inkedColumns = [&](int margin) {
      Stage3d stage(128, 128);
      stage.ctx.line.style = Vek_line_style::Dashed;
      stage.ctx.line.pattern = &pattern;
      stage.ctx.setDcViewport({margin, 127 - margin, 0, 127});
      useDeviceCoordinates(stage.ctx);
      stage.ctx.polyline(vek::pointList(line));
      std::array<bool, 128> inked{};
      for (int i = 0; i < 128 * 128; ++i) inked[i % 128] |= stage.pixel(i % 128, i / 128) != 0;
      return inked;
    };
    const auto whole = inkedColumns(0), clipped = inkedColumns(40);
    // With 9 of every 16 pixels in a dash, about 27 of the 48 visible columns are inked. The bound
    // keeps an empty picture from passing.
    ASSERT_GT(std::count(clipped.begin(), clipped.end(), true), 20);
    for (int x = 42; x < 86; ++x) {
      // A dash's edge may move by up to two columns. Dashes and gaps are longer than the five
      // columns searched, so one that is missing or far out of place still fails.
      ASSERT_THAT(std::span(&whole[x - 2], 5), testing::Contains(clipped[x])) << trial << " " << x;
    }
  }
}

// A thin dashed line cut by a narrow viewport shows, inside it, the dashes that it shows whole,
// wherever it leaves and enters the view, and after a hidden segment outside the view too. Its
// segments run along the axes, where a vector cut at the edge takes the pixels of the whole one.
TEST(PolylineDashes, ClippingMovesNoRunningDash) {
  const std::array dashes{7.0f, 5.0f, 3.0f, 4.0f};
  VekLinePattern pattern(dashes);
  // Halfway between pixels, the points are truncated alike in every transform. A point without
  // the edge flag hides the segment that ends at it.
  constexpr uint32_t kShown = vek::vertex_flag::kEdge;
  std::vector<Vek_pt_flag_f3d> line{{3.5f, 50.5f, 5, kShown},    {250.5f, 50.5f, 5, kShown},
                                    {250.5f, 80.5f, 5, kShown},  {20.5f, 80.5f, 5, kShown},
                                    {20.5f, 120.5f, 5, kShown},  {200.5f, 120.5f, 5, kShown},
                                    {200.5f, 190.5f, 5, kShown}, {10.5f, 190.5f, 5, kShown}};
  constexpr Vek_bounds_i2d kNarrow{40, 180, 0, 255};
  // The period is 7 + 5 + 3 + 4 = 19, so offset 30 starts more than a whole period in, at 11.
  for (const auto& [offset, hidden] : {std::pair(0.0f, false), std::pair(9.0f, false),
                                       std::pair(30.0f, false), std::pair(9.0f, true)}) {
    pattern.offset = offset;
    // Hides the upright segment at x = 20.5, which lies outside the narrow view. The pattern on
    // the row after it must still agree with the whole line's.
    line[4].flag = hidden ? 0 : kShown;
    const auto drawn = [&](Vek_bounds_i2d viewport) {
      auto stage = std::make_unique<Stage3d>(256, 256);
      stage->ctx.line = {.style = Vek_line_style::Dashed, .pattern = &pattern};
      stage->ctx.setDcViewport(viewport);
      useDeviceCoordinates(stage->ctx);
      stage->ctx.polyline(vek::pointList(line));
      return stage;
    };
    const auto cut = drawn(kNarrow), whole = drawn({0, 255, 0, 255});
    int differ = 0, lit = 0;
    for (int y = 0; y < 256; ++y) {
      for (int x = kNarrow.xmin + 1; x < kNarrow.xmax; ++x) {
        lit += cut->pixel(x, y) != 0;
        differ += (cut->pixel(x, y) != 0) != (whole->pixel(x, y) != 0);
      }
    }
    // Four rows of 139 columns cross the compared area and 10 of every 19 pixels are dash, so
    // about 290 should be lit.
    EXPECT_GT(lit, 200);
    EXPECT_EQ(differ, 0) << "offset " << offset << (hidden ? " after a hidden segment" : "");
  }
}

TEST_F(Polyline, EveryPieceIsCuedOnceFromItsOwnColours) {
  ctx.depthCueMode = true;
  ctx.skipNegWClip = false;
  ctx.line.style = Vek_line_style::TwoColor;
  ctx.line.color = kGreen;
  ctx.line.color2 = kBlue;
  // Only the middle point lies outside the view. The first and last segments stay whole and the
  // two at that point are cut, which gives the four pieces expected below.
  const Points plain{{-0.5f, 0, 0.9f}, {0, 0, 0}, {3, 0, -0.9f}, {0, 0.5f, -0.5f}, {0, 0, 0}};
  std::vector<Vek_pt_color_f3d> colored;
  // Red is linear in x, so the right value at a cut follows from the piece's own place: device x =
  // 127.5 (x + 1), hence (x + 1) / 4 is device x / 510.
  for (const auto& [x, y, z] : plain) colored.push_back({x, y, z, {(x + 1) / 4, 0, 0}});

  for (const bool ownColors : {false, true}) {
    ownColors ? draw(colored) : draw(plain);
    ASSERT_EQ(sent.pieces.size(), 4u);
    for (const Piece& piece : sent.pieces) {
      for (size_t i = 0; i < piece.points.size(); ++i) {
        // The cue fades linearly from full colour at depth 0 to black at the greatest depth.
        // Cueing a colour twice would square this share, 0.5 becoming 0.25, and fail. The second
        // colour is blue in both rounds, as the points' own colours replace only the first.
        const double share = 1 - piece.points[i].z / VekDevice::kMaxDepth;
        EXPECT_NEAR(piece.colors.at(i).r, ownColors ? share * piece.points[i].x / 510 : 0, 1e-4);
        EXPECT_NEAR(piece.colors.at(i).g, ownColors ? 0 : share, 1e-4);
        EXPECT_NEAR(piece.colors2.at(i).b, share, 1e-4);
      }
    }
  }
}

TEST_F(Polyline, ModelClipPlanesCutKeepOrRemoveIt) {
  // The plane goes through the origin with its normal along x, and the side the normal points to
  // is kept. The three lines below cross it, lie on the kept side and lie on the other.
  ctx.setModelClipPlanes(std::array{Veki_plane{{0, 0, 0}, {1, 0, 0}}});
  draw(Points{{-0.5f, 0, 0}, {0.5f, 0, 0}});
  EXPECT_NEAR(sentSegments().at(0)[0].x, 127.5, 0.01);
  draw(Points{{0.25f, 0, 0}, {0.5f, 0, 0}});
  EXPECT_THAT(sent.sizes(), ElementsAre(2));
  draw(Points{{-0.25f, 0, 0}, {-0.5f, 0, 0}});
  EXPECT_THAT(sentSegments(), IsEmpty());
}

// On return `out` holds the points transformed before the first segment that needs clipping, and
// `list` has moved on to that segment's start. That point counts in both: for in, in, left, in,
// two are written and three remain. Segments wholly outside at the start are skipped, as left,
// left, right with two remaining shows.
TEST_F(Polyline, SingleListTransformStopsAtTheFirstSegmentToClip) {
  const Vek_pt_f3h in{0, 0, 0, 1}, left{-2, 0, 0, 1}, right{2, 0, 0, 1}, behind{0, 0, 0, -1};
  struct Case {
    std::vector<Vek_pt_f3h> points;
    ClipStatus status;
    uint32_t written, rest;
    bool skipNegW = true;
  };
  const std::vector<Case> cases{
      {{in, in, in}, ClipStatus::Inside, 3, 0},
      {{in, in, left, in}, ClipStatus::Crossing, 2, 3},
      {{left, in, in}, ClipStatus::Crossing, 0, 3},
      {{left, left, right}, ClipStatus::Crossing, 0, 2},
      {{left, left, left}, ClipStatus::Outside, 0, 0},
      {{in, {0, 0, 0, 0}}, ClipStatus::Crossing, 1, 2},
      {{behind, in}, ClipStatus::Inside, 2, 0},
      {{behind, in}, ClipStatus::Crossing, 0, 2, false},
      {{in, behind}, ClipStatus::Inside, 2, 0, false},
  };
  const auto expectCase = [&](const Case& c, const auto& points) {
    // Room for the longest case. The points start as zeros, so a zero in the first one afterwards
    // shows that nothing was written there.
    Points room(4);
    Veki_point_list list = listOf(points), out;
    out.coords = room.data();
    ctx.skipNegWClip = c.skipNegW;
    EXPECT_EQ(pipelineOf(ctx).transformPline3d(&list, &out), c.status);
    EXPECT_EQ(out.numPts, c.written);
    EXPECT_EQ(list.numPts, c.rest);
    EXPECT_EQ(room[0].x, c.written > 0 ? 127.5f : 0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases.data());
    expectCase(c, c.points);
    // Points without w stand at w = 1, whichever side of the eye is clipped.
    if (std::ranges::any_of(c.points, [](const Vek_pt_f3h& point) { return point.w != 1; })) {
      continue;
    }
    Points plain;
    for (const Vek_pt_f3h& point : c.points) plain.push_back({point.x, point.y, point.z});
    for (const bool skipNegW : {true, false}) {
      SCOPED_TRACE(skipNegW ? "without w" : "without w, negative w clipped");
      expectCase({c.points, c.status, c.written, c.rest, skipNegW}, plain);
    }
  }
}

// In a window of whole pixels a point at a pixel's centre lands on that pixel, so a level or
// upright line through pixel centres lights its own row or column, and a diagonal its own pixels.
TEST(PolylinePixels, ThinLinesThroughPixelCentresLightTheirOwnPixels) {
  constexpr int kSize = 64;
  Stage3d stage(kSize, kSize);
  stage.ctx.setVdcWindow({0, kSize - 1, 0, kSize - 1, -1, 1}, vek::YAxis::Down);
  CountingRaster counts(stage.ctx);
  const auto expectLit = [&](Points line, auto onLine) {
    counts.reset();
    stage.ctx.polyline(vek::pointList(line));
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        ASSERT_TRUE(!counts.at(x, y) || onLine(x, y)) << "at " << x << ", " << y;
      }
    }
    // The check above only forbids stray pixels, so this one demands the line itself. Rows and
    // columns have 60 pixels and the diagonal 41.
    ASSERT_GE(counts.total(), 40);
  };
  for (int k = 0; k < kSize; ++k) {
    SCOPED_TRACE(k);
    const auto f = static_cast<float>(k);
    expectLit({{2, f, 0}, {61, f, 0}}, [&](int x, int y) { return y == k && x >= 2 && x <= 61; });
    expectLit({{f, 61, 0}, {f, 2, 0}}, [&](int x, int y) { return x == k && y >= 2 && y <= 61; });
    // Runs from 0 to 23 as k goes from 0 to 63, so the diagonal's far end, 40 further on, never
    // passes the last column.
    const auto along = static_cast<float>(k * 23 / (kSize - 1));
    expectLit({{along, 0, 0}, {along + 40, 40, 0}},
              [&](int x, int y) { return x - y == static_cast<int>(along) && y <= 40; });
  }
}

TEST(PrintPoints, ListsEveryPointWithItsColour) {
  const std::vector<Vek_pt_color_f3d> points{{1, 2.5f, 3, kRed}};
  // Two equal lists, so that the output shows both separators: the double rule once at the top and
  // the single one between lists.
  DeviceLevel level({vek::pointList(points), vek::pointList(points)});
  testing::internal::CaptureStdout();
  print_pts(level.data.getCurrentLevelData());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "===============================================\n"
            "x = 1.00, y = 2.50, z = 3.00; r = 1.000, g = 0.000, b = 0.000\n"
            "-----------------------------------------------\n"
            "x = 1.00, y = 2.50, z = 3.00; r = 1.000, g = 0.000, b = 0.000\n");
}

}  // namespace
