// Lighting and depth cue: what becomes of a colour before it is drawn.
//
// Points and normals are in the current coordinate system, and normals need not have unit length.
// Lit colour = colour * component 1 + component 2, where the first component is the ambient and
// diffuse light and the second the specular. On an index device a colour steps down its ramp.
#pragma once

#include <array>
#include <cstdint>

#include "vek/Context.h"
#include "vek/Strided.h"

// Powers of the numbers from 0 to 1.
struct VekExponentTable;

// The tables of the last two exponents asked for stay valid.
const VekExponentTable* VekiUtGetExponentTable(float exponent);

// Lights `count` points with the context's cached lights, which must be up to date. The output may
// be the input.
using VekLightingFunction = void(VekContext3d* context, VekViewGrp3dItf* view,
                                 vek::Strided<const Vek_color> colors,
                                 vek::Strided<const Vek_pt_f3d> normals,
                                 vek::Strided<const Vek_pt_f3d> points, uint32_t count,
                                 const Veki_surf_attr_3d* side, const VekExponentTable* exponents,
                                 vek::Strided<Vek_color> out);

// The bits of an index into the lighting functions.
namespace vek::lighting_index {
inline constexpr uint32_t kRgb = 1;
inline constexpr uint32_t kPerspective = 2;
inline constexpr uint32_t kConstantColor = 4;  // the first colour serves every point
inline constexpr uint32_t kBack = 8;           // the normals are negated
inline constexpr uint32_t kNonIsotropic = 16;  // the model transform does not keep angles
inline constexpr uint32_t kCount = 32;
}  // namespace vek::lighting_index

// All of them, each at its index.
extern const std::array<VekLightingFunction*, vek::lighting_index::kCount> vekLightingFunctions;

// One point. These bring the cached lights up to date themselves, and negate the normal of a face
// that is not front when the context's `lightBackRef` says so. They never read `reverseNormals`.
void VekiUtCalcLightingRgb(VekContext3d* context, VekViewGrp3dItf* view, const Vek_color* color,
                           const Vek_pt_f3d* normal, const Vek_pt_f3d* point,
                           const Veki_surf_attr_3d* side, bool isFront, Vek_color* out);
void VekiUtCalcLightingIndex(VekContext3d* context, VekViewGrp3dItf* view, const Vek_color* color,
                             const Vek_pt_f3d* normal, const Vek_pt_f3d* point,
                             const Veki_surf_attr_3d* side, bool isFront, Vek_color* out);
void VekiUtCalcLightingCompRgb(VekContext3d* context, VekViewGrp3dItf* view,
                               const Vek_pt_f3d* normal, const Vek_pt_f3d* point,
                               const Veki_surf_attr_3d* side, bool isFront, Vek_color* component1,
                               Vek_color* component2);

// A colour as it looks at the device depth `z`. The output may be the input.
void VekiUtCalcDcueRgb(const VekContext3d* context, VekViewGrp3dItf* view, const Vek_color* color,
                       float z, Vek_color* out);
void VekiUtCalcDcueIndex(const VekContext3d* context, VekViewGrp3dItf* view, const Vek_color* color,
                         float z, Vek_color* out);
