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

// The unit vector toward a light, and the share of it that arrives.
std::pair<Vek_pt_f3d, float> incidence(const CachedLight& light, const Vek_pt_f3d& point) {
  if (light.kind == Kind::Directional) return {light.toLight, 1};
  const Vek_pt_f3d offset = light.position - point;
  const Vek_pt_f3d toLight = normalized(offset);
  float share = 1 / (light.constantAttenuation + light.linearAttenuation * vek::length(offset));
  if (light.kind == Kind::Spot) {
    const float cosine = dot(toLight, light.toLight);
    share *= cosine >= light.spotCosine ? std::pow(std::max(cosine, 0.0f), light.spotExponent) : 0;
  }
  return {toLight, share};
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

  Components at(Vek_pt_f3d point, Vek_pt_f3d normal) const {
    if (toLighting_) {
      point = toLighting_->transPt(point);
      normal = fromLighting_->transNormal(normal);
    }
    normal = normalized(normal);
    Components sum{ambient_, {}};
    for (const CachedLight& light : frame_.lights) {
      const auto [toLight, share] = incidence(light, point);
      const float facing = dot(normal, toLight);
      if (!(facing > 0)) continue;
      sum.diffuse = sum.diffuse + light.color * (material_.diffuse * share * facing);
      if (material_.specular != 0)
        sum.specular = sum.specular + light.color * highlight(point, normal, toLight) * share;
    }
    return sum;
  }

 private:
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
  if (kIndex & index_bit::kConstantColor) colors = colors.repeating();
  for (uint32_t i = 0; i < count; ++i) {
    const Components light =
        illuminator.at(points[i], kIndex & index_bit::kBack ? -normals[i] : normals[i]);
    out[i] = kIndex & index_bit::kRgb ? light.applyRgb(colors[i])
                                      : light.applyIndex(*context, colors[i]);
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
  return illuminator.at(point, !isFront && context.lightBackRef ? -normal : normal);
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
