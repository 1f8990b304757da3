/*
 * Turns a shape into well-known binary in two passes: the exact byte count is worked out first and
 * given to a sink over the caller's array, then headers, counts and vertices go through that sink.
 * The size sums and the writes describe the same layout twice, so a change to one needs the same
 * change in the other. Points, arcs and polygons read their vertices under a projection lock level
 * held until the function returns. A complex shape instead has its members export themselves and
 * joins their bytes.
 */
#include "gis/vector/GisWKBWriter.h"

#include "gis/vector/GisGeometryBytes.h"
#include "gis/vector/GisRingGrouping.h"
#include "gis/vector/GisWKBFormat.h"
#include "gis/vector/GisShapeComplex.h"

#include <limits>

namespace {

// Takes 5 bytes, the 5 in the size sums below; with a 4-byte count after it, the 9. The leading 1
// marks little-endian, and nested members repeat the whole header.
void WkbWriteHeader(TGIS_GeometryByteSink &sink, std::uint32_t code)
{
  sink.Byte(1);
  sink.UInt32(code);
}

// Z goes before M, the order the reader expects; without Z, M follows Y directly.
void WkbWriteVertex(TGIS_GeometryByteSink &sink, const TGIS_Point3D &point, TGIS_DimensionType dim)
{
  sink.Real(point.X);
  sink.Real(point.Y);
  if (GisDimensionHasZ(dim))
    sink.Real(point.Z);
  if (GisDimensionHasM(dim))
    sink.Real(point.M);
}

bool WkbHasNoPoints(const TGIS_Shape &shape)
{
  return shape.IsEmpty() || shape.GetNumPoints() == 0;
}

// An empty shape may still hold one part without points, so its part count can't be used as it is.
std::int32_t PartCount(const TGIS_Shape &shape)
{
  return shape.IsEmpty() ? 0 : shape.GetNumParts();
}

// Reversing changes only the index: with 4 vertices, i = 0 reads vertex 3. The count written is
// the same either way.
void WritePartVertices(TGIS_GeometryByteSink &sink, const TGIS_Shape &shape, std::int32_t part, bool reversed)
{
  const TGIS_DimensionType dim = shape.Dimension();
  const std::int32_t size = shape.GetPartSize(part);
  sink.UInt32(std::uint32_t(size));
  for (std::int32_t i = 0; i < size; ++i)
    WkbWriteVertex(sink, shape.GetPoint3D(part, reversed ? size - 1 - i : i), dim);
}

} // namespace

void GisPointToWKB(const TGIS_Shape &shape, QByteArray &bytes)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  const TGIS_DimensionType dim = shape.Dimension();
  TGIS_GeometryByteSink sink(bytes, 5 + GisWkbVertexSize(dim));
  WkbWriteHeader(sink, gisWkbPoint + GisWkbDimensionOffset(dim));
  // A point has no count to say it is empty: readers agree on NaN coordinates for that.
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  WkbWriteVertex(sink, WkbHasNoPoints(shape) ? TGIS_Point3D{nan, nan, nan, nan} : shape.GetPoint3D(0, 0), dim);
}

void GisMultiPointToWKB(const TGIS_Shape &shape, QByteArray &bytes)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  const TGIS_DimensionType dim = shape.Dimension();
  const std::uint32_t offset = GisWkbDimensionOffset(dim);
  const std::int32_t count = WkbHasNoPoints(shape) ? 0 : shape.GetPartSize(0);
  // Three XY points take 9 + 3 * (5 + 16) = 72 bytes.
  TGIS_GeometryByteSink sink(bytes, 9 + std::size_t(count) * (5 + GisWkbVertexSize(dim)));
  WkbWriteHeader(sink, gisWkbMultiPoint + offset);
  sink.UInt32(std::uint32_t(count));
  for (std::int32_t i = 0; i < count; ++i) {
    WkbWriteHeader(sink, gisWkbPoint + offset);
    WkbWriteVertex(sink, shape.GetPoint3D(0, i), dim);
  }
}

void GisArcToWKB(const TGIS_Shape &shape, QByteArray &bytes)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  const TGIS_DimensionType dim = shape.Dimension();
  const std::uint32_t offset = GisWkbDimensionOffset(dim);
  const std::int32_t parts = PartCount(shape);
  const std::size_t vertexSize = GisWkbVertexSize(dim);
  // An empty arc has 0 parts here and falls through to a multi line string with no members, 9
  // bytes long.
  if (parts == 1) {
    TGIS_GeometryByteSink sink(bytes, 9 + std::size_t(shape.GetPartSize(0)) * vertexSize);
    WkbWriteHeader(sink, gisWkbLineString + offset);
    WritePartVertices(sink, shape, 0, false);
    return;
  }
  std::size_t total = 9;
  for (std::int32_t part = 0; part < parts; ++part)
    total += 9 + std::size_t(shape.GetPartSize(part)) * vertexSize;
  TGIS_GeometryByteSink sink(bytes, total);
  WkbWriteHeader(sink, gisWkbMultiLineString + offset);
  sink.UInt32(std::uint32_t(parts));
  for (std::int32_t part = 0; part < parts; ++part) {
    WkbWriteHeader(sink, gisWkbLineString + offset);
    WritePartVertices(sink, shape, part, false);
  }
}

void GisPolygonToWKB(const TGIS_Shape &shape, QByteArray &bytes)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  const TGIS_DimensionType dim = shape.Dimension();
  const std::uint32_t offset = GisWkbDimensionOffset(dim);
  // Has to come before the grouping and the ring loops, which count on a first ring being there.
  if (WkbHasNoPoints(shape)) {
    TGIS_GeometryByteSink sink(bytes, 9);
    WkbWriteHeader(sink, gisWkbPolygon + offset);
    sink.UInt32(0);
    return;
  }
  const std::size_t vertexSize = GisWkbVertexSize(dim);
  const std::int32_t parts = shape.GetNumParts();
  std::vector<TGIS_RingGroup> groups = GisGroupRings(shape);
  const bool single = parts == 1 || groups.size() == 1;
  // One group covers all parts: with 3 parts it is {0, 2}, ring 0 the exterior and rings 1 and 2
  // its holes.
  if (single)
    groups = {TGIS_RingGroup{0, parts - 1}};

  // A lone XY polygon with a hole, 5 vertices in each ring, takes 9 + 2 * (4 + 80) = 177 bytes;
  // only several polygons add the outer 9.
  std::size_t total = single ? 0 : 9;
  for (const TGIS_RingGroup &group : groups) {
    total += 9;
    for (std::int32_t ring = group.FirstRing; ring <= group.FirstRing + group.HoleCount; ++ring)
      total += 4 + std::size_t(shape.GetPartSize(ring)) * vertexSize;
  }
  TGIS_GeometryByteSink sink(bytes, total);
  if (!single) {
    WkbWriteHeader(sink, gisWkbMultiPolygon + offset);
    sink.UInt32(std::uint32_t(groups.size()));
  }
  for (const TGIS_RingGroup &group : groups) {
    WkbWriteHeader(sink, gisWkbPolygon + offset);
    sink.UInt32(std::uint32_t(1 + group.HoleCount));
    for (std::int32_t ring = group.FirstRing; ring <= group.FirstRing + group.HoleCount; ++ring) {
      // Direction is tested ring by ring, so the output doesn't depend on how the rings are
      // stored: a clockwise exterior or a counter-clockwise hole is written backwards.
      const bool clockwise = GisRingIsClockwise(shape, ring);
      WritePartVertices(sink, shape, ring, ring == group.FirstRing ? clockwise : !clockwise);
    }
  }
}

void GisComplexToWKB(const TGIS_Shape &shape, QByteArray &bytes)
{
  // The cast is unchecked: the caller must pass a complex shape.
  const auto &complex = static_cast<const TGIS_ShapeComplex &>(shape);
  // Members are exported to buffers of their own because the total must be known before the sink
  // is made.
  std::vector<QByteArray> members(std::size_t(complex.ShapesCount()));
  std::size_t total = 9;
  for (std::int32_t i = 0; i < complex.ShapesCount(); ++i) {
    complex.GetShape(i)->ExportToWKB(members[std::size_t(i)]);
    total += std::size_t(members[std::size_t(i)].size());
  }
  TGIS_GeometryByteSink sink(bytes, total);
  WkbWriteHeader(sink, gisWkbGeometryCollection + GisWkbDimensionOffset(shape.Dimension()));
  sink.UInt32(std::uint32_t(members.size()));
  // Each member's bytes already start with its own header, so nothing goes between them.
  for (const QByteArray &member : members)
    sink.Raw(member);
}

void GisPointToEWKB(const TGIS_Shape &shape, QByteArray &bytes) { GisPointToWKB(shape, bytes); }
void GisMultiPointToEWKB(const TGIS_Shape &shape, QByteArray &bytes) { GisMultiPointToWKB(shape, bytes); }
void GisArcToEWKB(const TGIS_Shape &shape, QByteArray &bytes) { GisArcToWKB(shape, bytes); }
void GisPolygonToEWKB(const TGIS_Shape &shape, QByteArray &bytes) { GisPolygonToWKB(shape, bytes); }
void GisComplexToEWKB(const TGIS_Shape &shape, QByteArray &bytes) { GisComplexToWKB(shape, bytes); }
