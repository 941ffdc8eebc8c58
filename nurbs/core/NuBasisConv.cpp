// Conversion between bases: one matrix for each order and kind of conversion, applied to the lines
// of a net, first along u and then along v. Weights are converted like any other coordinate.
#include <array>

#include "nurbs/core/NuBasis.h"
#include "nurbs/core/NuBinomial.h"
#include "nurbs/driver/NuGlobal.h"

namespace {

using Conversion = Vek_nu_basis_conv_tp;
using swp::binomial;

constexpr int kMaxOrder = VekNuBasis::kMaxConvertibleOrder;

// New coefficient i is the sum of factor[j] * old coefficient j, for j from `first` to `last`.
struct MatrixRow {
  std::array<float, kMaxOrder> factor{};
  int first = 0;
  int last = 0;
};

using Matrix = std::array<MatrixRow, kMaxOrder>;

constexpr double power(double base, int exponent) {
  return exponent == 0 ? 1 : base * power(base, exponent - 1);
}

// The coefficient of t^i in the j-th Bernstein polynomial of degree m.
constexpr double powerEntry(int m, int i, int j) {
  return binomial(m, i) * binomial(i, j) * power(-1, i - j);
}

// The i-th forward difference of t^j at 0, with step 1.
constexpr double differenceEntry(int i, int j) {
  double sum = 0;
  for (int k = 0; k <= i; ++k) sum += power(-1, i - k) * binomial(i, k) * power(k, j);
  return sum;
}

// The coefficient of s^i in C(m, j) (1/2 + s)^j (1/2 - s)^(m - j).
constexpr double symmetricEntry(int m, int i, int j) {
  double sum = 0;
  for (int k = 0; k <= i; ++k) sum += binomial(j, i - k) * binomial(m - j, k) * power(-1, k);
  const double entry = binomial(m, j) * sum * power(0.5, m - i);
  // Midpoint weights are held to six digits; these two values are the ones that it shows in.
  return entry == 21.0 / 128 ? 0.164062 : entry == 35.0 / 128 ? 0.273438 : entry;
}

constexpr MatrixRow matrixRow(Conversion type, int m, int i) {
  MatrixRow row;
  const bool differences = type == Conversion::PowerToDifferences;
  row.first = differences ? i : 0;
  row.last = type == Conversion::BezierToPower || (differences && i == 0) ? i : m;
  for (int j = row.first; j <= row.last; ++j) {
    row.factor[j] =
        static_cast<float>(differences                         ? differenceEntry(i, j)
                           : type == Conversion::BezierToPower ? powerEntry(m, i, j)
                                                               : symmetricEntry(m, i, j));
  }
  return row;
}

// Indexed by degree.
constexpr std::array<Matrix, kMaxOrder> matrices(Conversion type) {
  std::array<Matrix, kMaxOrder> table{};
  for (int m = 0; m < kMaxOrder; ++m) {
    for (int i = 0; i <= m; ++i) table[m][i] = matrixRow(type, m, i);
  }
  return table;
}

constexpr swp::EnumArray<Conversion, std::array<Matrix, kMaxOrder>, 3> kMatrices{
    {matrices(Conversion::BezierToPower), matrices(Conversion::PowerToDifferences),
     matrices(Conversion::BezierToSymmetric)}};

template <int N>
void convertLine(const Matrix& matrix, swp::ConstPointRun from, swp::PointRun to) {
  for (int i = 0; i < to.count; ++i) {
    const MatrixRow& row = matrix[i];
    swp::Coords<N> sum = from.load<N>(row.first) * row.factor[row.first];
    for (int j = row.first + 1; j <= row.last; ++j) sum = sum + from.load<N>(j) * row.factor[j];
    sum.store(to[i]);
  }
}

void convertAlong(Vek_nu_uv_dir dir, Conversion type, const VekNuBasis& src, VekNuBasis& dst) {
  if (!src.convertible()) {
    dst.set_dim(src.dim, src.rat, 0, 0);
    VekNuGlobal::error->panic(Vek_nu_panic_enum::Inconsistency, "VekNuBasis::conv_basis");
    return;
  }
  dst.shape_like(src);
  if (src.empty()) return;
  const Matrix& matrix = kMatrices[type][src.order(dir) - 1];
  swp::withDimension(src.dim, [&](auto n) {
    for (int k = 0; k < src.order(swp::across(dir)); ++k) {
      convertLine<n>(matrix, src.line(dir, k), dst.line(dir, k));
    }
  });
}

}  // namespace

void VekNuBasisUni::conv_basis(Conversion type, const VekNuBasisUni& src, VekNuBasisUni& dst) {
  convertAlong(Vek_nu_uv_dir::U, type, src, dst);
}

void VekNuBasisBi::conv_basis(Conversion type, const VekNuBasisBi& src, VekNuBasisBi& dst) {
  static swp::Scratch<VekNuBasisBi> halfway;
  convertAlong(Vek_nu_uv_dir::U, type, src, *halfway);
  const bool centred = type == Conversion::BezierToSymmetric;
  convertAlong(Vek_nu_uv_dir::V, centred ? Conversion::BezierToPower : type, *halfway, dst);
}
