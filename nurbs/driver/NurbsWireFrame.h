// The polyline generator's output: batches of whole polylines.
//
// A batch ends when its buffer or its table of lists is full, or when the patch flags change.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "nurbs/driver/NuWireFrame.h"
#include "vek/Nurbs.h"

class VekSwpNurbsMpl final : public VekNuWireFrame {
 public:
  VekSwpNurbsMpl();

  void init(int count) override;
  void send(const VekNuOutPoint& point) override;
  void send_array(int count, const Vek_pt_f3d* points, const float* parameters,
                  VekNuWireGcache* cache) override;
  void send_array2d(int count, const Vek_pt_f2d* points, VekNuWireGcache* cache) override;
  void flush() override;
  void discard() override;
  std::unique_ptr<VekNuWireGcache> new_gcache(bool owns_points) override;

  // Of the curve in progress, or null. The entry object sets it before every display.
  static const Vek_curve_color_spline* color_spline;

 private:
  static constexpr size_t kBufferBytes = 20000;
  static constexpr size_t kMaxPolylines = 100;

  // The batch's next polyline, for the caller to fill.
  template <class Point>
  std::span<Point> open_polyline(size_t count);
  template <class Point>
  void send_plain(std::span<const Point> points, VekNuWireGcache* cache);

  std::vector<std::byte> buffer_;
  std::array<Vek_pt_list, kMaxPolylines> polylines_;
  size_t num_polylines_ = 0;
  size_t num_points_ = 0;
  int batch_patch_flags_ = 0;
  std::span<Vek_pt_f3d> unfilled_;  // of the polyline that `init` opened
};
