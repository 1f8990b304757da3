/*
 * Builds GeoJSON geometry text by appending to one string per call. The writers of the simple
 * kinds hold a projection lock while they read points, then choose the single or multiple form
 * from the number of parts or ring groups. Their coordinates pass through one chain, from ring or
 * part to position to number, and an exception raised at its end discards the text begun so far.
 * The collection writer reads no points itself: it joins what its members export.
 */
#include "gis/vector/GisJSONWriter.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/vector/GisRingGrouping.h"
#include "gis/vector/GisShapeComplex.h"

#include <cmath>

namespace {

void AppendJsonNumber(QString &out, double value)
{
  // Tested before the value is appended, since JSON has no literal for NaN or infinity.
  if (!std::isfinite(value))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_GEOMETRY), QString(), 0);
  out += GisFloatToStrDot(value);
}

// "[x,y]", "[x,y,z]" (Z, or M for XYM) or "[x,y,z,m]"; polygon rings put a blank after each comma.
void AppendJsonPosition(QString &out, const TGIS_Point3D &point, TGIS_DimensionType dim, bool blanks)
{
  const QLatin1String separator = blanks ? QLatin1String(", ") : QLatin1String(",");
  out += QLatin1Char('[');
  AppendJsonNumber(out, point.X);
  out += separator;
  AppendJsonNumber(out, point.Y);
  if (dim == gisDimensionXYZ || dim == gisDimensionXYZM) {
    out += separator;
    AppendJsonNumber(out, point.Z);
  }
  if (dim == gisDimensionXYM || dim == gisDimensionXYZM) {
    out += separator;
    AppendJsonNumber(out, point.M);
  }
  out += QLatin1Char(']');
}

// The part's vertices separated by ",", without brackets around the list.
void AppendJsonPartPositions(QString &out, const TGIS_Shape &shape, std::int32_t part)
{
  const std::int32_t size = shape.GetPartSize(part);
  for (std::int32_t i = 0; i < size; ++i) {
    if (i > 0)
      out += QLatin1Char(',');
    AppendJsonPosition(out, shape.GetPoint3D(part, i), shape.Dimension(), false);
  }
}

// Compares exactly and in all four values: ring ends that agree in X and Y but differ in Z or M
// count as different, and the ring then gets a closing vertex.
bool SameJsonVertex(const TGIS_Point3D &a, const TGIS_Point3D &b)
{
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.M == b.M;
}

// "[" the ring "]", turned to run counter-clockwise (outer) or clockwise (hole), closed.
void AppendJsonRing(QString &out, const TGIS_Shape &shape, std::int32_t ring, bool outer)
{
  const std::int32_t size = shape.GetPartSize(ring);
  // Reverses a clockwise outer ring (true == true) and a counter-clockwise hole (false == false);
  // the other two cases already run the right way.
  const bool reverse = GisRingIsClockwise(shape, ring) == outer;
  out += QLatin1Char('[');
  for (std::int32_t i = 0; i < size; ++i) {
    if (i > 0)
      out += QLatin1Char(',');
    AppendJsonPosition(out, shape.GetPoint3D(ring, reverse ? size - 1 - i : i), shape.Dimension(), true);
  }
  if (size > 0) {
    // The first vertex written, which is the last one stored when the ring is reversed. An open
    // ring A B C reversed gives C B A and then C again; a closed A B C A gets nothing added, nor
    // does a ring of one vertex.
    const TGIS_Point3D first = shape.GetPoint3D(ring, reverse ? size - 1 : 0);
    if (!SameJsonVertex(first, shape.GetPoint3D(ring, reverse ? 0 : size - 1))) {
      out += QLatin1Char(',');
      AppendJsonPosition(out, first, shape.Dimension(), true);
    }
  }
  out += QLatin1Char(']');
}

// The outer ring and its holes, each in brackets, separated by ",".
void AppendJsonRingGroup(QString &out, const TGIS_Shape &shape, const TGIS_RingGroup &group)
{
  // The bound is inclusive because the holes directly follow their outer ring: FirstRing 2 with
  // HoleCount 1 writes rings 2 and 3.
  for (std::int32_t ring = group.FirstRing; ring <= group.FirstRing + group.HoleCount; ++ring) {
    if (ring > group.FirstRing)
      out += QLatin1Char(',');
    AppendJsonRing(out, shape, ring, ring == group.FirstRing);
  }
}

// A shape may have parts and still no vertices, so both are asked.
bool JsonHasNoPoints(const TGIS_Shape &shape) { return shape.IsEmpty() || shape.GetNumPoints() == 0; }

} // namespace

QString GisPointToJSON(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  if (JsonHasNoPoints(shape))
    return QString();
  QString out = QStringLiteral("{\"type\":\"Point\",\"coordinates\":");
  AppendJsonPosition(out, shape.GetPoint3D(0, 0), shape.Dimension(), false);
  return out + QLatin1Char('}');
}

QString GisMultiPointToJSON(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  QString out = QStringLiteral("{\"type\":\"MultiPoint\",\"coordinates\":[");
  // Reads part 0 only, where a multipoint keeps its points.
  if (!JsonHasNoPoints(shape))
    AppendJsonPartPositions(out, shape, 0);
  return out + QLatin1String("]}");
}

QString GisArcToJSON(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  // A shape without points counts as zero parts whatever it stores, and so ends as a LineString
  // with an empty list.
  const std::int32_t parts = JsonHasNoPoints(shape) ? 0 : shape.GetNumParts();
  if (parts <= 1) {
    QString out = QStringLiteral("{\"type\":\"LineString\",\"coordinates\":[");
    if (parts == 1)
      AppendJsonPartPositions(out, shape, 0);
    return out + QLatin1String("]}");
  }
  QString out = QStringLiteral("{\"type\":\"MultiLineString\",\"coordinates\":[");
  for (std::int32_t part = 0; part < parts; ++part) {
    if (part > 0)
      out += QLatin1Char(',');
    out += QLatin1Char('[');
    AppendJsonPartPositions(out, shape, part);
    out += QLatin1Char(']');
  }
  return out + QLatin1String("]}");
}

QString GisPolygonToJSON(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  // Comes before the grouping, so rings are grouped only when there are vertices.
  if (JsonHasNoPoints(shape))
    return QString();
  const std::int32_t parts = shape.GetNumParts();
  const std::vector<TGIS_RingGroup> groups = GisGroupRings(shape);
  if (parts == 1 || groups.size() == 1) {
    QString out = QStringLiteral("{\"type\":\"Polygon\",\"coordinates\":[");
    // Ring 0 is taken as the outer ring and all others as its holes: three parts give the group
    // {0, 2}.
    AppendJsonRingGroup(out, shape, TGIS_RingGroup{0, parts - 1});
    return out + QLatin1String("]}");
  }
  QString out = QStringLiteral("{\"type\":\"MultiPolygon\",\"coordinates\":[");
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i > 0)
      out += QLatin1Char(',');
    // A MultiPolygon needs one more bracket level than a Polygon, around each group of rings.
    out += QLatin1Char('[');
    AppendJsonRingGroup(out, shape, groups[i]);
    out += QLatin1Char(']');
  }
  return out + QLatin1String("]}");
}

QString GisComplexToJSON(const TGIS_Shape &shape)
{
  // The cast is unchecked: the caller must pass a complex shape.
  const auto &complex = static_cast<const TGIS_ShapeComplex &>(shape);
  QString out = QStringLiteral("{\"type\":\"GeometryCollection\",\"geometries\": [");
  // Tells whether a comma is due. The index cannot: if member 0 is left out, testing i > 0 would
  // put a comma before the first text.
  bool first = true;
  for (std::int32_t i = 0; i < complex.ShapesCount(); ++i) {
    const QString member = complex.GetShape(i)->ExportToJSON();
    if (member.isEmpty())
      continue;
    if (!first)
      out += QLatin1Char(',');
    out += member;
    first = false;
  }
  return out + QLatin1String("]}");
}
