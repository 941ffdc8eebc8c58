// One input's run: a context, the decoded arrays, and the checks that hold whatever the values are.
//
// Pointers and array lengths are the caller's promise, and are kept. So is the amount of work that
// a caller asks for. Every array is a heap block of exactly its size, so that an overrun shows.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "fuzz/Decoder.h"
#include "tests/support/CountingRaster.h"
#include "tests/support/Stage.h"
#include "tests/support/StateCheck.h"
#include "vek/Gcache.h"
#include "vek/Texture.h"

namespace fuzz {

// The three targets.
void draw2d(std::span<const uint8_t> bytes);
void draw3d(std::span<const uint8_t> bytes);
void drawNurbs(std::span<const uint8_t> bytes);

class Input : public Decoder {
 public:
  static constexpr int32_t kWidth = 48, kHeight = 40;

  using Decoder::Decoder;

  // An array that lives as long as the input, and that drawing must not change.
  template <class Make>
  auto array(size_t count, Make make) {
    auto values = std::make_shared<std::vector<decltype(make())>>();
    values->reserve(count);
    while (values->size() < count) values->push_back(make());
    arrays_.push_back({values, std::as_bytes(std::span(*values))});
    return std::span(*values);
  }

  template <class T>
  T* kept(T value) {
    return array(1, [&] { return value; }).data();
  }

  Vek_pt_type pointType(uint32_t dimension);
  Vek_pt_list points(Vek_pt_type type, uint32_t count);
  std::span<Vek_pt_list> lists(Vek_pt_type type, uint32_t fewestPoints = 0);
  Vek_facet_list facets(size_t count);
  Vek_bbox* bbox();
  Vek_bounds_i2d rectangle();
  const void* text(const VekContext& context);

  // How many points a list has: mostly a few, now and then more than a batch.
  uint32_t pointCount() { return chance(32) ? 60 + 4 * byte() : below(10); }

  void setAttributes(VekContext2d& context);
  void setAttributes(VekContext3d& context);

  // Adds the arrays decoded so far to a check.
  void showArraysTo(test::StateCheck& check) const;

 private:
  struct Array {
    std::shared_ptr<void> owner;
    std::span<const std::byte> bytes;
  };

  void setCommonAttributes(VekContext& context);
  void setSides(VekContext3d& context);
  void setLightsAndTextures(VekContext3d& context);
  void setView(VekContext3d& context);
  Vek_bounds_i2d viewport();
  Veki_stroke stroke();
  VekLinePattern* pattern();
  Veki_surf_face_attr face();
  vek::TextLayout textLayout(float height);

  std::vector<Array> arrays_;
  std::vector<std::unique_ptr<VekTmap>> textures_;
};

// A decoded call. It may be made more than once.
using Call = std::function<void()>;

// The calls that both dimensions have: polylines, markers, polygons, pixels and their caches.
Call commonCall(Input& input, VekContext& context);

// Records with `record`, and displays the cache.
Call cachedCall(Input& input, VekContext& context, std::function<void(VekGcache&)> record);

// Displays a cache in a fresh context of the dimension that did not record it, where it draws
// nothing.
void displayInOtherDimension(const VekContext& home, VekGcache& cache, bool test);

// Whether a fresh context of the same system draws an ordinary picture as it should.
bool drawsNormally(VekSysState& system);

// Decodes attributes and a call with `decode(input, context)`, makes the call, and so on a few
// times.
template <class Context, class Decode>
void runTrial(Input& input, Decode decode) {
  constexpr int kMostCalls = 4;
  GTEST_FLAG_SET(throw_on_failure, true);
  test::Stage<Context> stage(Input::kWidth, Input::kHeight,
                             input.chance(8) ? vek::PipeColorType::Index : vek::PipeColorType::Rgb);
  for (int i = 0; i < kMostCalls && input.hasMore(); ++i) {
    if (i == 0 || input.chance()) input.setAttributes(stage.ctx);
    const Call call = decode(input, stage.ctx);
    const test::CountingRaster counts(stage.ctx);
    test::StateCheck state(stage.ctx);
    input.showArraysTo(state);
    call();
    EXPECT_EQ(counts.beyondRaster(), 0);
  }
  EXPECT_TRUE(drawsNormally(stage.system));
}

}  // namespace fuzz
