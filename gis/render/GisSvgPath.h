#pragma once

#include <QString>

// Where the geometry of an SVG shape goes: points in the element's own coordinates, the end of a
// subpath, and a closing (the subpath's first point added again). The reader applies the
// element's transformation.
class T_SVGPathSink
{
public:
  virtual ~T_SVGPathSink() = default;
  // Marks that the next point starts a subpath.
  virtual void svgPathStartSubpath() = 0;
  virtual void svgPathAddPoint(double x, double y) = 0;
  // Adds the current subpath's first point again; gives it back in x, y.
  virtual void svgPathClose(double &x, double &y) = 0;
  virtual void svgPathAddPart() = 0;
  // Points added so far to the shape.
  virtual int svgPathPointCount() const = 0;
};

// What a path's data gave: how many subpaths, and whether a close command was seen.
struct T_SVGPathShape
{
  int Parts = 0;
  bool Closed = false;
};

// Turns the "d" text of a path into points, curves and arcs flattened to within tol.
T_SVGPathShape svgParsePathData(const QString &data, double tol, T_SVGPathSink &sink);

// 90 points around (cx, cy), from (cx + rx, cy) towards smaller y, the last repeating the first.
void svgEllipseRing(T_SVGPathSink &sink, double cx, double cy, double rx, double ry);

// A rectangle with rounded corners: four quarter arcs of 16 points each and a closing point.
void svgRoundedRect(T_SVGPathSink &sink, double x, double y, double w, double h, double rx, double ry);
