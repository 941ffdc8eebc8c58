// The walk down one half of an axis-aligned ellipse, a row at a time from the top to the middle.
//
// An error term says whether the next column lies inside, so a row costs a few additions. A pixel
// exactly on the boundary belongs to the left end of a row and not to the right.
#pragma once

#include <cstdint>

namespace swp {

template <class Number>
struct RowStepper {
  int32_t originX = 0;    // the column from which every row's left end is counted back
  int32_t originY = 0;    // the centre row
  int32_t row = 0;        // distance from the centre row; the walk runs while it is above 0
  int32_t evenWidth = 0;  // 1 or 0
  int32_t oddHeight = 0;  // 1 or 0
  Number err = 0;
  Number rowStepDelta = 0;
  Number rowStep = 0;
  Number colStepDelta = 0;
  Number colStep = 0;
  int32_t col = 0;  // how far the row reaches left of originX

  // Moves to the next row and returns its width.
  int32_t step() {
    err += rowStep;
    while (err >= 0) {
      ++col;
      colStep -= colStepDelta;
      err += colStep;
    }
    --row;
    rowStep -= rowStepDelta;
    const int32_t width = 2 * col + evenWidth;
    return width - (endsOnBoundary() && width > 1);
  }

  bool endsOnBoundary() const { return err == colStep; }
  int32_t left() const { return originX - col; }
  int32_t upperY() const { return originY - row; }
  int32_t lowerY() const { return originY + row + oddHeight; }
};

}  // namespace swp

using Veki_row_stepper = swp::RowStepper<int32_t>;
using Veki_row_stepper_d = swp::RowStepper<double>;
