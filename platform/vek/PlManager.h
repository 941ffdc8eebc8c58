// The polyline manager: lists of points that it owns, presented as one multi-polyline.
#pragma once

#include "vek/Geometry.h"
#include "vek/OwnedLists.h"

class VekPlManager {
 public:
  void reset(Vek_pt_type type) { lists.reset(type); }

  // Good until something is added. The record has no bounding box.
  Vek_pt_list_list* get_pll() {
    record_ = {nullptr, lists.size(), lists.lists().data()};
    return &record_;
  }

  // The box around all points, which are floats without w.
  Vek_bbox* get_pll_bbox();

  vek::OwnedLists lists;

 private:
  Vek_pt_list_list record_;
  Vek_bbox bbox_;
};
