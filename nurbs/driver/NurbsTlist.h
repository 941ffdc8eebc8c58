// The triangle generator's output: strips packed into flagged triangle lists.
//
// Vertices gather across strips and patches until the buffer is full, the patch flags change or the
// surface ends. A strip is never cut: an open one moves on into the next batch.
#pragma once

#include <vector>

#include "nurbs/driver/NuGenTriStrip.h"
#include "nurbs/driver/NurbsVertex.h"

class VekSwpNurbsTlist final : public VekNuGenTriStrip, public VekSwpNurbsSurfOutput {
 public:
  VekSwpNurbsTlist();

  void init(bool orientation) override;
  void send(Vek_nu_gts_op side, const VekNuOutPoint& point, const Vek_pt_f2d& parameters,
            Vek_nu_edge_flag along, Vek_nu_edge_flag across) override;
  void submit() override;
  void flush() override;
  void discard() override { buffered_ = strip_length_ = 0; }
  std::unique_ptr<VekNuTriGcache> new_gcache(bool owns_points) override;

 private:
  uint32_t continuation_bits(Vek_nu_gts_op side) const;
  void make_room();
  void deliver(size_t count);

  std::vector<std::byte> buffer_;
  Vek_pt_type layout_;
  size_t vertex_size_ = 0;
  size_t capacity_ = 0;  // in vertices, like the next two
  size_t buffered_ = 0;
  size_t strip_length_ = 0;
  int batch_patch_flags_ = 0;

  // Of the open strip.
  uint32_t allowed_flags_ = 0;
  Vek_nu_gts_op forward_start_ = Vek_nu_gts_op::None;  // from this side it winds as it is stored
  Vek_nu_gts_op previous_side_ = Vek_nu_gts_op::None;
  Vek_nu_gts_op side_before_ = Vek_nu_gts_op::None;
};
