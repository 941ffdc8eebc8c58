// The calculus of polynomial nets: derivatives, products, degree elevation and the quotient rules.
//
// Each is written once, for a net and a direction; a curve is a net of one column, along u. Results
// are sized here and must not be operands. A net of too low a degree has an empty derivative, and
// whatever is made from an empty net is empty.
#pragma once

#include "nurbs/core/NuBasis.h"

namespace swp {

enum class NetForm { Bezier, Power };

// Derivatives of every float, the weight included. All but the first are for Bezier nets.
void hodograph(NetForm form, const VekNuBasis& net, Vek_nu_uv_dir dir, VekNuBasis& out);
void secondHodograph(const VekNuBasis& net, Vek_nu_uv_dir dir, VekNuBasis& out);
void mixedHodograph(const VekNuBasis& net, VekNuBasis& out);
// The hodograph at the net's own degree.
void elevatedHodograph(const VekNuBasis& net, Vek_nu_uv_dir dir, VekNuBasis& out);

// A Bezier net at `factor` times its degrees.
void elevate(const VekNuBasis& net, int factor, VekNuBasis& out);

// Whether the points are single floats; if not, raises the internal error in the caller's name.
bool expectScalar(const VekNuBasis& net, const char* function);
// Uses the first float of `scalar`'s points.
void multiply(NetForm form, const VekNuBasis& scalar, const VekNuBasis& net, VekNuBasis& out);
// Of two Bezier nets, on the first three floats of their points.
void crossMultiply(const VekNuBasis& a, const VekNuBasis& b, VekNuBasis& out);

// For a rational net X / W: the polynomial net W X' - W' X, which points along the derivative.
void tangentNet(NetForm form, const VekNuBasis& net, Vek_nu_uv_dir dir, VekNuBasis& out);
// The exact derivatives of a rational Bezier net, with the weights W^2 and W^3.
void rationalDerivative(const VekNuBasis& net, Vek_nu_uv_dir dir, VekNuBasis& out);
void rationalSecondDerivative(const VekNuBasis& net, Vek_nu_uv_dir first, Vek_nu_uv_dir second,
                              VekNuBasis& out);

}  // namespace swp
