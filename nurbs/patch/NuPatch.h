// One Bezier patch of a compiled surface, the grid of them, and the splitting of a patch that is
// too near the eye for one grid of points.
//
// A patch ties together its control, parametric and trimmed parts, which all point back at it, so
// it never moves. Children exist only within one display.
#pragma once

#include <array>
#include <iterator>
#include <memory>

#include "nurbs/core/Arr.h"
#include "nurbs/patch/NuCtrlPatch.h"
#include "nurbs/patch/NuParamPatch.h"

class VekNuTessGcache;
class VekNuTrimPatch;

class VekNuSubPatch {
 public:
  VekNuSubPatch(VekNuPatch* owner, bool top_level);
  ~VekNuSubPatch();

  // At depth 0, splits a patch of the grid. Deeper, sizes a child and splits it again if need be.
  void subdivide(VekNuPatch* patch, int depth);
  void set_subpatches(VekNuPatch* patch, int depth);
  void tessellate();
  // Deletes the children, and gives a patch of the grid its own border lists back.
  void reset();
  void delete_children() noexcept;

  VekNuPatch* owner;
  // Low u and low v, low u and high v, high u and high v, high u and low v.
  std::array<std::unique_ptr<VekNuPatch>, 4> children;
  bool has_children = false;  // until reset, the border lists are theirs
  bool top_level;             // the owner is a patch of the grid
};

class VekNuPatch {
 public:
  VekNuPatch();
  // A child in a subdivision.
  explicit VekNuPatch(const VekNuPatch* parent);
  VekNuPatch(const VekNuPatch&) = delete;
  VekNuPatch& operator=(const VekNuPatch&) = delete;
  virtual ~VekNuPatch();

  // A patch that becomes trimmed gets its trimmed part.
  void set_type(Vek_nu_patch_tp new_type);
  // Turn a complete patch into one trimmed region, and a trimmed patch into a complete one.
  void make_trimmed(const swp::PerBorder<Vek_nu_edge_flag>& edges);
  void make_complete(const swp::PerBorder<Vek_nu_edge_flag>& edges);
  // Makes the patch complete, whatever trimming had made of it.
  void drop_trimming();
  // Drops what drawing does not need: of a patch that was trimmed away, all its parts.
  void compile_free();

  // The second phase of a display.
  void tessellate();
  // Directs the generators for output that must not go into the patch's own cache.
  void bypass_own_cache();

  bool exists() const { return type != Vek_nu_patch_tp::None; }
  bool is_trimmed() const { return type == Vek_nu_patch_tp::Trimmed; }

  VekNuSubPatch sub;
  std::unique_ptr<VekNuCtrlPatch> ctrl;
  std::unique_ptr<VekNuParamPatch> param;
  std::unique_ptr<VekNuTrimPatch> trim;
  VekNuTessGcache* tess_gcache = nullptr;  // its own, the whole surface's, or none
  Vek_nu_patch_tp type = Vek_nu_patch_tp::Complete;

 private:
  explicit VekNuPatch(bool top_level);

  void draw();
  void draw_through_cache(bool up_to_date);

  bool cache_is_current_ = false;  // the last display recorded or replayed the patch's own cache
};

// Patch (i, j), with i along u, is element i * dim2 + j.
class VekNuPatchArr : public VekArr {
 public:
  struct Place {
    int i = 0, j = 0;
  };
  // Every place of the grid in order; a range that is its own iterator.
  struct Places {
    Place at;
    int nu = 0, nv = 0;

    Places begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }
    Place operator*() const { return at; }
    void operator++() { at = at.j + 1 < nv ? Place{at.i, at.j + 1} : Place{at.i + 1, 0}; }
    bool operator==(std::default_sentinel_t) const { return at.i == nu; }
  };

  VekNuPatchArr() : VekArr(sizeof(VekNuPatch)) {}

  // Replaces the patches with new ones.
  void set_dim(int nu, int nv);

  VekNuPatch* begin() { return patches_.get(); }
  VekNuPatch* end() { return begin() + count; }
  VekNuPatch& operator[](int index) {
    assert(index >= 0 && index < count);
    return begin()[index];
  }
  VekNuPatch& operator()(int i, int j) { return (*this)[i * dim2 + j]; }
  Places places() const { return {{}, dim1, dim2}; }

  // By the index in one direction, and the index across it.
  int size(Vek_nu_uv_dir dir) const { return dir == Vek_nu_uv_dir::U ? dim1 : dim2; }
  VekNuPatch& along(Vek_nu_uv_dir dir, int index, int across) {
    return dir == Vek_nu_uv_dir::U ? (*this)(index, across) : (*this)(across, index);
  }

 private:
  std::unique_ptr<VekNuPatch[]> patches_;
};
