// Decodes every attribute of a context, and its view.
#include "fuzz/Trial.h"
#include "vek/Vector.h"

namespace fuzz {

// The viewport lies in the raster: the device's size is the application's promise too.
Vek_bounds_i2d Input::viewport() {
  // Bounds are inclusive, hence the -1. With no bytes left `chance` is false, so the whole raster
  // is the fallback.
  if (!chance()) return {0, kWidth - 1, 0, kHeight - 1};
  const auto left = static_cast<int32_t>(below(20)), top = static_cast<int32_t>(below(20));
  // The right edge is at most 19 + (kWidth - 21) = kWidth - 2, so it stays inside the raster, and
  // the same holds for the bottom. This needs both sizes to be above 20, as `below` takes a
  // remainder.
  return {left, left + static_cast<int32_t>(below(kWidth - 20)), top,
          top + static_cast<int32_t>(below(kHeight - 20))};
}

// Null about half the time. Otherwise there are 0 to 4 dashes, so a pattern without any dash is
// possible too.
VekLinePattern* Input::pattern() {
  if (!chance()) return nullptr;
  VekLinePattern dashes(array(below(5), [&] { return number(0, 8); }));
  dashes.style = choice<Vek_lpat_style>(2);
  dashes.balDash = choice<Vek_lpat_bal_dash>(2);
  dashes.offset = number(0, 32);
  if (chance(8)) dashes.length = number(0, 32);
  return kept(dashes);
}

Veki_stroke Input::stroke() {
  // The braces read the bytes in member order, so moving a member changes what an existing input
  // decodes to. The miter limit's range is given backwards because `number` returns its first
  // argument once the bytes are gone, which makes 16 the fallback rather than 0.
  return {.width = chance() ? number(0, 16) : 1,
          .style = choice<Vek_line_style>(3),
          .pattern = pattern(),
          .cap = choice<Vek_line_cap>(3),
          .join = choice<Vek_line_join>(3),
          .miterLimit = number(16, 0),
          .colorSelector = choice<vek::StrokeColor>(2),
          .colorInterp = chance(),
          .blend = {choice<vek::BlendEquation>(2), choice<vek::BlendMethod>(3)},
          .blendValue = number(0, 1),
          .zOffsetMode = choice<vek::ZOffset>(3)};
}

Veki_surf_face_attr Input::face() {
  // `choice` can step past the count it is given: for the fill rule a byte of 251 gives 2 + 251 %
  // 2 = 3.
  return {.colorSelector = choice<vek::ColorSource>(4),
          .interiorStyle = choice<vek::InteriorStyle>(6),
          .fillRule = choice<vek::FillRule>(2)};
}

vek::TextLayout Input::textLayout(float height) {
  // Three times in four only the height is set. The other layouts draw the up vector's two parts
  // independently, so it can have any length, zero included.
  if (!chance(4)) return {.height = height};
  return {number(0, 4 * height),
          number(-1, 1),
          {number(-1, 1), number(-1, 1)},
          choice<vek::HorizontalAlignment>(3),
          choice<vek::VerticalAlignment>(3)};
}

void Input::setCommonAttributes(VekContext& context) {
  const bool flat = context.dimension == vek::Dimension::Two;
  // One decoded stroke serves both, so lines and text also share the same pattern pointer.
  context.line = context.text = stroke();
  context.surfFrontAttr = face();
  context.arcFillStyle = choice<Vek_arc_fill_style>(3);
  context.rasterOp = chance(4) ? below(18) : vek::raster_op::kCopy;
  context.viewClipPlanes = chance(4) ? byte() : vek::clip_plane::kAll;
  context.bboxThreshold = chance(8) ? number(0, 64) : 0;
  context.pickMode = chance(5);
  context.pickVisibleOnly = chance();
  context.pickId1 = byte();

  // The assignment inside the condition is intended: it stores the flag and tests it. Without
  // edges no stroke is decoded, and the edge attributes keep what they had.
  if ((context.surfEdgeFlag = chance(3))) {
    const Veki_stroke edge = stroke();
    context.surfEdgeWidth = edge.width;
    context.surfEdgeStyle = edge.style;
    context.surfEdgePattern = edge.pattern;
    context.surfEdgeCap = edge.cap;
    context.surfEdgeJoin = edge.join;
    context.surfEdgeZOffset = edge.zOffsetMode;
  }

  context.markerType = chance() ? vek_marker_plus : vek_marker_dot;
  context.markerScale = number(0, 16);
  // Taken from the line that was set above, so these two cost no bytes.
  context.markerColorSelector = context.line.colorSelector;
  context.markerBlend = context.line.blend;

  context.stextFlags = below(4);
  // Coordinates in 2D run to tens of units and in 3D to about one, hence the two base heights.
  context.strokeTextLayout = context.textAttrWords = textLayout(flat ? 12 : 0.5f);
  context.annotTextStyle = choice<vek::AnnotationStyle>(2);

  // A length or deviation may be anything, since the greatest count bounds what it asks for.
  context.curveApproxType = choice<Vek_curve_approx>(11);
  context.curveApproxValue = chance() ? number(0, 1) : number(0, 16);
  // The two limits are drawn independently, so the least count can exceed the greatest, for
  // example 5 and 3.
  context.curveMinSteps = below(6);
  context.curveMaxSteps = below(20);
  // The surface shares the curve's type and value. Of the last two counts the first runs from -3
  // to 5, so negative ones occur, and the second from 0 to 4.
  context.surfApprox = {context.curveApproxType,
                        context.curveApproxValue,
                        number(0, 8),
                        byte(),
                        choice<vek::SurfaceApprox::IsoPlacement>(2),
                        static_cast<int32_t>(below(9)) - 3,
                        static_cast<int32_t>(below(5))};
}

// Common attributes are decoded first in both overloads. The order has to stay, because each byte
// gets its meaning from the reads before it.
void Input::setAttributes(VekContext2d& context) {
  setCommonAttributes(context);
  context.setDcViewport(viewport());
  if (chance(8))
    context.setVdcWindow({number(0, 16), number(64, 16), number(0, 16), number(64, 16)});
  context.setModelTransform(matrix(16));
  const double x = number(0, kWidth), y = number(0, kHeight);
  // The far sides are an offset from the near ones, so ordinary numbers give an aperture that is
  // not inverted; the odd values of `number` still can.
  context.pickAperture = {x, x + number(0, 16), y, y + number(0, 16)};
}

void Input::setView(VekContext3d& context) {
  context.setDcViewport(viewport());
  if (chance(16))
    context.setVdcWindow(
        {number(-2, 0), number(2, 0), number(-2, 0), number(2, 0), number(-2, 0), number(2, 0)});
  context.setModelTransform(matrix(0.5f));
  vek::Matrix view = chance(4) ? matrix(0.5f) : vek::Matrix{};
  // The shift of up to -3 along z moves a model around the origin towards the range from 0.5 to 6
  // that the perspective covers.
  if (chance())
    view = view * vek::translate(0, 0, number(-3, 0)) * vek::perspective(1.2, 1, 0.5, 6);
  context.setViewTransform(view);
  context.skipNegWClip = !chance(4);
  // Most contexts have no clip planes, the rest 0 to 3.
  context.setModelClipPlanes(array(chance(4) ? below(4) : 0, [&] {
    return Veki_plane{vek::toDouble(vector(0.5f)), vek::toDouble(vector())};
  }));

  const double x = number(0, kWidth), y = number(0, kHeight), z = number(0, 1e7f);
  // The depth range is reversed, so it is 2e7 deep when the bytes have run out and does not
  // collapse to nothing.
  context.pickAperture = {x, x + number(0, 16), y, y + number(0, 16), z, z + number(2e7f, 0)};
}

void Input::setSides(VekContext3d& context) {
  context.surfBackAttr = face();
  context.surfFrontAttr3d.illumination = choice<vek::Illumination>(4);
  context.surfBackAttr3d.illumination = choice<vek::Illumination>(4);
  context.surfFrontAttr3d.specular = number(0, 1);
  context.surfFrontAttr3d.specularExp = chance(16) ? number(0, 64) : 32;
  context.faceCullMode = chance(3) ? choice<vek::CullMode>(3) : vek::CullMode::None;
  context.silhouetteEdges = chance(5);

  // One byte sets eight switches, one per bit: 17 turns on `faceDistinguish` and `zBufferMode`
  // alone. A new switch needs another byte, as all eight bits are taken.
  const uint32_t switches = byte();
  context.faceDistinguish = switches & 1;
  context.geomNormal = switches & 2;
  context.reverseNormals = switches & 4;
  context.lightBackRef = switches & 8;
  context.zBufferMode = switches & 16;
  context.surfZOffset = switches & 32;
  context.depthCuePerVertex = switches & 64;
  context.surfFrontAttr3d.perspectiveCorrect = switches & 128;
  context.zOffsetFactor = number(0, 0.1f);
  context.depthCueMode = chance(3);

  context.blendMethod = choice<vek::BlendMethod>(3);
  context.blendPass = chance(3) ? choice<vek::BlendPass>(3) : vek::BlendPass::Single;
  // Both sides are set on each pass, with 0 written explicitly where no transparency is chosen.
  for (const vek::Side side : {vek::Side::Front, vek::Side::Back})
    context.setTransparency(side, chance(5) ? number(0, 1) : 0);
}

void Input::setLightsAndTextures(VekContext3d& context) {
  context.setLights(array(below(3), [&] {
    // One point gives both members, so the direction runs from the light's place towards the
    // origin.
    const Vek_pt_d3d place = vek::toDouble(vector(4));
    return vek::Light{.kind = static_cast<vek::Light::Kind>(below(4)),
                      .direction = -place,
                      .position = place,
                      .on = !chance(8)};
  }));

  context.txInhibitMode = chance(4) ? vek::TextureStage::PerVertex : vek::TextureStage::PerPixel;
  for (const vek::Side side : {vek::Side::Front, vek::Side::Back}) {
    const auto maps = array(chance(3) ? 1 + below(2) : 0, [&] {
      // Six texels fill the 3 by 2 map; the last three are value-initialised.
      const std::array<Vek_color, 6> texels{test::kRed, test::kGreen, test::kBlue};
      // `textures_` owns the map through a unique_ptr, so the raw pointer handed to the context
      // stays good while more maps are added.
      VekTmap* map = textures_.emplace_back(std::make_unique<VekTmap>(3, 2, texels)).get();
      map->coordSource = static_cast<Vek_texture_coord_source>(chance() ? below(3) : 0);
      // Counting down from 2 makes 2 the fallback when no bytes are left, and the result cannot go
      // below 0.
      map->coordKind = static_cast<Vek_texture_coord_kind>(2 - below(3));
      map->vSourceIndex = below(4);
      return map;
    });
    // The flags are made with the length of `maps`, one for each map, and are 1 about three times
    // in four.
    context.setTextures(side, maps, array(maps.size(), [&] { return int{!chance(4)}; }));
  }
}

void Input::setAttributes(VekContext3d& context) {
  setCommonAttributes(context);
  setView(context);
  setSides(context);
  setLightsAndTextures(context);
}

}  // namespace fuzz
