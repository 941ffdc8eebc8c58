// A 2D context that is drawn on through its LI-2 entries, and whose device only takes notes.
#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Dice.h"
#include "tests/support/Ellipses.h"
#include "tests/support/Recorder.h"
#include "tests/support/Stage.h"
#include "vek/RectData.h"

namespace test::li2 {

inline constexpr int kSize = 96;
inline constexpr Vek_color kMain = kRed, kGap = kGreen, kEdge = kBlue;

using Points = std::vector<Vek_pt_i2d>;

inline bool sameColor(const Vek_color& a, const Vek_color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Gives the points as initialiser text, such as {1,2},{3,4}, with a comma after the last one too.
inline std::string describe(const Points& points) {
  std::ostringstream text;
  for (Vek_pt_i2d p : points) text << '{' << p.x << ',' << p.y << "},";
  return text.str();
}

// How often each pixel was written.
struct Coverage {
  int& at(int x, int y) { return counts[y * kSize + x]; }
  int at(int x, int y) const { return counts[y * kSize + x]; }
  // Compares strays as well, so two pictures with equal pixels differ if one of them had a span
  // outside the raster.
  bool operator==(const Coverage&) const = default;

  // Takes a count or a predicate for each pixel; true becomes 1. The result starts without strays.
  template <class Count>
  static Coverage of(Count count) {
    Coverage coverage;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) coverage.at(x, y) = count(x, y);
    }
    return coverage;
  }

  // Both ends belong to the box: xmin 10 and xmax 12 make three columns.
  static Coverage box(Vek_bounds_i2d b) {
    return of(
        [b](int x, int y) { return x >= b.xmin && x <= b.xmax && y >= b.ymin && y <= b.ymax; });
  }

  // Flattens overdraw to 1, for comparing shapes regardless of how often a pixel was hit. Strays
  // are dropped.
  Coverage once() const {
    return of([this](int x, int y) { return at(x, y) > 0; });
  }

  std::vector<int> counts = std::vector<int>(kSize * kSize);
  int strays = 0;  // spans that leave the raster
};

// Found by the test framework through the namespace of Coverage. A dot stands for 0, # for 1,
// digits for 2 to 9, and 9 also for anything above. Blank rows are left out, so each printed row
// ends with its y.
inline void PrintTo(const Coverage& coverage, std::ostream* out) {
  *out << coverage.strays << " strays";
  for (int y = 0; y < kSize; ++y) {
    std::string row;
    for (int x = 0; x < kSize; ++x) row += ".#23456789"[std::min(coverage.at(x, y), 9)];
    if (row.find_first_not_of('.') != row.npos) *out << '\n' << row << ' ' << y;
  }
}

// Runs the real li2 entries on a context whose li3 entries are replaced by recorders. What they
// send down piles up in spans, vectors and calls until load() or rectangles() clears it.
class Canvas : public Stage2d {
 public:
  struct Span {
    int x, y, length;
    Vek_color color;
  };
  struct Vector {
    Vek_pt_i2d from, to;
    bool lastPixel;
    uint32_t dashOffset;
    Vek_color color;
  };

  Canvas() : Stage2d(kSize, kSize) {
    ctx.line.color = ctx.surfFrontAttr.color = kMain;
    ctx.line.color2 = kGap;
    ctx.surfEdgeColor = kEdge;
  }

  // Forgets what was drawn, and makes the lists the primitive's current level.
  VekPrimData* load(std::vector<Vek_pt_list> lists, Vek_facet_list facets = {}) {
    const UnwatchedAllocations unwatched;
    clear();
    // The primitive is handed pointers to the lists and the facets, so both are kept in members
    // that outlive this call.
    lists_ = std::move(lists);
    facets_ = facets;
    primitive.setApiData(lists_.size(), 0, 0, nullptr, lists_.data(), &facets_);
    ctx.assignCurStrokeAsLine();
    return &primitive;
  }

  template <class Point>
  Coverage polyline(const std::vector<Point>& points, bool closed = false) {
    // Written for open polylines too, because the primitive is reused and would otherwise keep
    // kClosed from an earlier call.
    load({vek::pointList(points)})->primFlags = closed ? uint32_t{VekPrimData::kClosed} : 0;
    table().li2MultiPolyline(&primitive, 0);
    return coverage();
  }

  Coverage polygon(const std::vector<Points>& contours) {
    table().li2GeneralPolygon(load(listsOf(contours)), 0);
    return coverage();
  }

  void rectangles(std::span<const Veki_rect_2d> rects) {
    clear();
    VekRectData2d data;
    data.levels[0] = {rects.data(), static_cast<uint32_t>(rects.size())};
    table().li2MultiRect(&data, 0);
  }

  static std::vector<Vek_pt_list> listsOf(const std::vector<Points>& contours) {
    std::vector<Vek_pt_list> lists;
    for (const Points& contour : contours) lists.push_back(vek::pointList(contour));
    return lists;
  }

  // Of the spans in one colour, or of all.
  Coverage coverage(const Vek_color* color = nullptr) const {
    Coverage result;
    for (const Span& span : spans) {
      if (color && !sameColor(span.color, *color)) continue;
      // A span that sticks out counts as one stray and none of its pixels are marked. Comparing
      // with kSize - x avoids adding x and length, which could overflow: at x = 90 a length of 6
      // fits and 7 does not.
      if (span.y < 0 || span.y >= kSize || span.x < 0 || span.length > kSize - span.x) {
        ++result.strays;
      } else {
        for (int i = 0; i < span.length; ++i) ++result.at(span.x + i, span.y);
      }
    }
    return result;
  }

  Veki_stroke& line = ctx.line;
  VekPrimData primitive;

  std::vector<Span> spans;
  std::vector<Vector> vectors;
  std::string calls;  // brackets as ( and ), a span list as its count, a vector as v

 private:
  void clear() {
    spans.clear();
    vectors.clear();
    calls.clear();
  }

  // Without a common colour each span points to its own. The colour is copied either way, so the
  // record holds no pointer into the caller's list.
  void multiSpan(const Veki_span_list_2d* list, const Vek_color* color) {
    calls += std::to_string(list->count) + ";";
    for (const Veki_span_2d& span : std::span(list->spans, list->count)) {
      EXPECT_GE(span.length, 0);
      spans.push_back({span.x, span.y, span.length, color ? *color : *span.value});
    }
  }

  // Answers with the longer of the two axis distances: from (3,4) to (10,6) that is 7. Unlike a
  // span list, a vector must come with a colour.
  uint32_t vector(const Veki_vector_2d* v, const Vek_color* color) {
    calls += "v";
    vectors.push_back({*v->from, *v->to, v->lastPixel, v->dashOffset, *color});
    return std::max(std::abs(v->to->x - v->from->x), std::abs(v->to->y - v->from->y));
  }

  std::vector<Vek_pt_list> lists_;
  Vek_facet_list facets_;

  // The recorders capture this, so a Canvas has to stay where it was built. They are declared
  // after the records they write to and are therefore destroyed before them.
  Replaced<decltype(VekOpTable2d::li3Begin)> onBegin_{table().li3Begin,
                                                      [this](auto) { calls += '('; }};
  Replaced<decltype(VekOpTable2d::li3End)> onEnd_{table().li3End, [this](auto) { calls += ')'; }};
  Replaced<decltype(VekOpTable2d::li3MultiSpan)> onSpans_{
      table().li3MultiSpan, [this](auto... args) { multiSpan(args...); }};
  Replaced<decltype(VekOpTable2d::li3Vector)> onVector_{
      table().li3Vector, [this](auto... args) { return vector(args...); }};
};

}  // namespace test::li2
