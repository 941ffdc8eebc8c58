// Ambient, diffuse and specular light, the last by the half-way vector between light and eye.
#include "vek/Lighting.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/ColorMath.h"
#include "core/LightCache.h"
#include "vek/Saturate.h"
#include "vek/Vector.h"

struct VekExponentTable {
  static constexpr int kSteps = 1024;

  void fill(float newExponent) {
    exponent = newExponent;
    for (int i = 0; i <= kSteps; ++i)
      powers[i] = std::pow(static_cast<float>(i) / kSteps, exponent);
  }

  // `base` is positive.
  float operator()(float base) const {
    const float position = std::min(base, 1.0f) * kSteps;
    const int below = std::min(static_cast<int>(position), kSteps - 1);
    return powers[below] +
           (position - static_cast<float>(below)) * (powers[below + 1] - powers[below]);
  }

  float exponent = NAN;
  float powers[kSteps + 1] = {};
};

namespace {

using vek::CachedLight;
using vek::dot;
using vek::normalized;
using vek::Strided;
using Kind = vek::Light::Kind;
namespace index_bit = vek::lighting_index;

float brightness(Vek_color color) { return (color.r + color.g + color.b) / 3; }

// The index `share` of the way from the foot of its ramp up to it.
Vek_color downTheRamp(const VekContext3d& context, const Vek_color& color, float share) {
  const uint32_t height = color.index() % std::max(context.indexRampSize, 1u);
  const auto kept = vek::saturate<uint32_t>(static_cast<double>(height) * share + 0.5);
  return Vek_color::ofIndex(color.index() - height + std::min(kept, height));
}

struct Components {
  Vek_color diffuse, specular;

  Vek_color applyRgb(const Vek_color& color) const { return color * diffuse + specular; }
  Vek_color applyIndex(const VekContext3d& context, const Vek_color& color) const {
    return downTheRamp(context, color, brightness(diffuse + specular));
  }
};

// Points are lit a block at a time and light by light, so that what a light's kind and the
// material decide is decided once for the block, and the loops over its points are plain enough to
// run four points abreast. Each point still sums its lights in their order.
class LitBlock {
 public:
  static constexpr size_t kCapacity = 512;  // room for a whole batch of a strip

  Vek_pt_f3d point(size_t i) const { return {px_[i], py_[i], pz_[i]}; }
  Vek_pt_f3d normal(size_t i) const { return {nx_[i], ny_[i], nz_[i]}; }
  Vek_color diffuse(size_t i) const { return {dr_[i], dg_[i], db_[i]}; }
  Vek_color specular(size_t i) const { return {sr_[i], sg_[i], sb_[i]}; }
  Components sum(size_t i) const { return {diffuse(i), specular(i)}; }

  void setPoint(size_t i, const Vek_pt_f3d& p) { px_[i] = p.x, py_[i] = p.y, pz_[i] = p.z; }
  void setNormal(size_t i, const Vek_pt_f3d& n) { nx_[i] = n.x, ny_[i] = n.y, nz_[i] = n.z; }
  void setDiffuse(size_t i, const Vek_color& c) { dr_[i] = c.r, dg_[i] = c.g, db_[i] = c.b; }
  void setSpecular(size_t i, const Vek_color& c) { sr_[i] = c.r, sg_[i] = c.g, sb_[i] = c.b; }

  // Every normal made of unit length, as `normalized` makes it. The choice is a select, so that
  // the points go four abreast.
  void normalize(size_t size) {
    for (size_t i = 0; i < size; ++i) {
      const Vek_pt_f3d n = normal(i);
      const float length = vek::length(n);
      const Vek_pt_f3d unit = n * (1 / length);
      setNormal(i, length > 0 ? unit : n);
    }
  }

 private:
  float px_[kCapacity] = {}, py_[kCapacity] = {}, pz_[kCapacity] = {};
  float nx_[kCapacity] = {}, ny_[kCapacity] = {}, nz_[kCapacity] = {};
  float dr_[kCapacity] = {}, dg_[kCapacity] = {}, db_[kCapacity] = {};
  float sr_[kCapacity] = {}, sg_[kCapacity] = {}, sb_[kCapacity] = {};
};

// Lighting runs for one primitive at a time, like the rest of the pipeline.
LitBlock block;

// The unit vector toward a light, and the share of it that arrives.
template <Kind kKind>
[[gnu::always_inline]] inline std::pair<Vek_pt_f3d, float> incidence(const CachedLight& light,
                                                                     const Vek_pt_f3d& point) {
  if constexpr (kKind == Kind::Directional) {
    return {light.toLight, 1};
  } else {
    const Vek_pt_f3d offset = light.position - point;
    const Vek_pt_f3d toLight = normalized(offset);
    float share = 1 / (light.constantAttenuation + light.linearAttenuation * vek::length(offset));
    if constexpr (kKind == Kind::Spot) {
      const float cosine = dot(toLight, light.toLight);
      share *=
          cosine >= light.spotCosine ? std::pow(std::max(cosine, 0.0f), light.spotExponent) : 0;
    }
    return {toLight, share};
  }
}

// The lights and one side's material, for points of the current coordinate system.
class Illuminator {
 public:
  Illuminator(const VekContext3d& context, VekViewGrp3dItf& view, const Veki_surf_attr_3d& side,
              const VekExponentTable* exponents, bool perspective, bool isotropic)
      : material_(*side.faceAttr3d),
        frame_(isotropic ? context.lightCache().inModel : context.lightCache().inLighting),
        ambient_(context.lightCache().ambient * material_.ambient),
        exponents_(exponents),
        toLighting_(isotropic ? nullptr : view.getEmTrans()),
        fromLighting_(isotropic ? nullptr : view.getEmInvTrans()),
        perspective_(perspective) {}

  // Whether the light depends on where a point is, and not only on its normal.
  bool seesPoints() const {
    const bool placed =
        std::any_of(frame_.lights.begin(), frame_.lights.end(),
                    [](const CachedLight& light) { return light.kind != Kind::Directional; });
    return placed || (material_.specular != 0 && perspective_);
  }

  // Point i of the block, which only counts where the illuminator sees points.
  void place(LitBlock& lit, size_t i, Vek_pt_f3d point) const {
    lit.setPoint(i, toLighting_ ? toLighting_->transPt(point) : point);
  }

  // The normal of point i, of any length.
  void turn(LitBlock& lit, size_t i, Vek_pt_f3d normal) const {
    lit.setNormal(i, fromLighting_ ? fromLighting_->transNormal(normal) : normal);
  }

  // The light at the first `size` points that have been placed.
  void illuminate(LitBlock& lit, size_t size) const {
    lit.normalize(size);
    for (size_t i = 0; i < size; ++i) {
      lit.setDiffuse(i, ambient_);
      lit.setSpecular(i, {});
    }
    const bool specular = material_.specular != 0;
    for (const CachedLight& light : frame_.lights) {
      switch (light.kind) {
        case Kind::Directional:
          specular ? add<Kind::Directional, true>(light, lit, size)
                   : add<Kind::Directional, false>(light, lit, size);
          break;
        case Kind::Spot:
          specular ? add<Kind::Spot, true>(light, lit, size)
                   : add<Kind::Spot, false>(light, lit, size);
          break;
        default:
          specular ? add<Kind::Positional, true>(light, lit, size)
                   : add<Kind::Positional, false>(light, lit, size);
      }
    }
  }

 private:
  // Facing away, a point gets nothing of the light; the choice is a select, not a branch, so that
  // points go abreast where the light has no highlight.
  template <Kind kKind, bool kSpecular>
  void add(const CachedLight& light, LitBlock& lit, size_t size) const {
    for (size_t i = 0; i < size; ++i) {
      const Vek_pt_f3d point = lit.point(i), normal = lit.normal(i);
      const auto [toLight, share] = incidence<kKind>(light, point);
      const float facing = dot(normal, toLight);
      const Vek_color before = lit.diffuse(i);
      const Vek_color after = before + light.color * (material_.diffuse * share * facing);
      lit.setDiffuse(i, facing > 0 ? after : before);
      if (kSpecular && facing > 0) {
        lit.setSpecular(i,
                        lit.specular(i) + light.color * highlight(point, normal, toLight) * share);
      }
    }
  }

  Vek_color highlight(const Vek_pt_f3d& point, const Vek_pt_f3d& normal,
                      const Vek_pt_f3d& toLight) const {
    const Vek_pt_f3d toEye = perspective_ ? normalized(frame_.eye - point) : -frame_.eye;
    const float cosine = dot(normal, normalized(toLight + toEye));
    return cosine > 0 ? material_.specularColor * (material_.specular * (*exponents_)(cosine))
                      : Vek_color{};
  }

  const Veki_surf_face_attr_3d material_;
  const vek::LightFrame& frame_;
  const Vek_color ambient_;
  const VekExponentTable* exponents_;
  const VekTransform *toLighting_, *fromLighting_;  // null when the points are lit where they are
  const bool perspective_;
};

template <uint32_t kIndex>
void lightPoints(VekContext3d* context, VekViewGrp3dItf* view, Strided<const Vek_color> colors,
                 Strided<const Vek_pt_f3d> normals, Strided<const Vek_pt_f3d> points,
                 uint32_t count, const Veki_surf_attr_3d* side, const VekExponentTable* exponents,
                 Strided<Vek_color> out) {
  const Illuminator illuminator(*context, *view, *side, exponents, kIndex & index_bit::kPerspective,
                                !(kIndex & index_bit::kNonIsotropic));
  const bool seesPoints = illuminator.seesPoints();
  for (size_t first = 0; first < count; first += LitBlock::kCapacity) {
    const size_t size = std::min(count - first, LitBlock::kCapacity);
    if (seesPoints) {
      for (size_t i = 0; i < size; ++i) illuminator.place(block, i, points[first + i]);
    }
    // Records are read field by field, which keeps them out of memory on their way.
    for (size_t i = 0; i < size; ++i) {
      const Vek_pt_f3d& given = normals[first + i];
      const Vek_pt_f3d normal{given.x, given.y, given.z};
      illuminator.turn(block, i, kIndex & index_bit::kBack ? -normal : normal);
    }
    illuminator.illuminate(block, size);
    for (size_t i = 0; i < size; ++i) {
      const Vek_color& given = colors[kIndex & index_bit::kConstantColor ? 0 : first + i];
      const Vek_color color{given.r, given.g, given.b};
      out[first + i] = kIndex & index_bit::kRgb ? block.sum(i).applyRgb(color)
                                                : block.sum(i).applyIndex(*context, color);
    }
  }
}

template <size_t... kIndices>
constexpr std::array<VekLightingFunction*, sizeof...(kIndices)> lightingFunctions(
    std::index_sequence<kIndices...>) {
  return {lightPoints<kIndices>...};
}

Components lightOnePoint(VekContext3d& context, VekViewGrp3dItf& view, const Vek_pt_f3d& normal,
                         const Vek_pt_f3d& point, const Veki_surf_attr_3d& side, bool isFront) {
  context.calcCachedLights(&view);
  const Illuminator illuminator(
      context, view, side, VekiUtGetExponentTable(side.faceAttr3d->specularExp),
      !view.isViewParallel(), view.getMNormInvTrans()->props & VekTransform::kIsotropic);
  illuminator.place(block, 0, point);
  illuminator.turn(block, 0, !isFront && context.lightBackRef ? -normal : normal);
  illuminator.illuminate(block, 1);
  return block.sum(0);
}

// The share of its own colour that a point keeps.
float depthCueScale(const vek::DepthCue& cue, float z) {
  if (!(z > cue.nearZ)) return cue.nearScale;
  if (z >= cue.farZ) return cue.farScale;
  return cue.nearScale +
         (cue.farScale - cue.nearScale) * ((z - cue.nearZ) / (cue.farZ - cue.nearZ));
}

}  // namespace

constinit const std::array<VekLightingFunction*, index_bit::kCount> vekLightingFunctions =
    lightingFunctions(std::make_index_sequence<index_bit::kCount>());

const VekExponentTable* VekiUtGetExponentTable(float exponent) {
  static VekExponentTable tables[2];
  static size_t latest = 0;
  if (!(exponent > 0)) exponent = 0;
  if (tables[latest].exponent != exponent) latest = 1 - latest;
  if (tables[latest].exponent != exponent) tables[latest].fill(exponent);
  return &tables[latest];
}

void VekiUtCalcLightingRgb(VekContext3d* context, VekViewGrp3dItf* view, const Vek_color* color,
                           const Vek_pt_f3d* normal, const Vek_pt_f3d* point,
                           const Veki_surf_attr_3d* side, bool isFront, Vek_color* out) {
  *out = lightOnePoint(*context, *view, *normal, *point, *side, isFront).applyRgb(*color);
}

void VekiUtCalcLightingIndex(VekContext3d* context, VekViewGrp3dItf* view, const Vek_color* color,
                             const Vek_pt_f3d* normal, const Vek_pt_f3d* point,
                             const Veki_surf_attr_3d* side, bool isFront, Vek_color* out) {
  *out =
      lightOnePoint(*context, *view, *normal, *point, *side, isFront).applyIndex(*context, *color);
}

void VekiUtCalcLightingCompRgb(VekContext3d* context, VekViewGrp3dItf* view,
                               const Vek_pt_f3d* normal, const Vek_pt_f3d* point,
                               const Veki_surf_attr_3d* side, bool isFront, Vek_color* component1,
                               Vek_color* component2) {
  const Components light = lightOnePoint(*context, *view, *normal, *point, *side, isFront);
  *component1 = light.diffuse;
  *component2 = light.specular;
}

void VekiUtCalcDcueRgb(const VekContext3d* context, VekViewGrp3dItf*, const Vek_color* color,
                       float z, Vek_color* out) {
  const float scale = depthCueScale(context->depthCue, z);
  *out = *color * scale + context->depthCue.color * (1 - scale);
}

void VekiUtCalcDcueIndex(const VekContext3d* context, VekViewGrp3dItf*, const Vek_color* color,
                         float z, Vek_color* out) {
  *out = downTheRamp(*context, *color, depthCueScale(context->depthCue, z));
}
