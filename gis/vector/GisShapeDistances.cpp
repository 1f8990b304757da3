/*
 * Measures how far a shape lies from a point or from another shape, finds the vertex a point snaps
 * to, and gives the heading of a line's end. Coordinates are read through GetPoint, so the layer
 * has already projected them unless the shape is locked against projection. The planar shape
 * distance compares elements pairwise, while the CS one picks the nearest vertices by spherical
 * distance and refines that pair with Distance2PartCS. Both return -1 for a missing or empty shape
 * and 0 when the relate test finds that the shapes meet.
 */
#include "gis/vector/GisShape.h"

#include "gis/core/GisPointsAndExtents.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// Distances between shapes, vertex snapping and the direction of a line end.

namespace {

constexpr double NoDistance = 1.7e308;

// One element of a part: a segment, or the single point of a one-point part (b equals a).
struct ShapeElement
{
  TGIS_Point a;
  TGIS_Point b;
};

// A part of n points gives n - 1 segments, so 4 points give 3; a single point gives one
// zero-length element and an empty part gives none.
std::vector<ShapeElement> elementsOf(const TGIS_Shape &shape)
{
  std::vector<ShapeElement> elements;
  const std::int32_t parts = shape.GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part) {
    const std::int32_t size = shape.GetPartSize(part);
    if (size == 1)
      elements.push_back({shape.GetPoint(part, 0), shape.GetPoint(part, 0)});
    TGIS_Point previous = size > 0 ? shape.GetPoint(part, 0) : TGIS_Point{0, 0};
    for (std::int32_t pos = 1; pos < size; ++pos) {
      const TGIS_Point current = shape.GetPoint(part, pos);
      elements.push_back({previous, current});
      previous = current;
    }
  }
  return elements;
}

// Segments that do not meet are nearest at one of their four endpoints; meeting ones were ruled out
// by the relate test before.
double elementDistance(const ShapeElement &e1, const ShapeElement &e2)
{
  return GisSegmentsDistance(e1.a, e1.b, e2.a, e2.b);
}

// The part and vertex of a shape.
struct VertexAt
{
  std::int32_t part = -1;
  std::int32_t pos = -1;
};

} // namespace

// The smallest of the per-part distances. An empty shape gives NoDistance here, not the -1 of the
// shape-to-shape distances.
double TGIS_Shape::DistanceCS(const TGIS_Point &ptg, double prec) const
{
  double best = NoDistance;
  const std::int32_t parts = FIsEmpty ? 0 : GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part) {
    TGIS_Point proj{0, 0};
    best = std::min(best, Distance2PartCS(ptg, prec, part, proj));
  }
  return best;
}

double TGIS_Shape::Distance2Shape(const TGIS_Shape *shp) const
{
  if (!shp || FIsEmpty || shp->IsEmpty())
    return -1;
  if (!Relate(shp, QStringLiteral("FF*FF")))
    return 0;
  const std::vector<ShapeElement> mine = elementsOf(*this);
  const std::vector<ShapeElement> theirs = elementsOf(*shp);
  double best = NoDistance;
  for (const ShapeElement &e1 : mine)
    for (const ShapeElement &e2 : theirs) {
      const double distance = elementDistance(e1, e2);
      // Nothing can beat zero, so the search ends here; written as a negation, the test also ends
      // it on a NaN distance.
      if (!(distance > 0))
        return 0;
      best = std::min(best, distance);
    }
  return best;
}

double TGIS_Shape::Distance2ShapeCS(const TGIS_Shape *shp) const
{
  if (!shp || FIsEmpty || shp->IsEmpty())
    return -1;
  if (!Relate(shp, QStringLiteral("FF*FF")))
    return 0;
  // The nearest pair of vertices on the sphere narrows the costly per-part CS distance.
  std::vector<std::pair<VertexAt, TGIS_Point>> theirs;
  // The other shape's vertices are converted once up front, otherwise the nested loops below would
  // convert them again for each vertex of this shape.
  for (std::int32_t part = 0; part < shp->GetNumParts(); ++part)
    for (std::int32_t pos = 0; pos < shp->GetPartSize(part); ++pos)
      theirs.push_back({VertexAt{part, pos}, shp->ToWGS(shp->GetPoint(part, pos))});
  VertexAt nearMine;
  VertexAt nearTheirs;
  double best = NoDistance;
  for (std::int32_t part = 0; part < GetNumParts(); ++part)
    for (std::int32_t pos = 0; pos < GetPartSize(part); ++pos) {
      const TGIS_Point wgs = ToWGS(GetPoint(part, pos));
      for (const auto &[at, other] : theirs) {
        const double distance = SphericalDistance(wgs, other);
        // The strict comparison keeps the first of equally near pairs and passes over a NaN
        // distance.
        if (distance < best) {
          best = distance;
          nearMine = VertexAt{part, pos};
          nearTheirs = at;
        }
      }
    }
  if (nearMine.part < 0)
    return -1;
  // The position of the chosen vertex travels to Distance2PartCS in a member, hence the casts; it
  // is set for one call and put back to -1 straight after.
  TGIS_Shape &self = const_cast<TGIS_Shape &>(*this);
  TGIS_Shape &other = const_cast<TGIS_Shape &>(*shp);
  TGIS_Point proj{0, 0};
  self.indexDist2PartCS = nearMine.pos;
  const double d1 = Distance2PartCS(shp->GetPoint(nearTheirs.part, nearTheirs.pos), 0, nearMine.part, proj);
  self.indexDist2PartCS = -1;
  other.indexDist2PartCS = nearTheirs.pos;
  // Measured from both sides, because the nearest place may lie inside a segment of either shape,
  // where a vertex of the other one faces it.
  const double d2 = shp->Distance2PartCS(GetPoint(nearMine.part, nearMine.pos), 0, nearTheirs.part, proj);
  other.indexDist2PartCS = -1;
  return std::min(d1, d2);
}

TGIS_Point TGIS_Shape::GetSnapPoint(const TGIS_Point &ptg, double prec, double &dist) const
{
  TGIS_Point result = ptg;
  double best = std::fabs(prec);
  const std::int32_t parts = FIsEmpty ? 0 : GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part)
    for (std::int32_t pos = 0; pos < GetPartSize(part); ++pos) {
      const TGIS_Point vertex = GetPoint(part, pos);
      const double distance = GisPointsDistance(vertex, ptg);
      // A vertex exactly prec away does not snap. With prec 5 and vertices at 7, 3 and 3 the first
      // one at 3 wins; with none nearer than 5 the point comes back unchanged and dist is 5.
      if (distance < best) {
        best = distance;
        result = vertex;
      }
    }
  dist = best;
  return result;
}

TGIS_Point3D TGIS_Shape::GetSnapPoint3D(const TGIS_Point3D &ptg, double prec, double &dist) const
{
  TGIS_Point3D result = ptg;
  double best = std::fabs(prec);
  const std::int32_t parts = FIsEmpty ? 0 : GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part)
    for (std::int32_t pos = 0; pos < GetPartSize(part); ++pos) {
      const TGIS_Point3D vertex = GetPoint3D(part, pos);
      const double distance = GisPointsDistance3D(vertex, ptg);
      if (distance < best) {
        best = distance;
        result = vertex;
      }
    }
  dist = best;
  return result;
}

double TGIS_Shape::GetAngle(bool reverse) const
{
  if (FIsEmpty || GetNumParts() == 0)
    return 0;
  // Reversed, the direction is that of the last part's final vertex looking back at the one before
  // it.
  const std::int32_t part = reverse ? GetNumParts() - 1 : 0;
  const std::int32_t size = GetPartSize(part);
  if (size < 2)
    return 0;
  const TGIS_Point from = reverse ? GetPoint(part, size - 1) : GetPoint(part, 0);
  const TGIS_Point to = reverse ? GetPoint(part, size - 2) : GetPoint(part, 1);
  double angle = std::atan2(to.Y - from.Y, to.X - from.X);
  // atan2 gives -pi to pi, and negative angles are turned up by a full circle: a segment pointing
  // straight down gives -pi/2 and so 3pi/2.
  if (angle < 0)
    angle += 2 * std::numbers::pi;
  return angle;
}
