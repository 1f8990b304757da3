/*
 * Builds GEOS geometries from shapes and from loose rings. GisShapeToGeos chooses by shape type:
 * points and arcs are made directly, while polygon and multipatch parts go through GisRingsToGeos,
 * which closes the rings, drops those that bound nothing and sorts the rest into outer rings and
 * holes by how deep they nest. Only the shape path then checks validity and repairs. Members
 * waiting to be joined sit in a GeometryList until a GEOS object takes them over.
 */
#include "gis/vector/GisGeosGeometry.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisShape.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Ring = std::vector<TGIS_Point3D>;

// Ownership of geometries on their way into a collection, which takes them over.
class GeometryList
{
public:
  // Whatever is still listed belongs to the list; combined and release empty it once the
  // geometries have another owner.
  ~GeometryList()
  {
    for (GEOSGeometry *geometry : items)
      GEOSGeom_destroy_r(GisGeosContext(), geometry);
  }
  void add(TGIS_GeosGeometry geometry) { items.push_back(geometry.release()); }
  bool empty() const { return items.empty(); }
  std::size_t size() const { return items.size(); }
  // The single geometry, or a collection of the type holding them all.
  TGIS_GeosGeometry combined(int collectionType)
  {
    GEOSContextHandle_t context = GisGeosContext();
    // A lone member is returned as itself, so one point comes out as a point and not as a
    // multipoint of one.
    if (items.size() == 1) {
      GEOSGeometry *single = items.front();
      items.clear();
      return TGIS_GeosGeometry(single);
    }
    GEOSGeometry *collection = GisGeosChecked(
        GEOSGeom_createCollection_r(context, collectionType, items.data(), unsigned(items.size())), "collection");
    // The collection owns the members now; pointers left here would be freed a second time by the
    // destructor.
    items.clear();
    return TGIS_GeosGeometry(collection);
  }
  // The caller gets raw pointers and must destroy them or pass them to a geometry that takes them
  // over.
  std::vector<GEOSGeometry *> release()
  {
    std::vector<GEOSGeometry *> taken;
    taken.swap(items);
    return taken;
  }

private:
  std::vector<GEOSGeometry *> items;
};

TGIS_GeosGeometry makePoint(const TGIS_Point &ptg)
{
  return TGIS_GeosGeometry(GisGeosChecked(GEOSGeom_createPointFromXY_r(GisGeosContext(), ptg.X, ptg.Y), "point"));
}

// The sequence is not freed here: the caller has to pass it to a GEOS constructor, which takes it
// over. Without withZ the Z values are dropped.
GEOSCoordSequence *makeSequence(const Ring &points, bool withZ)
{
  GEOSContextHandle_t context = GisGeosContext();
  GEOSCoordSequence *sequence = GEOSCoordSeq_create_r(context, unsigned(points.size()), withZ ? 3 : 2);
  if (!sequence)
    GisGeosRaiseFailure("coordinates");
  for (std::size_t i = 0; i < points.size(); ++i)
    if (withZ)
      GEOSCoordSeq_setXYZ_r(context, sequence, unsigned(i), points[i].X, points[i].Y, points[i].Z);
    else
      GEOSCoordSeq_setXY_r(context, sequence, unsigned(i), points[i].X, points[i].Y);
  return sequence;
}

TGIS_GeosGeometry makeLine(const Ring &points)
{
  return TGIS_GeosGeometry(
      GisGeosChecked(GEOSGeom_createLineString_r(GisGeosContext(), makeSequence(points, false)), "line"));
}

Ring partPoints(const TGIS_Shape &shape, std::int32_t part)
{
  Ring points;
  const std::int32_t size = shape.GetPartSize(part);
  points.reserve(std::size_t(size) + 1);
  for (std::int32_t i = 0; i < size; ++i)
    points.push_back(GisPointTo3D(shape.GetPoint(part, i)));
  return points;
}

// Compares X and Y only, so a chain that varies in Z alone counts as one place. An empty chain
// gives true as well, so the caller skips those first.
bool allSame(const Ring &points)
{
  return std::all_of(points.begin(), points.end(),
                     [&](const TGIS_Point3D &p) { return p.X == points.front().X && p.Y == points.front().Y; });
}

// Sums cross products relative to the first vertex, which keeps rounding small for coordinates far
// from the origin. The ring (0,0), (4,0), (4,3), (0,0) gives twice = 12 and so 6; the sign is
// positive for a counter-clockwise ring.
double ringSignedArea(const Ring &ring)
{
  double twice = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    twice += (ring[j].X - ring[0].X) * (ring[i].Y - ring[0].Y) - (ring[i].X - ring[0].X) * (ring[j].Y - ring[0].Y);
  return twice / 2;
}

// Takes the direction from the first vertex to the first one that differs and tests the others by
// cross product: (0,0), (2,2), (4,4) gives 2*4 - 2*4 = 0. The comparison is exact, so a nearly
// straight ring is kept. The ring must not be empty.
bool allOnOneLine(const Ring &ring)
{
  const TGIS_Point3D &origin = ring.front();
  const auto other = std::find_if(ring.begin(), ring.end(), [&](const TGIS_Point3D &p) {
    return p.X != origin.X || p.Y != origin.Y;
  });
  if (other == ring.end())
    return true;
  const double dx = other->X - origin.X;
  const double dy = other->Y - origin.Y;
  return std::all_of(ring.begin(), ring.end(), [&](const TGIS_Point3D &p) {
    return dx * (p.Y - origin.Y) - dy * (p.X - origin.X) == 0;
  });
}

// Counts the edges crossed by a ray running from the point towards larger X; an odd count means
// inside. Each edge includes its lower end and not its upper one, so a vertex at the ray's height
// is not counted twice, and horizontal edges never reach the division. In a square from 0 to 4,
// the point (1,2) crosses only the edge at X = 4.
bool insideRing(const TGIS_Point3D &ptg, const Ring &ring)
{
  bool odd = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const TGIS_Point3D &a = ring[i];
    const TGIS_Point3D &b = ring[j];
    if ((a.Y <= ptg.Y && ptg.Y < b.Y) || (b.Y <= ptg.Y && ptg.Y < a.Y))
      if (a.X + (b.X - a.X) * (ptg.Y - a.Y) / (b.Y - a.Y) > ptg.X)
        odd = !odd;
  }
  return odd;
}

// Whether ring inner lies inside ring outer: judged by a vertex of inner off outer's outline, or
// by the middle of its first edge when every vertex lies on it.
bool ringInside(const Ring &inner, const Ring &outer)
{
  for (const TGIS_Point3D &ptg : inner) {
    const bool onOutline = std::any_of(outer.begin(), outer.end(),
                                       [&](const TGIS_Point3D &p) { return p.X == ptg.X && p.Y == ptg.Y; });
    if (!onOutline)
      return insideRing(ptg, outer);
  }
  // The second vertex exists because rings of fewer than four points were dropped before.
  const TGIS_Point3D middle{(inner[0].X + inner[1].X) / 2, (inner[0].Y + inner[1].Y) / 2, 0, 0};
  return insideRing(middle, outer);
}

} // namespace

TGIS_GeosGeometry GisRingsToGeos(const std::vector<std::vector<TGIS_Point3D>> &parts, bool withZ)
{
  GEOSContextHandle_t context = GisGeosContext();
  std::vector<Ring> rings;
  for (const Ring &part : parts) {
    Ring ring = part;
    if (ring.empty())
      continue;
    // GEOS accepts a linear ring only when its ends meet. The closing point is a copy of the
    // first, Z included.
    if (ring.front().X != ring.back().X || ring.front().Y != ring.back().Y)
      ring.push_back(ring.front());
    // A ring needs three corners off one line to bound anything (a bow-tie, whose signed area
    // may sum to nothing, bounds two triangles).
    if (ring.size() < 4 || allOnOneLine(ring))
      continue;
    rings.push_back(std::move(ring));
  }
  if (rings.empty())
    return nullptr;

  const std::size_t count = rings.size();
  // The sign is dropped because nesting alone decides between outer ring and hole, whichever way a
  // ring was drawn.
  std::vector<double> areas(count);
  for (std::size_t i = 0; i < count; ++i)
    areas[i] = std::fabs(ringSignedArea(rings[i]));
  // Depth: how many rings hold a ring; a ring of odd depth is a hole of the smallest holder.
  std::vector<int> depth(count, 0);
  std::vector<std::ptrdiff_t> holder(count, -1);
  // Nested squares of side 10, 6 and 2 get depths 0, 1 and 2: an outer ring, its hole, and an
  // island that becomes a polygon of its own. The holder must have a strictly larger area, so two
  // equal rings never hold each other.
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = 0; j < count; ++j)
      if (i != j && areas[j] > areas[i] && ringInside(rings[i], rings[j])) {
        ++depth[i];
        if (holder[i] < 0 || areas[j] < areas[std::size_t(holder[i])])
          holder[i] = std::ptrdiff_t(j);
      }

  GeometryList polygons;
  for (std::size_t shell = 0; shell < count; ++shell) {
    if (depth[shell] % 2 != 0)
      continue;
    GeometryList holes;
    for (std::size_t i = 0; i < count; ++i)
      if (depth[i] % 2 != 0 && holder[i] == std::ptrdiff_t(shell))
        holes.add(TGIS_GeosGeometry(
            GisGeosChecked(GEOSGeom_createLinearRing_r(context, makeSequence(rings[i], withZ)), "ring")));
    // Made while the list still owns the holes, so an exception here frees them.
    GEOSGeometry *outer = GisGeosChecked(GEOSGeom_createLinearRing_r(context, makeSequence(rings[shell], withZ)), "ring");
    // Read before release, which leaves the list empty.
    const std::size_t holeCount = holes.size();
    std::vector<GEOSGeometry *> holeRings = holes.release();
    GEOSGeometry *polygon = GEOSGeom_createPolygon_r(context, outer, holeRings.data(), unsigned(holeCount));
    if (!polygon) {
      GEOSGeom_destroy_r(context, outer);
      for (GEOSGeometry *hole : holeRings)
        GEOSGeom_destroy_r(context, hole);
      GisGeosRaiseFailure("polygon");
    }
    polygons.add(TGIS_GeosGeometry(polygon));
  }
  // The list is not empty here: the ring of largest area has no holder, so its depth is 0 and it
  // became a polygon.
  return polygons.combined(GEOS_MULTIPOLYGON);
}

namespace {

TGIS_GeosGeometry polygonToGeos(const TGIS_Shape &shape)
{
  std::vector<Ring> rings;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part)
    rings.push_back(partPoints(shape, part));
  TGIS_GeosGeometry result = GisRingsToGeos(rings, false);
  GEOSContextHandle_t context = GisGeosContext();
  // The nil test comes first because all rings may have been dropped. The repair makes a new
  // geometry while the old one is still alive, and reset then frees the old one. The type may
  // change: a bow-tie becomes a multipolygon of two triangles.
  if (result && GisGeosCheckedFlag(GEOSisValid_r(context, result.get()), "validity") == 0)
    result.reset(GisGeosChecked(GEOSMakeValid_r(context, result.get()), "repair"));
  return result;
}

} // namespace

TGIS_GeosGeometry GisShapeToGeos(const TGIS_Shape &shape)
{
  if (shape.IsEmpty())
    return nullptr;
  switch (shape.ShapeType()) {
  case gisShapeTypePoint:
    return makePoint(shape.GetPoint(0, 0));
  case gisShapeTypeMultiPoint: {
    GeometryList points;
    for (std::int32_t i = 0; i < shape.GetNumPoints(); ++i)
      points.add(makePoint(shape.GetPoint(0, i)));
    return points.empty() ? nullptr : points.combined(GEOS_MULTIPOINT);
  }
  case gisShapeTypeArc: {
    GeometryList lines;
    GeometryList points;
    for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
      const Ring chain = partPoints(shape, part);
      if (chain.empty())
        continue;
      // GEOS refuses a line string of one point, and equal points have no length, so both (5,5)
      // alone and (5,5), (5,5) become a point.
      if (allSame(chain))
        points.add(makePoint(GisPoint3DTo2D(chain.front())));
      else
        lines.add(makeLine(chain));
    }
    if (points.empty())
      return lines.empty() ? nullptr : lines.combined(GEOS_MULTILINESTRING);
    if (lines.empty())
      return points.combined(GEOS_MULTIPOINT);
    // Lines and points are each joined first, so the collection has two members: three real lines
    // and one collapsed part give a multi-line string and a point.
    GeometryList mixed;
    mixed.add(lines.combined(GEOS_MULTILINESTRING));
    mixed.add(points.combined(GEOS_MULTIPOINT));
    return mixed.combined(GEOS_GEOMETRYCOLLECTION);
  }
  case gisShapeTypePolygon:
  case gisShapeTypeMultiPatch:
    return polygonToGeos(shape);
  // Types without a case, complex shapes among them, give nil just as an empty shape does; the
  // caller cannot tell the two apart.
  default:
    return nullptr;
  }
}
