// 3D markers on their way to LI-2, and the passes, picks and failures that they share with lines.
#include <gmock/gmock.h>

#include <cmath>

#include "tests/support/Pieces3d.h"
#include "tests/support/StateCheck.h"

namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;
using vek::BlendPass;
using Points = std::vector<Vek_pt_f3d>;

// On this 256 by 256 stage a view coordinate c lands at 127.5 * (1 + c) on the device, so -1 gives
// 0, the origin 127.5 and 1 gives 255. The tests below take their expected places from this.
struct Marker : testing::Test, Stage3d {
  Marker() : Stage3d(256, 256) {}

  template <class List>
  void draw(const List& points) {
    // Only the recorded pieces are cleared, so sizes() speaks of the latest draw while the calls
    // counters run on.
    dots.pieces.clear();
    lines.pieces.clear();
    ctx.multiMarker(vek::pointList(points));
  }

  // Both recorders take their entries from table(), which works because the Stage3d base is
  // constructed before the members.
  PieceRecorder<decltype(VekOpTable::li2MultiDot)> dots{table().li2MultiDot};
  PieceRecorder<decltype(VekOpTable::li2MultiPolyline)> lines{table().li2MultiPolyline};
};

TEST_F(Marker, VisiblePositionsGoOutInRunsWithTheirOwnColours) {
  // A run holds at most 1024 dots, so 2500 split into 1024 + 1024 + 452.
  draw(Points(2500));
  EXPECT_THAT(dots.sizes(), ElementsAre(1024, 1024, 452));

  std::mt19937 random(7);
  std::vector<Vek_pt_color_f3d> points;
  std::vector<float> visible, sent;
  for (int i = 0; i < 3000; ++i) {
    // Positions 1501 to 2899 all lie out of view. These 1399 in a row exceed a run of 1024, so a
    // stretch with nothing to send falls in the middle of the list.
    const float x = i > 1500 && i < 2900 ? 5 : uniform(random, -1.3, 1.3);
    // The red component repeats x, so a dot that received its neighbour's colour would fail the
    // comparison of place and colour below.
    points.push_back({x, 0, 0, {x, 0, 0}});
    // A dot lights the pixel its place rounds down to: the view's are those of 0 to 255.
    if (x >= -1 && 127.5 * (1 + x) < 256) visible.push_back(x);
  }
  draw(points);
  for (const Piece& run : dots.pieces) {
    for (size_t i = 0; i < run.points.size(); ++i) {
      sent.push_back(run.colors[i].r);
      ASSERT_NEAR(run.points[i].x, 127.5 * (1 + sent.back()), 1e-3);
    }
  }
  // Equality of the whole sequences shows that no dot is lost, doubled or moved out of order.
  EXPECT_EQ(sent, visible);
}

// Dots off the pixel grid on both sides of the origin and up to a pixel past the last column and
// row light the pixels their places round down to, as on a larger raster shifted by whole pixels.
TEST(MarkerPixels, DotsNearTheSidesShowWhatTheirPanShows) {
  constexpr int kSize = 100, kPan = 256;
  std::mt19937 random(17);
  Points points, panned;
  std::vector<bool> expected(kSize * kSize);
  for (int i = 0; i < 600; ++i) {
    // Gives eighths from -3 to 102.875. Fractions below zero matter: -0.125 rounds down to -1,
    // outside the raster, whereas cutting off the fraction would light pixel 0. The cast to int
    // comes before the subtraction, which would otherwise wrap in unsigned arithmetic.
    const auto near = [&] {
      return float(int(random() % (kSize + 6)) - 3) + float(random() % 8) / 8;
    };
    const Vek_pt_f3d p{near(), near(), 0.5f};
    points.push_back(p);
    // Eighths of this size are exact in a float, so the shift by 256 leaves the fraction of each
    // coordinate as it was.
    panned.push_back({p.x + kPan, p.y + kPan, p.z});
    const int x = int(std::floor(p.x)), y = int(std::floor(p.y));
    if (x >= 0 && x < kSize && y >= 0 && y < kSize) expected[y * kSize + x] = true;
  }
  // The large raster is 612 pixels wide and the shifted dots fall between 253 and 358.875, far
  // from its sides, so clipping there can't affect them.
  Stage3d small(kSize, kSize), large(kSize + 2 * kPan, kSize + 2 * kPan);
  const Stage3d blank(kSize, kSize);
  useDeviceCoordinates(small.ctx);
  useDeviceCoordinates(large.ctx);
  small.ctx.multiMarker(vek::pointList(points));
  large.ctx.multiMarker(vek::pointList(panned));
  int differ = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Counts a pixel once if it disagrees with the rounding rule and once more if it disagrees
      // with the large raster. One total stands in for a message per pixel.
      differ += (small.pixel(x, y) != blank.pixel(x, y)) != expected[y * kSize + x];
      differ += small.pixel(x, y) != large.pixel(x + kPan, y + kPan);
    }
  }
  EXPECT_EQ(differ, 0);
}

TEST_F(Marker, PositionIsJudgedAloneWhateverPrecedesIt) {
  // In the first draw a negative w is accepted, so behind, in, behind, in form a run of 4, eye
  // with w = 0 breaks it, the next in is a run of 1 and the NaN is dropped. With skipNegWClip off
  // the points behind go as well, which leaves three runs of 1.
  const Vek_pt_f3h in{0, 0, 0, 1}, behind{0, 0, 0, -1}, eye{0, 0, 0, 0}, lost{NAN, 0, 0, 1};
  const std::vector points{behind, in, behind, in, eye, in, lost};
  draw(points);
  EXPECT_THAT(dots.sizes(), ElementsAre(4, 1));
  ctx.skipNegWClip = false;
  draw(points);
  EXPECT_THAT(dots.sizes(), ElementsAre(1, 1, 1));
}

TEST_F(Marker, EveryRunOfColourlessDotsIsCuedFromTheMarkerColour) {
  ctx.depthCueMode = true;
  ctx.markerColor = kGreen;
  // The dot at x = 5 is out of view and splits the list into two runs. Cueing yields (z + 1) / 2
  // of the green, 0.75 for the first and 0.25 for the second; starting the second from the first's
  // result would give about 0.19.
  draw(Points{{0, 0, 0.5f}, {5, 0, 0}, {0, 0, -0.5f}});
  ASSERT_THAT(dots.sizes(), ElementsAre(1, 1));
  EXPECT_NEAR(dots.pieces[0].colors.at(0).g, 0.75, 1e-4);
  EXPECT_NEAR(dots.pieces[1].colors.at(0).g, 0.25, 1e-4);
}

TEST_F(Marker, GlyphKeepsItsSizeOnTheDeviceAtAnyDistance) {
  // With a scale of 7.5 the stroke runs from 3.75 pixels left of the marker's place to 3.75 right
  // of it and rises by 1.875.
  const std::array<Vek_pt_f2d, 2> stroke{{{-0.5f, 0}, {0.5f, 0.25f}}};
  const std::array strokes{vek::pointList(stroke), vek::pointList(stroke)};
  const VekMarker glyph{2, 4, strokes.data()};
  ctx.markerType = &glyph;
  ctx.markerScale = 7.5f;
  usePerspective(ctx);
  for (const size_t count : {3, 300}) {  // the second is more than the shared buffers hold
    std::vector<Vek_pt_color_f3d> points;
    // All positions lie on the view axis, so each glyph is centred on 127.5 and only depth tells
    // them apart. The index goes into the red component to identify the marker.
    for (size_t i = 0; i < count; ++i) points.push_back({0, 0, -2 - i * 0.02f, {float(i), 0, 0}});
    draw(points);
    ASSERT_EQ(lines.pieces.size(), 2 * count);
    for (size_t i = 0; i < lines.pieces.size(); ++i) {
      const Piece& piece = lines.pieces[i];
      ASSERT_NEAR(piece.points[0].x, 127.5 - 3.75, 1e-3);
      ASSERT_NEAR(piece.points[1].y, 127.5 + 1.875, 1e-3);
      // Each marker sends two strokes, so pieces 6 and 7 both belong to marker 3.
      ASSERT_EQ(piece.colors[1].r, float(i / 2));
    }
    EXPECT_LT(lines.pieces.front().points[0].z, lines.pieces.back().points[0].z);
  }
}

TEST_F(Marker, ModelClipPlanesRemovePositions) {
  // The plane keeps positive x. Unlike a position outside the view, a clipped one doesn't split
  // the run, so the two that remain go out together.
  ctx.setModelClipPlanes(std::array{Veki_plane{{0, 0, 0}, {1, 0, 0}}});
  draw(Points{{0.5f, 0, 0}, {-0.5f, 0, 0}, {0.25f, 0, 0}});
  EXPECT_THAT(dots.sizes(), ElementsAre(2));
  draw(Points{{-0.5f, 0, 0}});
  EXPECT_THAT(dots.sizes(), IsEmpty());
}

// What holds alike for polylines, dots and glyphs.
struct LinesAndMarkers : Marker {
  enum Kind { kPolyline, kDots, kGlyphs };

  // Hides Marker::draw and, unlike it, leaves the recorders alone, so tests compare handOvers()
  // before and after a call.
  void draw(Kind kind) {
    ctx.markerType = kind == kGlyphs ? vek_marker_plus : vek_marker_dot;
    kind == kPolyline ? ctx.polyline(vek::pointList(points))
                      : ctx.multiMarker(vek::pointList(points));
  }
  size_t handOvers() const { return dots.calls + lines.calls; }

  // The third point is out of view, so the line leaves and comes back. The origin occurs twice,
  // which gives a pick at the centre a second chance to hit.
  const Points points{{-0.5f, 0, 0}, {0, 0, 0}, {3, 0, 0}, {0, 0, 0}, {0, -0.9f, 0}};
};

TEST_F(LinesAndMarkers, EachIsDrawnInExactlyOnePass) {
  using vek::BlendEquation, vek::BlendMethod;
  const std::vector<std::pair<vek::Blend, BlendPass>> cases{
      {{BlendEquation::None, BlendMethod::Blended}, BlendPass::Opaque},
      {{BlendEquation::Over, BlendMethod::ScreenDoor}, BlendPass::Opaque},
      {{BlendEquation::Over, BlendMethod::Blended}, BlendPass::Transparent},
  };
  ctx.blendMethod = BlendMethod::ScreenDoor;  // that of surfaces plays no part
  for (const auto& [blend, ownPass] : cases) {
    for (const Kind kind : {kPolyline, kDots, kGlyphs}) {
      for (const BlendPass pass : {BlendPass::Single, BlendPass::Opaque, BlendPass::Transparent}) {
        (kind == kPolyline ? ctx.line.blend : ctx.markerBlend) = blend;
        ctx.blendPass = pass;
        const size_t before = handOvers();
        draw(kind);
        // Something goes out in the pass that owns the blend and in Single. In the remaining pass
        // nothing at all may be handed over.
        EXPECT_EQ(handOvers() > before, pass == ownPass || pass == BlendPass::Single) << kind;
      }
    }
  }
}

TEST_F(LinesAndMarkers, FirstPickHitEndsTheOperationAndNothingIsDrawn) {
  ctx.pickMode = true;
  const Watched flushes(table().li1PickBufferFlush);
  for (const Kind kind : {kPolyline, kDots, kGlyphs}) {
    for (const bool hit : {false, true}) {
      // The aperture that hits surrounds the centre at 127.5. The one that misses spans 1 to 4 on
      // one axis, below the smallest device coordinates of the points, which are 63.75 in x and
      // 12.75 in y.
      ctx.pickAperture = {126, 129, hit ? 126.0 : 1, hit ? 129.0 : 4, 0, VekDevice::kMaxDepth};
      ctx.clearPickHits();
      const size_t before = flushes.calls;
      const StateCheck state(ctx);
      draw(kind);
      // The bool compares as 0 or 1, so a second hit at the repeated origin would fail as well.
      EXPECT_EQ(ctx.pickHitCount, hit) << kind;
      EXPECT_EQ(flushes.calls - before, hit) << kind;
    }
  }
  EXPECT_EQ(handOvers(), 0u);
}

TEST_F(LinesAndMarkers, FailedAllocationsLeaveEverythingAsItWas) {
  // Clipping at x = -0.25 removes the first point and cuts the first segment of the polyline.
  // Together with depth cueing and the two-colour style this takes the calls through several
  // stages whose allocations can fail.
  ctx.setModelClipPlanes(std::array{Veki_plane{{-0.25, 0, 0}, {1, 0, 0}}});
  ctx.depthCueMode = true;
  ctx.line.style = Vek_line_style::TwoColor;
  ctx.pickAperture = {126, 129, 126, 129, 0, VekDevice::kMaxDepth};
  for (const bool picking : {false, true}) {
    for (const Kind kind : {kPolyline, kDots, kGlyphs}) {
      ctx.pickMode = picking;
      ctx.markerType = kind == kGlyphs ? vek_marker_plus : vek_marker_dot;
      StateCheck state(ctx);
      state.keep(points);
      // A result of 0 would mean that no allocation was made to fail and the test had shown
      // nothing.
      EXPECT_GT(failEachAllocation([&] { draw(kind); }, [&] { state.verify(); }), 0u);
    }
  }
  EXPECT_GT(handOvers(), 0u);
}

TEST_F(LinesAndMarkers, WhateverTheNumbersOnlyFinitePointsInTheBoxReachLi2) {
  const std::array hostile{0.0f,   -0.0f, 1.0f,   -1.0f,    0.5f,      -3.0f, 1e-44f,
                           1e-30f, 3e9f,  -3e38f, INFINITY, -INFINITY, NAN};
  std::mt19937 random(8);
  const auto any = [&] { return hostile[random() % hostile.size()]; };
  const std::array dashes{3.0f, 2.0f};
  VekLinePattern pattern(dashes);
  pattern.style = Vek_lpat_style::Centered;
  // The context keeps the address of the local pattern, which therefore has to live through all
  // the trials.
  ctx.line.pattern = &pattern;
  size_t reached = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    vek::Matrix model;
    model[random() % 4][random() % 4] = any();
    ctx.setModelTransform(model);
    ctx.skipNegWClip = random() % 2;
    ctx.depthCueMode = random() % 2;
    ctx.pickMode = random() % 4 == 0;
    ctx.pickAperture = {any(), any(), any(), any(), any(), any()};
    ctx.viewClipPlanes = random() % 2 ? vek::clip_plane::kAll : vek::clip_plane::kSides;
    ctx.markerType = random() % 2 ? vek_marker_plus : vek_marker_dot;
    ctx.markerScale = any();
    std::array<Vek_pt_f3h, 6> list;
    for (Vek_pt_f3h& point : list) point = {any(), any(), any(), any()};

    // The qualified call is needed because the struct's own draw hides it. It also empties the
    // recorders, and the polyline then adds to them, so the loop below checks both kinds of
    // output.
    Marker::draw(list);
    ctx.polyline(vek::pointList(list));
    for (const auto* pieces : {&dots.pieces, &lines.pieces}) {
      for (const Piece& piece : *pieces) {
        for (const auto& [x, y, z] : piece.points) {
          // The bounds come to -0.01 and 255.01, which leaves room for rounding. A NaN fails too,
          // since comparisons with it are false.
          ASSERT_TRUE(std::abs(x - 127.5) < 127.51 && std::abs(y - 127.5) < 127.51 &&
                      std::isfinite(z))
              << trial << ": " << x << " " << y << " " << z;
          ++reached;
        }
      }
    }
  }
  // Guards against passing merely because the hostile numbers caused everything to be dropped.
  EXPECT_GT(reached, 10000u);
}

}  // namespace
