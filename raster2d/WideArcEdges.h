// The boundary of a wide elliptical arc in the first quadrant: x right, y up, origin at the centre.
//
// The outer and inner edges are offset curves of the ellipse. They are known as functions of the
// height of their foot point on the ellipse, so a scanline's crossing takes a root search. On a
// long ellipse the inner edge folds back on itself; the fold is its tail.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>

#include "raster2d/DeviceArc.h"

struct Veki_arc_def {
  double halfWidth = 0, halfHeight = 0;
  double lineWidth = 1;
  double angle0 = 0, angle1 = 0;  // the current sweep, in degrees from 0 to 90
};

// x = slope * y + intercept. A horizontal face has no such line.
struct Veki_face_line {
  double slope = 0, intercept = 0;
  bool valid = false;
};

// The heights that the parts of one sweep reach.
struct Veki_arc_bounds {
  struct Range {
    double min = 0, max = 0;
    bool contains(double y) const { return min <= y && y <= max; }
  };

  Range ellipse;  // the foot points
  Range inner, outer;
  Range right, left;  // the faces at angle0 and at angle1, from the inner corner to the outer
};

// What all sweeps and rows of one arc share.
struct Veki_arc_accel {
  // An edge's heights over evenly spaced foot points, each found when it is first needed.
  struct Grid {
    static constexpr int kCells = 512;
    std::bitset<kCells + 1> known;
    std::array<double, kCells + 1> height;  // unset until known: a circle never looks
  };

  double tailY = 0;  // foot height of the tail, or 0
  double h2 = 0, w2 = 0, h4 = 0, w4 = 0, h2mw2 = 0;
  Veki_face_line leftLine, rightLine;
  Grid innerGrid, outerGrid;
};

namespace swp {

class WideArcEdges {
 public:
  // The cut across the band at one foot point.
  struct Normal {
    PlanePoint inner, foot, outer;
  };
  struct Crossings {
    double first = 0, second = 0;
  };
  enum class Side { Left, Right };

  WideArcEdges(PlanePoint halfSize, double lineWidth);

  const Veki_arc_def& def() const { return def_; }
  const Veki_arc_bounds& bounds() const { return bounds_; }
  Normal normalAt(double degrees) const;

  // Makes the sweep between two angles the one that the queries below answer for.
  void computeArcBounds(double angle0, double angle1);

  // Where scanline y enters and leaves the band from the centre outward. The second of a pair
  // differs from the first where the tail or a face crosses the scanline once more.
  Crossings innerSide(double y);
  Crossings outerSide(double y);

 private:
  enum class Edge { Inner = -1, Outer = 1 };
  class RootSearch;

  bool isCircle() const { return def_.halfWidth == def_.halfHeight; }
  void computeArcAccel();
  double computeTailY() const;

  PlanePoint edgeAtPoint(Edge edge, PlanePoint foot) const;
  PlanePoint edgeAtEllipseY(Edge edge, double footY) const;
  double solveEllipseY(double target, Edge edge, double y0, double y1);
  double nearestFoot(double target, Edge edge, std::initializer_list<double> feet) const;
  double footAtScanY(double y, Edge edge);
  Crossings innerFeetAtScanY(double y);

  double outerXAtScanY(double y);
  Crossings innerXsAtScanY(double y);
  double endFaceEllipseY(double y) const;
  double endFaceX(double y, Side side) const;

  Veki_arc_def def_;
  Veki_arc_bounds bounds_;
  Veki_arc_accel accel_;
};

}  // namespace swp
