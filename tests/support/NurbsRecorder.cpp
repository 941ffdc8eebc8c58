/*
 * Puts recording functions in place of operation table entries: polylines in either context,
 * triangle lists and meshes in a 3D one. A call first builds a Frame from the view's current
 * coordinate system, then unpacks the raw vertex records through it and appends to the NurbsOutput
 * that the recorder inherits. A mesh is rewritten as flagged strips, so that one decoder settles
 * winding and edge kinds for both. The entries come back when the hooks are destroyed.
 */
#include "tests/support/NurbsRecorder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/Recorder.h"
#include "vek/Texture.h"

namespace test {
namespace {

using namespace vek::vertex_flag;

// Where the points of one call are, and how they get from there to the model and to the device.
struct Frame {
  // toDevice is read before the switch to Model, so it starts from the system that the points are
  // in, while fromModel needs Model to be current. The push and the pop leave the view as it was
  // found.
  template <class ViewGroup>
  explicit Frame(ViewGroup& view) : toDevice(view.getDvmTrans()->matrix()) {
    using System = decltype(view.viewCache.curCoordSys());
    isModel = view.viewCache.curCoordSys() == System::Model;
    if (isModel) return;
    view.viewCache.pushCurCoordSys();
    view.viewCache.setCurCoordSys(System::Model);
    if constexpr (requires { view.getEmTrans(); }) {
      fromModel = view.getEmTrans()->matrix();
    } else {
      // Without getEmTrans(), this matrix leads from model to device coordinates, so points that
      // are not in model coordinates are taken to be device ones.
      fromModel = view.getDvmTrans()->matrix();
    }
    view.viewCache.popCurCoordSys();
    toModel = vek::inverse(fromModel);
  }

  vek::Matrix toDevice, fromModel, toModel;
  bool isModel = true;
};

Vec3d transformed(Vec3d point, const vek::Matrix& matrix) {
  const vek::Row row = vek::Row{point.x, point.y, point.z, 1} * matrix;
  return Vec3d{row[0], row[1], row[2]} * (1 / row[3]);
}

// A normal goes back by the transpose of the matrix that takes points forward, so no inverse is
// needed: if fromModel doubles x, (1, 1, 0) turns towards (2, 1, 0). Its length is then restored.
// A zero normal is returned as it is, having no direction to scale.
Vec3d normalInModel(Vec3d normal, const vek::Matrix& fromModel) {
  const auto along = [&](size_t i) {
    return dot({fromModel[i][0], fromModel[i][1], fromModel[i][2]}, normal);
  };
  const Vec3d turned{along(0), along(1), along(2)};
  return length(turned) == 0 ? turned : unit(turned) * length(normal);
}

struct Flagged {
  NurbsVertex vertex;
  uint32_t flags = 0;
};

std::vector<Flagged> unpack(const Vek_pt_list& list, const Frame& frame) {
  const vek::PointLayout layout(list);
  const Vek_pt_type type = list.ptType;
  std::vector<Flagged> points(list.numPts);
  const auto* record = static_cast<const std::byte*>(list.pts);
  const auto floatsAt = [&](size_t offset, size_t count) {
    // Components past `count` stay zero, so a 2D point gets z = 0.
    float values[3] = {};
    std::memcpy(values, record + offset, count * sizeof(float));
    return Vec3d{values[0], values[1], values[2]};
  };
  for (auto& [vertex, flags] : points) {
    const Vec3d sent = floatsAt(0, type.dimension());
    vertex.position = transformed(sent, frame.toModel);
    vertex.device = transformed(sent, frame.toDevice);
    if (type.hasColor()) vertex.color = floatsAt(layout.colorOffset, 3);
    if (type.hasNormal())
      vertex.normal = normalInModel(floatsAt(layout.normalOffset, 3), frame.fromModel);
    if (type.hasFlag()) std::memcpy(&flags, record + layout.flagOffset, sizeof flags);
    if (type.hasData()) {
      const Vec3d parameters = floatsAt(layout.dataOffset, 2);
      vertex.u = parameters.x;
      vertex.v = parameters.y;
    }
    record += layout.size;
  }
  return points;
}

// kEdge wins over kInternal. With neither bit the edge is an outline, which is also what a
// triangle list without flags gets.
EdgeKind nearEdge(uint32_t flags) {
  return flags & kEdge ? EdgeKind::Drawn : flags & kInternal ? EdgeKind::Inner : EdgeKind::Outline;
}

EdgeKind farEdge(uint32_t flags) { return nearEdge(flags >> 1); }

// Each vertex closes a triangle with the vertex before it and an older one. A strip's next triangle
// keeps the last two vertices and winds the other way; a star's keeps its hub.
void decodeFlagged(const std::vector<Flagged>& points, std::vector<NurbsTriangle>& triangles) {
  size_t oldest = 0;
  bool reversed = false;
  EdgeKind shared = EdgeKind::Inner;  // between the two older corners
  for (size_t i = 0; i < points.size(); ++i) {
    const uint32_t kind = points[i].flags & kClassMask;
    if (i == 0 || kind == kRestart) {
      ASSERT_LT(i + 2, points.size()) << "a run of fewer than three vertices";
      // The restarting vertex needs clear class bits too. A failed assertion returns from here and
      // keeps the triangles decoded so far.
      ASSERT_EQ((points[i].flags | points[i + 1].flags | points[i + 2].flags) & kClassMask, 0u);
      oldest = i;
      reversed = points[i].flags & kReversed;
      shared = nearEdge(points[i + 1].flags);
      i += 2;
    } else if (kind == kStrip) {
      // Vertices 0 to 4 as a strip give (0, 1, 2), (2, 1, 3) and (2, 3, 4); as a star they give
      // (0, 1, 2), (0, 2, 3) and (0, 3, 4).
      oldest = i - 2;
      reversed = !reversed;
      shared = nearEdge(points[i - 1].flags);
    } else {
      // The side shared with the previous triangle joins its last vertex to the hub, which is that
      // vertex's far edge.
      shared = farEdge(points[i - 1].flags);
    }
    const NurbsVertex &a = points[oldest].vertex, &b = points[i - 1].vertex, &c = points[i].vertex;
    const EdgeKind near = nearEdge(points[i].flags), far = farEdge(points[i].flags);
    // Swapping the first two corners changes which side follows them, so near and far trade places
    // as well.
    triangles.push_back(reversed ? NurbsTriangle{{b, a, c}, {shared, far, near}}
                                 : NurbsTriangle{{a, b, c}, {shared, near, far}});
  }
}

// Into the strip that the mesh entry makes of each pair of rows.
void decodeMesh(const std::vector<Flagged>& points, size_t rows, size_t columns,
                std::vector<NurbsTriangle>& triangles) {
  ASSERT_EQ(points.size(), rows * columns);
  for (size_t row = 0; row + 1 < rows; ++row) {
    std::vector<Flagged> strip;
    for (size_t column = 0; column < columns; ++column) {
      Flagged first = points[row * columns + column];
      Flagged second = points[(row + 1) * columns + column];
      // The near edge of `second` is the rung between the two rows. It is drawn if `first` has
      // kEdge; otherwise the kInternal bit of `second` decides. The near edge of `first` is the
      // quad's diagonal, hence made inner below. The far bits, for the sides along the rows, stay
      // as sent.
      second.flags =
          first.flags & kEdge ? (second.flags | kEdge) & ~kInternal : second.flags & ~kEdge;
      first.flags = (first.flags & ~kEdge) | kInternal;
      strip.insert(strip.end(), {first, second});
    }
    // The first three vertices start the strip, so their class bits must stay clear.
    for (size_t i = 3; i < strip.size(); ++i) strip[i].flags |= kStrip;
    decodeFlagged(strip, triangles);
  }
}

template <class Entry, class Function>
std::shared_ptr<void> replace(Entry& entry, Function function) {
  return std::make_shared<Replaced<Entry>>(entry, function);
}

template <class Context>
std::shared_ptr<void> recordPolylines(Context& context, NurbsOutput& output) {
  return replace(context.dpCtx->opTable.li1MultiPolyline, [&](Vek_bbox*, unsigned long count,
                                                              Vek_pt_list* lists, int) {
    const Frame frame(context.viewGroup);
    NurbsBatch batch{NurbsBatch::Kind::Polylines, lists->ptType, count, 0, frame.isModel};
    for (const Vek_pt_list& list : std::span(lists, count)) {
      NurbsPolyline& polyline = output.polylines.emplace_back();
      for (const Flagged& point : unpack(list, frame)) polyline.push_back(point.vertex);
      batch.numPoints += list.numPts;
    }
    output.batches.push_back(batch);
  });
}

}  // namespace

NurbsRecorder::NurbsRecorder(VekContext2d& context) : hooks_{recordPolylines(context, *this)} {}

NurbsRecorder::NurbsRecorder(VekContext3d& context) : hooks_{recordPolylines(context, *this)} {
  const auto recordTriangles = [&](Vek_facet_list*, Vek_pt_list* list, unsigned long flags, int) {
    using namespace vek::triangle_flag;
    const Frame frame(context.viewGroup);
    // A mismatch is reported, but the list is still decoded as a flagged one.
    EXPECT_EQ(flags & kKindMask, kFlagged);
    decodeFlagged(unpack(*list, frame), triangles);
    batches.push_back({NurbsBatch::Kind::Triangles, list->ptType, 1, list->numPts, frame.isModel,
                       (flags & kAllEdges) != 0});
  };
  const auto recordMesh = [&](unsigned long rows, unsigned long columns, Vek_facet_list*,
                              Vek_pt_list* list, int) {
    const Frame frame(context.viewGroup);
    decodeMesh(unpack(*list, frame), rows, columns, triangles);
    batches.push_back({NurbsBatch::Kind::Mesh, list->ptType, 1, list->numPts, frame.isModel,
                       context.stripEdgeFlags});
  };
  hooks_.push_back(replace(context.dpCtx->opTable.li1TriangleList, recordTriangles));
  hooks_.push_back(replace(context.dpCtx->opTable.li1QuadrilateralMesh, recordMesh));
}

void requestParameters(VekContext3d& context) {
  static constexpr Vek_color kTexel{1, 1, 1};
  static VekTmap blank(1, 1, {&kTexel, 1});
  VekTmap* const maps[] = {&blank};
  context.setTextures(vek::Side::Front, maps);
}

void requestNormals(VekContext3d& context) {
  const vek::Light light{.kind = vek::Light::Kind::Directional};
  context.setLights({&light, 1});
}

}  // namespace test
