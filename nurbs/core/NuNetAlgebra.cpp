// Two kernels carry the calculus of nets: a stencil over neighbouring points for derivatives, and a
// weighted convolution for products and degree elevation. The quotient rules are formulas in those.
#include "nurbs/core/NuNetAlgebra.h"

#include "nurbs/core/NuBinomial.h"
#include "nurbs/driver/NuGlobal.h"

namespace swp {
namespace {

using Dir = Vek_nu_uv_dir;

// out = rule(p, k) at every place of a net that is `shorter` along `dir` and `narrower` across it.
// There k is the index along `dir`, and p(a, b) the point of `net` a places on along it, b across.
template <class Rule>
void applyStencil(const VekNuBasis& net, Dir dir, int shorter, int narrower, VekNuBasis& out,
                  Rule rule) {
  const bool alongU = dir == Dir::U;
  out.set_dim(net.dim, net.rat, net.dim1 - (alongU ? shorter : narrower),
              net.dim2 - (alongU ? narrower : shorter));
  const ConstPointRun from = net.points();
  const int along = alongU ? net.dim2 : 1;
  const int aside = alongU ? 1 : net.dim2;
  withDimension(net.dim, [&](auto n) {
    constexpr int N = n;
    for (int i = 0; i < out.dim1; ++i) {
      for (int j = 0; j < out.dim2; ++j) {
        const int here = i * net.dim2 + j;
        const auto p = [&](int a, int b = 0) { return from.load<N>(here + a * along + b * aside); };
        rule(p, static_cast<float>(alongU ? i : j)).store(out.coords(i, j));
      }
    }
  });
}

float degreeOf(const VekNuBasis& net, Dir dir) { return static_cast<float>(net.order(dir) - 1); }

// One direction of a product of degrees a and b. In Bezier form the term (k, i - k) counts
// C(a, k) C(b, i - k) / C(a + b, i) times towards coefficient i; in power form, once.
class ProductAxis {
 public:
  ProductAxis(NetForm form, int a, int b, VekArrOf<double>& storage) : a_(a), b_(b) {
    storage.set_dim(3, order());
    left_ = fill(form, a, &storage(0, 0));
    right_ = fill(form, b, &storage(1, 0));
    whole_ = fill(form, a + b, &storage(2, 0));
  }

  int order() const { return a_ + b_ + 1; }
  int firstTerm(int i) const { return std::max(0, i - b_); }
  int lastTerm(int i) const { return std::min(i, a_); }
  double numerator(int i, int k) const { return left_[k] * right_[i - k]; }
  double denominator(int i) const { return whole_[i]; }

 private:
  static const double* fill(NetForm form, int degree, double* row) {
    for (int k = 0; k <= degree; ++k) row[k] = form == NetForm::Bezier ? binomial(degree, k) : 1;
    return row;
  }

  int a_;
  int b_;
  const double* left_ = nullptr;
  const double* right_ = nullptr;
  const double* whole_ = nullptr;
};

// Coefficient (i, j) of a product; see convolve.
template <class Term>
auto productCoefficient(const ProductAxis& u, const ProductAxis& v, int i, int j, Term term) {
  const float reciprocal = static_cast<float>(1 / (u.denominator(i) * v.denominator(j)));
  decltype(term(0, 0, 0, 0)) sum;
  for (int k = u.firstTerm(i); k <= u.lastTerm(i); ++k) {
    const double share = u.numerator(i, k) * reciprocal;
    for (int l = v.firstTerm(j); l <= v.lastTerm(j); ++l) {
      sum = sum + term(k, l, i - k, j - l) * static_cast<float>(share * v.numerator(j, l));
    }
  }
  return sum;
}

// The product of the net `a` and one of orders (b1, b2), into an `out` whose kind of point is set.
// term(k, l, x, y) multiplies point (k, l) of the first by point (x, y) of the second.
template <class Term>
void convolve(NetForm form, const VekNuBasis& a, int b1, int b2, VekNuBasis& out, Term term) {
  if (a.empty() || b1 < 1 || b2 < 1) return;
  static PerDirection<Scratch<VekArrOf<double>>> binomials;
  const ProductAxis u(form, a.dim1 - 1, b1 - 1, *binomials[Dir::U]);
  const ProductAxis v(form, a.dim2 - 1, b2 - 1, *binomials[Dir::V]);
  out.set_dim(out.dim, out.rat, u.order(), v.order());
  for (int i = 0; i < out.dim1; ++i) {
    for (int j = 0; j < out.dim2; ++j) productCoefficient(u, v, i, j, term).store(out.coords(i, j));
  }
}

void multiplyBezier(const VekNuBasis& scalar, const VekNuBasis& net, VekNuBasis& out) {
  multiply(NetForm::Bezier, scalar, net, out);
}

// A rational net, or one of its derivatives, as two polynomial nets.
struct Fraction {
  Scratch<VekNuBasis> x;
  Scratch<VekNuBasis> w;

  void separate(const VekNuBasis& net) {
    net.get_non_rat(*x);
    net.get_weight(*w);
  }
  void differentiate(Fraction& from, Dir dir) {
    elevatedHodograph(*from.x, dir, *x);
    elevatedHodograph(*from.w, dir, *w);
  }
  void join(VekNuBasis& net) {
    net.set_dim(x->dim + 1, true, x->dim1, x->dim2);
    net.set_non_rat(*x);
    net.set_weight(*w);
  }
};

// out = W X' - W' X
void quotientNumerator(NetForm form, Fraction& f, Fraction& derivative, VekNuBasis& out) {
  static Scratch<VekNuBasis> subtrahend;
  multiply(form, *f.w, *derivative.x, out);
  multiply(form, *derivative.w, *f.x, *subtrahend);
  out.sub(*subtrahend, out);
}

}  // namespace

void hodograph(NetForm form, const VekNuBasis& net, Dir dir, VekNuBasis& out) {
  if (form == NetForm::Power) {
    applyStencil(net, dir, 1, 0, out, [](auto p, float k) { return p(1) * (k + 1); });
  } else {
    const float m = degreeOf(net, dir);
    applyStencil(net, dir, 1, 0, out, [m](auto p, float) { return (p(1) - p(0)) * m; });
  }
}

void secondHodograph(const VekNuBasis& net, Dir dir, VekNuBasis& out) {
  const float m = degreeOf(net, dir);
  applyStencil(net, dir, 2, 0, out,
               [m](auto p, float) { return (p(2) + p(0) - p(1) * 2) * (m * (m - 1)); });
}

void mixedHodograph(const VekNuBasis& net, VekNuBasis& out) {
  const float mn = degreeOf(net, Dir::U) * degreeOf(net, Dir::V);
  applyStencil(net, Dir::U, 1, 1, out,
               [mn](auto p, float) { return (p(1, 1) - p(1, 0) - p(0, 1) + p(0, 0)) * mn; });
}

void elevatedHodograph(const VekNuBasis& net, Dir dir, VekNuBasis& out) {
  const float m = degreeOf(net, dir);
  applyStencil(net, dir, 0, 0, out, [m](auto p, float k) {
    if (m == 0) return decltype(p(0)){};
    if (k == 0) return (p(1) - p(0)) * m;
    if (k == m) return (p(0) - p(-1)) * m;
    return p(-1) * -k + p(0) * (2 * k - m) + p(1) * (m - k);
  });
}

// Elevation is the product with the constant 1, written at the degrees that are to be gained.
void elevate(const VekNuBasis& net, int factor, VekNuBasis& out) {
  out.set_dim(net.dim, net.rat, 0, 0);
  const auto gainedOrder = [factor](int order) { return (factor - 1) * (order - 1) + 1; };
  withDimension(net.dim, [&](auto n) {
    convolve(NetForm::Bezier, net, gainedOrder(net.dim1), gainedOrder(net.dim2), out,
             [&](int k, int l, int, int) { return Coords<n>::load(net.coords(k, l)); });
  });
}

bool expectScalar(const VekNuBasis& net, const char* function) {
  if (net.dim == 1) return true;
  VekNuGlobal::error->error(Vek_nu_error_enum::Internal, function, "THIS must have only 1D points");
  return false;
}

void multiply(NetForm form, const VekNuBasis& scalar, const VekNuBasis& net, VekNuBasis& out) {
  out.set_dim(net.dim, net.rat, 0, 0);
  withDimension(net.dim, [&](auto n) {
    convolve(form, scalar, net.dim1, net.dim2, out, [&](int k, int l, int x, int y) {
      return Coords<n>::load(net.coords(x, y)) * *scalar.coords(k, l);
    });
  });
}

void crossMultiply(const VekNuBasis& a, const VekNuBasis& b, VekNuBasis& out) {
  assert(a.dim >= 3 && b.dim >= 3);
  out.set_dim(3, false, 0, 0);
  convolve(NetForm::Bezier, a, b.dim1, b.dim2, out,
           [&](int k, int l, int x, int y) { return crossOf(a.coords(k, l), b.coords(x, y)); });
}

void tangentNet(NetForm form, const VekNuBasis& net, Dir dir, VekNuBasis& out) {
  static Fraction f, derivative;
  f.separate(net);
  hodograph(form, *f.x, dir, *derivative.x);
  hodograph(form, *f.w, dir, *derivative.w);
  quotientNumerator(form, f, derivative, out);
}

void rationalDerivative(const VekNuBasis& net, Dir dir, VekNuBasis& out) {
  static Fraction f, derivative, result;
  f.separate(net);
  derivative.differentiate(f, dir);
  quotientNumerator(NetForm::Bezier, f, derivative, *result.x);
  multiplyBezier(*f.w, *f.w, *result.w);
  result.join(out);
}

// With a and b the two directions, which may be the same,
//   (X / W)ab = (W (W Xab - (Wb Xa + Wa Xb)) + (2 Wa Wb - W Wab) X) / W^3.
void rationalSecondDerivative(const VekNuBasis& net, Dir first, Dir second, VekNuBasis& out) {
  static Fraction f, a, b, ab, result;
  static Scratch<VekNuBasis> sum, term;
  f.separate(net);
  a.differentiate(f, first);
  b.differentiate(f, second);
  ab.differentiate(a, second);

  multiplyBezier(*b.w, *a.x, *sum);
  if (first != second) multiplyBezier(*a.w, *b.x, *term);
  sum->add(first != second ? *term : *sum, *sum);
  multiplyBezier(*f.w, *ab.x, *term);
  term->sub(*sum, *sum);
  multiplyBezier(*f.w, *sum, *result.x);

  multiplyBezier(*a.w, *b.w, *sum);
  sum->mul_scalar(2, *sum);
  multiplyBezier(*f.w, *ab.w, *term);
  sum->sub(*term, *sum);
  multiplyBezier(*sum, *f.x, *term);
  result.x->add(*term, *result.x);

  multiplyBezier(*f.w, *f.w, *term);
  multiplyBezier(*term, *f.w, *result.w);
  result.join(out);
}

}  // namespace swp
