// Compiling a surface, and placing its iso lines.
//
// A fault in the trimming costs only the trimming: the surface is then drawn whole. A fault in the
// surface itself is final, whatever is recovered from after it.
#include "nurbs/patch/NuPcPatch.h"

#include <algorithm>

#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuTessGcache.h"
#include "nurbs/patch/NuBorder.h"
#include "nurbs/patch/NuInPcPatch.h"
#include "nurbs/trim/NuTrimPatch.h"
#include "nurbs/trim/NuTrimPcPatch.h"

namespace {

using enum Vek_nu_border_tp;
using Error = Vek_nu_error_enum;

constexpr int kMaxTrimmedOrder = 9;
// How nearly two borders must coincide for the surface to close, as a part of a patch's extent.
constexpr double kWrapTolerance = 1e-6;
// A line that lies this part of a spacing before a patch still counts as on its border.
constexpr float kIsoLineSlack = 2e-5f;

void dropTrimming(Error code, const char* function) {
  VekNuGlobal::error->error(code, function);
  VekNuGlobal::error->recover(Vek_nu_warning_enum::TrimmingDropped);
}

// Afterwards patch i lies between entries i and i + 1.
void keepRange(VekNuKnotArr& knots, VekNuPieceRange range) {
  std::shift_left(knots.begin(), knots.end(), range.first - 1);
  knots.set_dim(range.count() + 1);
}

bool bordersCoincide(const VekNuCtrlCompile& first, const VekNuCtrlCompile& last,
                     Vek_nu_uv_dir along) {
  const float tolerance = static_cast<float>(kWrapTolerance * std::min(first.extent, last.extent));
  const auto point = [](const VekNuBasisBiBez& net, Vek_nu_border_tp border, int k) {
    return net.point(swp::borderPointIndex(border, k, net.dim1, net.dim2));
  };
  for (int k = 0; k < first.mc_net.order(along); ++k) {
    if (!point(first.mc_net, swp::lowBorderAlong(along), k)
             .is_equal(point(last.mc_net, swp::highBorderAlong(along), k), tolerance)) {
      return false;
    }
  }
  return true;
}

struct IsoLines {
  float spacing = 0;
  float first = 0;
};

// `count` lines over [0, 1], both ends included.
IsoLines evenLines(int count) { return {swp::stepOf(std::max(count, 2) - 1), 0}; }

// The lines of the whole surface, in the parameters of the patch that starts at knot `index`.
IsoLines inPatch(IsoLines lines, const VekNuKnotArr& knots, int index) {
  const double start = knots[index].value;
  const double scale = 1 / (knots[index + 1].value - start);
  const double first = lines.spacing * std::trunc(start / lines.spacing - kIsoLineSlack + 1);
  return {static_cast<float>(lines.spacing * scale), static_cast<float>((first - start) * scale)};
}

}  // namespace

VekNuPcPatch::VekNuPcPatch(Vek_nu_gcache_mode mode, VekNuTessGcache* gcache, int order_u,
                           int order_v, const VekNuPointArr* ctrl_pts,
                           const VekFloatArr* raw_u_knots, const VekFloatArr* raw_v_knots,
                           VekNuTrimLoopList* loops, const VekNuSurfPrim* surface_hint)
    : gcache_mode(mode) {
  if (loops && VekNuGlobal::aborted()) {
    loops = nullptr;
    dropTrimming(Error::TrimmingFailed, "VekNuPcPatch::VekNuPcPatch");
  }
  const bool sound =
      take_input(order_u, order_v, *ctrl_pts, *raw_u_knots, *raw_v_knots, loops, surface_hint);
  if (sound) VekNuPcPatch::compile();
  if (sound && !VekNuGlobal::aborted()) hand_out_caches(gcache);
  input.reset();
  trim_pc_patch.reset();

  status = sound ? VekNuGlobal::error->status : VekNuError::Status::Error;
  VekNuGlobal::error->init_tessellation();
}

VekNuPcPatch::~VekNuPcPatch() = default;

bool VekNuPcPatch::take_input(int order_u, int order_v, const VekNuPointArr& ctrl_pts,
                              const VekFloatArr& raw_u_knots, const VekFloatArr& raw_v_knots,
                              VekNuTrimLoopList* loops, const VekNuSurfPrim* surface_hint) {
  VekNuKnotArr::check_non_dec(raw_u_knots, Error::SurfKnotSequence);
  VekNuKnotArr::check_non_dec(raw_v_knots, Error::SurfKnotSequence);
  if (VekNuGlobal::aborted()) return false;

  u_knots = std::make_unique<VekNuKnotArr>(raw_u_knots);
  v_knots = std::make_unique<VekNuKnotArr>(raw_v_knots);
  if (surface_hint && surface_hint->is_valid()) hint = surface_hint->new_copy();
  input = std::make_unique<VekNuInPcPatch>(order_u, order_v, &ctrl_pts, u_knots.get(),
                                           v_knots.get(), hint.get());
  const bool sound = !VekNuGlobal::aborted();

  if (loops && std::max(order_u, order_v) > kMaxTrimmedOrder) {
    dropTrimming(Error::SurfOrderTooHigh, "VekNuGlobal::set_curr_piecepatch");
  } else if (loops) {
    trim_pc_patch = std::make_unique<VekNuTrimPcPatch>(loops);
  }
  return sound;
}

void VekNuPcPatch::compile() {
  input->compile(&patches);
  if (VekNuGlobal::aborted()) return;

  keepRange(*u_knots, input->range_u);
  keepRange(*v_knots, input->range_v);
  for (const auto [i, j] : patches.places()) {
    patches(i, j).param->set_xform((*u_knots)[i].value, (*u_knots)[i + 1].value,
                                   (*v_knots)[j].value, (*v_knots)[j + 1].value);
  }
  compile_trimming();
  check_wraparound();
  compile_complete();
  for (VekNuPatch& patch : patches) patch.compile_free();
}

void VekNuPcPatch::compile_trimming() {
  if (!trim_pc_patch) return;
  trim_pc_patch->compile(u_knots.get(), v_knots.get(), &patches);
  trimmed = !VekNuGlobal::aborted();
  if (trimmed) return;
  dropTrimming(Error::TrimmingFailed, "VekNuPcPatch::compile");
  for (VekNuPatch& patch : patches) patch.drop_trimming();
}

void VekNuPcPatch::check_wraparound() {
  wrap_u = closes_along(Vek_nu_uv_dir::U);
  wrap_v = closes_along(Vek_nu_uv_dir::V);
}

bool VekNuPcPatch::closes_along(Vek_nu_uv_dir dir) {
  const Vek_nu_uv_dir seam = swp::across(dir);
  for (int k = 0; k < patches.size(seam); ++k) {
    if (!bordersCoincide(patches.along(dir, 0, k).ctrl->compiled,
                         patches.along(dir, patches.size(dir) - 1, k).ctrl->compiled, seam)) {
      return false;
    }
  }
  return true;
}

// The edge flags of a block of patches. A trimmed surface is bounded by its loops alone.
swp::PerBorder<Vek_nu_edge_flag> VekNuPcPatch::boundary_edges(int i0, int j0, int i1,
                                                              int j1) const {
  const auto edge = [&](bool outermost) {
    return outermost && !trimmed ? Vek_nu_edge_flag::Visible : Vek_nu_edge_flag::None;
  };
  swp::PerBorder<Vek_nu_edge_flag> edges;
  edges[UMin] = edge(i0 == 0);
  edges[UMax] = edge(i1 == patches.dim1 - 1);
  edges[VMin] = edge(j0 == 0);
  edges[VMax] = edge(j1 == patches.dim2 - 1);
  return edges;
}

// A degenerate patch goes the way of a trimmed one, which can cut a strip off it; a trimmed patch
// that lost nothing goes the quicker way.
void VekNuPcPatch::compile_complete() {
  for (const auto [i, j] : patches.places()) {
    VekNuPatch& patch = patches(i, j);
    swp::PerBorder<Vek_nu_edge_flag> edges = boundary_edges(i, j, i, j);
    if (patch.is_trimmed()) {
      if (patch.trim->is_complete_tvregion(edges)) patch.make_complete(edges);
    } else if (patch.exists()) {
      patch.ctrl->degen ? patch.make_trimmed(edges) : patch.param->set_border_edges(edges);
    }
  }
}

void VekNuPcPatch::hand_out_caches(VekNuTessGcache* whole) {
  for (VekNuPatch& patch : patches) {
    if (!patch.exists()) continue;
    patch.tess_gcache =
        gcache_mode == Vek_nu_gcache_mode::PerPiece
            ? patch_caches_.emplace_back(std::make_unique<VekNuTessGcache>(true)).get()
            : whole;
  }
}

void VekNuPcPatch::set_iso_param(const Vek_nu_iso_param* request) {
  const auto wanted = request ? std::optional(*request) : std::nullopt;
  const bool changed = std::exchange(iso_param, wanted) != wanted;
  for (const auto [i, j] : patches.places()) {
    if (!patches(i, j).exists()) continue;
    patches(i, j).param->tess_changed = changed;
    if (changed) place_iso_lines(i, j);
  }
}

void VekNuPcPatch::place_iso_lines(int i, int j) {
  VekNuStickyLines& sticky = patches(i, j).param->sticky;
  if (!iso_param) return sticky.set_exists(false);

  IsoLines u = evenLines(iso_param->num_u), v = evenLines(iso_param->num_v);
  if (iso_param->type == Vek_nu_iso_placement::OverSurface) {
    u = inPatch(u, *u_knots, i);
    v = inPatch(v, *v_knots, j);
  } else if (iso_param->type != Vek_nu_iso_placement::PerPatch) {
    return;
  }
  sticky.set_data(u.spacing, u.first, v.spacing, v.first);
}
