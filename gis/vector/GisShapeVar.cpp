#include "gis/vector/GisShapeVar.h"

#include "gis/core/GisRawBytes.h"
#include "gis/vector/GisShape.h"

#include <cstring>

namespace {

// Appends count bytes from source, or zeros when there is no source.
char *put(char *at, const void *source, std::size_t count)
{
  if (count == 0)
    return at;
  if (source)
    std::memcpy(at, source, count);
  else
    std::memset(at, 0, count);
  return at + count;
}

// A Z or M block: its range, then one double per point.
char *putValueBlock(char *at, double low, double high, const std::uint8_t *values, std::size_t count)
{
  GisSetRawDouble(at, low);
  GisSetRawDouble(at + 8, high);
  return put(at + 16, values, 8 * count);
}

// Header, part table, part types and points as the shape holds them, then the value blocks.
void writeBlock(const TGIS_Shape &shape, QByteArray &bytes)
{
  if (shape.IsEmpty())
    return;
  const TGIS_DimensionType dim = shape.Dimension();
  const bool hasZ = GisDimensionHasZ(dim);
  const bool hasM = GisDimensionHasM(dim);
  const std::size_t points = std::size_t(shape.GetNumPoints());
  const std::size_t valueBlock = 16 + 8 * points;
  const std::size_t size = std::size_t(shape.GeometrySize()) + (hasZ ? 2 * valueBlock : 0) +
                           (hasM && !hasZ ? valueBlock : 0);
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  char *at = out.data();
  at = put(at, shape.Parts(), std::size_t(shape.PartsSize()));
  at = put(at, shape.PartTypes(), std::size_t(shape.PartTypesSize()));
  at = put(at, shape.Points(), std::size_t(shape.PointsSize()));
  if (hasZ)
    at = putValueBlock(at, shape.PointsZMin(), shape.PointsZMax(), shape.PointsZ(), points);
  if (hasM)
    at = putValueBlock(at, shape.PointsMMin(), shape.PointsMMax(), shape.PointsM(), points);
  else if (hasZ)
    at = put(at, nullptr, valueBlock);
  bytes = out;
}

} // namespace

void GisPointToVAR(const TGIS_Shape &shape, QByteArray &bytes)
{
  if (shape.IsEmpty() || !shape.Points())
    return;
  // The point kind keeps X, Y, Z (XYZ, XYZM) and M (XYM, XYZM) together; an XYZ point gets a
  // zero M so that Z and M stay at the offsets of the full form.
  const TGIS_DimensionType dim = shape.Dimension();
  const std::size_t stored = 16 + (GisDimensionHasZ(dim) ? 8 : 0) + (GisDimensionHasM(dim) ? 8 : 0);
  const std::size_t size = dim == gisDimensionXYZ ? 32 : stored;
  QByteArray out(qsizetype(size), '\0');
  std::memcpy(out.data(), shape.Points(), stored);
  bytes = out;
}

void GisMultiPointToVAR(const TGIS_Shape &shape, QByteArray &bytes) { writeBlock(shape, bytes); }
void GisArcToVAR(const TGIS_Shape &shape, QByteArray &bytes) { writeBlock(shape, bytes); }
void GisPolygonToVAR(const TGIS_Shape &shape, QByteArray &bytes) { writeBlock(shape, bytes); }
void GisMultiPatchToVAR(const TGIS_Shape &shape, QByteArray &bytes) { writeBlock(shape, bytes); }
void GisComplexToVAR(const TGIS_Shape &, QByteArray &) {}
