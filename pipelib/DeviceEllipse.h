// The ellipse that a 2D transform makes of the unit circle. Every circle of a call becomes this
// ellipse, scaled by its radius and moved to its centre.
#pragma once

struct Veki_ellipse {
  enum class Kind { Circle, AxisAligned, Rotated };

  Kind kind = Kind::Circle;
  float lambda1 = 0, lambda2 = 0;  // the squared semi-axes, the greater first
  float a = 0, b = 0;
  float rotation = 0;  // of semi-axis a, from the device's x axis toward its y axis
  float xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  float slopeX = 0;  // y / x at the point of largest x
  float slopeY = 0;  // x / y at the point of largest y
  bool mirrored = false;

  // So flat that the direction of a point from the centre no longer tells where on it that lies.
  bool isSliver() const { return b < a / 100; }
};
