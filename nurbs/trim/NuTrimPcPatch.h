// The trimming of a whole surface: loops go in, and every patch comes out kept, dropped or trimmed.
//
// Each loop is cut wherever it crosses a knot line or turns back in u or v, so that every chain
// between two cuts is monotone and lies in one cell of the knot grid. The chains and their vertices
// go to the sweep of that cell's patch.
#pragma once

#include <memory>

class VekNuBorderGrid;
class VekNuKnotArr;
class VekNuPatchArr;
class VekNuTrimLoop;
class VekNuTrimLoopList;

class VekNuTrimPcPatch {
 public:
  explicit VekNuTrimPcPatch(VekNuTrimLoopList* loops = nullptr);
  virtual ~VekNuTrimPcPatch();

  // Patch (i, j) lies between entries i and i + 1 of `u_knots` and j and j + 1 of `v_knots`, and
  // already has its parameter transform. After a failure the abort flag is set, and the types of
  // the patches mean nothing.
  virtual void compile(const VekNuKnotArr* u_knots, const VekNuKnotArr* v_knots,
                       VekNuPatchArr* patches);

  VekNuTrimLoopList* const loops;  // null for an untrimmed surface

 private:
  void gen_monotones(VekNuPatchArr& patches);
  void process_loop(VekNuTrimLoop& loop, VekNuPatchArr& patches);
  void compile_patches(VekNuPatchArr& patches);

  std::unique_ptr<VekNuBorderGrid> grid_;
};
