// A glyph is a string of coordinate pairs, each coordinate a letter that counts from 'R', y down.
// The first pair holds its left and right side, and the pair " R" lifts the pen.
#include "vek/Text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "vek/Context.h"
#include "vek/Vector.h"

namespace {

// Capitals reach from 9 up to -12, so (9 - y) / 21 maps the baseline to 0 and their top, the
// letter 'F', to 1.
constexpr float kCapHeight = 21, kBaseline = 9;  // in the font's units
constexpr char kFirstCharacter = ' ', kPenUp = ' ';

float coordinate(char letter) { return static_cast<float>(letter - 'R'); }

// The rows are the images of the baseline's and the up vector's unit, and the text's position.
void place(Vek_stextobj& object, const vek::TextLayout& layout) {
  // Dividing by the up vector's length leaves the size to `height` alone. A zero vector would
  // divide by zero, so convertStrokeText refuses it beforehand.
  const float scale = layout.height / std::hypot(layout.up.x, layout.up.y);
  const Vek_pt_f3d x = object.directions[0] * scale;
  const Vek_pt_f3d y = object.directions[1] * (layout.mirrored ? -scale : scale);
  // The baseline is the up vector turned clockwise by a right angle: up (0, 1) gives x and y
  // themselves, up (1, 0) gives a baseline along -y.
  const Vek_pt_f3d base = x * layout.up.y - y * layout.up.x, up = x * layout.up.x + y * layout.up.y;
  const Vek_pt_f3d& at = object.position;
  object.placement = {base.x, base.y, base.z, 0, up.x, up.y, up.z, 0,
                      0,      0,      1,      0, at.x, at.y, at.z, 1};
}

// Multiplies the row vector (x, y, 0, 1) by the matrix, so row 2 plays no part.
Vek_pt_f3d placed(float x, float y, const std::array<float, 16>& m) {
  return {x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], x * m[2] + y * m[6] + m[14]};
}

// The alignments are none, half and all of the text's extent.
template <class Alignment>
float shareOf(Alignment alignment) {
  return static_cast<float>(alignment) / 2;
}

bool convertStrokeText(const VekContext& context, const void* text, Vek_pt_f3d position,
                       const Vek_pt_f3d* directions, VekPlManager& manager) {
  Vek_Att_stext attributes{context.stextFlags,
                           {context.stextFonts[0]->fontDesc},
                           context.stextWords,
                           context.strokeTextLayout};
  const Vek_pt_f2d up = attributes.layout.up;
  // Only the first font is used, and the context's entry for it must not be null, as it has been
  // dereferenced above.
  if (!veki_check_font(attributes.fonts[0], &attributes) || (up.x == 0 && up.y == 0)) return false;

  // The flag alone tells what `text` points to: a list of strings or one string.
  const bool isList = context.stextFlags & vek::text_flag::kStringList;
  const Vek_stext_list::Entry single{.string = static_cast<const char*>(text)};
  const Vek_stext_list list =
      isList ? *static_cast<const Vek_stext_list*>(text) : Vek_stext_list{1, &single};
  std::string whole;
  // The entries are joined into one run, so they share a pen, an alignment and the position given
  // by the caller.
  for (const auto& entry : std::span(list.entries, list.count)) whole += entry.string;

  // The object refers to the characters of `whole`, which must not change until the paths are
  // made.
  Vek_stextobj object{position, {directions[0], directions[1]}, whole.size(), whole.data()};
  Vek_pt_f2d pen;
  // This call also fills in object.placement, which the next one reads, so their order matters.
  const int count = veki_tx_obj_to_path(&object, 0, &attributes, &pen);
  return sfont_paths_to_mpline_3d(object.paths.data(), count, &attributes, object.placement,
                                  &manager);
}

}  // namespace

Vek_bbox* VekPlManager::get_pll_bbox() {
  // The box starts inside out, so the first point sets both ends of each axis.
  Vek_bounds_f3d box{INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY};
  for (const Vek_pt_list& list : lists.lists()) {
    const vek::Strided<const float> points(list.pts, vek::PointLayout(list).size);
    for (uint32_t i = 0; i < list.numPts; ++i) {
      const float* p = &points[i];
      const float z = list.ptType.dimension() == 3 ? p[2] : 0;
      box = {std::min(box.xmin, p[0]), std::max(box.xmax, p[0]), std::min(box.ymin, p[1]),
             std::max(box.ymax, p[1]), std::min(box.zmin, z),    std::max(box.zmax, z)};
    }
  }
  // Without lists the infinite bounds are replaced by a default box. The result points to a member
  // that the next call overwrites.
  bbox_.box = lists.empty() ? Vek_bounds_f3d{} : box;
  return &bbox_;
}

bool veki_check_font(const VekSfontDesc* font, const Vek_Att_stext*) {
  return font && !font->glyphs.empty();
}

bool veki_check_charsets(const std::array<const VekSfontDesc*, 4>& fonts,
                         const Vek_Att_stext* attributes) {
  return std::ranges::all_of(
      fonts, [=](const VekSfontDesc* font) { return veki_check_font(font, attributes); });
}

int veki_tx_obj_to_path(Vek_stextobj* object, int textType, const Vek_Att_stext* attributes,
                        Vek_pt_f2d* pen) {
  Vek_bounds_f2d bounds;
  *pen = {};
  // Each character makes at most one path, so the length is enough room; the count returned may be
  // smaller.
  object->paths.resize(object->length);
  return veki_tx_obj_to_multi_path(object, object->paths.data(), textType, attributes, &bounds,
                                   pen);
}

// Starts at the pen's present x and leaves it after the last glyph, so a caller may continue a
// line. `paths` needs room for object->length entries.
int veki_tx_obj_to_multi_path(Vek_stextobj* object, Vek_stext_path_20* paths, int,
                              const Vek_Att_stext* attributes, Vek_bounds_f2d* bounds,
                              Vek_pt_f2d* pen) {
  if (!veki_check_font(attributes->fonts[0], attributes)) return 0;
  place(*object, attributes->layout);
  const auto glyphs = attributes->fonts[0]->glyphs;
  int count = 0;
  for (const char character : std::string_view(object->string, object->length)) {
    // 'A' is 65 - 32 = 33. A control character comes out negative and wraps to a huge index, which
    // the next test skips along with characters beyond the font.
    const auto glyph =
        static_cast<uint32_t>(static_cast<unsigned char>(character) - kFirstCharacter);
    if (glyph >= glyphs.size()) continue;
    // The sides 'J' and 'Z' are -8 and 8, a width of 16 / 21 of the capitals' height.
    const float width = (coordinate(glyphs[glyph][1]) - coordinate(glyphs[glyph][0])) / kCapHeight;
    const float right = pen->x + width * attributes->spacing.expansion;
    paths[count++] = {glyph, pen->x, right};
    // Spacing follows the stored right side, so the last path's `right` is the text's extent
    // without a trailing gap. Expansion does not widen the spacing.
    pen->x = right + attributes->spacing.spacing;
    *bounds = {bounds->xmin, right, 0, 1};
  }
  return count;
}

bool sfont_paths_to_mpline_3d(const Vek_stext_path_20* paths, int count,
                              const Vek_Att_stext* attributes,
                              const std::array<float, 16>& placement, VekPlManager* manager) {
  if (count <= 0) return false;
  const vek::TextLayout& layout = attributes->layout;
  // Takes the text as starting at x = 0 and as one unit high, the height of capitals.
  const float dx = paths[count - 1].right * shareOf(layout.horizontal),
              dy = shareOf(layout.vertical);
  for (const Vek_stext_path_20& path : std::span(paths, static_cast<size_t>(count))) {
    const std::string_view glyph = attributes->fonts[0]->glyphs[path.glyph];
    bool penIsDown = false;
    // Starts behind the pair of sides; a last letter without a partner is ignored.
    for (size_t i = 2; i + 1 < glyph.size(); i += 2) {
      const bool wasDown = std::exchange(penIsDown, glyph[i] != kPenUp);
      if (!penIsDown) continue;
      // A list begins at the first point after a lift, not at the lift, so repeated or final lifts
      // leave no empty lists. Two points, a lift and two points give two lists.
      if (!wasDown) manager->lists.beginList();
      const float y = (kBaseline - coordinate(glyph[i + 1])) / kCapHeight;
      const float across = (coordinate(glyph[i]) - coordinate(glyph[0])) / kCapHeight;
      // The slant moves a point in proportion to its height, so the baseline stays put.
      const float x = path.left + across * attributes->spacing.expansion + y * layout.slant;
      const Vek_pt_f3d point = placed(x - dx, y - dy, placement);
      manager->lists.addPoint(&point, sizeof point);
    }
  }
  // Lists are added to those the manager already holds, and these count here too. A text of blanks
  // adds none.
  return !manager->lists.empty();
}

bool veki_stroketext_to_mpline2d(VekContext2d* context, const void* text,
                                 const Vek_pt_f2d* position, const Vek_pt_f3d* directions,
                                 VekPlManager* manager) {
  return convertStrokeText(*context, text, {position->x, position->y, 0}, directions, *manager);
}

bool veki_stroketext_to_mpline3d(VekContext3d* context, const void* text,
                                 const Vek_pt_f3d* position, const Vek_pt_f3d* directions,
                                 VekPlManager* manager) {
  return convertStrokeText(*context, text, *position, directions, *manager);
}
