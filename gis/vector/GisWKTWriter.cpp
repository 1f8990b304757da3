#include "gis/vector/GisWKTWriter.h"

#include "gis/core/GisUtilsNumbers.h"
#include "gis/vector/GisRingGrouping.h"
#include "gis/vector/GisShapeComplex.h"

namespace {

QLatin1String DimensionTag(TGIS_DimensionType dim)
{
  switch (dim) {
  case gisDimensionXYZ:
    return QLatin1String(" Z");
  case gisDimensionXYM:
    return QLatin1String(" M");
  case gisDimensionXYZM:
    return QLatin1String(" ZM");
  default:
    return QLatin1String("");
  }
}

bool WktHasNoPoints(const TGIS_Shape &shape)
{
  return shape.IsEmpty() || shape.GetNumPoints() == 0;
}

void AppendVertex(QString &out, const TGIS_Shape &shape, std::int32_t part, std::int32_t index)
{
  const TGIS_Point3D point = shape.GetPoint3D(part, index);
  out += GisFloatToStrDot(point.X);
  out += QLatin1Char(' ');
  out += GisFloatToStrDot(point.Y);
  switch (shape.Dimension()) {
  case gisDimensionXYZ:
    out += QLatin1Char(' ');
    out += GisFloatToStrDot(point.Z);
    break;
  case gisDimensionXYM:
    out += QLatin1Char(' ');
    out += GisFloatToStrDot(point.M);
    break;
  case gisDimensionXYZM:
    out += QLatin1Char(' ');
    out += GisFloatToStrDot(point.Z);
    out += QLatin1Char(' ');
    out += GisFloatToStrDot(point.M);
    break;
  default:
    break;
  }
}

// "(" the part's vertices separated by "," ")".
void AppendPart(QString &out, const TGIS_Shape &shape, std::int32_t part)
{
  out += QLatin1Char('(');
  const std::int32_t size = shape.GetPartSize(part);
  for (std::int32_t i = 0; i < size; ++i) {
    if (i > 0)
      out += QLatin1Char(',');
    AppendVertex(out, shape, part, i);
  }
  out += QLatin1Char(')');
}

// "(" the parts first .. first + count - 1, each in its own parentheses, ")".
void AppendParts(QString &out, const TGIS_Shape &shape, std::int32_t first, std::int32_t count)
{
  out += QLatin1Char('(');
  for (std::int32_t part = first; part < first + count; ++part) {
    if (part > first)
      out += QLatin1Char(',');
    AppendPart(out, shape, part);
  }
  out += QLatin1Char(')');
}

QString Header(const char *keyword, const TGIS_Shape &shape)
{
  return QLatin1String(keyword) + DimensionTag(shape.Dimension());
}

} // namespace

QString GisPointToWKT(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  QString out = Header("POINT", shape);
  if (WktHasNoPoints(shape))
    return out + QLatin1String(" EMPTY");
  out += QLatin1Char('(');
  AppendVertex(out, shape, 0, 0);
  out += QLatin1Char(')');
  return out;
}

QString GisMultiPointToWKT(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  QString out = Header("MULTIPOINT", shape);
  if (WktHasNoPoints(shape))
    return out + QLatin1String(" EMPTY");
  AppendPart(out, shape, 0);
  return out;
}

QString GisArcToWKT(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  const std::int32_t parts = shape.IsEmpty() ? 0 : shape.GetNumParts();
  QString out = Header(parts <= 1 ? "LINESTRING" : "MULTILINESTRING", shape);
  if (WktHasNoPoints(shape))
    return out + QLatin1String(" EMPTY");
  if (parts == 1)
    AppendPart(out, shape, 0);
  else
    AppendParts(out, shape, 0, parts);
  return out;
}

QString GisPolygonToWKT(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  if (WktHasNoPoints(shape))
    return Header("POLYGON", shape) + QLatin1String(" EMPTY");
  const std::int32_t parts = shape.GetNumParts();
  const std::vector<TGIS_RingGroup> groups = GisGroupRings(shape);
  if (parts == 1 || groups.size() == 1) {
    QString out = Header("POLYGON", shape);
    AppendParts(out, shape, 0, parts);
    return out;
  }
  QString out = Header("MULTIPOLYGON", shape);
  out += QLatin1Char('(');
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i > 0)
      out += QLatin1Char(',');
    AppendParts(out, shape, groups[i].FirstRing, 1 + groups[i].HoleCount);
  }
  out += QLatin1Char(')');
  return out;
}

QString GisComplexToWKT(const TGIS_Shape &shape)
{
  const auto &complex = static_cast<const TGIS_ShapeComplex &>(shape);
  QString out = Header("GEOMETRYCOLLECTION", shape);
  if (complex.ShapesCount() == 0)
    return out + QLatin1String(" EMPTY");
  out += QLatin1Char('(');
  for (std::int32_t i = 0; i < complex.ShapesCount(); ++i) {
    if (i > 0)
      out += QLatin1Char(',');
    out += complex.GetShape(i)->ExportToWKT();
  }
  out += QLatin1Char(')');
  return out;
}

QString GisPointToEWKT(const TGIS_Shape &shape) { return GisPointToWKT(shape); }
QString GisMultiPointToEWKT(const TGIS_Shape &shape) { return GisMultiPointToWKT(shape); }
QString GisArcToEWKT(const TGIS_Shape &shape) { return GisArcToWKT(shape); }
QString GisPolygonToEWKT(const TGIS_Shape &shape) { return GisPolygonToWKT(shape); }
QString GisComplexToEWKT(const TGIS_Shape &shape) { return GisComplexToWKT(shape); }
