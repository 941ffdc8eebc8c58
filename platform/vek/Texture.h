// A texture map: a repeating RGB image with its MIP levels, and the rule that gives a vertex its
// place in it.
//
// The pipeline finds a pair of source coordinates for each vertex, takes it into texel units with
// the descriptor's matrix, and interpolates the result; the device samples the image.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vek/Geometry.h"

// The vector from which a vertex's source coordinates are made.
enum class Vek_texture_coord_source : int32_t {
  Vertex = 0,
  Normal = 1,
  Reflection = 2,  // the line of sight, mirrored in the surface
};

// How that vector becomes two coordinates.
enum class Vek_texture_coord_kind : int32_t {
  Planar = 0,     // its x and y
  Spherical = 1,  // its longitude and latitude, each from 0 to 1
  Data = 2,       // of a vertex, two of its data values; of a direction, as Planar
};

struct Vek_texture_general_desc {
  // Texel coordinates are the row vector (u, v, 1) times this.
  float matrix[3][2] = {{1, 0}, {0, 1}, {0, 0}};
};

class VekTmap {
 public:
  // `texels` holds the image row by row. At first the unit square maps onto the whole of it.
  VekTmap(uint32_t width, uint32_t height, std::span<const Vek_color> texels);

  void getDescriptor(Vek_texture_general_desc* out) const { *out = descriptor_; }
  void setDescriptor(const Vek_texture_general_desc& descriptor) { descriptor_ = descriptor; }

  void setT0Offset(uint32_t index) { uDataIndex = index; }
  void setT1Offset(uint32_t index) { vDataIndex = index; }

  // The colour at (u, v), in texels of the full image, filtered within and between the MIP levels.
  // Each level halves the one before it; `level` is clamped to those that exist.
  Vek_color sample(double u, double v, double level) const;

  Vek_texture_coord_source coordSource = Vek_texture_coord_source::Vertex;
  Vek_texture_coord_kind coordKind = Vek_texture_coord_kind::Data;

  // Where the source coordinates lie among a vertex's data values: as the application gives them,
  // and as the rasterizer receives them.
  uint32_t uSourceIndex = 0, vSourceIndex = 1;
  uint32_t uDataIndex = 0, vDataIndex = 1;

 private:
  struct Level {
    uint32_t width = 0, height = 0;
    std::vector<Vek_color> texels;

    Level halved() const;
    Vek_color sample(double s, double t) const;
  };

  Vek_texture_general_desc descriptor_;
  std::vector<Level> levels_;
};
