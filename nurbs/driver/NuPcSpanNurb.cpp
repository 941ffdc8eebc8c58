// Checking and compiling a displayed curve, and walking its pieces at each display.
#include "nurbs/driver/NuPcSpanNurb.h"

#include "nurbs/core/NuCtrlP1Arr.h"
#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NuWireFrame.h"

namespace {

using Error = Vek_nu_error_enum;
using Mode = Vek_nu_gcache_mode;

VekNuWireFrame& wireFrame() { return *VekNuGlobal::primitive->wire_frame; }

}  // namespace

VekNuPcSpanNurb::VekNuPcSpanNurb(Mode mode, VekNuWireGcache* gcache, int order,
                                 const VekNuPointArr& points, const VekFloatArr& raw_knots,
                                 float umin, float umax)
    : VekNuPcSpan(order, &points, raw_knots, umin, umax) {
  // The caches go to pieces, so these must exist first. The status is kept per curve because the
  // error object is shared, and later displays consult status_ alone.
  if (build(raw_knots)) hand_out_caches(mode, gcache);
  status_ = VekNuGlobal::error->status;
  VekNuGlobal::error->init_tessellation();
}

VekNuPcSpanNurb::~VekNuPcSpanNurb() = default;

// Each stage relies on the one before, hence the abort tests between them. This runs inside the
// constructor, so the virtual calls reach this class's versions and not those of a class derived
// from it.
bool VekNuPcSpanNurb::build(const VekFloatArr& raw_knots) {
  VekNuKnotArr::check_non_dec(raw_knots, Error::CurveKnotSequence);
  if (VekNuGlobal::aborted()) return false;
  check_input();
  if (VekNuGlobal::aborted()) return false;
  set_up_pieces();
  // Happens, for example, when umin lies at the upper end of the valid range.
  if (pieces.empty()) {
    VekNuGlobal::error->error(Error::CurveKnotSequence, "VekNuPcSpanNurb::VekNuPcSpanNurb");
  }
  if (VekNuGlobal::aborted()) return false;
  // set_up_pieces left null entries. piece() casts without a check, so every entry has to be a
  // VekNuSpanNurb.
  for (auto& slot : pieces) slot = std::make_unique<VekNuSpanNurb>();
  compile();
  return true;
}

void VekNuPcSpanNurb::check_input() {
  constexpr const char* kFunction = "VekNuPcSpanNurb::check_input";
  check_order(order, points->count, knots.sum_multiplicities(), Error::CurveTooFewPoints,
              Error::CurveKnotCount);
  check_param_range(Error::CurveRange);
  points->check_sign_weights(Error::CurveWeight);
  if (order < 1) VekNuGlobal::error->error(Error::CurveOrderTooLow, kFunction);
  // The extraction works in a window of kMaxOrder points, so a higher order must not get as far as
  // compile.
  if (order > kMaxOrder) {
    VekNuGlobal::error->error(points->rat ? Error::CurveRatOrderTooHigh : Error::CurveOrderTooHigh,
                              kFunction);
  }
}

void VekNuPcSpanNurb::compile() {
  // Cuts the end pieces to the range first, so that the derivative bounds below are those of the
  // parts that are kept.
  VekNuPcSpan::compile();
  for (int i = 0; i < num_pieces(); ++i) {
    piece(i).compile();
    if (VekNuGlobal::aborted()) return;
    // With knots 0, 1, 2, umin 0.5 and umax 2, the pieces cover 0.5 to 1 and 1 to 2.
    const bool cut_at_start = i == 0 && !umin_at_knot;
    const bool cut_at_end = i == num_pieces() - 1 && !umax_at_knot;
    piece(i).set_xform(cut_at_start ? umin : knots[range.first - 1 + i].value,
                       cut_at_end ? umax : knots[range.first + i].value);
  }
}

void VekNuPcSpanNurb::hand_out_caches(Mode mode, VekNuWireGcache* whole) {
  for (int i = 0; i < num_pieces(); ++i) {
    if (mode == Mode::Whole) {
      piece(i).wire_gcache = whole;
    } else if (mode == Mode::PerPiece) {
      // The piece holds a plain pointer, and piece_caches_ owns the cache. Growth of the vector
      // moves the owners and not the caches, so earlier pointers stay valid.
      piece(i).wire_gcache = piece_caches_.emplace_back(wireFrame().new_gcache(true)).get();
    }
  }
}

// The transformed bases are shared by all curves and are gone when the library closes, so the
// pieces borrow them afresh at each display.
void VekNuPcSpanNurb::tessellate(Mode mode, VekNuWireGcache* gcache) {
  static swp::Scratch<VekNuCtrlP1Arr> transformed;
  if (status_ == VekNuError::Status::Error) return;
  const bool is_3d = VekNuGlobal::context->is_3d();
  VekNuGlobal::init_tessellation();
  if (gcache) gcache->init(pieces.size());
  transformed->set_curve_surf_dim(false, num_pieces(), 1);

  const VekNuSpanNurb* previous = nullptr;
  for (int i = 0; i < num_pieces(); ++i) {
    VekNuSpanNurb& span = piece(i);
    span.lc_basis = &transformed->first<VekNuBasisUniBez>(i);
    span.clip_basis = &transformed->second<VekNuBasisUniBez>(i);
    // Must come before the pipeline's result is stored, as it reads whether the last display
    // dropped the piece.
    span.init_tess_changed();
    int steps = 0;
    const bool dropped =
        is_3d ? span.pipeline(steps, previous, mode) : span.pipeline2d(steps, previous, mode);
    span.set_num_steps(steps, dropped);
    span.tessellate(is_3d, mode);
    // After a jump the next piece does not start at this one's end, so it may not copy that point.
    previous = span.break_after ? nullptr : &span;
  }

  // Whole mode requires a cache from the caller. In PerPiece mode the pieces have already drawn
  // from their own caches, which leaves nothing to flush.
  if (mode == Mode::Whole) {
    gcache->done();
  } else if (mode != Mode::PerPiece) {
    wireFrame().flush();
  }
}

VekNuCurveGcache::VekNuCurveGcache(Vek_gcache_nurbs_mode mode, int order,
                                   const VekNuPointArr& points, const VekFloatArr& raw_knots,
                                   float umin, float umax, bool keep)
    : mode_(keep ? static_cast<Mode>(mode) : Mode::Once) {
  // Created before the curve, whose pieces may borrow it.
  if (swp::inModelCoordinates(mode_)) wire_gcache_ = wireFrame().new_gcache(mode_ == Mode::Whole);
  curve_ = std::make_unique<VekNuPcSpanNurb>(mode_, wire_gcache_.get(), order, points, raw_knots,
                                             umin, umax);
  // The polyline is complete after this one pass, so the curve is released and later displays
  // replay the cache.
  if (mode_ == Mode::Whole) {
    curve_->tessellate(mode_, wire_gcache_.get());
    curve_.reset();
  }
}

void VekNuCurveGcache::tessellate() {
  if (mode_ == Mode::Whole) {
    wire_gcache_->tessellate(swp::patch_flag::kUntested);
  } else {
    curve_->tessellate(mode_, wire_gcache_.get());
  }
}
