// The transform variants of 3D polylines and markers: three short loops over the one projection.
//
// A point that is inside but comes out not finite, such as the eye itself, is never handed on.
#include "ctx3d/Swp3dTransform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "common/MarkerRuns.h"
#include "ctx3d/SwpCtx3dDef.h"

namespace {

using swp::ClipStatus;
using swp::NegativeW;
using swp::Projector;

// A point on the device with its verdict. An outcode of 0 means inside; otherwise the bits tell
// which tests it failed.
struct Projected {
  Vek_pt_f3d device;
  uint32_t outcode = 0;
};

template <NegativeW kNegativeW, class Point>
[[gnu::always_inline]] inline Projected project(const Projector& projector, const Point& model) {
  const swp::ClipPoint clip = projector.toClip(model);
  Projected point{projector.toDevice(clip), projector.outcode<kNegativeW>(clip)};
  // The bit is added only where no plane has already ruled the point out. It makes the outcode
  // nonzero, so that a point the planes accept cannot pass as inside with unusable coordinates.
  if (!swp::isFinite(point.device) && !(point.outcode & swp::outcode::kPlanes)) [[unlikely]] {
    point.outcode |= swp::outcode::kNotFinite;
  }
  return point;
}

// Without a branch, and with the verdict kept as a double, so that the loop takes neighbouring
// points abreast. Not-a-number is not finite.
bool areFinite(const Vek_pt_f3d* points, size_t count) {
  // An infinity exceeds this bound, and a comparison with not-a-number is false, so one test
  // catches both.
  constexpr float kLargest = std::numeric_limits<float>::max();
  double finite = 1;
  for (size_t i = 0; i < count; ++i) {
    // The single `&` evaluates all three comparisons, where `&&` would bring back a branch.
    const Vek_pt_f3d& p = points[i];
    const int within = int{std::abs(p.x) <= kLargest} & int{std::abs(p.y) <= kLargest} &
                       int{std::abs(p.z) <= kLargest};
    // Once 0, the verdict stays 0, whatever points follow. A count of 0 leaves it at 1, which
    // reads as finite.
    finite = within ? finite : 0;
  }
  return finite != 0;
}

// A list is inside when all its points are, and on the same side of the eye. Its points go to clip
// coordinates, to the device and to their outcodes a block at a time, each in a loop of its own,
// which keeps the first plain enough to take the four values of a point abreast. Each point ends
// as `project` makes it.
template <class Point, NegativeW kNegativeW>
unsigned long transformLists(const Projector projector, std::span<const Veki_point_list> lists,
                             uint32_t* outcodes, ClipStatus* states, Vek_pt_f3d* dcPts,
                             unsigned long& insideCount) {
  constexpr uint32_t kBlock = swp::ClipBlock::kSize;
  swp::ClipBlock clip;
  insideCount = 0;
  for (const Veki_point_list& list : lists) {
    // `some` collects the bits that at least one point has, `all` those that every point has.
    // `all` therefore starts with every bit set, and the first point cuts it down.
    uint32_t some = 0, all = ~0u;
    for (uint32_t start = 0; start < list.numPts; start += kBlock) {
      const size_t size = std::min(kBlock, list.numPts - start);
      clip.transform(projector, vek::Strided<const Point>(list.coords.as<Point>() + start), 0,
                     size);
      // Device points are written for every point, inside or not, so that `dcPts` and `outcodes`
      // keep the same index.
      clip.toDevice(projector, size, dcPts);
      // A block plainly inside, whose points are finite on the device, has outcodes of 0.
      if (clip.arePlainlyInside(0, size) && areFinite(dcPts, size)) {
        std::fill_n(outcodes, size, 0);
        // Points with an outcode of 0 share no bit, so `all` has to drop to 0 here just as the
        // loop below would make it. `some` needs no change. Without this, a list with one plain
        // block and one block of negative w would be taken for one that lies wholly on the far
        // side of the eye.
        all = 0;
        dcPts += size;
        outcodes += size;
        continue;
      }
      for (size_t i = 0; i < size; ++i) {
        uint32_t code = projector.outcode<kNegativeW>(clip[i]);
        if (!swp::isFinite(dcPts[i]) && !(code & swp::outcode::kPlanes)) [[unlikely]] {
          code |= swp::outcode::kNotFinite;
        }
        outcodes[i] = code;
        some |= code;
        all &= code;
      }
      // Both outputs run on from list to list without a gap: after a list of 3 points, the next
      // begins at index 3. The caller must provide room for the points of all lists together.
      dcPts += size;
      outcodes += size;
    }
    // A negative w is forgiven only if every point has it. If two points both carry just that bit,
    // `some` and `all` are equal and nothing remains, so the list is inside; if only one does,
    // `all` is 0, the bit remains and the list crosses. A list wholly beyond a plane is also
    // reported as `Crossing`, and an empty one as `Inside`.
    const bool inside = (some & ~(all & swp::outcode::kNegativeW)) == 0;
    *states++ = inside ? ClipStatus::Inside : ClipStatus::Crossing;
    insideCount += inside;
  }
  return 0;
}

// Handles as much of the front of a polyline as needs no clipping: either points that are inside,
// which go to `out`, or points that share an outcode bit, which are skipped. `in.numPts` becomes
// the number of points left to deal with, but the coordinates of `in` are not advanced. `out` is
// written only when the first point is inside, and needs room for up to `count` points.
template <class Point, NegativeW kNegativeW>
ClipStatus transformLeadingStretch(const Projector projector, Veki_point_list& in,
                                   Veki_point_list& out) {
  const uint32_t count = in.numPts;
  const auto at = [&](uint32_t i) { return project<kNegativeW>(projector, in.point<Point>(i)); };
  // An empty list counts as starting inside, and so ends as `Inside` with no points in `out`.
  uint32_t shared = count > 0 ? at(0).outcode : 0;
  const bool startsInside = shared == 0;

  // `end` becomes the index of the first point that breaks the stretch. In the second branch,
  // `shared` keeps only the bits common to all points so far: while one is left, no segment among
  // them can be visible. With points left, left, left and above, then above, it reaches 0 at index
  // 3.
  uint32_t end = 0;
  if (startsInside) {
    // After the first point, the sign of w no longer matters.
    for (; end < count; ++end) {
      const Projected point = at(end);
      if (point.outcode & ~swp::outcode::kNegativeW) break;
      out.point<Vek_pt_f3d>(end) = point.device;
    }
    out.numPts = end;
  } else {
    while (++end < count && (shared &= at(end).outcode) != 0) continue;
  }

  // The last point of the stretch is counted again, because the segment from it to the next one
  // may cross a border. With 5 points of which the first 3 are inside, `end` is 3 and `in.numPts`
  // becomes 3, for points 2, 3 and 4. `end` is at least 1 here, so the subtraction cannot wrap.
  if (end < count) {
    in.numPts = count - (end - 1);
    return ClipStatus::Crossing;
  }
  in.numPts = 0;
  return startsInside ? ClipStatus::Inside : ClipStatus::Outside;
}

// Markers have no segments to clip, so each point is judged alone: the callback returns its place
// on the device, or nothing if it is not to be shown.
template <class Point, NegativeW kNegativeW>
ClipStatus transformMarkers(const Projector projector, Veki_point_list& in, Veki_point_list& out) {
  return swp::transformMarkerRun<Vek_pt_f3d>(in, out, [&](uint32_t i) {
    const Projected point = project<kNegativeW>(projector, in.point<Point>(i));
    // A dot lights the pixel its place rounds down to, so one beyond the last column or row by
    // less than a pixel is shown there, as a pan of the view would show it.
    const bool shown = point.outcode == 0 || ((point.outcode & ~swp::kSidesXY) == 0 &&
                                              projector.roundsDownIntoView(point.device));
    return shown ? std::optional(point.device) : std::nullopt;
  });
}

}  // namespace

// The type of the first list picks the variant for all of them, so lists of points with and
// without w must not be mixed in one call. With no lists, `lists` is not read.
unsigned long VekSwpCtx3dDef::transformMPline3d(unsigned long numLists,
                                                const Veki_point_list* lists, uint32_t* outcodes,
                                                ClipStatus* states, Vek_pt_f3d* dcPts,
                                                unsigned long* insideCount) {
  const auto variant = variantFor(
      numLists > 0 ? lists->ptType : Vek_pt_type{}, &VekSwpCtx3dDef::transformMPline3dDef,
      &VekSwpCtx3dDef::transformMPline3dUseW, &VekSwpCtx3dDef::transformMPline3dClipNeg,
      &VekSwpCtx3dDef::transformMPline3dUseWClipNeg);
  return (this->*variant)(numLists, lists, outcodes, states, dcPts, insideCount);
}

// The variants differ in two ways: whether a point is read as three values or with its own w, and
// how a negative w is treated. Each builds its projector from the current `viewGroup`, so a change
// to the view takes effect at the next call.
unsigned long VekSwpCtx3dDef::transformMPline3dDef(unsigned long numLists,
                                                   const Veki_point_list* lists, uint32_t* outcodes,
                                                   ClipStatus* states, Vek_pt_f3d* dcPts,
                                                   unsigned long* insideCount) {
  return transformLists<Vek_pt_f3d, NegativeW::Outside>(Projector(*viewGroup), {lists, numLists},
                                                        outcodes, states, dcPts, *insideCount);
}

unsigned long VekSwpCtx3dDef::transformMPline3dUseW(unsigned long numLists,
                                                    const Veki_point_list* lists,
                                                    uint32_t* outcodes, ClipStatus* states,
                                                    Vek_pt_f3d* dcPts, unsigned long* insideCount) {
  return transformLists<Vek_pt_f3h, NegativeW::Outside>(Projector(*viewGroup), {lists, numLists},
                                                        outcodes, states, dcPts, *insideCount);
}

// `Flagged` keeps the sign of w as a bit of its own, which `transformLists` can then forgive when
// a whole list shares it.
unsigned long VekSwpCtx3dDef::transformMPline3dClipNeg(unsigned long numLists,
                                                       const Veki_point_list* lists,
                                                       uint32_t* outcodes, ClipStatus* states,
                                                       Vek_pt_f3d* dcPts,
                                                       unsigned long* insideCount) {
  return transformLists<Vek_pt_f3d, NegativeW::Flagged>(Projector(*viewGroup), {lists, numLists},
                                                        outcodes, states, dcPts, *insideCount);
}

unsigned long VekSwpCtx3dDef::transformMPline3dUseWClipNeg(unsigned long numLists,
                                                           const Veki_point_list* lists,
                                                           uint32_t* outcodes, ClipStatus* states,
                                                           Vek_pt_f3d* dcPts,
                                                           unsigned long* insideCount) {
  return transformLists<Vek_pt_f3h, NegativeW::Flagged>(Projector(*viewGroup), {lists, numLists},
                                                        outcodes, states, dcPts, *insideCount);
}

// Both lists are changed: a caller that gets `Crossing` has to work out from the old and the new
// `in->numPts` where to go on.
ClipStatus VekSwpCtx3dDef::transformPline3d(Veki_point_list* in, Veki_point_list* out) {
  const auto variant = variantFor(
      in->ptType, &VekSwpCtx3dDef::transformPline3dDef, &VekSwpCtx3dDef::transformPline3dUseW,
      &VekSwpCtx3dDef::transformPline3dClipNeg, &VekSwpCtx3dDef::transformPline3dUseWClipNeg);
  return (this->*variant)(in, out);
}

ClipStatus VekSwpCtx3dDef::transformPline3dDef(Veki_point_list* in, Veki_point_list* out) {
  return transformLeadingStretch<Vek_pt_f3d, NegativeW::Ignored>(Projector(*viewGroup), *in, *out);
}

ClipStatus VekSwpCtx3dDef::transformPline3dUseW(Veki_point_list* in, Veki_point_list* out) {
  return transformLeadingStretch<Vek_pt_f3h, NegativeW::Ignored>(Projector(*viewGroup), *in, *out);
}

// Here the sign of w matters for the first point: if that is flagged, the list does not start
// inside, and the flag counts among the shared bits like that of a plane.
ClipStatus VekSwpCtx3dDef::transformPline3dClipNeg(Veki_point_list* in, Veki_point_list* out) {
  return transformLeadingStretch<Vek_pt_f3d, NegativeW::Flagged>(Projector(*viewGroup), *in, *out);
}

ClipStatus VekSwpCtx3dDef::transformPline3dUseWClipNeg(Veki_point_list* in, Veki_point_list* out) {
  return transformLeadingStretch<Vek_pt_f3h, NegativeW::Flagged>(Projector(*viewGroup), *in, *out);
}

ClipStatus VekSwpCtx3dDef::transformMarker3d(Veki_point_list* in, Veki_point_list* out) {
  const auto variant = variantFor(
      in->ptType, &VekSwpCtx3dDef::transformMarker3dDef, &VekSwpCtx3dDef::transformMarker3dUseW,
      &VekSwpCtx3dDef::transformMarker3dClipNeg, &VekSwpCtx3dDef::transformMarker3dUseWClipNeg);
  return (this->*variant)(in, out);
}

ClipStatus VekSwpCtx3dDef::transformMarker3dDef(Veki_point_list* in, Veki_point_list* out) {
  return transformMarkers<Vek_pt_f3d, NegativeW::Ignored>(Projector(*viewGroup), *in, *out);
}

ClipStatus VekSwpCtx3dDef::transformMarker3dUseW(Veki_point_list* in, Veki_point_list* out) {
  return transformMarkers<Vek_pt_f3h, NegativeW::Ignored>(Projector(*viewGroup), *in, *out);
}

// A flagged point is not shown, since its bit is not one of the x and y sides that
// `transformMarkers` lets through.
ClipStatus VekSwpCtx3dDef::transformMarker3dClipNeg(Veki_point_list* in, Veki_point_list* out) {
  return transformMarkers<Vek_pt_f3d, NegativeW::Flagged>(Projector(*viewGroup), *in, *out);
}

ClipStatus VekSwpCtx3dDef::transformMarker3dUseWClipNeg(Veki_point_list* in, Veki_point_list* out) {
  return transformMarkers<Vek_pt_f3h, NegativeW::Flagged>(Projector(*viewGroup), *in, *out);
}
