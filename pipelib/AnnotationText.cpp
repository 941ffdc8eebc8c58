/*
 * Lays out annotation text as stroke paths around an anchor and gives the strokes out as point
 * lists, shifted by an offset. The constructor gathers the text attributes from the context, set
 * fills the paths, and strokes converts them without changing the layout, so it can be repeated
 * with other offsets. A separate test tells whether a point lies outside the enabled clip planes.
 */
#include "pipelib/AnnotationText.h"

#include <algorithm>
#include <cstring>

namespace swp {
namespace {

constexpr int kTextType = 0;

}  // namespace

bool isClippedAway(Vek_pt_f3d point, const Vek_bounds_d3d& window, uint32_t planes) {
  using namespace vek::clip_plane;
  // A point on a limit is not beyond it. With xmax at 4, a point at x = 5 sets only kXmax if its y
  // and z are within, and is clipped only if `planes` has that bit.
  const uint32_t beyond =
      (point.x < window.xmin ? kXmin : 0) | (point.x > window.xmax ? kXmax : 0) |
      (point.y < window.ymin ? kYmin : 0) | (point.y > window.ymax ? kYmax : 0) |
      (point.z < window.zmin ? kZmin : 0) | (point.z > window.zmax ? kZmax : 0);
  return (beyond & planes) != 0;
}

AnnotationLayout::AnnotationLayout(const VekContext& context, Vek_pt_f3d anchor)
    : attributes_{context.stextFlags, {}, context.stextWords, context.textAttrWords},
      object_{anchor} {
  std::ranges::transform(context.stextFonts, attributes_.fonts.begin(), &VekSfont::fontDesc);
}

bool AnnotationLayout::set(const void* text) {
  // The flag alone decides how the untyped pointer is read, so it must match what the caller
  // passes.
  if (attributes_.flags & vek::text_flag::kStringList)
    return setList(*static_cast<const Vek_stext_list*>(text));
  return setString(static_cast<const char*>(text));
}

bool AnnotationLayout::setString(const char* string) {
  object_.string = string;
  object_.length = std::strlen(string);
  // Empty text is a success without paths, and needs neither font nor size.
  if (object_.length == 0) return true;

  const bool hasFonts = attributes_.flags & vek::text_flag::kSingleFont
                            ? veki_check_font(attributes_.fonts[0], &attributes_)
                            : veki_check_charsets(attributes_.fonts, &attributes_);
  if (!hasFonts || !hasSize()) return false;
  Vek_pt_f2d pen;
  numPaths_ = veki_tx_obj_to_path(&object_, kTextType, &attributes_, &pen);
  return true;
}

bool AnnotationLayout::setList(const Vek_stext_list& list) {
  const std::span entries(list.entries, list.count);
  if (entries.empty()) return true;
  if (!hasSize()) return false;

  size_t totalLength = 0;
  for (const Vek_stext_list::Entry& entry : entries) totalLength += std::strlen(entry.string);
  if (totalLength == 0) return true;
  // Sized once for all entries, one path for each byte and one more: "ab" and "cde" give 6. Each
  // entry then writes behind the paths already counted.
  object_.paths.resize(totalLength + 1);

  Vek_bounds_f2d bounds;
  Vek_pt_f2d pen;
  for (const Vek_stext_list::Entry& entry : entries) {
    // An entry without a usable font is skipped, and the others are still laid out.
    if (!entry.font || !veki_check_font(entry.font->fontDesc, &attributes_)) continue;
    object_.string = entry.string;
    object_.length = std::strlen(entry.string);
    Vek_stext_path_20* next = object_.paths.data() + numPaths_;
    // A negative result counts as no paths, so it cannot move the write position back.
    numPaths_ += std::max(
        veki_tx_obj_to_multi_path(&object_, next, kTextType, &attributes_, &bounds, &pen), 0);
  }
  return true;
}

vek::OwnedLists AnnotationLayout::strokes(Vek_pt_f3d offset, Vek_pt_type type) const {
  vek::OwnedLists moved;
  if (object_.paths.empty()) return moved;
  VekPlManager manager;
  manager.reset(Vek_pt_f3d::kType);
  if (!sfont_paths_to_mpline_3d(object_.paths.data(), numPaths_, &attributes_, object_.placement,
                                &manager))
    return moved;

  moved.reset(type);
  const Vek_pt_list_list& atAnchor = *manager.get_pll();
  for (const Vek_pt_list& stroke : std::span(atAnchor.lists, atAnchor.numLists)) {
    moved.beginList();
    for (const Vek_pt_f3d& point :
         std::span(static_cast<const Vek_pt_f3d*>(stroke.pts), stroke.numPts)) {
      // The manager was reset to this point type, which is what makes the cast of the stroke's
      // points valid.
      const Vek_pt_f3d placed = point + offset;
      moved.addPoint(&placed, sizeof placed);
    }
  }
  return moved;
}

}  // namespace swp
