/*
 * Turns the lights that are switched on into two lists, one in model and one in lighting
 * coordinates, and sums the ambient ones into a single colour. `update` returns at once while the
 * view's revision and coordinate system are those of its last run. It does not compare the lights,
 * so a change to them goes unnoticed until `reserve` clears `known_` or the view changes.
 */
#include "core/LightCache.h"

#include <cmath>

#include "vek/Vector.h"

namespace vek {
namespace {

// `unit` is the length in world coordinates of one unit of the frame.
CachedLight inFrame(const Light& light, const Matrix& fromWorld, double unit) {
  const Vek_pt_d3d &p = light.position, &d = light.direction;
  // The fourth coordinate lets translation move positions but not directions.
  const Row position = Row{p.x, p.y, p.z, 1} * fromWorld;
  const Row direction = Row{d.x, d.y, d.z, 0} * fromWorld;
  return {light.kind,
          light.color,
          toFloat(-normalized(Vek_pt_d3d{direction[0], direction[1], direction[2]})),
          toFloat(Vek_pt_d3d{position[0], position[1], position[2]} * (1 / position[3])),
          light.constantAttenuation,
          static_cast<float>(light.linearAttenuation * unit),
          std::cos(light.spotAngle),
          light.spotExponent};
}

}  // namespace

void LightCache::reserve(size_t numLights) {
  inModel.lights.reserve(numLights);
  inLighting.lights.reserve(numLights);
  known_ = false;
}

void LightCache::update(std::span<const Light> lights, VekViewGrp3dItf& view) {
  if (isCurrent(view)) return;
  const Matrix& worldToLighting = view.getETrans()->matrix();
  const Matrix worldToModel = worldToLighting * view.getEmInvTrans()->matrix();
  ambient = {};
  inModel.lights.clear();
  inLighting.lights.clear();
  for (const Light& light : lights) {
    if (!light.on) continue;
    if (light.kind == Light::Kind::Ambient) {
      ambient = {ambient.r + light.color.r, ambient.g + light.color.g, ambient.b + light.color.b};
    } else {
      inModel.lights.push_back(inFrame(light, worldToModel, view.getEmTrans()->isotropicScale));
      inLighting.lights.push_back(inFrame(light, worldToLighting, 1));
    }
  }
  inModel.eye = toFloat(view.getMcEyePoint());
  inLighting.eye = toFloat(view.getLcEyePoint());
  known_ = true;
  revision_ = view.revision();
  system_ = view.viewCache.curCoordSys();
}

}  // namespace vek
