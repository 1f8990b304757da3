/*
 * Builds GML geometry text from shapes by appending to one string. The point, line and polygon
 * writers take a projection lock, return an empty text for a shape without points, and then pass
 * parts or rings to shared helpers that write the vertices. Polygons are grouped into rings first
 * to choose between one Polygon and a MultiPolygon. A complex shape asks its members for their own
 * text and wraps what comes back.
 */
#include "gis/vector/GisGMLWriter.h"

#include "gis/core/GisUtilsNumbers.h"
#include "gis/vector/GisRingGrouping.h"
#include "gis/vector/GisShapeComplex.h"

namespace {

// Tested before anything is read, so the writers can ask for part 0 and its first point knowing
// that the shape holds a point.
bool GmlHasNoPoints(const TGIS_Shape &shape) { return shape.IsEmpty() || shape.GetNumPoints() == 0; }

// "x y", "x y z" (XYZ) or "x y z m" (XYZM); XYM keeps X and Y only.
void AppendGmlVertex(QString &out, const TGIS_Point3D &point, TGIS_DimensionType dim)
{
  out += GisFloatToStrDot(point.X);
  out += QLatin1Char(' ');
  out += GisFloatToStrDot(point.Y);
  // Z is written before M, and M goes out just for XYZM, since an M without a Z would be read as
  // the third coordinate.
  if (dim == gisDimensionXYZ || dim == gisDimensionXYZM) {
    out += QLatin1Char(' ');
    out += GisFloatToStrDot(point.Z);
  }
  if (dim == gisDimensionXYZM) {
    out += QLatin1Char(' ');
    out += GisFloatToStrDot(point.M);
  }
}

QLatin1String GmlPosListOpening(TGIS_DimensionType dim)
{
  // The number declared must agree with how many values AppendGmlVertex writes for the same
  // dimension; XY and XYM both write two and take the plain form.
  switch (dim) {
  case gisDimensionXYZ:
    return QLatin1String("<gml:posList srsDimension=\"3\">");
  case gisDimensionXYZM:
    return QLatin1String("<gml:posList srsDimension=\"4\">");
  default:
    return QLatin1String("<gml:posList>");
  }
}

void AppendGmlPosList(QString &out, const TGIS_Shape &shape, std::int32_t part)
{
  out += GmlPosListOpening(shape.Dimension());
  const std::int32_t size = shape.GetPartSize(part);
  for (std::int32_t i = 0; i < size; ++i) {
    // Separates vertices with the same space that separates the numbers within one, so a reader
    // relies on the dimension to split the list: "1 2 3 4" is two vertices in XY.
    if (i > 0)
      out += QLatin1Char(' ');
    AppendGmlVertex(out, shape.GetPoint3D(part, i), shape.Dimension());
  }
  out += QLatin1String("</gml:posList>");
}

// "<gml:Polygon>" with the outer ring as exterior and the rings after it as interiors.
void AppendGmlPolygon(QString &out, const TGIS_Shape &shape, std::int32_t firstRing, std::int32_t holes)
{
  out += QLatin1String("<gml:Polygon>");
  // The upper bound is inclusive: firstRing 2 with one hole writes ring 2 as the exterior and ring
  // 3 as an interior, and with no holes the loop runs once.
  for (std::int32_t ring = firstRing; ring <= firstRing + holes; ++ring) {
    const bool outer = ring == firstRing;
    out += outer ? QLatin1String("<gml:exterior><gml:LinearRing>") : QLatin1String("<gml:interior><gml:LinearRing>");
    AppendGmlPosList(out, shape, ring);
    out += outer ? QLatin1String("</gml:LinearRing></gml:exterior>") : QLatin1String("</gml:LinearRing></gml:interior>");
  }
  out += QLatin1String("</gml:Polygon>");
}

} // namespace

QString GisPointToGML(const TGIS_Shape &shape)
{
  // Taken before the first read and held until the return, so that the emptiness test and the
  // coordinates are read under the same lock level.
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  if (GmlHasNoPoints(shape))
    return QString();
  QString out = QStringLiteral("<gml:Point><gml:pos>");
  AppendGmlVertex(out, shape.GetPoint3D(0, 0), shape.Dimension());
  return out + QLatin1String("</gml:pos></gml:Point>");
}

QString GisMultiPointToGML(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  if (GmlHasNoPoints(shape))
    return QString();
  QString out = QStringLiteral("<gml:MultiPoint><gml:pointMembers>");
  const std::int32_t size = shape.GetPartSize(0);
  for (std::int32_t i = 0; i < size; ++i) {
    out += QLatin1String("<gml:Point><gml:pos>");
    AppendGmlVertex(out, shape.GetPoint3D(0, i), gisDimensionXY);
    out += QLatin1String("</gml:pos></gml:Point>");
  }
  return out + QLatin1String("</gml:pointMembers></gml:MultiPoint>");
}

QString GisArcToGML(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  if (GmlHasNoPoints(shape))
    return QString();
  const std::int32_t parts = shape.GetNumParts();
  // A single part needs no member wrapper; with more, each part becomes a LineString in its own
  // lineStringMember.
  if (parts == 1) {
    QString out = QStringLiteral("<gml:LineString>");
    AppendGmlPosList(out, shape, 0);
    return out + QLatin1String("</gml:LineString>");
  }
  QString out = QStringLiteral("<gml:MultiLineString>");
  for (std::int32_t part = 0; part < parts; ++part) {
    out += QLatin1String("<gml:lineStringMember><gml:LineString>");
    AppendGmlPosList(out, shape, part);
    out += QLatin1String("</gml:LineString></gml:lineStringMember>");
  }
  return out + QLatin1String("</gml:MultiLineString>");
}

QString GisPolygonToGML(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  if (GmlHasNoPoints(shape))
    return QString();
  const std::int32_t parts = shape.GetNumParts();
  const std::vector<TGIS_RingGroup> groups = GisGroupRings(shape);
  QString out;
  // Both cases make one polygon of the whole shape: three parts in one group give ring 0 as the
  // exterior and parts - 1 = 2 interiors.
  if (parts == 1 || groups.size() == 1) {
    AppendGmlPolygon(out, shape, 0, parts - 1);
    return out;
  }
  out += QLatin1String("<gml:MultiPolygon>");
  for (const TGIS_RingGroup &group : groups) {
    out += QLatin1String("<gml:polygonMember>");
    // Relies on a group's holes being stored directly after its outer ring, since a first ring and
    // a count are all that is passed on.
    AppendGmlPolygon(out, shape, group.FirstRing, group.HoleCount);
    out += QLatin1String("</gml:polygonMember>");
  }
  return out + QLatin1String("</gml:MultiPolygon>");
}

QString GisComplexToGML(const TGIS_Shape &shape)
{
  // The cast is unchecked, so the caller must pass a shape that really is a complex one.
  const auto &complex = static_cast<const TGIS_ShapeComplex &>(shape);
  QString members;
  for (std::int32_t i = 0; i < complex.ShapesCount(); ++i) {
    const QString member = complex.GetShape(i)->ExportToGML();
    // Members without text are left out, so no empty geometryMember is written; when none remains,
    // the result is empty too.
    if (!member.isEmpty())
      members += QLatin1String("<gml:geometryMember>") + member + QLatin1String("</gml:geometryMember>");
  }
  if (members.isEmpty())
    return QString();
  return QLatin1String("<gml:MultiGeometry>") + members + QLatin1String("</gml:MultiGeometry>");
}
