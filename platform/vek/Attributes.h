// The records in which a context keeps how things are to look: strokes, faces, lights, depth cue.
#pragma once

#include <array>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <span>

#include "vek/Geometry.h"

class VekTmap;

enum class Vek_line_style : int32_t { Solid, Dashed, TwoColor };
enum class Vek_line_cap : int32_t { Butt, Round, Projecting };
enum class Vek_line_join : int32_t { Miter, Round, Bevel };
enum class Vek_arc_fill_style : int32_t { Open, Pie, Chord };

// A running pattern carries on from segment to segment; a centred one is balanced on each.
enum class Vek_lpat_style : int32_t { Running, Centered };

// What lies on the midpoint of a segment under a centred pattern.
enum class Vek_lpat_bal_dash : int32_t { FirstDash, FirstGap };

// How finely a curve or surface is divided. The value is a count, the greatest length of a segment,
// its greatest distance from the curve, or a quality from 0 to 1.
enum class Vek_curve_approx : int32_t {
  FixedCount = 1,
  LengthModel,
  LengthVdc,
  LengthPixels,
  DeviationModel,
  DeviationVdc,
  DeviationPixels,
  RelativeModel,
  RelativeVdc,
  RelativePixels,
};

namespace vek {

// The stand-in device draws the three patterned styles solid.
enum class InteriorStyle : int32_t { Solid, Hatched, Stippled, Patterned, Hollow, Empty };
enum class FillRule : int32_t { NonZero, EvenOdd };
enum class CullMode : int32_t { None, Front, Back };

// Where a face takes its colour from. Each falls back to the one before it.
enum class ColorSource : int32_t {
  Face,
  Facet,
  VertexIfInterpolated,  // the vertices only under an illumination that interpolates
  Vertex,
};

enum class Illumination : int32_t { None, NoneInterpolated, PerFacet, PerVertex };

// Where a line or marker takes its colour from.
enum class StrokeColor : int32_t { Context, Vertex };

enum class ZOffset : int32_t { None, Nearer, Farther };

// A transparency t lets that share of the background through: as a pattern of pixels left out, or
// by the blend equation.
enum class BlendMethod : int32_t { None, ScreenDoor, Blended };
enum class BlendEquation : int32_t { None, Over };

// A scene with transparent parts is drawn twice: first what is opaque, then the rest.
enum class BlendPass : int32_t { Single, Opaque, Transparent };

// A raster operation is a truth table: bit 2 * source + destination is the result.
namespace raster_op {
inline constexpr uint32_t kXor = 6;
inline constexpr uint32_t kCopy = 12;
}  // namespace raster_op

struct Blend {
  BlendEquation equation = BlendEquation::None;
  BlendMethod method = BlendMethod::None;
};

struct Light {
  enum class Kind { Ambient, Directional, Positional, Spot };

  Kind kind = Kind::Ambient;
  Vek_color color{1, 1, 1};
  Vek_pt_d3d direction{0, 0, -1};  // in which the light travels; world coordinates
  Vek_pt_d3d position{};
  float constantAttenuation = 1;  // the light is divided by constant + linear * distance
  float linearAttenuation = 0;
  float spotAngle = std::numbers::pi_v<float> / 4;  // from the axis to the rim of the cone
  float spotExponent = 1;
  bool on = true;
};

// A colour keeps the share `nearScale` of itself at device depths up to `nearZ`, and `farScale`
// from `farZ` on; the rest is `color`. On an index device it steps down a ramp instead.
struct DepthCue {
  Vek_color color{};
  float nearZ = 0, farZ = (1 << 24) - 1;
  float nearScale = 1, farScale = 0;
};

struct SurfaceApprox {
  enum Flag : uint32_t { kIsoLines = 1, kAllFacetEdges = 8, kFinerSilhouettes = 16 };
  enum class IsoPlacement : int32_t { PerPatch, OverSurface };

  Vek_curve_approx type = Vek_curve_approx::RelativePixels;
  float uValue = 0.5f, vValue = 0.5f;
  uint32_t flags = 0;
  IsoPlacement isoPlacement = IsoPlacement::PerPatch;
  int32_t uIsoCount = 0, vIsoCount = 0;  // the two ends not counted
};

}  // namespace vek

// Lengths in pixels: a dash at every even index and a gap at every odd one.
struct VekLinePattern {
  VekLinePattern() = default;
  explicit VekLinePattern(std::span<const float> lengths)
      : dashes(lengths.data()),
        numDashes(static_cast<int32_t>(lengths.size())),
        length(std::accumulate(lengths.begin(), lengths.end(), 0.0f)) {}

  Vek_lpat_style style = Vek_lpat_style::Running;
  Vek_lpat_bal_dash balDash = Vek_lpat_bal_dash::FirstDash;
  float offset = 0;  // into the pattern at the start of a line
  const float* dashes = nullptr;
  int32_t numDashes = 0;
  float length = 0;  // the sum of the dashes
};

// Everything that decides how a polyline is drawn.
struct Veki_stroke {
  Vek_color color{1, 1, 1};
  Vek_color color2{};  // the gaps of two-colour dashes
  float width = 1;
  Vek_line_style style = Vek_line_style::Solid;
  VekLinePattern* pattern = nullptr;
  Vek_line_cap cap = Vek_line_cap::Butt;
  Vek_line_join join = Vek_line_join::Miter;
  float miterLimit = 10;
  vek::StrokeColor colorSelector = vek::StrokeColor::Context;
  bool colorInterp = false;
  uint32_t edgeFlagMask = vek::vertex_flag::kEdge;
  uint32_t edgeFlagValue = vek::vertex_flag::kEdge;
  vek::Blend blend{};
  float blendValue = 0;
  vek::ZOffset zOffsetMode = vek::ZOffset::None;

  // Whether the segment that ends at a point with this flag word is drawn.
  bool draws(uint32_t flagWord) const { return (flagWord & edgeFlagMask) == edgeFlagValue; }
};

struct Veki_surf_face_attr {
  Vek_color color{1, 1, 1};
  vek::ColorSource colorSelector = vek::ColorSource::Face;
  vek::InteriorStyle interiorStyle = vek::InteriorStyle::Solid;
  std::array<uint32_t, 3> styleParams{};
  vek::FillRule fillRule = vek::FillRule::EvenOdd;
};

// Lit colour = colour * (ambient and diffuse light) + specular light.
struct Veki_surf_face_attr_3d {
  vek::Illumination illumination = vek::Illumination::None;
  float ambient = 1, diffuse = 1, specular = 0;
  float specularExp = 32;
  Vek_color specularColor{1, 1, 1};

  uint32_t numTextures = 0;  // set through VekContext3d::setTextures
  VekTmap* const* textures = nullptr;
  const int* textureSwitches = nullptr;
  bool perspectiveCorrect = true;

  bool isLit() const {
    return illumination == vek::Illumination::PerFacet ||
           illumination == vek::Illumination::PerVertex;
  }
};

// One side of a 3D surface. The blocks that it points at never move.
struct Veki_surf_attr_3d {
  const Veki_surf_face_attr* faceAttr = nullptr;
  const Veki_surf_face_attr_3d* faceAttr3d = nullptr;
  bool isFront = true;
};
