// Stroke text: fonts, the attributes of text, and its conversion into polylines.
//
// A text stands on a baseline vector with an up vector, both of which scale it. Where y grows
// downward, (1, 0, 0) and (0, -1, 0) give upright text. All conversions may throw std::bad_alloc.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "vek/Geometry.h"
#include "vek/PlManager.h"

class VekContext;
class VekContext2d;
class VekContext3d;

// The glyphs of the characters from the space on.
struct VekSfontDesc {
  std::span<const std::string_view> glyphs;
};

struct VekSfont {
  const VekSfontDesc* fontDesc = nullptr;
};

// Printable ASCII, in single strokes.
extern const VekSfont* const vek_sfont_simplex;

namespace vek {

namespace text_flag {
inline constexpr uint32_t kSingleFont = 1;  // only the first of the four fonts counts
inline constexpr uint32_t kStringList = 2;  // a text is a Vek_stext_list, not a const char*
}  // namespace text_flag

enum class HorizontalAlignment : int32_t { Left, Center, Right };
enum class VerticalAlignment : int32_t { Base, Half, Cap };

// What stroke and annotation text share.
struct TextSpacing {
  float expansion = 1;  // of every character's width
  float spacing = 0;    // between characters, as a share of the height
};

struct TextLayout {
  float height = 1;     // of a capital letter
  float slant = 0;      // how far a stroke leans forward for each unit of height
  Vek_pt_f2d up{0, 1};  // turns the text in its plane; nothing can be drawn with (0, 0)
  HorizontalAlignment horizontal = HorizontalAlignment::Left;
  VerticalAlignment vertical = VerticalAlignment::Base;
  bool mirrored = false;  // top for bottom; a window whose y runs up sets it for annotation text
};

// Baseline and up.
using TextDirections = std::array<Vek_pt_f3d, 2>;
inline constexpr TextDirections kAlongXUpY{{{1, 0, 0}, {0, 1, 0}}};

enum class AnnotationStyle : int32_t { Plain, Leader };

}  // namespace vek

// Strings that follow one another on one baseline.
struct Vek_stext_list {
  struct Entry {
    const VekSfont* font = vek_sfont_simplex;
    const char* string = "";
  };

  uint32_t count = 0;
  const Entry* entries = nullptr;
};

struct Vek_Att_stext {
  uint32_t flags = 0;
  std::array<const VekSfontDesc*, 4> fonts{};
  vek::TextSpacing spacing;
  vek::TextLayout layout;
};

// One character, placed along the baseline in units of the height.
struct Vek_stext_path_20 {
  uint32_t glyph = 0;
  float left = 0, right = 0;
};

struct Vek_stextobj {
  Vek_pt_f3d position;
  vek::TextDirections directions{{{1, 0, 0}, {0, -1, 0}}};
  size_t length = 0;
  const char* string = nullptr;
  std::vector<Vek_stext_path_20> paths;
  std::array<float, 16> placement{};  // the core's own: from the text's plane to its coordinates
};

// Whether text can be set in the font, or in every font of the attributes.
bool veki_check_font(const VekSfontDesc* font, const Vek_Att_stext* attributes);
bool veki_check_charsets(const std::array<const VekSfontDesc*, 4>& fonts,
                         const Vek_Att_stext* attributes);

// Both lay out the object's string, set its placement, move `pen` to the string's end, and return
// the number of paths: one for each character that the font has. The first makes the object's own
// path array; the second goes on from `pen`, writes to `paths`, and widens `bounds`.
int veki_tx_obj_to_path(Vek_stextobj* object, int textType, const Vek_Att_stext* attributes,
                        Vek_pt_f2d* pen);
int veki_tx_obj_to_multi_path(Vek_stextobj* object, Vek_stext_path_20* paths, int textType,
                              const Vek_Att_stext* attributes, Vek_bounds_f2d* bounds,
                              Vek_pt_f2d* pen);

// Adds the aligned strokes of the paths to the manager. False when there are none.
bool sfont_paths_to_mpline_3d(const Vek_stext_path_20* paths, int count,
                              const Vek_Att_stext* attributes,
                              const std::array<float, 16>& placement, VekPlManager* manager);

// The whole conversion of stroke text under the context's attributes. `directions` are baseline and
// up.
bool veki_stroketext_to_mpline2d(VekContext2d* context, const void* text,
                                 const Vek_pt_f2d* position, const Vek_pt_f3d* directions,
                                 VekPlManager* manager);
bool veki_stroketext_to_mpline3d(VekContext3d* context, const void* text,
                                 const Vek_pt_f3d* position, const Vek_pt_f3d* directions,
                                 VekPlManager* manager);
