#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/raster2d/ArcStage.h"
#include "tests/support/IdealStroke.h"
#include "tests/support/Recorder.h"
#include "vek/ConicData.h"

namespace test {
namespace {

using Fill = Vek_arc_fill_style;
using vek::InteriorStyle;

struct Conic {
  Vek_pt_flag_f2d center{32, 32, 1};
  uint32_t rx = 20, ry = 10;
  float rotation = 0, start = 0, end = 0;
};

void draw(ArcStage& stage, std::span<Conic> conics, bool asArcs, int tableSelector = 0) {
  VekConicData2d data;
  Conic& first = conics[0];
  constexpr size_t kStride = sizeof(Conic);
  *data.newLevel() = {uint32_t(conics.size()), {&first.center, kStride},   {&first.rx, kStride},
                      {&first.ry, kStride},    {&first.rotation, kStride}, {&first.start, kStride},
                      {&first.end, kStride}};
  stage.ctx.assignCurStrokeAsLine();
  if (asArcs) {
    stage.table().li2MultiEllipticalArc(&data, tableSelector);
  } else {
    stage.table().li2MultiEllipse(&data, tableSelector);
  }
}

TEST(ConicDriver, TurnsRecordsIntoBoxesAndAngleUnits) {
  const auto pi = float(kPi);
  const std::pair<Conic, Veki_arc> cases[] = {
      {{{32.7f, 31.2f}, 30, 10, pi / 2 + 0.0002f, 0, 2 * pi}, {22, 1, 20, 60, 0, kFullTurn}},
      {{.rotation = 0.0002f, .start = 0.0001f, .end = pi}, {12, 22, 40, 20, 0, degrees(180)}},
      {{.start = 3 * pi / 2, .end = pi / 2}, {12, 22, 40, 20, degrees(270), degrees(180)}},
      {{.start = -0.0002f, .end = -0.0001f}, {12, 22, 40, 20, 0, 0}},
  };
  for (auto [conic, arc] : cases) {
    ArcStage drawn, expected;
    drawn.ctx.arcFillStyle = Fill::Pie;
    draw(drawn, {&conic, 1}, true);
    expected.fill(arc, Fill::Pie);
    EXPECT_TRUE(drawn.writes.all() == expected.writes.all()) << describe(arc);
    EXPECT_EQ(conic.start == 0, arc.angle1 == 0);
  }
}

TEST(ConicDriver, AFullTurnFromAnyStartHasNoRadii) {
  ArcStage stage;
  stage.ctx.arcFillStyle = Fill::Pie;
  stage.ctx.surfFrontAttr.interiorStyle = InteriorStyle::Hollow;
  for (int step = -60; step < 60; ++step) {
    for (const float rotation : {0.0f, 0.3f}) {
      Conic conic{.rotation = rotation, .start = 0.1f * float(step)};
      conic.end = conic.start + float(2 * kPi);
      draw(stage, {&conic, 1}, true);
    }
  }
  EXPECT_GT(stage.writes.total(), 0);
  EXPECT_THAT(stage.writes.within({28, 36, 28, 36}), testing::Each(0));
}

// The log has a digit for each span control, and the initial of each run of one colour.
TEST(ConicDriver, DrawsEachInteriorAndThenItsFlaggedEdge) {
  const std::tuple<InteriorStyle, bool, const char*> cases[] = {
      {InteriorStyle::Solid, false, "0f"},
      {InteriorStyle::Solid, true, "0f0e0f"},
      {InteriorStyle::Stippled, true, "2f0e2f"},
      {InteriorStyle::Hollow, true, "0f0e0f"},
      {InteriorStyle::Empty, false, ""},
      {InteriorStyle::Empty, true, "0e"},
      {InteriorStyle{6}, true, ""}};
  for (const auto& [style, edges, expected] : cases) {
    ArcStage stage;
    stage.ctx.surfFrontAttr = {.color = kRed, .interiorStyle = style};
    stage.ctx.surfEdgeFlag = edges;
    std::string log;
    VekOpTable2d& table = stage.ctx.dpCtx->opTableAlt;
    Watched control(table.li3SetSpanControl,
                    [&](auto* fill) { log += std::to_string(int(fill->interiorStyle)); });
    Watched spans(table.li3MultiSpan, [&](auto, const Vek_color* color) {
      const char initial = color->g == 0 ? 'f' : 'e';
      if (!log.ends_with(initial)) log += initial;
    });
    Conic conics[] = {{}, {.center = {30, 30, 0}}};
    draw(stage, conics, false, 1);
    EXPECT_EQ(log, expected) << int(style);
    const bool filled = style < InteriorStyle::Hollow;
    EXPECT_EQ(stage.pixel(31, 31), vek::packPixel(filled ? kRed : kBlack));
  }
}

TEST(ConicDriver, OneRotatedRecordSendsTheWholeBatchByPoints) {
  for (const float rotation : {0.3f, float(-kPi / 2), float(kPi)}) {
    ArcStage stage;
    Conic conics[] = {{.end = 1}, {.center = {32, 32, 0}, .rotation = rotation, .end = 3}};
    Vek_pt_i2d last;
    Watched polygons(stage.table().li2GeneralPolygon, [&](VekPrimData* data, int) {
      const Veki_point_list& list = data->getCurrentLevelData()->ptLists[0];
      last = list.point<Vek_pt_i2d>(list.numPts - 1);
      EXPECT_TRUE(data->primFlags & VekPrimData::kClosed);
    });
    stage.ctx.arcFillStyle = Fill::Pie;
    draw(stage, conics, true);
    EXPECT_EQ(polygons.calls, 2u);
    EXPECT_EQ(last, (Vek_pt_i2d{32, 32}));

    // An open arc shows although its flag word is 0.
    stage.ctx.arcFillStyle = Fill::Open;
    stage.writes.reset();
    draw(stage, std::span(conics).last(1), true);
    EXPECT_EQ(polygons.calls, 2u);
    EXPECT_NEAR(double(stage.writes.total()), 44, 6);
  }
}

// The generated outline brings no dash phase of its own, so a centred pattern is centred on each of
// its segments, the first one included.
TEST(ConicDriver, RotatedArcCentresItsDashesOnEverySegment) {
  const float lengths[] = {10, 6};
  VekLinePattern pattern(lengths);
  pattern.style = Vek_lpat_style::Centered;
  ArcStage stage;
  stage.ctx.line = {.style = Vek_line_style::Dashed, .pattern = &pattern};
  stage.ctx.arcFillStyle = Fill::Open;
  size_t checked = 0;
  Watched vectors(stage.table().li3Vector, [&](const Veki_vector_2d* v, auto) {
    // Half the chessboard length, in single precision, brings the middle of the first dash there.
    const int32_t n = std::max(std::abs(v->to->x - v->from->x), std::abs(v->to->y - v->from->y));
    const auto half = static_cast<int32_t>(std::fmod(double{float(n / 2.0)}, 16.0));
    EXPECT_EQ(v->dashOffset, uint32_t((5 - half + 16) % 16)) << checked;
    ++checked;
  });
  Conic conic{.rx = 25, .ry = 12, .rotation = 0.3f, .start = 0.2f, .end = 2.5f};
  draw(stage, {&conic, 1}, true);
  EXPECT_GT(checked, 5u);
}

// The stroke that a wide arc of a rotated ellipse covers, with each kind of cap, at widths up to
// nearly twice the radius of curvature where the ellipse is tightest, where its inner edge would
// fold.
// Arcs of rotated ellipses about (80.5, 79.5), drawn at random: turned 0.05 to 1.5 either way, and
// by another half turn every third round, 0.6 to 5.5 long in the ellipse's parameter.
class RotatedArcs {
 public:
  explicit RotatedArcs(uint32_t seed) : random_(seed) {}

  double between(double low, double high) {
    return low + (high - low) * double(random_()) / double(std::mt19937::max());
  }

  // The first radius from `shortest` to `longest`, the second from `flattest` to `roundest` times
  // the first.
  std::pair<Conic, ExactArc> next(int round, double shortest, double longest, double flattest,
                                  double roundest) {
    Conic conic{.center = {80.5f, 79.5f, 1}};
    conic.rx = uint32_t(between(shortest, longest));
    conic.ry = uint32_t(between(flattest, roundest) * conic.rx);
    conic.rotation = float(between(0.05, 1.5) * (round % 2 ? 1 : -1) + (round % 3 ? 0 : kPi));
    conic.start = float(between(-7, 7));
    conic.end = conic.start + float(between(0.6, 5.5));
    const double c = std::cos(conic.rotation), s = std::sin(conic.rotation);
    const ExactArc arc{{conic.center.x, conic.center.y},
                       Xy{c, s} * conic.rx,
                       Xy{s, -c} * conic.ry,
                       conic.start,
                       conic.end};
    return {conic, arc};
  }

 private:
  std::mt19937 random_;
};

double tightestRadius(const Conic& conic) { return double(conic.ry) * conic.ry / conic.rx; }

// The stroke that a wide arc of a rotated ellipse covers, with each kind of cap, at widths up to
// nearly twice the radius of curvature where the ellipse is tightest, where its inner edge would
// fold.
TEST(ConicDriver, WideArcOfARotatedEllipseIsItsStroke) {
  RotatedArcs arcs(8);
  for (int round = 0; round < 45; ++round) {
    std::pair<Conic, ExactArc> drawn = arcs.next(round, round % 4 ? 18 : 8, 60, 0.55, 1);
    Conic& conic = drawn.first;
    const ExactArc& arc = drawn.second;
    // Thin enough that the inner edge does not fold, and no wider than the arc is long.
    const double length = (conic.end - conic.start) * conic.ry;
    const auto width =
        float(std::floor(arcs.between(3, std::min(1.95 * tightestRadius(conic), length))));

    for (const Vek_line_cap cap :
         {Vek_line_cap::Butt, Vek_line_cap::Round, Vek_line_cap::Projecting}) {
      ArcStage stage(160, 160);
      stage.ctx.line = {.width = width, .cap = cap};
      stage.ctx.arcFillStyle = Fill::Open;
      draw(stage, {&conic, 1}, true);
      EXPECT_TRUE(stage.covers(1, [&](Xy p) { return strokeDepth(arc, width, cap, p); }))
          << round << ": " << conic.rx << " by " << conic.ry << " turned " << conic.rotation
          << " from " << conic.start << " to " << conic.end << " width " << width << " cap "
          << int(cap);
    }
  }
}

// Whether the disc of a pixel's radius about p lies in the stroke. The circle alone is not enough:
// where the two projecting caps of a long arc meet at a slight angle, or the inner side folds to a
// point, a sliver of the outside may reach into the disc between the circle's samples. So rings
// inside it are sampled too, a hundredth of a pixel apart.
bool holdsDiscAround(const SweptStroke& stroke, Point p) {
  constexpr int kRings = 100;
  constexpr double kSpacing = 0.01;
  if (!stroke.holdsAround(p, 1)) return false;
  for (int ring = 1; ring <= kRings; ++ring) {
    const double radius = double(ring) / kRings;
    const int samples = int(std::ceil(2 * kPi * radius / kSpacing));
    for (int k = 0; k < samples; ++k) {
      const double angle = 2 * kPi * k / samples;
      if (!stroke.holds({p.x + radius * std::cos(angle), p.y + radius * std::sin(angle)})) {
        return false;
      }
    }
  }
  return true;
}

// Wider than twice the tightest radius of curvature, the pen's inner end passes the centre of
// curvature and the inner side folds over itself; the stroke is still what the pen sweeps, caps
// included. A pixel more than one pixel outside it must be dark, and one whose surroundings to a
// pixel lie in it must be lit. Returns the wrong pixels, the first few of them named.
SweptStroke sweptStroke(const ExactArc& arc, double longestRadius, float width, Vek_line_cap cap) {
  std::vector<Point> curve, tangents;
  const int steps = int(std::ceil((arc.to - arc.from) * longestRadius / 0.1));
  for (int i = 0; i <= steps; ++i) {
    const double t = arc.from + (arc.to - arc.from) * i / steps;
    curve.push_back({arc.at(t).x, arc.at(t).y});
    tangents.push_back({arc.tangent(t).x, arc.tangent(t).y});
  }
  return SweptStroke(curve, tangents, width, cap);
}

testing::AssertionResult isSweptStroke(Conic conic, const ExactArc& arc, float width) {
  std::ostringstream wrongs;
  for (const Vek_line_cap cap :
       {Vek_line_cap::Butt, Vek_line_cap::Round, Vek_line_cap::Projecting}) {
    const SweptStroke stroke = sweptStroke(arc, conic.rx, width, cap);
    ArcStage stage(160, 160);
    stage.ctx.line = {.width = width, .cap = cap};
    stage.ctx.arcFillStyle = Fill::Open;
    draw(stage, {&conic, 1}, true);
    int wrong = 0;
    std::ostringstream first;
    for (int32_t y = 0; y < 160; ++y) {
      for (int32_t x = 0; x < 160; ++x) {
        const Point p{double(x), double(y)};
        const bool lit = stage.writes.at(x, y) > 0;
        if (lit ? stroke.isFarFrom(p, 1) : holdsDiscAround(stroke, p)) {
          if (wrong++ < 4) first << ' ' << x << ',' << y << (lit ? " lit" : " dark");
        }
      }
    }
    if (wrong > 0)
      wrongs << "cap " << int(cap) << ": " << wrong << " wrong," << first.str() << "; ";
  }
  if (wrongs.str().empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << wrongs.str() << conic.rx << " by " << conic.ry << " turned " << conic.rotation
         << " from " << conic.start << " to " << conic.end << " width " << width;
}

TEST(ConicDriver, WideArcOfARotatedEllipseFoldedOnItsInnerSideIsItsStroke) {
  RotatedArcs arcs(9);
  for (int round = 0; round < 16; ++round) {
    const auto [conic, arc] = arcs.next(round, 20, 50, 0.55, 0.9);
    const auto width = float(std::floor(arcs.between(2, 3.5) * tightestRadius(conic)));
    EXPECT_TRUE(isSweptStroke(conic, arc, width)) << "round " << round;
  }
}

// A wide arc of a rotated ellipse about (80.5, 79.5), written out.
struct FoldedArc {
  uint32_t rx, ry;
  float rotation, start, end, width;
};

testing::AssertionResult isSweptStroke(const FoldedArc& c) {
  const Conic conic{{80.5f, 79.5f, 1}, c.rx, c.ry, c.rotation, c.start, c.end};
  const double cosine = std::cos(c.rotation), sine = std::sin(c.rotation);
  const ExactArc arc{
      {80.5, 79.5}, Xy{cosine, sine} * c.rx, Xy{sine, -cosine} * c.ry, c.start, c.end};
  return isSweptStroke(conic, arc, c.width);
}

// Where the arc is tightest at an end, the segment to the end's neighbour, a pixel's step long,
// turns from the tangent by about its length over twice the radius of curvature, and a cap square
// to it moves its corners by about a pixel at these widths. Arcs drawn at random that did so, one
// whose end segment, made short enough, must still not be turned by the rounding of its ends, one
// whose projecting caps meet across its gap at so slight an angle that caps turned by a few
// thousandths of a radian move the tip of the outside between them by five pixels, and one whose
// end's neighbour lies within a tenth of a pixel of the end.
TEST(ConicDriver, CapsOfAFoldedWideArcOfARotatedEllipseAreThoseOfItsStroke) {
  const FoldedArc arcs[] = {
      {39, 31, 2.63925195f, -2.87410951f, 0.293239355f, 65},
      {27, 18, 0.820609629f, -6.20420361f, -1.8417778f, 35},
      {35, 19, 1.23457742f, -0.368012637f, 3.41276741f, 30},
      {21, 18, -1.4109081f, -2.69675517f, 0.0145733356f, 53},
      {41, 32, -0.860739052f, 4.80593729f, 5.76982021f, 74},
      {43, 37, -1.22804308f, -5.46126509f, -2.53513145f, 109},
      {40, 34, 0.155982122f, -3.21388078f, 0.137310028f, 94},
      {21, 15, -0.474867225f, 6.48065233f, 10.7779102f, 35},
      {20, 12, -1.44564319f, -4.11752319f, -0.154254675f, 24},
      {32, 27, 1.2536006f, 2.92320013f, 6.27892876f, 59},
      {29, 25, 4.4519105f, -6.42431831f, -2.51822734f, 72},
      {27, 21, -1.48320663f, 4.45418358f, 7.66776085f, 42},
      {30, 17, -0.988794744f, 6.96921825f, 12.4686813f, 29},
  };
  for (const FoldedArc& arc : arcs) EXPECT_TRUE(isSweptStroke(arc));
}

// Far wider than the radius of curvature, the pen's inner end sweeps back by a good part of the
// width for each pixel that the arc goes forward, and the rectangles of neighbouring segments meet
// on the inner side only where the turn between them is no more than their lengths over the half
// width: the notch that the fold leaves uncovered must end where the pen's inner ends do. The
// last two end in projecting caps that meet across the gap at a slight angle: the sliver of the
// outside between them passes within a pixel of some pixels inside, and those may be dark.
// An arc that nearly closes may have its ends in one pixel, a pixel apart on the device: it is
// capped at both, not joined to itself as a closed outline is.
TEST(ConicDriver, AnArcWhoseEndsShareAPixelIsCappedAtBoth) {
  const FoldedArc arcs[] = {
      {26, 15, -0.334721982f, -6.45580959f, -0.227022648f, 19},
      {22, 16, 2.10401535f, 4.22704554f, 10.461874f, 33},
      {19, 10, -2.50029182f, 5.954247f, 12.2003498f, 11},
  };
  for (const FoldedArc& arc : arcs) EXPECT_TRUE(isSweptStroke(arc));
}

// Two views, one 70 pixels further right and down than the other, hand over the same folded arc
// with single-precision centres and angles that differ in their last bits. Grid points in one
// direction from an end turn from its tangent by the same angle, and were told apart by rounding
// alone, so the views chose different points before the ends: the last case where the segment to
// the end is shortened, the others where it is squared to the tangent. The dashes, which the
// segments' whole pixels lay out, then moved, in the first case by a whole dash with its caps.
TEST(ConicDriver, AFoldedWideArcHandedOverByTwoViewsShowsTheSamePixelsInBoth) {
  struct View {
    float x, y, start, end;
  };
  struct Shape {
    uint32_t rx, ry;
    float rotation, width;
    Vek_line_cap cap;
  };
  const std::tuple<Shape, View, View> cases[] = {
      {{21, 16, 0.426426262f, 24, Vek_line_cap::Round},
       {70, 42.7532196f, -0.919792414f, 0.651004136f},
       {140, 112.75322f, -0.919792116f, 0.651004374f}},
      {{12, 6, -1.56644726f, 6, Vek_line_cap::Round},
       {85, 23.2362366f, -3.14763641f, -1.144858f},
       {155, 93.2362366f, -3.14763641f, -1.14485824f}},
      {{10, 8, -0.469341904f, 16, Vek_line_cap::Projecting},
       {70.2895737f, 20.6700516f, 1.88868463f, 3.66375709f},
       {140.289581f, 90.6700516f, 1.88868463f, 3.66375589f}},
      {{30, 16, -0.908509612f, 18, Vek_line_cap::Butt},
       {53.9744186f, 35.0597382f, 3.25043535f, 4.03815651f},
       {123.974419f, 105.059738f, 3.25043559f, 4.03815651f}},
  };
  constexpr int32_t kSize = 100, kShift = 70;
  const float lengths[] = {9, 4};
  VekLinePattern pattern(lengths);
  for (const auto& [c, nearView, farView] : cases) {
    const auto drawn = [&](const View& view, int32_t size) {
      auto stage = std::make_unique<ArcStage>(size, size);
      stage->ctx.line = {
          .width = c.width, .style = Vek_line_style::Dashed, .pattern = &pattern, .cap = c.cap};
      stage->ctx.arcFillStyle = Fill::Open;
      Conic conic{{view.x, view.y, 1}, c.rx, c.ry, c.rotation, view.start, view.end};
      draw(*stage, {&conic, 1}, true);
      return stage;
    };
    const auto near = drawn(nearView, kSize), far = drawn(farView, kSize + 2 * kShift);
    const double cosine = std::cos(c.rotation), sine = std::sin(c.rotation);
    const ExactArc arc{{nearView.x, nearView.y},
                       Xy{cosine, sine} * c.rx,
                       Xy{sine, -cosine} * c.ry,
                       nearView.start,
                       nearView.end};
    const SweptStroke stroke = sweptStroke(arc, c.rx, c.width, c.cap);
    int differ = 0, stray = 0, lit = 0;
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize; ++x) {
        const bool shown = near->writes.at(x, y) > 0;
        differ += shown != (far->writes.at(x + kShift, y + kShift) > 0);
        stray += shown && stroke.isFarFrom({double(x), double(y)}, 1);
        lit += shown;
      }
    }
    EXPECT_EQ(differ, 0) << c.rx << " by " << c.ry << " turned " << c.rotation;
    EXPECT_EQ(stray, 0) << c.rx << " by " << c.ry << " turned " << c.rotation;
    EXPECT_GT(lit, 0);
  }
}

TEST(ConicDriver, InnerSideOfAVeryWideFoldIsCoveredUpToItsNotch) {
  const FoldedArc arcs[] = {
      {44, 38, 0.161853462f, -0.400702417f, 3.35912156f, 112},
      {45, 39, -0.371167332f, 2.05931687f, 3.7302556f, 112},
      {49, 44, -0.540524781f, -0.682923973f, 3.21583366f, 134},
      {36, 27, 4.59095478f, -4.60449982f, -1.84585786f, 62},
      {49, 41, 0.53104049f, -0.318025023f, 2.94028401f, 94},
  };
  for (const FoldedArc& arc : arcs) EXPECT_TRUE(isSweptStroke(arc));
}

}  // namespace
}  // namespace test
