// Half an ellipse is two rational quadratics. They are split until each piece is short, monotone
// and on one side of the diagonal, and each piece is then walked along its implicit equation.
//
// A piece begins and ends on its rounded end points, so the walks join up without a gap.
#include "raster2d/ConicPieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "raster2d/Fixed16.h"

namespace swp {
namespace {

// The thinning of the current call, and the steps taken by all calls: the count runs on from one
// ellipse to the next.
uint32_t arcPointStep = 1;
uint32_t arcPointCounter = 0;

constexpr Fixed kQuarterWeight = 46341;  // sqrt(2) / 2 makes a quarter of an ellipse
constexpr Fixed kMaxPieceSize = toFixed(150);
constexpr Fixed kMinWeight = 13107;   // 0.2
constexpr Fixed kMaxWeight = 253624;  // 3.87
constexpr Fixed kSmall = kFixedOne / 256;

const auto sinTable16 = [] {
  std::array<int32_t, 270> table{};
  for (size_t k = 0; k < table.size(); ++k) {
    table[k] = static_cast<int32_t>(kFixedOne * std::sin(double(k) * std::numbers::pi / 180));
  }
  return table;
}();

// The weight that a nudge moves between two halves, by the distance of their middle points.
constexpr auto diagWeightTable = [] {
  std::array<int32_t, 20> table{};
  for (size_t k = 1; k < table.size(); ++k) {
    table[k] = static_cast<int32_t>(0.6 * kFixedOne / double(k));
  }
  return table;
}();

// In fixed point, or in whole pixels once a piece is rounded.
struct Point {
  int64_t x = 0, y = 0;

  friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  int64_t taxiLength() const { return std::abs(x) + std::abs(y); }
  bool isSteep() const { return std::abs(x) < std::abs(y); }
};

using Axis = int64_t Point::*;

// The end weights are 1. A weight of 0 marks a straight piece.
struct Piece {
  Point p0, p1, p2;
  Fixed w = 0;
};

using Halves = std::pair<Piece, Piece>;
using PieceStack = std::vector<Piece>;

// ---- Splitting

// Where a coordinate with control values c0, c1, c2 turns. With u = t / (1 - t) its derivative
// vanishes at u^2 + ((1 + r) / w) u + r = 0; the ends swap roles to keep |r| <= 1.
Fixed conicExtremumParam(Fixed c0, Fixed c1, Fixed c2, Fixed w) {
  constexpr Fixed kCornerWeight = toFixed(1000);
  if (c0 == c1) return 0;
  if (c1 == c2) return kFixedOne;
  if (w >= kCornerWeight) return kFixedHalf;

  const bool swapped = std::abs(c0 - c1) > std::abs(c1 - c2);
  const Fixed r = swapped ? fixDiv(c1 - c2, c0 - c1) : fixDiv(c0 - c1, c1 - c2);
  if (w == 0 || r == 0) return swapped ? kFixedOne : 0;
  const Fixed v = fixDiv(kFixedOne + r, 2 * w);
  const Fixed u = std::abs(r) < kSmall ? fixDiv(-r, 2 * v) : fixSqrt(fixMul(v, v) - r) - v;
  return fixDiv(swapped ? kFixedOne : u, u + kFixedOne);
}

bool isInterior(Fixed t) { return t > 0 && t < kFixedOne; }

struct Homogeneous {
  Fixed x = 0, y = 0, w = kFixedOne;

  Point projected() const { return {fixDiv(x, w), fixDiv(y, w)}; }
};

Homogeneous mix(Homogeneous a, Homogeneous b, Fixed t) {
  const auto between = [t](Fixed from, Fixed to) {
    return t == kFixedHalf ? (from + to) / 2 : from + fixMul(t, to - from);
  };
  return {between(a.x, b.x), between(a.y, b.y), between(a.w, b.w)};
}

// De Casteljau's construction, with the halves rescaled to end weights of 1.
Halves splitConicAt(const Piece& piece, Fixed t) {
  const Homogeneous middle{fixMul(piece.w, piece.p1.x), fixMul(piece.w, piece.p1.y), piece.w};
  const Homogeneous left = mix({piece.p0.x, piece.p0.y}, middle, t);
  const Homogeneous right = mix(middle, {piece.p2.x, piece.p2.y}, t);
  const Homogeneous split = mix(left, right, t);
  const Fixed root = fixSqrt(split.w);
  const auto weight = [&](Fixed w) { return t == kFixedHalf ? root : fixDiv(w, root); };
  return {{piece.p0, left.projected(), split.projected(), weight(left.w)},
          {split.projected(), right.projected(), piece.p2, weight(right.w)}};
}

void subdivideConic(const Piece& piece, PieceStack& stack) {
  const Point chord = piece.p2 - piece.p0;
  const bool isShort = std::max(std::abs(chord.x), std::abs(chord.y)) <= kMaxPieceSize;
  if (piece.w == 0 || (isShort && piece.w >= kMinWeight && piece.w <= kMaxWeight)) {
    stack.push_back(piece);
    return;
  }
  const auto [left, right] = splitConicAt(piece, kFixedHalf);
  subdivideConic(left, stack);
  subdivideConic(right, stack);
}

// A diagonal split near a pixel's corner would round to a pixel well off the curve. Moves it into
// a neighbouring pixel, and some weight along with it.
void nudgeSplitPoint(Halves& halves, bool rising) {
  constexpr Fixed kNearCorner = 3 * kFixedOne / 4;
  constexpr Fixed kPastHalf = 33423;  // 0.51
  auto& [left, right] = halves;
  Point split = left.p2;
  const Point offset = split - Point{toFixed(fixRound(split.x)), toFixed(fixRound(split.y))};
  if (std::abs(rising ? offset.x - offset.y : offset.x + offset.y) <= kNearCorner) return;

  const Axis axis = std::abs(offset.x) <= std::abs(offset.y) ? &Point::y : &Point::x;
  split.*axis += std::abs(offset.*axis) + (offset.*axis < 0 ? -kPastHalf : kPastHalf);
  left.p2 = right.p0 = split;

  const int64_t apart = std::abs(fixFloor(left.p1.x - right.p1.x));
  if (apart >= std::ssize(diagWeightTable)) return;
  Fixed moved = std::min({Fixed{diagWeightTable[static_cast<size_t>(apart)]}, left.w, right.w});
  if ((split - left.p1).taxiLength() < (split - right.p1).taxiLength()) moved = -moved;
  left.w += moved;
  right.w -= moved;
}

void splitAtDiagonal(const Piece& piece, PieceStack& stack) {
  if ((piece.p1 - piece.p0).isSteep() != (piece.p2 - piece.p1).isSteep()) {
    const Point chord = piece.p2 - piece.p0;
    const bool rising = (chord.x < 0) == (chord.y < 0);
    const auto across = [rising](Point p) { return rising ? p.x - p.y : p.x + p.y; };
    const Fixed t =
        conicExtremumParam(across(piece.p0), across(piece.p1), across(piece.p2), piece.w);
    if (isInterior(t)) {
      Halves halves = splitConicAt(piece, t);
      nudgeSplitPoint(halves, rising);
      subdivideConic(halves.first, stack);
      subdivideConic(halves.second, stack);
      return;
    }
  }
  subdivideConic(piece, stack);
}

// Hands `next` the parts of a piece that are monotone along one axis, in order.
void splitAtExtremum(Axis axis, const Piece& piece, PieceStack& stack,
                     void (*next)(const Piece&, PieceStack&)) {
  const Fixed c0 = piece.p0.*axis, c1 = piece.p1.*axis, c2 = piece.p2.*axis;
  const bool turns = c1 > std::max(c0, c2) || c1 < std::min(c0, c2);
  const Fixed t = turns ? conicExtremumParam(c0, c1, c2, piece.w) : 0;
  if (!isInterior(t)) return next(piece, stack);

  auto [left, right] = splitConicAt(piece, t);
  left.p1.*axis = right.p1.*axis = left.p2.*axis;
  next(left, stack);
  next(right, stack);
}

void splitAtYExtremum(const Piece& piece, PieceStack& stack) {
  splitAtExtremum(&Point::y, piece, stack, splitAtDiagonal);
}

void splitAtXExtremum(const Piece& piece, PieceStack& stack) {
  splitAtExtremum(&Point::x, piece, stack, splitAtYExtremum);
}

void splitConicPieces(const Halves& pieces, PieceStack& stack) {
  splitAtXExtremum(pieces.first, stack);
  splitAtXExtremum(pieces.second, stack);
}

// ---- Stepping

struct Fraction {
  int64_t p = 0, q = 1;
};

struct RoundedPiece {
  std::array<Point, 3> points;
  Fraction squaredWeight;
};

// A fraction with a small numerator, by a search of mediants.
Fraction approximate(Fixed value) {
  constexpr int64_t kMaxNumerator = 15, kMaxDenominator = 1638400;
  Fraction below{0, 1}, above{1, 0};
  while (true) {
    const Fraction mediant{below.p + above.p, below.q + above.q};
    const Fixed excess = value * mediant.q - toFixed(mediant.p);
    if (mediant.p > kMaxNumerator || mediant.q > kMaxDenominator) {
      return excess >= 0 ? above : below;
    }
    if (std::abs(excess) <= kSmall) return mediant;
    (excess < 0 ? above : below) = mediant;
  }
}

RoundedPiece roundConicPiece(const Piece& piece) {
  const auto rounded = [](Point p) { return Point{fixRound(p.x), fixRound(p.y)}; };
  return {{rounded(piece.p0), rounded(piece.p1), rounded(piece.p2)},
          piece.w == 0 ? Fraction{} : approximate(fixMul(piece.w, piece.w))};
}

void centreConicPiece(RoundedPiece& piece) {
  const Point ends = piece.points[0] + piece.points[2];
  for (Point& point : piece.points) point = point - Point{ends.x >> 1, ends.y >> 1};
}

// Makes the piece run toward smaller values of one axis; returns the direction that it had.
int32_t mirrorConicPiece(RoundedPiece& piece, Axis axis) {
  if (piece.points[2].*axis <= piece.points[0].*axis) return -1;
  for (Point& point : piece.points) point.*axis = -(point.*axis);
  return 1;
}

// A x^2 + 2B xy + C y^2 + 2D x + 2E y + F = 0.
struct Implicit {
  int64_t A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;

  int64_t at(int64_t x, int64_t y) const {
    return (A * x + 2 * (B * y + D)) * x + (C * y + 2 * E) * y + F;
  }
};

// a x + b y + c = 0.
struct Line {
  int64_t a, b, c;

  Line(Point from, Point to)
      : a(from.y - to.y), b(to.x - from.x), c(from.x * to.y - to.x * from.y) {}
};

// With Lij the line through control points i and j and p / q the squared weight, the conic is
// q L20^2 - 4p L01 L12 = 0. A straight piece is its chord.
Implicit conicImplicitCoeffs(const RoundedPiece& piece) {
  const auto [p, q] = piece.squaredWeight;
  const Line first(piece.points[0], piece.points[1]);
  const Line last(piece.points[1], piece.points[2]);
  const Line chord(piece.points[2], piece.points[0]);
  if (p == 0 || last.a * first.b == last.b * first.a) {
    return {0, 0, 0, chord.a, chord.b, 2 * chord.c};
  }
  const auto term = [&, p = p, q = q](int64_t Line::*u, int64_t Line::*v) {
    return q * chord.*u * chord.*v - 2 * p * (first.*u * last.*v + first.*v * last.*u);
  };
  return {term(&Line::a, &Line::a), term(&Line::a, &Line::b), term(&Line::b, &Line::b),
          term(&Line::a, &Line::c), term(&Line::b, &Line::c), term(&Line::c, &Line::c)};
}

// Walks the 4-connected path nearest the conic from `from` down to `to`, and the same steps times
// `sense` from `pixel`. A point is due after every step along the major axis.
void stepConicPiece(const Implicit& conic, Point from, Point to, bool majorIsX, Vek_pt_i2d sense,
                    Vek_pt_flag_i2d pixel, std::vector<Vek_pt_flag_i2d>& points) {
  for (auto [x, y] = from; x > to.x || y > to.y;) {
    const bool alongX =
        y == to.y || (x > to.x && std::abs(conic.at(x - 1, y)) < std::abs(conic.at(x, y - 1)));
    if (alongX) {
      --x;
      pixel.x += sense.x;
    } else {
      --y;
      pixel.y += sense.y;
    }
    if (alongX == majorIsX && arcPointCounter++ % arcPointStep == 0) points.push_back(pixel);
  }
}

void rasterConicPieces(const Halves& pieces, uint32_t flag, PieceStack& stack,
                       std::vector<Vek_pt_flag_i2d>& points) {
  splitConicPieces(pieces, stack);
  for (const Piece& piece : stack) {
    const bool majorIsX = std::abs(piece.p2.x - piece.p0.x) > std::abs(piece.p2.y - piece.p0.y);
    RoundedPiece rounded = roundConicPiece(piece);
    const Vek_pt_flag_i2d start{static_cast<int32_t>(rounded.points[0].x),
                                static_cast<int32_t>(rounded.points[0].y), flag};
    centreConicPiece(rounded);
    const Vek_pt_i2d sense{mirrorConicPiece(rounded, &Point::x),
                           mirrorConicPiece(rounded, &Point::y)};
    stepConicPiece(conicImplicitCoeffs(rounded), rounded.points[0], rounded.points[2], majorIsX,
                   sense, start, points);
  }
}

}  // namespace

void genFullEllipse(int32_t a, int32_t b, int32_t degrees, uint32_t step, uint32_t flag,
                    std::vector<Vek_pt_flag_i2d>& points) {
  arcPointStep = step;
  PieceStack stack;
  stack.reserve(static_cast<size_t>(std::max(20, std::max(a, b) / 20)));

  // Half a turn brings an ellipse onto itself.
  const auto angle = static_cast<size_t>((degrees % 180 + 180) % 180);
  const Fixed sine = sinTable16[angle], cosine = sinTable16[angle + 90];
  const Point first{a * cosine, a * sine}, second{-b * sine, b * cosine};
  const size_t begin = points.size();
  rasterConicPieces({{first, first + second, second, kQuarterWeight},
                     {second, second - first, Point{} - first, kQuarterWeight}},
                    flag, stack, points);

  for (size_t i = begin, end = points.size(); i < end; ++i) {
    points.push_back({-points[i].x, -points[i].y, flag});
  }
}

}  // namespace swp
