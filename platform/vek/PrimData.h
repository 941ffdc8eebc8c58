// The carrier in which a primitive travels between operations: the application's arguments, and a
// stack of levels, each of which describes the primitive at one stage of its road.
//
// Level 0 describes the arguments. A level holds views only: the carrier owns its arrays of list
// records and nothing else, and what an operation hands on is valid for that call alone. Levels and
// their records keep their addresses, and a warm carrier allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "vek/Attributes.h"
#include "vek/Geometry.h"
#include "vek/Strided.h"

// Where the dash pattern of a thin 3D segment is measured: from and to its own ends where they lie
// in front of the eye, else the ends of its part as drawn. A running pattern moves on by `run`
// steps along the whole segment; on one that comes from behind the eye it is placed back from the
// segment's end.
struct Veki_thin_pattern {
  Vek_pt_f3d from, to;
  uint64_t run = 0;
  bool fromBehindEye = false;
};

// The same edge as a wide line draws it: the piece of the edge's drawn part between `wholeFrom`
// and `wholeTo` that lies within the view widened by the line's reach, from `from` to `to`, drawn
// as that whole part, of which the view keeps what lies in it. Its pattern runs `run` pixels and
// is centred between `patternFrom` and `patternTo`. The colours at the ends of the drawn part lie
// the fractions `colorFrom` and `colorTo` of the way between the same points as the thin edge's,
// or are its own, as there.
struct Veki_wide_edge_cut {
  Vek_pt_f3d from, to, wholeFrom, wholeTo, patternFrom, patternTo;
  uint64_t run = 0;
  double colorFrom = 0, colorTo = 1;
  Vek_color startColor, endColor;
  bool shown = false;
  bool cutsStart = false, cutsEnd = false;
  // The drawn part reaches the edge's own corner there; where the depth planes or the eye cut the
  // corner off, the outline has a side of the clip's there, which draws nothing.
  bool keepsStartCorner = false, keepsEndCorner = false;
};

// The line through two corners of a 3D fill in device pixels, where it is `known`.
struct Veki_side_line {
  Vek_pt_f2d from, to;
  bool known = false;
};

// One edge of a clipped fill, as a thin outline draws it: the stretch of the pixel line of the
// edge's drawn part, `whole`, that the view shows, from `from`'s pixel to `to`'s, which the same
// edge drawn as a thin line lights, at the depths the whole edge has there. Its colours there lie
// the fractions `colorFrom` and `colorTo` of the way from the list's point `fromPoint` to its
// point `toPoint`; an edge that the clip left no part of has colours of its own, `startColor` and
// `endColor`. Its flag word is that of the corner where it ends.
struct Veki_edge_cut {
  Veki_cut_3d whole;
  Vek_pt_f3d from, to;
  Veki_thin_pattern pattern;
  uint32_t flag = 0;
  uint32_t fromPoint = 0, toPoint = 0;
  double colorFrom = 0, colorTo = 1;
  Vek_color startColor, endColor;
  bool hasOwnColors = false;
  bool rgb = true;  // colours go between red, green and blue values, else between indices
  bool shown = false;
  bool cutsStart = false, cutsEnd = false;  // the view cuts the edge before its own end
  // Where the ends of the edge's drawn part lie along the edge, as fractions of the way from its
  // start to its end, and its colours there: a cut edge blends between these over the whole pixel
  // line, as a cut line does between its segment's. Under depth cueing they are the edge colour
  // cued there, and the gaps of two-colour edges have theirs, `wholeStartGapColor` and
  // `wholeEndGapColor`; the hollow outline takes the face's colours cued as on the whole face,
  // `outlineStartColor` and `outlineEndColor`, where `outlineCued`.
  double drawnFrom = 0, drawnTo = 1;
  Vek_color wholeStartColor, wholeEndColor;
  Vek_color wholeStartGapColor, wholeEndGapColor;
  Vek_color outlineStartColor, outlineEndColor;
  bool outlineCued = false;
  bool keepsStartCorner = false, keepsEndCorner = false;  // as on the wide edge
  Veki_wide_edge_cut wide;  // made where a wide line may draw the outline
};

// The first point of a 3D fill as the depth planes alone clip it, where a view that holds the whole
// fill has its first point: its depth on the device, and its colour where the points have colours.
struct Veki_lead_point {
  float depth = 0;
  Vek_color color;
};

// A vertex of the clip of a 3D fill that the view's sides cut. One of the fill as the depth planes
// alone clip it, the whole fill, has its own depth on the device and colour; one that the sides
// made lies the fraction `t` of the way from vertex `from` to vertex `to`, which come before it.
// `cued` is room for its colour under a cue per point.
struct Veki_clip_vertex {
  float depth = 0;
  Vek_color color, cued;
  bool made = false;
  uint32_t from = 0, to = 0;
  double t = 0;
};

// A corner of a 3D fill as the depth planes alone clip it, on the device, its clip vertex, and the
// line of the side that ends at it, as the clip gives them.
struct Veki_whole_corner {
  Vek_pt_f3d device;
  uint32_t vertex = 0;
  Veki_side_line line;
};

// What the 3D polygon clip knows of a fill beyond its points. It lives in the clip's storage, and a
// list points at it, so that lists that never pass that clip stay small to copy.
struct Veki_clip_record {
  // Of a fill whose edges the view cut, one for each edge of the polygon before the cut, in its
  // order; a thin outline of the list draws these in place of its segments.
  Veki_edge_cut* edgeCuts = nullptr;
  uint32_t numEdgeCuts = 0;
  // Of a fill that the view's sides cut, or whose edges it cut: where the whole fill has its first
  // point, which a face cued by one point takes its colour from.
  std::optional<Veki_lead_point> lead;
  // Of a fill that the view's sides cut: the vertices of its clip, of which point i is vertex
  // `clipVertexOf[i]`, so that a cue per point blends between the whole fill's points as the whole
  // fill does. Null elsewhere.
  Veki_clip_vertex* clipVertices = nullptr;
  uint32_t* clipVertexOf = nullptr;
  uint32_t numClipVertices = 0;
  // Of such a fill whose points have colours that the sides' vertices cannot carry as the whole
  // fill blends them (more than three corners, whose colours may lie on no plane, or colour
  // indices, which the clip rounds): the whole fill's corners in order, and the pixels of the view,
  // so that the fill blends between those corners' colours in the clip vertices, kept to the view.
  const Veki_whole_corner* wholeCorners = nullptr;
  uint32_t numWholeCorners = 0;
  Vek_bounds_i2d viewPixels{};
  // For the side that ends at each point, the line of the polygon's edge before the cut on which
  // that side lies, if it lies on one: the fill decides the pixels along the side against that
  // line, as the whole polygon does, rather than against a cut corner rounded off it. Only the
  // clip's own lists have them, which are never moved on.
  const Veki_side_line* sideLines = nullptr;
};

// Points as separate components; an absent one is null. Below LI-1 they are read by pointer and
// stride alone: 2D device points are two integers and 3D ones at least three floats, whatever the
// type says of floats and w.
struct Veki_point_list {
  // The components that were made for this list, and are not the application's.
  enum Component : uint32_t {
    kColors = 1,
    kDataValues = 2,
    kEdgeColors = 4,
    kColors2 = 8,
    kLightColors = 16,
  };

  uint32_t compFlags = 0;
  uint32_t numPts = 0;
  uint32_t numDataValues = 0;
  Vek_pt_type ptType;
  bool patternState = false;  // whether `dashOffset` is the dash phase at the first point
  // A 2D piece of a longer wide line: whether the segment that ends at the first point was drawn
  // with an earlier piece and is to be joined, its start being the point that the coordinates hold
  // one stride before the first (the first point itself after a hidden segment, which is neither
  // joined nor capped); and whether the line goes on after the last point. A 3D piece of a wide
  // line is joined to the segment drawn just before it, in the same call; a 3D thin piece that the
  // line goes on after leaves its last pixel to the piece after it.
  bool joinsBefore = false, joinsAfter = false;
  // A 2D thin piece that the view cut out of one segment: its two points are pixels of that
  // segment's line, whose ends the coordinates hold after them, and it lights that line's pixels
  // between them.
  bool isCut = false;
  // A 3D piece that the view cut out of one segment: the coordinates hold the ends of the segment
  // as any view draws it one stride before the first point and one after the last. A thin piece
  // lights the pixels of the line between their pixels from its first point's to its last's; a
  // wide one lays its pattern out along that segment, with `dashOffset` the phase at its start.
  bool cutFromSegment = false;
  // A 2D piece of a wide dashed line that ends where the line began, and goes on (`joinsAfter`)
  // into the line's first segment, which runs to the point that the coordinates hold one stride
  // after the last: the piece draws the join there, as the pattern had it where the line began.
  enum class LoopStart : uint8_t { None, InDash, InGap };
  LoopStart closesLoop = LoopStart::None;
  uint32_t dashOffset = 0;
  vek::Strided<void> coords;
  vek::Strided<Vek_color> colors;
  vek::Strided<Vek_color> colors2;  // the gaps of depth-cued two-colour dashes
  vek::Strided<Vek_color> edgeColors;
  vek::Strided<Vek_pt_f3d> normals;
  vek::Strided<uint32_t> flags;
  vek::Strided<float> dataValues;  // the first of each point's values
  vek::Strided<Vek_color> lightComp1;
  vek::Strided<Vek_color> lightComp2;
  bool hasLightComps = false;
  // Of a 2D list in device pixels, where each point lay before it was rounded to its pixel, when
  // the list's maker knows it; wide lines are drawn from these.
  vek::Strided<Vek_pt_f2d> devicePoints;
  // Of a list that the 3D polygon clip made, what only the 3D fill, its outline and their cue read;
  // null elsewhere. The clip's storage holds it, so copies of the list share it.
  const Veki_clip_record* clip = nullptr;

  // Where the whole fill has its first point, if the clip knows it.
  const Veki_lead_point* leadPoint() const { return clip && clip->lead ? &*clip->lead : nullptr; }

  // The cuts of the fill's edges, where the clip made any.
  std::span<Veki_edge_cut> edgeCuts() const {
    if (!clip) return {};
    return {clip->edgeCuts, clip->numEdgeCuts};
  }

  // The components of an application's list.
  static Veki_point_list of(const Vek_pt_list& list);

  template <class Point>
  Point& point(size_t index) const {
    return coords.as<Point>()[index];
  }

  // The point one stride before the first, which `joinsBefore` names.
  template <class Point>
  Point& pointBefore() const {
    return *reinterpret_cast<Point*>(static_cast<std::byte*>(coords.data()) - coords.stride());
  }

  // The point one stride after the last, which `cutFromSegment` and `isCut` name.
  template <class Point>
  Point& pointAfter() const {
    return point<Point>(numPts);
  }

  // The segment that a piece with `isCut` was cut out of: the point after the last, and the one
  // after that.
  Veki_line_2d cutFrom() const { return {pointAfter<Vek_pt_i2d>(), point<Vek_pt_i2d>(numPts + 1)}; }

  // Moves every component on by `count` points. `numPts` stays.
  void advance(size_t count) {
    coords += count;
    colors += count;
    colors2 += count;
    edgeColors += count;
    normals += count;
    flags += count;
    dataValues += count;
    lightComp1 += count;
    lightComp2 += count;
    devicePoints += count;
  }
};

struct Veki_facet_list {
  enum Flag : uint32_t { kColors = 1, kNormals = 2 };

  uint32_t flags = 0;
  uint32_t numFacets = 0;
  vek::Strided<Vek_color> colors;
  vek::Strided<Vek_pt_f3d> normals;
  vek::Strided<Vek_color> lightColors1;
  vek::Strided<Vek_color> lightColors2;
  bool hasLightColors = false;

  // The components of an application's list, which may be null.
  static Veki_facet_list of(const Vek_facet_list* list);

  bool hasColors() const { return flags & kColors; }
  bool hasNormals() const { return flags & kNormals; }

  // Moves every component on by `count` facets. `numFacets` stays.
  void advance(size_t count) {
    colors += count;
    normals += count;
    lightColors1 += count;
    lightColors2 += count;
  }
};

struct VekLevel {
  uint32_t numPtLists = 0;
  Veki_point_list* ptLists = nullptr;
  bool listsOwned = false;  // the carrier provided the records
  bool listFlag = false;    // an operation has filled the lists for a hand-over
  Veki_facet_list facets;
  uint32_t levelFlags = 0;                       // see vek::triangle_flag
  const Veki_surf_attr_3d* surfAttrs = nullptr;  // the side that a 3D surface is drawn with

  std::span<Veki_point_list> lists() const { return {ptLists, numPtLists}; }
};

// The arguments of one operation.
struct Veki_api_data {
  uint32_t apiNumLists = 0;
  uint32_t apiFlags = 0;
  Vek_bbox* apiBbox = nullptr;
  Vek_pt_list* apiPtLists = nullptr;
  Vek_facet_list* apiFacetList = nullptr;

  // The layout of the first list's points, in bytes.
  Vek_pt_type apiPtType;
  size_t apiPtSize = 0;
  size_t apiColorOffset = 0;
  size_t apiFlagOffset = 0;
};

class VekPrimData : public Veki_api_data {
 public:
  enum Flag : uint32_t {
    kEdgeFlagsPresent = 0x80,  // draw the flagged edges even though edges are off
    kClosed = 0x200,           // every polyline returns to its first point
  };

  VekPrimData() = default;
  VekPrimData(const VekPrimData&) = delete;
  VekPrimData& operator=(const VekPrimData&) = delete;

  // Starts a primitive: only level 0 is left, `primFlags` is 0, and `apiFlags` is the two flag
  // words together.
  void setApiData(unsigned long numLists, unsigned long polygonFlags, unsigned long triangleFlags,
                  Vek_bbox* bbox, Vek_pt_list* lists, Vek_facet_list* facets);

  // Puts other arguments in place of the present ones. Level 0 and the layout follow them; the
  // stack and `primFlags` stay. Only `apiFlags` may be changed without this.
  void replaceApiData(const Veki_api_data& data);

  // Saves and restores nest, and one restore drops every level opened since its save.
  void saveLevel();
  void restoreLevel();

  // Opens an empty level or, with `copy`, one with copies of the current lists and facet list.
  VekLevel* newLevel(bool copy);
  VekLevel* getCurrentLevelData() { return &slots_[current_].level; }

  size_t levelIndex() const { return current_; }
  size_t savedLevels() const { return numSaved_; }

  uint32_t primFlags = 0;

 private:
  static constexpr size_t kMaxLevels = 8;

  struct Slot {
    VekLevel level;
    std::vector<Veki_point_list> records;
  };

  std::array<Slot, kMaxLevels> slots_;
  std::array<size_t, 2 * kMaxLevels> saved_{};
  size_t current_ = 0;
  size_t numSaved_ = 0;
};
