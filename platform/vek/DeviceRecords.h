// What a pipeline hands to a device: spans, vectors, and the records that say how to draw them.
//
// y grows downward, and depth 0 is nearest. A device guards its own memory but does not apply the
// clip rectangle. It accepts empty lists, spans without pixels, and spans outside a bracket.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vek/Attributes.h"
#include "vek/Geometry.h"

// What stands inside a bracket of li3Begin and li3End.
enum Veki_li3_kind : int32_t {
  li3KindPixWrite2d = 0x1e,
  li3KindDots2d,
  li3KindVectors2d,
  li3KindSpans2d,
  li3KindPixRead3d,
  li3KindPixWrite3d,
  li3KindDots3d,
  li3KindVectors3d,
  li3KindSpans3d,
};

struct Veki_span_2d {
  int32_t length = 0;
  int32_t y = 0;
  int32_t x = 0;  // the leftmost pixel
  int32_t dir = 1;
  const Vek_color* value = nullptr;  // read when the list comes without a colour
};

struct Veki_span_list_2d {
  uint32_t count = 0;
  Veki_span_2d* spans = nullptr;
};

struct Veki_fill_attr_2d {
  vek::InteriorStyle interiorStyle = vek::InteriorStyle::Solid;
  std::array<uint32_t, 3> styleParams{};
};

// A vector covers max(|dx|, |dy|) pixels from its start on, and its end pixel only with
// `lastPixel`: one for each step along the longer axis, and across it the pixel nearest the true
// line, a tie going to the greater coordinate. The device returns that maximum, and reduces the
// dash offset by the pattern length.
//
// A vector may be a stretch of a longer line, `cutFrom`, that the view cut. Its ends are then
// pixels of that line, in the line's direction, and it covers that line's pixels between them: the
// line between its own ends would not always pass through them.
struct Veki_vector_2d {
  const Vek_pt_i2d* from = nullptr;
  const Vek_pt_i2d* to = nullptr;
  bool lastPixel = false;
  uint32_t dashOffset = 0;
  const Veki_line_2d* cutFrom = nullptr;
};

struct Veki_vector_attr_2d {
  Vek_line_style style = Vek_line_style::Solid;
  const VekLinePattern* pattern = nullptr;
  const Vek_color* altColor = nullptr;
};

// As in 2D, between the truncated end points, the pixels of a stretch of `cutFrom` when it is set.
// Depth goes linearly from one end to the other along the longer axis; the colours are read when
// the call passes none.
struct Veki_vector_3d {
  const Vek_pt_f3d* pt0 = nullptr;
  const Vek_pt_f3d* pt1 = nullptr;
  const Vek_color* color0 = nullptr;
  const Vek_color* color1 = nullptr;
  const Vek_color* altColor0 = nullptr;
  const Vek_color* altColor1 = nullptr;
  bool lastPixel = false;
  uint32_t dashOffset = 0;
  const Veki_line_2d* cutFrom = nullptr;
};

struct Veki_vector_attr_3d {
  static constexpr uint32_t kBlendMark = 3;

  Vek_line_style style = Vek_line_style::Solid;
  const VekLinePattern* pattern = nullptr;
  const Vek_color* altColor = nullptr;
  uint32_t blendMark = 0;  // kBlendMark when there is an equation
  vek::BlendMethod blendMethod = vek::BlendMethod::None;
  float blendValue = 0;
  vek::BlendEquation blendEquation = vek::BlendEquation::None;
};

struct Veki_dot_attr_3d {
  static constexpr uint32_t kBlendMark = 1;

  uint32_t blendMark = 0;  // kBlendMark when there is an equation
  vek::BlendMethod blendMethod = vek::BlendMethod::None;
  float blendValue = 0;
  vek::BlendEquation blendEquation = vek::BlendEquation::None;
};

// How many pairs of lighting colours a textured span is made from.
enum class Veki_lighting_mode : int32_t { None, PerTriangle, PerVertex };

// One texture along a span. u and v are in texels and weighted by q; the MIP level is not.
struct Veki_uv_tex_info {
  double u = 0, du = 0;
  double v = 0, dv = 0;
  double level = 0, dlevel = 0;
  const VekTmap* texture = nullptr;
};

// The texture values at a span's first pixel, each with its step to the next.
struct VekiUvSpanInfo3d {
  std::vector<Veki_uv_tex_info> textures;  // one for each map that is switched on
  double q = 1, dq = 0;                    // 1 / w
  Veki_lighting_mode lightingMode = Veki_lighting_mode::None;
  std::array<double, 3> color1{}, dcolor1{};  // weighted by q
  std::array<double, 3> color2{}, dcolor2{};

  // A count of 0 frees the records.
  void setNumInfo(size_t count) {
    textures.resize(count);
    if (count == 0) textures = std::vector<Veki_uv_tex_info>();
  }
};

struct Veki_span_3d {
  static constexpr int kDepthFractionBits = 6;
  static constexpr int kIndexFractionBits = 19;

  int32_t length = 0;
  int32_t y = 0;
  int32_t x = 0;    // the first pixel
  int32_t dir = 1;  // +1 or -1: the direction in which the steps are taken
  int32_t z = 0, dz = 0;
  Vek_color color, dcolor;  // read when the list comes without a colour; an index is signed
  VekiUvSpanInfo3d uvInfo;  // read when the span control says `texturing`
};

struct Veki_span_list_3d {
  uint32_t count = 0;
  Veki_span_3d* spans = nullptr;
};

struct Veki_span_control_3d {
  vek::InteriorStyle interiorStyle = vek::InteriorStyle::Solid;
  std::array<uint32_t, 3> styleParams{};
  vek::BlendMethod blendMethod = vek::BlendMethod::None;
  float blendValue = 0;
  vek::BlendEquation blendParam = vek::BlendEquation::None;
  bool texturing = false;
  bool interpColor = false;
  std::array<uint32_t, 4> deviceWords{};  // the device's own
};

struct Veki_image_info {
  std::array<uint32_t, 3> imageInfo{};
  bool hasDepth = false;  // test and write the image at `depth`
  float depth = 0;
  bool variant = false;
};

enum Vek_buffer_id : long { vekNoBuffer = -1, vekDisplayedBuffer = -3, vekAccumulationBuffer = -4 };
