// Every transform is one product of the application's matrices, formed in double precision. None is
// put together from its own factors, so that a view in whole pixels is exact.
#include "vek/ViewGroup.h"

#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

#include "vek/Context.h"
#include "vek/Vector.h"

using vek::Matrix;
using vek::Row;

namespace {

constexpr size_t kX = 0, kY = 1, kZ = 2, kW = 3;
constexpr double kSplitTolerance = 1e-6;
constexpr Vek_bounds_d3d kCube{-1, 1, -1, 1, -1, 1};

// Maps one box onto another, axis by axis. A flat target is given a sliver of width, so that the
// map has an inverse.
Matrix boxMap(const Vek_bounds_d3d& from, const Vek_bounds_d3d& to) {
  Matrix m;
  const auto axis = [&m](size_t i, double fromLow, double fromHigh, double toLow, double toHigh) {
    constexpr double kSliver = 1.0 / 1024;
    const auto width = [](double low, double high) { return high == low ? kSliver : high - low; };
    m[i][i] = width(toLow, toHigh) / width(fromLow, fromHigh);
    m[kW][i] = toLow - fromLow * m[i][i];
  };
  axis(kX, from.xmin, from.xmax, to.xmin, to.xmax);
  axis(kY, from.ymin, from.ymax, to.ymin, to.ymax);
  axis(kZ, from.zmin, from.zmax, to.zmin, to.zmax);
  return m;
}

// The viewport with its bounds in the order of the window's: depth always runs against view z.
Vek_bounds_d3d orientedViewport(const vek::ViewSettings& settings) {
  Vek_bounds_d3d box = settings.viewport;
  if (settings.yUp) std::swap(box.ymin, box.ymax);
  std::swap(box.zmin, box.zmax);
  return box;
}

Matrix windowToDevice(const vek::ViewSettings& settings) {
  return boxMap(settings.window, orientedViewport(settings));
}

// `toView` is M V, given apart for the systems in which it is simpler than the product.
void evaluateCommon(vek::CommonTransforms& system, const vek::ViewSettings& settings,
                    const Matrix& model, const Matrix& view, const Matrix& toView, bool onDevice,
                    int dimension) {
  system.model.set(model, dimension);
  system.view.set(view, dimension);
  system.vm.set(toView, dimension);
  system.cvm.set(toView * boxMap(settings.window, kCube), dimension);
  system.dvm.set(onDevice ? Matrix{} : toView * windowToDevice(settings), dimension);
  system.dcInv.set(boxMap(kCube, orientedViewport(settings)), dimension);
  system.annotPlace.set(inverse(system.dvm.matrix()), dimension);
  system.valid = true;
}

// One column of a matrix, as the function p . linear + offset of a point p.
struct Column {
  Vek_pt_d3d linear;
  double offset = 0;

  Column(const Matrix& m, size_t j) : linear{m[kX][j], m[kY][j], m[kZ][j]}, offset(m[kW][j]) {}
};

struct Factors {
  Matrix e, q, g;
  double homogeneousScale = 1;  // V = homogeneousScale E Q G
};

void setAxis(Matrix& rigid, size_t j, Vek_pt_d3d axis, double offset) {
  rigid[kX][j] = axis.x;
  rigid[kY][j] = axis.y;
  rigid[kZ][j] = axis.z;
  rigid[kW][j] = offset;
}

// With r the axes of E and k the homogeneous scale, the columns of V are
//   z = k sz (rz, ez)        w = k (q rz, 1 + q ez)
//   x = k sx (rx + q1 rz, ex + q1 ez) + tx w, and y alike,
// where q is 0 in a parallel view, and q1 is 0 in a perspective one.
std::optional<Factors> split(const Matrix& view) {
  using vek::dot;
  const Column z(view, kZ), w(view, kW);
  const bool parallel = dot(w.linear, w.linear) == 0;
  const Vek_pt_d3d rz = vek::normalized(parallel ? z.linear : -w.linear);
  const double ksz = dot(z.linear, rz), kq = dot(w.linear, rz), ez = z.offset / ksz;
  const double k = w.offset - kq * ez;
  if (!(k > 0) || !(vek::length(z.linear - rz * ksz) < kSplitTolerance * std::abs(ksz))) return {};

  Factors factors{.e{}, .q{}, .g{}, .homogeneousScale = k};
  setAxis(factors.e, kZ, rz, ez);
  factors.g[kZ][kZ] = ksz / k;
  factors.q[kZ][kW] = kq / k;

  // ry completes a right-handed frame, so a mirrored view has a negative sy.
  const Column x(view, kX);
  const Vek_pt_d3d rx = vek::normalized(x.linear - rz * dot(x.linear, rz));
  for (const size_t j : {kX, kY}) {
    const Column column(view, j);
    const Vek_pt_d3d axis = j == kX ? rx : vek::cross(rz, rx);
    const double ks = dot(column.linear, axis), alongZ = dot(column.linear, rz);
    const Vek_pt_d3d rest = column.linear - axis * ks - rz * alongZ;
    if (!(vek::length(rest) < kSplitTolerance * std::abs(ks))) return {};

    const double shift = parallel ? (column.offset - alongZ * ez) / k : alongZ / kq;
    setAxis(factors.e, j, axis, parallel ? 0 : (column.offset - shift * w.offset) / ks);
    factors.q[kZ][j] = parallel ? alongZ / ks : 0;
    factors.g[j][j] = ks / k;
    factors.g[kW][j] = shift;
  }
  return factors;
}

Matrix dividedBy(Matrix m, double divisor) {
  for (Row& row : m.rows) {
    for (double& element : row) element /= divisor;
  }
  return m;
}

// The point that maps to x = y = w = 0; in a parallel view, the direction that maps to -z.
Vek_pt_d3d eyeOf(const Matrix& fromView, bool parallel) {
  const Row eye = Row{0, 0, -1, 0} * fromView;
  const Vek_pt_d3d xyz{eye[kX], eye[kY], eye[kZ]};
  return parallel ? vek::normalized(xyz) : xyz * (1 / eye[kW]);
}

// A plane is a column vector, and goes from world to model coordinates by M from the left.
Veki_plane inModelCoordinates(const Veki_plane& plane, const Matrix& model) {
  const Row column{plane.normal.x, plane.normal.y, plane.normal.z,
                   -vek::dot(plane.normal, plane.point)};
  const auto row = [&](size_t i) {
    return std::inner_product(column.begin(), column.end(), model[i].begin(), 0.0);
  };
  const Vek_pt_d3d normal{row(kX), row(kY), row(kZ)};
  const double square = vek::dot(normal, normal);
  return {square > 0 ? normal * (-row(kW) / square) : Vek_pt_d3d{}, normal};
}

}  // namespace

vek::ViewSettings& VekViewGrp2dItf::change() {
  for (auto& system : systems_) system.valid = false;
  return settings_;
}

void VekViewGrp2dItf::evaluate(vek::CommonTransforms& system) const {
  const Vek_coord_sys_2d which = viewCache.curCoordSys();
  const bool onDevice = which == Vek_coord_sys_2d::Device;
  VekTransform model, view;  // they flatten the matrices
  if (which == Vek_coord_sys_2d::Model) {
    model.set(settings_.model, 2);
    view.set(settings_.view, 2);
  } else if (onDevice) {
    view.set(inverse(windowToDevice(settings_)), 2);
  }
  evaluateCommon(system, settings_, model.matrix(), view.matrix(), model.matrix() * view.matrix(),
                 onDevice, 2);
}

vek::ViewSettings& VekViewGrp3dItf::change() {
  for (auto& system : systems_) system.valid = false;
  changeFlags |= kViewChanged;
  changeWords_ = {~0u, ~0u, ~0u};
  ++revision_;
  return settings_;
}

void VekViewGrp3dItf::evaluate(Transforms& system) const {
  const Vek_coord_sys_3d which = viewCache.curCoordSys();
  const bool onDevice = which == Vek_coord_sys_3d::Device;
  const bool inLighting = which == Vek_coord_sys_3d::Lighting;
  const bool inWorld = which == Vek_coord_sys_3d::Model || inLighting;

  Matrix view = inWorld ? settings_.view : onDevice ? inverse(windowToDevice(settings_)) : Matrix{};
  const std::optional<Factors> found = split(view);
  const Factors factors = found.value_or(Factors{});
  view = dividedBy(view, factors.homogeneousScale);
  const Matrix model = inLighting ? inverse(factors.e) : inWorld ? settings_.model : Matrix{};
  const Matrix lightingToView = found ? factors.q * factors.g : view;
  evaluateCommon(system, settings_, model, view, inLighting ? lightingToView : model * view,
                 onDevice, 3);

  system.canonical = found.has_value();
  system.parallel = view[kX][kW] == 0 && view[kY][kW] == 0 && view[kZ][kW] == 0;
  system.e.set(factors.e, 3);
  system.q.set(factors.q, 3);
  system.g.set(factors.g, 3);
  system.em.set(inLighting ? Matrix{} : model * factors.e, 3);
  system.emInv.set(inverse(system.em.matrix()), 3);
  system.cvmInv.set(inverse(system.cvm.matrix()), 3);
  system.cgqInv.set(inverse(lightingToView * boxMap(settings_.window, kCube)), 3);

  const Matrix size = windowToDevice(settings_);
  system.annotSize.set(vek::scale(size[kX][kX], size[kY][kY], size[kZ][kZ]), 3);

  const Matrix viewToLighting = inverse(lightingToView);
  system.lcEye = eyeOf(viewToLighting, system.parallel);
  system.mcEye = eyeOf(viewToLighting * system.emInv.matrix(), system.parallel);
  for (size_t i = 0; i < system.planes.size(); ++i) {
    system.planes[i] =
        inWorld ? inModelCoordinates(settings_.modelClipPlanes[i], model) : Veki_plane{};
  }
}

uint32_t VekViewGrp3dItf::getClipPlaneMask() const {
  using namespace vek::clip_plane;
  const uint32_t planes = context_.viewClipPlanes;
  return kSides | (planes & kZmax ? kZmin : 0) | (planes & kZmin ? kZmax : 0);
}

const VekViewConcern3d* VekViewGrp3dItf::createViewConcern(const Veki_view_flag_3d& flag) {
  concern_ = flag;
  return &concern_;
}

bool VekViewGrp3dItf::takeChanges(const VekViewConcern3d& concern) {
  if (std::exchange(viewCache.coordSysChangeFlag, false)) changeWords_ = {~0u, ~0u, ~0u};
  const auto take = [](uint32_t& word, uint32_t mask) {
    return std::exchange(word, word & ~mask) & mask;
  };
  return take(changeWords_.view, concern.view) | take(changeWords_.clip, concern.clip) |
         take(changeWords_.model, concern.model);
}

std::span<const Veki_plane> VekViewGrp3dItf::activeModelClipPlanes() {
  return {getModelClipPlanes(), std::min(context_.modelClipPlaneCount, vek::kMaxModelClipPlanes)};
}
