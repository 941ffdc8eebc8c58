// Finding and making the cuts of a trim piece.
//
// Both kinds of cut are the root of a scalar Bezier piece: the distance from a line, or one
// component of the derivative. The root finder splits that piece near where its control polygon
// crosses zero and goes on in the half that still changes sign.
#include "nurbs/core/NuBasisTrim.h"

#include <optional>

namespace {

using Dir = Vek_nu_uv_dir;
using swp::nearlyZero;

constexpr int kMaxRootSplits = 17;
// Keeps every split moving.
constexpr float kLeastAdvance = 0.01f;

int floatOf(Dir dir) { return dir == Dir::U ? 0 : 1; }

float coordinate(const VekNuBasis& piece, int index, Dir dir) {
  const Vek_pt_f2d p = piece.point2d(index);
  return dir == Dir::U ? p.x : p.y;
}

void setCoordinate(VekNuBasis& piece, int index, Dir dir, float c) {
  piece.coords(index)[floatOf(dir)] = c * piece.weight(index);
}

float valueOf(const VekNuBasis& scalar, int index) {
  return *scalar.coords(index) / swp::nonZeroDivisor(scalar.weight(index));
}

// A leg is taken as 1/n long, not 1/(n - 1), so the estimate lies somewhat before the crossing.
float estimateRoot(const VekNuBasis& scalar, int leg) {
  const float legLength = 1 / static_cast<float>(scalar.count);
  const float a = valueOf(scalar, leg);
  const float b = valueOf(scalar, leg + 1);
  float advance = nearlyZero(a - b) ? kLeastAdvance : legLength * a / (a - b);
  if (advance < kLeastAdvance - swp::kNuTolerance) advance = kLeastAdvance;
  return advance + static_cast<float>(leg) * legLength;
}

// The two halves of the latest split. They cover [at - leftLength, at] and [at, at + rightLength]
// of the parameter of the piece that the search began with.
class RootSearch {
 public:
  RootSearch(const VekNuBasisTrim& scalar, int leg) : leg_(leg) {
    static swp::Scratch<VekNuBasisTrim> left, right;
    left_ = current_ = left.get();
    right_ = right.get();
    *left_ = scalar;
  }

  std::optional<float> run() {
    for (int splits = 1;; ++splits) {
      split();
      if (nearlyZero(valueOf(*right_, 0)) || splits == kMaxRootSplits) return at_;
      const float start = at_ - leftLength_;
      if (nearlyZero(valueOf(*left_, 0)) && !nearlyZero(start)) return start;
      if (continueLeft()) continue;

      // A zero at the far end counts unless an earlier leg changes sign.
      const bool found = continueRight();
      const int lastLeg = right_->count - 2;
      if ((!found || leg_ == lastLeg) && nearlyZero(valueOf(*right_, lastLeg + 1))) {
        return at_ + rightLength_;
      }
      if (!found) return std::nullopt;
    }
  }

 private:
  void split() {
    const float t = estimateRoot(*current_, leg_);
    const bool inLeft = current_ == left_;
    const float length = inLeft ? leftLength_ : rightLength_;
    current_->decast_subdiv(t, left_, right_);
    leftLength_ = length * t;
    rightLength_ = length * (1 - t);
    at_ += inLeft ? -rightLength_ : leftLength_;
  }

  bool continueLeft() {
    return continueIn(left_, [](float a, float b) { return a * b < 0 || nearlyZero(b); });
  }
  bool continueRight() {
    return continueIn(right_, [](float a, float b) { return a * b <= 0; });
  }

  template <class Crosses>
  bool continueIn(VekNuBasisTrim* half, Crosses crosses) {
    for (int leg = 0; leg + 1 < half->count; ++leg) {
      if (crosses(valueOf(*half, leg), valueOf(*half, leg + 1))) {
        current_ = half;
        leg_ = leg;
        return true;
      }
    }
    return false;
  }

  VekNuBasisTrim* left_ = nullptr;
  VekNuBasisTrim* right_ = nullptr;
  VekNuBasisTrim* current_ = nullptr;
  int leg_;
  float at_ = 1;
  float leftLength_ = 1;
  float rightLength_ = 0;
};

// Where the piece meets the line on which coordinate `dir` is c, sought from control point `index`.
std::optional<float> findCrossing(const VekNuBasisTrim& piece, Dir dir, float c, int index) {
  static swp::Scratch<VekNuBasisTrim> distance;
  if (piece.compare_iso(dir, c, index) != 0) return std::nullopt;
  piece.get_coord_values(dir, c, *distance);
  float t = 0;
  if (!distance->find_root(index, t)) return std::nullopt;
  return t;
}

std::optional<float> findInnerExtreme(const VekNuBasisTrim& derivative, Dir dir, int index) {
  const std::optional<float> t = findCrossing(derivative, dir, 0, index);
  if (!t || nearlyZero(*t) || swp::nearlyEqual(*t, 1)) return std::nullopt;
  return t;
}

// The halves are handed over last, so that one of them may own the piece.
void cut(const VekNuBasisTrim& piece, float t, VekNuBasisTrim::Half& left,
         VekNuBasisTrim::Half& right) {
  auto before = std::make_unique<VekNuBasisTrim>();
  auto after = std::make_unique<VekNuBasisTrim>();
  piece.decast_subdiv(t, before.get(), after.get());
  left = std::move(before);
  right = std::move(after);
}

}  // namespace

int VekNuBasisTrim::compare_iso(Dir dir, float c, int& index) const {
  int side = 0;
  for (int i = std::max(index, 0); i < count; ++i) {
    const int here = swp::compareWithTolerance(coordinate(*this, i, dir), c);
    if (here == 0 || here == -side) {
      index = std::max(i - 1, 0);
      return 0;
    }
    side = here;
  }
  index = -1;
  return side;
}

void VekNuBasisTrim::get_coord_values(Dir dir, float c, VekNuBasisTrim& f) const {
  f.set_dim(rat ? 2 : 1, rat, count);
  for (int i = 0; i < count; ++i) {
    f.set_point(i, VekNuPoint(coords(i)[floatOf(dir)] - weight(i) * c, weight(i)));
  }
}

bool VekNuBasisTrim::find_root(int index, float& t) const {
  if (index == 0 && !empty() && nearlyZero(valueOf(*this, 0))) {
    t = 0;
    return true;
  }
  if (index < 0 || index + 1 >= count) return false;
  const std::optional<float> root = RootSearch(*this, index).run();
  if (root) t = *root;
  return root.has_value();
}

bool VekNuBasisTrim::split(Dir dir, int index, float c, Half& left, Half& right) const {
  const std::optional<float> t = findCrossing(*this, dir, c, index);
  if (t) cut_on_line(dir, *t, c, left, right);
  return t.has_value();
}

bool VekNuBasisTrim::find_extreme_within(int index, bool check_u, bool check_v, Half& left,
                                         Half& right) const {
  static swp::Scratch<VekNuBasisTrim> derivative;
  deriv(*derivative);
  std::optional<float> inU, inV;
  if (check_u) inU = findInnerExtreme(*derivative, Dir::U, index - 1);
  if (check_v) inV = findInnerExtreme(*derivative, Dir::V, index - 1);

  if (inU && (!inV || *inU < *inV - swp::kNuTolerance)) {
    cut_at_extreme(Dir::U, *inU, left, right);
  } else if (inV) {
    cut_at_extreme(Dir::V, *inV, left, right);
  }
  return inU || inV;
}

void VekNuBasisTrim::cut_on_line(Dir dir, float t, float c, Half& left, Half& right) const {
  cut(*this, t, left, right);
  setCoordinate(*left, left->count - 1, dir, c);
  setCoordinate(*right, 0, dir, c);
}

// The legs on both sides of the cut are levelled, so neither half overshoots the extreme.
void VekNuBasisTrim::cut_at_extreme(Dir dir, float t, Half& left, Half& right) const {
  cut(*this, t, left, right);
  const float extreme = coordinate(*right, 0, dir);
  setCoordinate(*left, left->count - 2, dir, extreme);
  setCoordinate(*right, 1, dir, extreme);
}
