// Clipping to the device box in homogeneous device coordinates, before the divide by w.
//
// A point (x, y, z, w) lies c - b w from a side whose bound on its coordinate c is b. Only what is
// in front of the eye can be inside; what is behind it is found by clipping again with all four
// coordinates negated. Points are judged and crossings formed in double precision, from the points
// transformed in double precision: a point far outside, a million view units away, is many pixels
// off in single precision, and so would be the edge through it. A crossing is formed from the end
// of its edge that is nearer to the side, which holds it to a small fraction of a pixel however
// far the other end lies, even far behind the eye.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/PolygonClip.h"
#include "vek/Matrix.h"
#include "vek/PrimData.h"
#include "vek/ViewGroup.h"

namespace swp {

// A point in homogeneous device coordinates, in double precision.
struct ExactPoint {
  double x = 0, y = 0, z = 0, w = 1;
};

// A place on an edge: the fraction t of the way from its start, and 1 - t, the fraction of the
// way back from its end, each formed on its own. The point is formed from the nearer end, so that
// a crossing next to a near point keeps its precision however far the other end lies.
struct EdgeFraction {
  double t = 0, rest = 1;

  // Nearer to the start. Near the end, where t rounds to 1, the rests tell.
  bool operator<(const EdgeFraction& other) const {
    return t < other.t || (t == other.t && rest > other.rest);
  }
};

}  // namespace swp

struct Veki_swp_clip_vert {
  swp::ExactPoint exact;  // in homogeneous device coordinates, where crossings are formed
  Vek_pt_f3h device;      // where the point lands on the device, with its w
  Vek_color color;
  uint32_t flag = vek::vertex_flag::kEdge;
  size_t firstDataValue = 0;  // in the clipper's `clipDataBuf`
  uint32_t edge = 0;  // the polygon's corner where the edge ends on which the segment to here lies
  bool alongBox = false;  // the segment to here lies on a side of the box instead
  Vek_color lightComp1, lightComp2;
  uint32_t madeFrom = 0, madeTo = 0;  // the vertices that one made by the view's sides lies between
  double madeAt = 0;                  // as a fraction of the way from the first to the second
};

namespace swp {

template <class Point>
auto& coordinate(Point& point, unsigned axis) {
  return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

// Bounds in the order of the sides.
using BoxBounds = std::array<float, kBoxSides>;

// Each minimum is lowered and each maximum raised by `margin` before it is rounded.
BoxBounds boundsOf(const Vek_bounds_d3d& box, double margin = 0);

// Where the sides of the device box lie for what is clipped to it. The box's x and y bounds are
// whole device coordinates: the centres of the pixels along its edges, onto which x/w = -1 and +1
// map. Lines, points and markers address pixels by their centres, and are clipped there. A fill
// covers left < X <= right and top < Y <= bottom, so clipped there it would leave out the column
// and the row on the box's low side. Fills are therefore clipped half a pixel further out, to the
// outer sides of the edge pixels: a fill that covers the box lights each of its pixels and none
// beyond it, and no other pixel changes, since no pixel centre lies in that half pixel. Depth is
// clipped at its bounds either way. What of a fill is drawn or found as lines keeps to the centres:
// where its outline or its edges may be drawn, they end there, and a pick clips it there.
enum class ClipReach {
  PixelCentres,
  PixelOuterSides,  // for fills
};

// The device box of a view, as both clippers see it.
struct ClipBox {
  ClipBox() = default;
  ClipBox(const VekViewGrp3dItf& view, ClipReach reach);

  double distance(const ExactPoint& point, BoxSide side) const {
    return coordinate(point, side.axis()) - double{clipBounds[side.index]} * point.w;
  }

  // Where the edge from `from` to `to` passes through a side, which the clip has put them on either
  // side of. Where rounding has put both on one side, it is the end nearer to the side; where they
  // lie at one distance, or at none, it is `rounded`, the fraction that the clip has found.
  EdgeFraction crossingAt(const ExactPoint& from, const ExactPoint& to, BoxSide side,
                          double rounded) const;

  // Takes the rounding error out of a clipped and divided point, which can put it just beyond the
  // box. A point that is not finite, such as the eye itself, has no place in it.
  std::optional<Vek_pt_f3d> settle(Vek_pt_f3d point) const;

  BoxBounds clipBounds{};
  uint32_t clipPlaneMask = 0;
};

// What `view`, the box of the pixel centres, shows of the thin line between two points given in
// homogeneous device coordinates and where the transform puts them: the same pixels, phase and
// colours as a thin polyline's segment between them, the colours at fractions of the way from the
// first point to the second. The flag word and the points are left to the caller.
Veki_edge_cut thinEdgeCut(const ClipBox& view, const ExactPoint& from, const ExactPoint& to,
                          const Vek_pt_f3d& deviceFrom, const Vek_pt_f3d& deviceTo);

// Whether the outline of a fill may be drawn, thin or wide, so that it may reach into the view
// where the fill lies wholly beyond it: the clip then keeps what of the edges the view shows.
bool outlineMayReachIntoView(const VekContext3d& ctx);

// How far beyond the sides a wide line's centre line may pass and its edges still be seen.
double wideReachOf(const Veki_stroke& stroke);

// What `view`, the box of the pixel centres, shows of the wide line between two points given as
// for `thinEdgeCut`, whose sides reach `reach` beyond its centre line: its part as drawn, as a
// polyline's segment between them has it, and the piece of that within reach of the view. The
// colours are at fractions of the way from the first point to the second.
Veki_wide_edge_cut wideEdgeCut(const ClipBox& view, double reach, const ExactPoint& from,
                               const ExactPoint& to, const Vek_pt_f3d& deviceFrom,
                               const Vek_pt_f3d& deviceTo);

// Whether a segment between device points lies so far beyond one side of the view that no pixel of
// it can be seen: a thin line lights the pixels that its points truncate to, which lie in the view
// for points up to a pixel beyond its sides, and a wide one reaches `reach` further.
inline bool isOutOfSight(const Vek_bounds_d3d& view, const Vek_pt_f3d& a, const Vek_pt_f3d& b,
                         double reach) {
  const double margin = 1 + reach;
  return (a.x <= view.xmin - margin && b.x <= view.xmin - margin) ||
         (a.x >= view.xmax + margin && b.x >= view.xmax + margin) ||
         (a.y <= view.ymin - margin && b.y <= view.ymin - margin) ||
         (a.y >= view.ymax + margin && b.y >= view.ymax + margin);
}

inline Vek_pt_f3d divideByW(const Vek_pt_f3h& p) { return {p.x / p.w, p.y / p.w, p.z / p.w}; }

// The quotients in double precision, rounded once.
Vek_pt_f3d divideByW(const ExactPoint& p);

// The point at `place` on the edge from p to q, formed from the nearer end.
ExactPoint interpolate(const ExactPoint& p, const ExactPoint& q, EdgeFraction place);

// Point `index` of a list with w = 1 unless it has its own, times `matrix` unless that is null.
// `negate` changes the sign of all four coordinates of a transformed point.
Vek_pt_f3h loadClipPoint(Vek_pt_type type, vek::Strided<void> coords, size_t index,
                         const std::array<float, 16>* matrix, bool negate);

// The same in double precision, with the exact matrix of which the other is the rounding.
ExactPoint loadExactPoint(Vek_pt_type type, vek::Strided<void> coords, size_t index,
                          const vek::Matrix* matrix, bool negate);

// Where the line road takes a transformed point: as the transform puts it, or, beyond the whole
// pixels of single precision, where no view draws it unclipped and the transform's rounding would
// move the pattern with the view, the exact point rounded once.
Vek_pt_f3d steadyDevicePoint(const Vek_pt_f3d& transformed, const ExactPoint& exact);
bool liesBeyondWholePixels(const Vek_pt_f3d& p);

// The colour a fraction t of the way from a to b. A step in an index is truncated toward zero.
Vek_color interpolateColor(const Vek_color& a, const Vek_color& b, double t, bool rgb);

// The start of an array that has been grown to at least `count` entries. Throws std::bad_alloc.
template <class T>
T* roomIn(std::vector<T>& array, size_t count) {
  if (array.size() < count) array.resize(count);
  return array.data();
}

// The arrays under a list of device points with w. They only ever grow, so storage that is kept
// soon allocates nothing.
class ClipStorage {
 public:
  // Points the coordinates and flag words of `list` at room for `count` points, and likewise those
  // of colours, data values and lighting components that `model` has. Throws std::bad_alloc.
  void provide(Veki_point_list& list, size_t count, const Veki_point_list& model);

  // Points the edge cuts of `record` at room for `count` edges, or at none.
  void provideEdgeCuts(Veki_clip_record& record, size_t count);

  // Points `list` at the storage's clip record, emptied, and returns it. Like the arrays, it serves
  // the list that the storage last served.
  Veki_clip_record& provideRecord(Veki_point_list& list);

  // Points the clip vertices of `record` at room for `count` vertices and the indices of `points`
  // points into them, or at none.
  void provideClipVertices(Veki_clip_record& record, size_t count, size_t points);

  // Points the side lines of `record` at room for `count` points, and returns that room.
  Veki_side_line* provideSideLines(Veki_clip_record& record, size_t count);

  // Points the whole corners of `record` at room for `count` corners, and returns that room.
  Veki_whole_corner* provideWholeCorners(Veki_clip_record& record, size_t count);

 private:
  std::vector<Vek_pt_f3h> coords_;
  std::vector<uint32_t> flags_;
  std::vector<Vek_color> colors_, lightComp1_, lightComp2_;
  std::vector<float> dataValues_;
  std::vector<Veki_edge_cut> edgeCuts_;
  std::vector<Veki_clip_vertex> clipVertices_;
  std::vector<uint32_t> clipVertexOf_;
  std::vector<Veki_side_line> sideLines_;
  std::vector<Veki_whole_corner> wholeCorners_;
  Veki_clip_record record_;
};

// The polygon clipper of one context. Its storage serves every clip.
class PolygonClipper {
 public:
  // Corner 0 of the polygon lies at `first`'s first point; all else of it is `in`'s.
  struct Polygon {
    const Veki_point_list& in;
    const Veki_point_list& first;
    uint32_t numPts;
  };

  // Whether the outline of a fill may be drawn, and with thin lines too. Where it may be drawn, a
  // fill's edges end at the pixel centres all the same; thin lines also take the cuts of the whole
  // edges.
  enum class Outline { None, Wide, Thin };

  // Where a wide line may draw the outline, `wideReach` is how far its sides reach beyond its
  // centre line, and the cuts of the whole edges hold what that line shows of each too.
  // Throws std::bad_alloc.
  void clip(VekViewGrp3dItf& view, ClipReach reach, Outline outline,
            std::optional<double> wideReach, bool rgb, const Polygon& polygon, bool transform,
            bool negate, Veki_point_list& out, ClipStorage& storage);

 private:
  using VertexIndex = uint32_t;  // into `clipVertBuf`

  void load(const Polygon& polygon, VekViewGrp3dItf* transformingView, bool negate);
  void clipPolygonToPlanes3d();
  void endEdgesAtPixelCentres();
  VertexIndex addCrossing(const Crossing<VertexIndex>& crossing);
  VertexIndex addVertexAt(VertexIndex from, VertexIndex to, EdgeFraction place, uint32_t flag);
  VertexIndex addInternalCopy(VertexIndex vertex);
  bool store(Veki_point_list& out, Veki_side_line* sideLines) const;
  void keepRowsOfSideLines(Veki_point_list& out, const Veki_side_line* sideLines) const;
  Veki_side_line sideLineTo(const Veki_swp_clip_vert& start,
                            const Veki_swp_clip_vert& vertex) const;
  std::optional<Veki_lead_point> leadPoint() const;
  std::optional<float> deviceDepth(const Veki_swp_clip_vert& vertex) const;
  void storeClipVertices(const Veki_clip_record& record) const;
  bool blendsAsWhole(size_t corners) const;
  void storeWholeCorners(Veki_clip_record& record, ClipStorage& storage) const;
  void storeEdgeCuts(const Veki_clip_record& record) const;
  void storeWideEdgeCuts(const Veki_clip_record& record, double reach) const;
  void standInForEdges(const Veki_clip_record& record, bool thin, bool wide);

  // The contour passes from one of these to the other at each side; no vertex is ever copied.
  std::vector<VertexIndex> clipPtrsA, clipPtrsB;
  std::vector<Veki_swp_clip_vert> clipVertBuf;  // the polygon's corners, then the crossings
  std::vector<float> clipDataBuf;

  // Set by each clip. A polygon is clipped to `box`; the parts of its edges beyond `edgeBox`, when
  // there is one, are marked as internal.
  ClipBox box;
  std::optional<ClipBox> edgeBox;
  Vek_pt_type clipPtType;
  size_t clipDataCount = 0;  // values per vertex
  bool clipRgb = true;
  bool clipLightComps = false;
  bool clipKeepW = false;
  uint32_t clipCornerCount = 0;
  // The depth planes clip first: from `sidesFrom` on, the vertices are the view's sides' own, and
  // before them the first point of the fill as they leave it, `wholeLead`, where they leave any.
  size_t sidesFrom = 0;
  std::optional<VertexIndex> wholeLead;
  // The fill as the depth planes leave it, where its colours may need it.
  std::vector<VertexIndex> wholeRing;
};

}  // namespace swp
