// Turning a strip's sides into the flag words of a triangle list, and batching the result.
#include "nurbs/driver/NurbsTlist.h"

#include "nurbs/driver/NuContext.h"
#include "nurbs/driver/NuGlobal.h"
#include "nurbs/driver/NurbsGcache.h"
#include "nurbs/driver/NurbsHandOver.h"

namespace vertex_flag = vek::vertex_flag;

VekSwpNurbsTlist::VekSwpNurbsTlist() : buffer_(swp::kSurfaceBufferBytes) {}

std::unique_ptr<VekNuTriGcache> VekSwpNurbsTlist::new_gcache(bool owns_points) {
  return std::make_unique<VekNurbsTriGcache>(owns_points);
}

void VekSwpNurbsTlist::init(bool orientation) {
  if (batch_patch_flags_ != patch_flags) {
    // The waiting triangles belong to the old patch flags, so they leave before the new flags are
    // noted. This also empties the buffer, which lets the layout be read afresh below.
    flush();
    batch_patch_flags_ = patch_flags;
  }
  // One batch has one layout and vertex size, so these may change only while nothing is waiting.
  if (buffered_ == 0) {
    layout_ = vertex_layout();
    vertex_size_ = swp::nurbsPtTypeSize(layout_);
  }
  capacity_ = swp::kSurfaceBufferBytes / vertex_size_;
  forward_start_ = orientation ? Vek_nu_gts_op::Side1 : Vek_nu_gts_op::Side0;
  constexpr uint32_t kDrawnEdges = vertex_flag::kEdge | vertex_flag::kFarEdge;
  allowed_flags_ = VekNuGlobal::context->do_edges() ? ~0u : ~kDrawnEdges;
}

void VekSwpNurbsTlist::send(Vek_nu_gts_op side, const VekNuOutPoint& point,
                            const Vek_pt_f2d& parameters, Vek_nu_edge_flag along,
                            Vek_nu_edge_flag across) {
  if (buffered_ >= capacity_) [[unlikely]] {
    make_room();
  }
  // A vertex on the same side as the one before is joined to it along that side; a change of side
  // joins them across the strip. The two edge flags therefore trade places.
  const uint32_t edges =
      side == previous_side_ ? swp::edgeBits(along, across) : swp::edgeBits(across, along);
  // The continuation bits depend on the vertices already sent, so the sides and the length are
  // updated only after packing.
  pack(layout_, point, &parameters, (edges & allowed_flags_) | continuation_bits(side),
       &buffer_[buffered_ * vertex_size_]);
  side_before_ = std::exchange(previous_side_, side);
  ++buffered_;
  ++strip_length_;
}

// After two vertices of one side, the other side's latest lies further back: it is a star's hub.
uint32_t VekSwpNurbsTlist::continuation_bits(Vek_nu_gts_op side) const {
  // A strip's first three vertices carry kRestart. After sides 0, 1, 0 the fourth gets kStrip;
  // after 0, 1, 1 it gets kStar, whichever side it is on itself.
  if (strip_length_ >= 3) {
    return previous_side_ == side_before_ ? vertex_flag::kStar : vertex_flag::kStrip;
  }
  const bool reversed = strip_length_ == 0 && side != forward_start_;
  return vertex_flag::kRestart | (reversed ? vertex_flag::kReversed : 0);
}

void VekSwpNurbsTlist::submit() {
  // Fewer than three vertices make no triangle, so they are taken back: with 12 waiting and a
  // strip of 2, the next strip starts at 10.
  if (strip_length_ < 3) buffered_ -= strip_length_;
  strip_length_ = 0;
}

void VekSwpNurbsTlist::flush() {
  const size_t count = buffered_;
  // Clears only the counters; the bytes stay in place for the delivery.
  discard();
  deliver(count);
}

// Sends the finished strips. A strip that fills the buffer by itself gets a larger one.
void VekSwpNurbsTlist::make_room() {
  // With 100 waiting and 30 in the open strip, 70 go out and 30 move to the front. If the open
  // strip holds all 100, nothing goes out and the capacity doubles to 200.
  const size_t finished = buffered_ - strip_length_;
  deliver(finished);
  std::memmove(buffer_.data(), buffer_.data() + finished * vertex_size_,
               strip_length_ * vertex_size_);
  buffered_ = strip_length_;
  if (buffered_ < capacity_) return;
  buffer_.resize(std::max(buffer_.size(), swp::bytesOfPoints(layout_, 2 * capacity_)));
  capacity_ *= 2;
}

void VekSwpNurbsTlist::deliver(size_t count) {
  if (count < 3) return;
  Vek_pt_list triangles = swp::outputList(layout_, count, buffer_.data());
  if (!gcache) return swp::drawTriangles(triangles, in_lc);
  // Declared outside the call because the textured list may refer to it while the cache copies the
  // points.
  vek::OwnedLists textured;
  static_cast<VekNurbsTriGcache*>(gcache)->add_tess(
      texture_on ? swp::withVertexTextures(triangles, textured) : triangles);
}
