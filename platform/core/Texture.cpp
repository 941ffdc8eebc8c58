// MIP levels by box filter, and trilinear sampling of an image that repeats in both directions.
//
// Texel (i, j) covers the square from (i, j) to (i + 1, j + 1) and has its colour at the centre.
#include "vek/Texture.h"

#include <algorithm>
#include <cmath>

#include "core/ColorMath.h"

namespace {

using vek::mix;

// The two texels of a row or column between which a position lies.
struct Neighbours {
  uint32_t first = 0, second = 0;
  float weight = 0;  // of the second

  // `position` counts whole images.
  Neighbours(double position, uint32_t size) {
    const double turn = position - std::floor(position);
    const double fromCentre = (std::isnan(turn) ? 0 : turn) * size + 0.5;
    const auto next = static_cast<uint32_t>(fromCentre);
    first = next == 0 ? size - 1 : next - 1;
    second = next == size ? 0 : next;
    weight = static_cast<float>(fromCentre - next);
  }
};

}  // namespace

VekTmap::VekTmap(uint32_t width, uint32_t height, std::span<const Vek_color> texels) {
  Level full{std::max(width, 1u), std::max(height, 1u), {texels.begin(), texels.end()}};
  full.texels.resize(size_t{full.width} * full.height);
  descriptor_.matrix[0][0] = static_cast<float>(full.width);
  descriptor_.matrix[1][1] = static_cast<float>(full.height);

  levels_.push_back(std::move(full));
  while (levels_.back().texels.size() > 1) levels_.push_back(levels_.back().halved());
}

Vek_color VekTmap::sample(double u, double v, double level) const {
  const double s = u / levels_.front().width;
  const double t = v / levels_.front().height;
  if (!(level > 0)) return levels_.front().sample(s, t);
  if (level >= static_cast<double>(levels_.size() - 1)) return levels_.back().sample(s, t);

  const auto finer = static_cast<size_t>(level);
  return mix(levels_[finer].sample(s, t), levels_[finer + 1].sample(s, t),
             static_cast<float>(level - static_cast<double>(finer)));
}

// A coarser texel's centre is the corner of four finer ones, so sampling there averages them.
VekTmap::Level VekTmap::Level::halved() const {
  Level half{(width + 1) / 2, (height + 1) / 2, {}};
  half.texels.reserve(size_t{half.width} * half.height);
  for (uint32_t j = 0; j < half.height; ++j) {
    for (uint32_t i = 0; i < half.width; ++i) {
      half.texels.push_back(sample((i + 0.5) / half.width, (j + 0.5) / half.height));
    }
  }
  return half;
}

Vek_color VekTmap::Level::sample(double s, double t) const {
  const Neighbours columns(s, width), rows(t, height);
  const auto across = [&](size_t row) {
    const Vek_color* line = &texels[row * width];
    return mix(line[columns.first], line[columns.second], columns.weight);
  };
  return mix(across(rows.first), across(rows.second), rows.weight);
}
