/*
 * Supplies geometry services that do not depend on one kind of shape: temporary lock levels, the
 * choice of coordinate system, conversion between kinds, distances and the test against a
 * rectangle. Distance loops over parts and leaves the work on each to the virtual Distance2Part.
 * The geodesic functions build on each other: GeodesicDistanceToSegment finds the nearest location
 * with unit vectors and measures it with GeodesicDistance, which checks its ellipsoidal result
 * against SphericalDistance. They take longitude in X and latitude in Y, both in radians.
 */
#include "gis/vector/GisShape.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/viewer/GisTransform.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisLayerVectorRoutines.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/vector/GisTopology.h"
#include "gis/viewer/GisViewer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The measures and tests the kinds share, the conversions between kinds and the clip copies.

TGIS_ShapeLockLevel::TGIS_ShapeLockLevel(const TGIS_Shape &shape, TGIS_Lock level)
  : shape(const_cast<TGIS_Shape &>(shape)), previous(shape.lockMode)
{
  // The level is only ever raised: asking for a lower one inside a stronger lock changes nothing,
  // and the destructor puts back the saved value, so scopes can nest.
  if (level > previous)
    this->shape.lockMode = level;
}

TGIS_ShapeLockLevel::~TGIS_ShapeLockLevel()
{
  shape.lockMode = previous;
}

TGIS_CSCoordinateSystem *TGIS_Shape::MeasureCS() const
{
  if (!FLayer)
    return nullptr;
  TGIS_Viewer *viewer = FLayer->Viewer();
  // Measuring follows the viewer's system only while an active transform is present; otherwise the
  // layer's own system applies. This differs from mapCS, which prefers the viewer whenever there
  // is one.
  if (viewer && FLayer->Transform() && FLayer->Transform()->Active())
    return viewer->CS();
  return FLayer->CS();
}

void TGIS_Shape::PrepareClipCopy(TGIS_Shape &copy, bool internal) const
{
  CopyMappedFieldsTo(&copy);
  CopyParamsTo(&copy);
  // The copy is handed back locked, so the caller must call Unlock once its points are in.
  copy.Lock(internal ? gisLockInternal2 : gisLockInternal);
}

namespace {

template <class Kind>
std::unique_ptr<Kind> convertedTo(const TGIS_Shape &shape)
{
  auto result = std::make_unique<Kind>();
  result->CopyGeometry(&shape);
  return result;
}

// Without a layer the result is null, and ToWGS and FromWGS then return their point unchanged.
TGIS_CSCoordinateSystem *mapCS(const TGIS_LayerVector *layer)
{
  if (!layer)
    return nullptr;
  TGIS_Viewer *viewer = layer->Viewer();
  return viewer ? viewer->CS() : layer->CS();
}

} // namespace

std::unique_ptr<TGIS_ShapePoint> TGIS_Shape::AsPoint() const { return convertedTo<TGIS_ShapePoint>(*this); }
std::unique_ptr<TGIS_ShapeMultiPoint> TGIS_Shape::AsMultiPoint() const
{
  return convertedTo<TGIS_ShapeMultiPoint>(*this);
}
std::unique_ptr<TGIS_ShapeArc> TGIS_Shape::AsArc() const { return convertedTo<TGIS_ShapeArc>(*this); }
std::unique_ptr<TGIS_ShapePolygon> TGIS_Shape::AsPolygon() const { return convertedTo<TGIS_ShapePolygon>(*this); }

double TGIS_Shape::Distance(const TGIS_Point &ptg, double prec) const
{
  // Also the result for an empty shape, so callers can read 1.7e308 as no distance found.
  double best = 1.7e308;
  const std::int32_t parts = FIsEmpty ? 0 : GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part) {
    TGIS_Point proj{0, 0};
    best = std::min(best, Distance2Part(ptg, prec, part, proj));
  }
  return best;
}

TGIS_Point TGIS_Shape::ToWGS(const TGIS_Point &ptg) const
{
  TGIS_CSCoordinateSystem *cs = mapCS(FLayer);
  return cs ? cs->ToWGS(ptg) : ptg;
}

TGIS_Point TGIS_Shape::FromWGS(const TGIS_Point &ptg) const
{
  TGIS_CSCoordinateSystem *cs = mapCS(FLayer);
  return cs ? cs->FromWGS(ptg) : ptg;
}

// Haversine formula on a sphere. The factor is twice the radius 6378137 m, so one degree along the
// equator (0.0174533 radians) gives about 111319 m.
double TGIS_Shape::SphericalDistance(const TGIS_Point &a, const TGIS_Point &b)
{
  const double dLat = std::sin((b.Y - a.Y) / 2);
  const double dLon = std::sin((b.X - a.X) / 2);
  const double h = dLat * dLat + std::cos(a.Y) * std::cos(b.Y) * dLon * dLon;
  // Rounding can push h slightly past 1 for opposite points, where asin would return NaN; the
  // clamp prevents that.
  return 12756274.0 * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}

double TGIS_Shape::GeodesicDistance(const TGIS_Point &a, const TGIS_Point &b)
{
  const double spherical = SphericalDistance(a, b);
  const TGIS_CSEllipsoid *wgs84 = GisCSEllipsoidListInstance()->ByEPSG(7030);
  if (!wgs84)
    return spherical;
  const double ellipsoidal = wgs84->Distance(a, b);
  // The negated comparison also catches NaN. Zero is handled here too, which keeps the division
  // below defined; for identical points the spherical result is zero as well.
  if (!(ellipsoidal >= 0) || ellipsoidal == 0)
    return spherical;
  const double ratio = spherical / ellipsoidal;
  // An ellipsoidal result is accepted only within ten percent of the spherical one. With 100 km on
  // the sphere, 99.7 km is returned as it is, but 50 km gives a ratio of 2 and the spherical value
  // is used.
  return ratio >= 0.9 && ratio <= 1.1 ? ellipsoidal : spherical;
}

namespace {

struct UnitVector
{
  double x, y, z;
};

UnitVector toVector(const TGIS_Point &ptg)
{
  return UnitVector{std::cos(ptg.Y) * std::cos(ptg.X), std::cos(ptg.Y) * std::sin(ptg.X), std::sin(ptg.Y)};
}

TGIS_Point toPoint(const UnitVector &v)
{
  // Only the latitude needs the length, since atan2 depends on the ratio and signs of x and y.
  // Callers must not pass a zero vector.
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return TGIS_Point{std::atan2(v.y, v.x), std::asin(std::clamp(v.z / length, -1.0, 1.0))};
}

UnitVector cross(const UnitVector &a, const UnitVector &b)
{
  return UnitVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const UnitVector &a, const UnitVector &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

double TGIS_Shape::GeodesicDistanceToSegment(const TGIS_Point &a, const TGIS_Point &b, const TGIS_Point &c,
                                             TGIS_Point &nearest, bool line)
{
  // The foot of the perpendicular great circle: a projected onto the plane of the great circle
  // through b and c, and its antipode; the nearer of the two to a.
  const UnitVector va = toVector(a);
  UnitVector normal = cross(toVector(b), toVector(c));
  const double normalLength = std::sqrt(dot(normal, normal));
  TGIS_Point foot = b;
  // The normal vanishes when b and c coincide or are antipodal and define no single great circle;
  // foot then stays at b.
  if (normalLength > 0) {
    normal = UnitVector{normal.x / normalLength, normal.y / normalLength, normal.z / normalLength};
    const double along = dot(va, normal);
    const UnitVector projected{va.x - along * normal.x, va.y - along * normal.y, va.z - along * normal.z};
    // If a is a pole of the great circle, the projection is zero and has no direction, so foot
    // again stays at b.
    if (dot(projected, projected) > 0) {
      const TGIS_Point p = toPoint(projected);
      const TGIS_Point antipode = toPoint(UnitVector{-projected.x, -projected.y, -projected.z});
      foot = SphericalDistance(a, p) <= SphericalDistance(a, antipode) ? p : antipode;
    }
  }
  // With line set, the whole great circle counts and the ends of the segment do not limit the
  // result.
  if (line) {
    nearest = foot;
    return GeodesicDistance(a, foot);
  }
  // The foot is accepted when it lies in the longitude and latitude box of b and c. If only one
  // coordinate is in range, the end on the side where the other overshoots is taken; if neither
  // is, the nearer end wins.
  const bool lonInside = foot.X >= std::min(b.X, c.X) && foot.X <= std::max(b.X, c.X);
  const bool latInside = foot.Y >= std::min(b.Y, c.Y) && foot.Y <= std::max(b.Y, c.Y);
  if (lonInside && latInside)
    nearest = foot;
  else if (lonInside)
    nearest = foot.Y > std::max(b.Y, c.Y) ? (b.Y >= c.Y ? b : c) : (b.Y <= c.Y ? b : c);
  else if (latInside)
    nearest = foot.X > std::max(b.X, c.X) ? (b.X >= c.X ? b : c) : (b.X <= c.X ? b : c);
  else
    nearest = GeodesicDistance(a, b) <= GeodesicDistance(a, c) ? b : c;
  return GeodesicDistance(a, nearest);
}

bool TGIS_Shape::IsInsideExtent(const TGIS_Extent &extent, TGIS_InsideType itype) const
{
  if (FIsEmpty)
    return false;
  // Under a projection lock the stored box is compared, otherwise the projected one, so extent
  // must be given in the matching coordinates.
  const TGIS_Extent box = lockMode >= gisLockProjection ? Extent() : ProjectedExtent();
  if (box.XMin > extent.XMax || box.YMin > extent.YMax || box.XMax < extent.XMin || box.YMax < extent.YMin)
    return false;
  switch (itype) {
  case gisInsideTypeFull:
    return box.XMin >= extent.XMin && box.XMax <= extent.XMax && box.YMin >= extent.YMin && box.YMax <= extent.YMax;
  case gisInsideTypeCentroid:
    return GisPointInExtent(Centroid(), extent);
  case gisInsideTypePartial: {
    // Partial needs a real overlap: a box ending at X = 10 passes the test above against an extent
    // starting at 10, but is rejected here.
    if (!(box.XMin < extent.XMax && box.YMin < extent.YMax && box.XMax > extent.XMin && box.YMax > extent.YMin))
      return false;
    const std::int32_t parts = GetNumParts();
    // One vertex inside settles the answer without the costlier topology call.
    for (std::int32_t part = 0; part < parts; ++part) {
      const std::int32_t size = GetPartSize(part);
      for (std::int32_t pos = 0; pos < size; ++pos)
        if (GisPointInExtent(GetPoint(part, pos), extent))
          return true;
    }
    // Arcs and polygons can cross or cover the extent with no vertex in it; for the other kinds
    // the vertices have already decided.
    if (FShapeType != gisShapeTypeArc && FShapeType != gisShapeTypePolygon)
      return false;
    TGIS_ShapePolygon window;
    window.Lock(gisLockInternal);
    window.AddPart();
    window.AddPoint(TGIS_Point{extent.XMin, extent.YMin});
    window.AddPoint(TGIS_Point{extent.XMax, extent.YMin});
    window.AddPoint(TGIS_Point{extent.XMax, extent.YMax});
    window.AddPoint(TGIS_Point{extent.XMin, extent.YMax});
    // Repeats the first corner to close the ring.
    window.AddPoint(TGIS_Point{extent.XMin, extent.YMin});
    try {
      TGIS_Topology topology;
      return topology.Relate(this, &window, QStringLiteral("T"));
    } catch (const Exception &) {
      // A failed topology calculation counts as not inside and does not reach the caller.
      return false;
    }
  }
  }
  return false;
}
