// A cut is always made from the end that is kept toward the end that is not, so two faces that
// share an edge get the same point on it.
#include "vek/ModelClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Triangles.h"
#include "vek/Normals.h"
#include "vek/Saturate.h"
#include "vek/Vector.h"

namespace {

using vek::vertex_flag::kEdge;
using vek::vertex_flag::kInternal;

// A point of a contour, and the flag word of the edge that ends at it.
struct Corner {
  // Not owned: it points into the caller's list or at a copy held by the Cutter, so a contour must
  // not outlive either.
  const void* point = nullptr;
  uint32_t flagWord = 0;
};

using Contour = std::vector<Corner>;

// The planes, and points of one layout.
class Cutter {
 public:
  Cutter(const VekContext3d& context, VekViewGrp3dItf& view, const Vek_pt_list& format)
      : planes_(view.activeModelClipPlanes()),
        type_(format.ptType),
        layout_(format),
        rgb_(context.device->isRgb()) {}

  // A point on a plane is kept, and without planes every point is. A NaN height fails the
  // comparison, so such a point is dropped.
  bool keeps(const void* point) const {
    return std::ranges::all_of(planes_,
                               [&](const Veki_plane& plane) { return height(point, plane) >= 0; });
  }

  // Returns whether anything of the segment is left.
  bool cut(const void*& from, const void*& to) {
    // Each plane works on what the planes before it left. The ends are replaced by pointers to new
    // points, and the source points stay as they are.
    for (const Veki_plane& plane : planes_) {
      const double first = height(from, plane), second = height(to, plane);
      // Past this test at least one end is kept, so at most one of the two cuts below is made, and
      // it has a kept end to start from.
      if (!(first >= 0) && !(second >= 0)) return false;
      if (!(first >= 0)) from = crossing(to, second, from, first);
      if (!(second >= 0)) to = crossing(from, first, to, second);
    }
    return true;
  }

  // Sutherland-Hodgman clipping, one plane at a time, beginning with the closing edge from the
  // last corner to the first. Corner heights 2, 2 and -2 give four points: the crossing on the
  // closing edge, the first two corners, and the crossing on the edge between the second and
  // third.
  void cut(Contour& contour) {
    for (const Veki_plane& plane : planes_) {
      if (contour.empty()) return;
      Contour kept;
      Corner previous = contour.back();
      double before = height(previous.point, plane);
      for (const Corner& corner : contour) {
        const double now = height(corner.point, plane);
        // Strictly above, because a previous corner that lies on the plane was itself kept and a
        // crossing would only double it. The crossing ends a shortened piece of the old edge and
        // so takes that edge's flag word.
        if (before > 0 && !(now >= 0))
          kept.push_back({crossing(previous.point, before, corner.point, now), corner.flagWord});
        const bool enters = !(before >= 0);
        // The edge that ends at this crossing runs along the cut, not along the source outline, so
        // it is marked internal.
        if (enters && now > 0)
          kept.push_back({crossing(corner.point, now, previous.point, before), kInternal});
        // A corner on the plane that is reached from outside serves as its own crossing. The edge
        // that now ends at it is the cut, which is why its own flag word is replaced.
        if (now >= 0)
          kept.push_back({corner.point, enters && now == 0 ? kInternal : corner.flagWord});
        previous = corner;
        before = now;
      }
      contour = std::move(kept);
    }
  }

  // A face of one colour is coloured, and perhaps lit, by its first vertex: all stand in for that.
  void flatten(Contour& contour, const void* first, const Veki_surf_attr_3d& side) {
    using enum vek::Illumination;
    const vek::Illumination illumination = side.faceAttr3d->illumination;
    if (illumination == NoneInterpolated || illumination == PerVertex) return;
    if (side.faceAttr->colorSelector != vek::ColorSource::Vertex) return;
    // The colour is always copied. For PerFacet the range runs on to the flag word and so takes in
    // the normal too.
    const size_t end = illumination == PerFacet ? layout_.flagOffset : layout_.normalOffset;
    for (Corner& corner : contour) {
      // The corner may still point into the caller's list, so the change is made on a copy.
      std::byte* copy = copyOf(corner.point);
      std::memcpy(copy + layout_.colorOffset,
                  static_cast<const std::byte*>(first) + layout_.colorOffset,
                  end - layout_.colorOffset);
      corner.point = copy;
    }
  }

 private:
  // How far a point lies on the kept side. Within rounding of the plane counts as on it.
  double height(const void* point, const Veki_plane& plane) const {
    // The tolerance is relative to the size of the terms that were summed. With normal (1, 0, 0),
    // a point at x = 1000 and a plane at x = 1000.0002 have a reach of about 2000, so the
    // difference is below 0.0005 and the height is 0.
    constexpr double kRounding = 2.5e-7;
    const Vek_pt_d3d p = vek::toDouble(*static_cast<const Vek_pt_f3d*>(point));
    const double w = type_.hasW() ? static_cast<const Vek_pt_f3h*>(point)->w : 1;
    const Vek_pt_d3d& n = plane.normal;
    // Scaling the plane's point by w avoids dividing the point by it, which also works for w = 0.
    // The result is w times the true height, so a negative w needs the sign turned back below: (0,
    // 0, -2, -1) stands for z = 2, and above the plane z = 0 its -2 becomes 2.
    const double above = vek::dot(p - plane.point * w, n);
    const double reach = std::abs(p.x * n.x) + std::abs(p.y * n.y) + std::abs(p.z * n.z) +
                         std::abs(w * vek::dot(plane.point, n));
    return std::abs(above) <= kRounding * reach ? 0 : w < 0 ? -above : above;
  }

  // The address stays good while more copies are made: when made_ grows it moves the inner
  // vectors, and their bytes stay where they are. It ends with the Cutter.
  std::byte* copyOf(const void* point) {
    const auto* first = static_cast<const std::byte*>(point);
    return made_.emplace_back(first, first + layout_.size).data();
  }

  const void* crossing(const void* inside, double above, const void* outside, double below) {
    // Callers pass above >= 0 and below < 0, so the divisor is positive and t lies from 0 up to 1.
    // Heights 3 and -1 give 0.75; a height of 0 gives the inside point again.
    const double t = above / (above - below);
    std::byte* point = copyOf(inside);
    const auto mix = [&]<class Word>(size_t offset, Word) {
      Word& value = *reinterpret_cast<Word*>(point + offset);
      const double far =
          *reinterpret_cast<const Word*>(static_cast<const std::byte*>(outside) + offset);
      const double between = value + t * (far - value);
      if constexpr (std::is_integral_v<Word>) {
        // An index colour is a whole number, so half is added before it is narrowed.
        value = vek::saturate<Word>(between + 0.5);
      } else {
        value = static_cast<Word>(between);
      }
    };
    const auto mixFloats = [&](size_t first, size_t end) {
      for (; first < end; first += sizeof(float)) mix(first, float{});
    };
    // An RGB colour is made of floats and is mixed in one run with the coordinates. An index
    // colour must be left out of that run and mixed as an integer.
    mixFloats(0, rgb_ ? layout_.normalOffset : layout_.colorOffset);
    if (!rgb_ && type_.hasColor()) mix(layout_.colorOffset, uint32_t{});
    // The runs leave out the flag word between the normal and the data values, so it stays that of
    // the inside point. Mixed normals are not brought back to unit length.
    mixFloats(layout_.normalOffset, layout_.flagOffset);
    mixFloats(layout_.dataOffset, layout_.size);
    return point;
  }

  std::span<const Veki_plane> planes_;
  Vek_pt_type type_;
  vek::PointLayout layout_;
  bool rgb_;
  std::vector<std::vector<std::byte>> made_;  // the points made by cuts
};

// The components of list `index`, which has the first list's type.
Veki_point_list listOf(const Veki_api_data& data, size_t index) {
  Vek_pt_list list = data.apiPtLists[0];
  list.numPts = data.apiPtLists[index].numPts;
  list.pts = data.apiPtLists[index].pts;
  return Veki_point_list::of(list);
}

const void* pointOf(const Veki_point_list& list, size_t index) {
  return (list.coords + index).data();
}

uint32_t flagWordOf(const Veki_point_list& list, size_t index) {
  // Without flag words every edge counts as a visible one.
  return list.flags ? list.flags[index] : kEdge;
}

// The side that a face is drawn with. `windingNormal()` is its normal when the facet has none.
template <class Normal>
const Veki_surf_attr_3d& sideOf(const VekContext3d& context, VekViewGrp3dItf& view,
                                const Veki_api_data& data, size_t facet, const void* point,
                                Normal windingNormal) {
  // Without face distinction the front attributes serve both sides, and no normal is worked out.
  if (!context.faceDistinguish) return context.surfFrontAttrs;
  const auto given = Veki_facet_list::of(data.apiFacetList).normals;
  Vek_pt_f3d normal = given ? given[facet] : windingNormal();
  // Given normals follow reverseNormals and computed ones follow geomNormal. For this to hold,
  // windingNormal must return a normal that is not yet reversed.
  if (given ? context.reverseNormals : context.geomNormal) normal = -normal;
  return *VekiUtFaceDistinguish(&context, &normal, static_cast<const Vek_pt_f3d*>(point), &view);
}

void addFan(const Contour& contour, uint32_t facet, vek::StripBuilder& strips) {
  // Only outline edges keep their flag words; the diagonals from the hub are internal. Four
  // corners with flag words f0 to f3 give the triangle 0, 1, 2 with internal, f1, f2 and the
  // triangle 0, 2, 3 with f0, internal, f3. Fewer than three corners add nothing.
  for (size_t i = 2; i < contour.size(); ++i) {
    const Corner &hub = contour[0], &second = contour[i - 1], &third = contour[i];
    strips.addAlone({hub.point, second.point, third.point},
                    {i + 1 == contour.size() ? hub.flagWord : kInternal,
                     i == 2 ? second.flagWord : kInternal, third.flagWord},
                    facet);
  }
}

}  // namespace

bool VekiUtModelClipPoint(VekContext3d* context, VekViewGrp3dItf* view, const Vek_pt_f3d* point) {
  return Cutter(*context, *view, {Vek_pt_f3d::kType}).keeps(point);
}

void VekiUtPdModelClipMarker(VekContext3d* context, VekViewGrp3dItf* view, const Veki_api_data* in,
                             vek::OwnedLists* out) {
  const Vek_pt_list& format = in->apiPtLists[0];
  const Cutter cutter(*context, *view, format);
  const Veki_point_list list = listOf(*in, 0);
  out->reset(format.ptType, format.numDataValues);
  // Begun before any test, so the result has one list even when no marker is left.
  out->beginList();
  for (uint32_t i = 0; i < list.numPts; ++i) {
    if (cutter.keeps(pointOf(list, i))) out->addPoint(pointOf(list, i), list.coords.stride());
  }
}

bool VekiUtPdModelClipMpline(VekContext3d* context, VekViewGrp3dItf* view, const Veki_api_data* in,
                             vek::OwnedLists* out) {
  // False means that nothing was cut and out was not touched, so the source itself is to be drawn.
  // True with an empty out means that nothing is left.
  if (in->apiNumLists == 0) return false;
  const Vek_pt_list& format = in->apiPtLists[0];
  Cutter cutter(*context, *view, format);
  bool whole = true;
  for (uint32_t k = 0; k < in->apiNumLists && whole; ++k) {
    const Veki_point_list list = listOf(*in, k);
    for (uint32_t i = 0; i < list.numPts && whole; ++i) whole = cutter.keeps(pointOf(list, i));
  }
  if (whole) return false;

  out->reset(format.ptType, format.numDataValues);
  for (uint32_t k = 0; k < in->apiNumLists; ++k) {
    const Veki_point_list list = listOf(*in, k);
    const void* lastAdded = nullptr;
    for (uint32_t i = 1; i < list.numPts; ++i) {
      const void *from = pointOf(list, i - 1), *to = pointOf(list, i);
      if (!cutter.cut(from, to)) continue;
      // An uncut segment starts at the very pointer at which the one before it ended, so comparing
      // addresses tells whether the line goes on. For A, B, C, D with only C cut away, the first
      // list is A, B and a crossing; the segment from C starts at a new crossing and so begins a
      // second list.
      if (from != lastAdded) {
        out->beginList();
        vek::copyPoint(from, format, format.ptType, flagWordOf(list, i - 1), *out);
      }
      vek::copyPoint(to, format, format.ptType, flagWordOf(list, i), *out);
      lastAdded = to;
    }
  }
  return true;
}

uint32_t VekiUtPdModelClipPgon(VekContext3d* context, VekViewGrp3dItf* view,
                               const Veki_api_data* in, vek::OwnedLists* out) {
  const Vek_pt_list format = in->apiNumLists > 0 ? in->apiPtLists[0] : Vek_pt_list{};
  // The output has a flag word even if the source has none, since edges along a cut must be marked
  // as internal.
  const Vek_pt_type outType = format.ptType.with(Vek_pt_type::kFlag);
  Cutter cutter(*context, *view, format);
  const auto windingNormal = [in] {
    Vek_pt_f3d normal;
    // The reversal is left to sideOf; asking for it here too would turn the normal twice.
    VekiUtPdComputePolygonFn(false, false, in, &normal);
    return normal;
  };

  out->reset(outType, format.numDataValues);
  const void* first = nullptr;
  for (uint32_t k = 0; k < in->apiNumLists; ++k) {
    const Veki_point_list list = listOf(*in, k);
    // The first point of the first list that has points colours all contours, even when it is
    // itself cut away.
    if (!first && list.numPts > 0) first = pointOf(list, 0);
    Contour contour;
    for (uint32_t i = 0; i < list.numPts; ++i)
      contour.push_back({pointOf(list, i), flagWordOf(list, i)});
    cutter.cut(contour);
    // Each contour is cut on its own, and one with fewer than three corners left has no area and
    // is dropped.
    if (contour.size() < 3) continue;
    cutter.flatten(contour, first, sideOf(*context, *view, *in, 0, first, windingNormal));
    out->beginList();
    for (const Corner& corner : contour)
      vek::copyPoint(corner.point, format, outType, corner.flagWord, *out);
  }
  return out->size();
}

uint32_t VekiUtPdModelClipTstrip(VekContext3d* context, VekViewGrp3dItf* view,
                                 const Veki_api_data* in, vek::OwnedLists* out) {
  const Vek_pt_list& format = in->apiPtLists[0];
  const Veki_point_list list = listOf(*in, 0);
  Cutter cutter(*context, *view, format);
  vek::StripBuilder strips(format, in->apiFacetList, format.ptType.with(Vek_pt_type::kFlag), *out);

  // A strip without flag words shows all its edges, or with silhouettes on only those.
  const uint32_t plainEdge = context->silhouetteEdges ? 0 : kEdge;
  vek::forEachTriangle(
      list, vek::triangle_flag::kStrip, plainEdge, [&](const vek::ListTriangle& triangle) {
        // A triangle that is wholly kept goes on as part of the strip. The others become fans of
        // separate triangles.
        if (std::ranges::all_of(triangle.corners,
                                [&](uint32_t i) { return cutter.keeps(pointOf(list, i)); }))
          return strips.add(triangle);
        // Put in winding order before the cut, so that the contour and the normal computed from
        // its corners agree for every triangle of the strip.
        const vek::ListTriangle wound = triangle.inWindingOrder();
        Contour contour;
        for (size_t i = 0; i < 3; ++i)
          contour.push_back({pointOf(list, wound.corners[i]), wound.edges[i]});
        const auto corner = [&](size_t i) { return list.point<Vek_pt_f3d>(wound.corners[i]); };
        const auto windingNormal = [&] {
          return vek::cross(corner(1) - corner(0), corner(2) - corner(0));
        };
        // Taken before the cut, which may replace or remove this corner.
        const void* first = contour[0].point;

        cutter.cut(contour);
        cutter.flatten(contour, first,
                       sideOf(*context, *view, *in, wound.facet, first, windingNormal));
        addFan(contour, wound.facet, strips);
      });
  return out->size();
}
