/*
 * Serializes shapes into GDO blobs, building composite kinds from the inside out: parts or rings
 * become blobs of their own, which are then copied into a container, each after its length. The
 * writers that read vertices hold a projection lock on the shape meanwhile and return before
 * touching the output when there are none. Polygons go through a repaired copy, whose rings decide
 * the structure while the source can supply Z or M. Complex shapes leave each member to its own
 * export.
 */
#include "gis/vector/GisGDOWriter.h"

#include "gis/vector/GisGDOFormat.h"
#include "gis/vector/GisGeometryBytes.h"
#include "gis/vector/GisRingGrouping.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisTopology.h"

#include <functional>
#include <span>
#include <vector>

namespace {

using GdoVertexAt = std::function<TGIS_Point3D(std::int32_t part, std::int32_t index)>;

void GdoGuid(TGIS_GeometryByteSink &sink, TGIS_GdoType type)
{
  // Low byte first: gisGdoPolyline, 0xFFC2, goes out as C2 FF.
  sink.Byte(std::uint8_t(type & 0xFF));
  sink.Byte(std::uint8_t(type >> 8));
  sink.Raw(reinterpret_cast<const char *>(GisGdoGuidTail), sizeof GisGdoGuidTail);
}

// The vertex's third value: Z where the shape has heights, else M where it has measures, else 0.
void GdoVertex(TGIS_GeometryByteSink &sink, const TGIS_Point3D &point, TGIS_DimensionType dim)
{
  sink.Real(point.X);
  sink.Real(point.Y);
  // An XYZM shape therefore writes Z, and its M is not stored.
  sink.Real(GisDimensionHasZ(dim) ? point.Z : GisDimensionHasM(dim) ? point.M : 0);
}

bool GdoHasNoPoints(const TGIS_Shape &shape) { return shape.IsEmpty() || shape.GetNumPoints() == 0; }

// A polyline or polygon blob of one part: its GUID, the vertex count and the vertices.
QByteArray GdoPartBlob(TGIS_GdoType type, std::int32_t part, std::int32_t size, TGIS_DimensionType dim,
                       const GdoVertexAt &vertexAt)
{
  QByteArray bytes;
  // Three vertices make 20 + 3 * 24 = 92 bytes.
  TGIS_GeometryByteSink sink(bytes, GisGdoCountedSize + std::size_t(size) * GisGdoPointSize);
  GdoGuid(sink, type);
  sink.UInt32(std::uint32_t(size));
  for (std::int32_t i = 0; i < size; ++i)
    GdoVertex(sink, vertexAt(part, i), dim);
  return bytes;
}

// A blob of members, each after its length: a collection or a composite polyline.
QByteArray GdoMembersBlob(TGIS_GdoType type, std::span<const QByteArray> members)
{
  // Two polylines of two vertices are 68 bytes each, so the total comes to 20 + 2 * (4 + 68) =
  // 164.
  std::size_t total = GisGdoCountedSize;
  for (const QByteArray &member : members)
    total += GisGdoLengthSize + std::size_t(member.size());
  QByteArray bytes;
  TGIS_GeometryByteSink sink(bytes, total);
  GdoGuid(sink, type);
  sink.UInt32(std::uint32_t(members.size()));
  for (const QByteArray &member : members) {
    sink.UInt32(std::uint32_t(member.size()));
    sink.Raw(member);
  }
  return bytes;
}

// An exterior polygon and the collection of its holes.
QByteArray GdoBoundaryBlob(const QByteArray &exterior, const QByteArray &holes)
{
  QByteArray bytes;
  // A boundary has no member count after its GUID: the reader takes exactly two members, the
  // exterior first.
  TGIS_GeometryByteSink sink(bytes, GisGdoGuidSize + 2 * GisGdoLengthSize + std::size_t(exterior.size()) +
                                        std::size_t(holes.size()));
  GdoGuid(sink, gisGdoBoundary);
  sink.UInt32(std::uint32_t(exterior.size()));
  sink.Raw(exterior);
  sink.UInt32(std::uint32_t(holes.size()));
  sink.Raw(holes);
  return bytes;
}

// The repaired copy's vertex, or, for a shape with Z or M, the written shape's own one at the same
// ring and index when it lies there too (a repair that moved or rebuilt rings keeps the copy's).
TGIS_Point3D GdoRepairedVertex(const TGIS_Shape &shape, const TGIS_Shape &repaired, std::int32_t part,
                               std::int32_t index)
{
  const TGIS_Point3D fixed = repaired.GetPoint3D(part, index);
  // The copy may have more rings or longer ones than the source, so both indexes are checked
  // before the source is asked for a vertex.
  if (shape.Dimension() == gisDimensionXY || part >= shape.GetNumParts() || index >= shape.GetPartSize(part))
    return fixed;
  const TGIS_Point3D own = shape.GetPoint3D(part, index);
  // The match is exact: a source vertex (10, 20) with Z 5 is kept for a copy's (10, 20), but not
  // for (10.5, 20).
  return own.X == fixed.X && own.Y == fixed.Y ? own : fixed;
}

} // namespace

void GisPointToGDO(const TGIS_Shape &shape, QByteArray &bytes)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  if (GdoHasNoPoints(shape))
    return;
  TGIS_GeometryByteSink sink(bytes, GisGdoPointBlobSize);
  GdoGuid(sink, gisGdoPoint);
  GdoVertex(sink, shape.GetPoint3D(0, 0), shape.Dimension());
}

void GisMultiPointToGDO(const TGIS_Shape &shape, QByteArray &bytes)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  if (GdoHasNoPoints(shape))
    return;
  const std::int32_t count = shape.GetPartSize(0);
  TGIS_GeometryByteSink sink(bytes, GisGdoCountedSize + std::size_t(count) * (GisGdoLengthSize + GisGdoPointBlobSize));
  GdoGuid(sink, gisGdoCollection);
  sink.UInt32(std::uint32_t(count));
  for (std::int32_t i = 0; i < count; ++i) {
    // Every member is a point blob of the same 40 bytes, so the length is a constant and no member
    // buffers are built.
    sink.UInt32(std::uint32_t(GisGdoPointBlobSize));
    GdoGuid(sink, gisGdoPoint);
    GdoVertex(sink, shape.GetPoint3D(0, i), shape.Dimension());
  }
}

void GisArcToGDO(const TGIS_Shape &shape, QByteArray &bytes)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  if (GdoHasNoPoints(shape))
    return;
  const GdoVertexAt vertexAt = [&shape](std::int32_t part, std::int32_t index) {
    return shape.GetPoint3D(part, index);
  };
  const std::int32_t parts = shape.GetNumParts();
  if (parts == 1) {
    bytes = GdoPartBlob(gisGdoPolyline, 0, shape.GetPartSize(0), shape.Dimension(), vertexAt);
    return;
  }
  std::vector<QByteArray> members;
  // The reader opens a new part for each member of a composite polyline, so the parts stay apart
  // when read back.
  for (std::int32_t part = 0; part < parts; ++part)
    members.push_back(GdoPartBlob(gisGdoPolyline, part, shape.GetPartSize(part), shape.Dimension(), vertexAt));
  bytes = GdoMembersBlob(gisGdoCompositePolyline, members);
}

void GisPolygonToGDO(const TGIS_Shape &shape, QByteArray &bytes)
{
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  if (GdoHasNoPoints(shape))
    return;
  // The fixer reads its source without changing it.
  TGIS_Topology topology;
  const std::unique_ptr<TGIS_Shape> repaired = topology.FixShapeEx(const_cast<TGIS_Shape *>(&shape));
  // The copy is locked like the source, so that GdoRepairedVertex compares coordinates read under
  // the same lock level.
  const TGIS_ShapeLockLevel repairedOwnCoordinates(*repaired, gisLockProjection);
  if (GdoHasNoPoints(*repaired)) {
    // An empty source leaves the output alone, but a source repaired to nothing replaces it.
    bytes = QByteArray(1, '\0');
    return;
  }
  // The source's dimension, not the copy's, decides whether Z, M or 0 is written.
  const TGIS_DimensionType dim = shape.Dimension();
  const GdoVertexAt vertexAt = [&shape, &repaired](std::int32_t part, std::int32_t index) {
    return GdoRepairedVertex(shape, *repaired, part, index);
  };
  const auto ringBlob = [&](std::int32_t ring) {
    return GdoPartBlob(gisGdoPolygon, ring, repaired->GetPartSize(ring), dim, vertexAt);
  };
  if (repaired->GetNumParts() == 1) {
    bytes = ringBlob(0);
    return;
  }
  std::vector<QByteArray> polygons;
  for (const TGIS_RingGroup &group : GisGroupRings(*repaired)) {
    if (group.HoleCount == 0) {
      polygons.push_back(ringBlob(group.FirstRing));
      continue;
    }
    std::vector<QByteArray> holes;
    // A group's holes follow its exterior directly: FirstRing 2 with HoleCount 2 takes rings 3 and
    // 4.
    for (std::int32_t ring = group.FirstRing + 1; ring <= group.FirstRing + group.HoleCount; ++ring)
      holes.push_back(ringBlob(ring));
    polygons.push_back(GdoBoundaryBlob(ringBlob(group.FirstRing), GdoMembersBlob(gisGdoCollection, holes)));
  }
  bytes = GdoMembersBlob(gisGdoCollection, polygons);
}

// The cast is unchecked, so the caller must pass a TGIS_ShapeComplex. Without members the output
// keeps its value.
void GisComplexToGDO(const TGIS_Shape &shape, QByteArray &bytes)
{
  const auto &complex = static_cast<const TGIS_ShapeComplex &>(shape);
  if (complex.ShapesCount() == 0)
    return;
  // A member with nothing to write stands as a member of length 0, which readers pass over.
  std::vector<QByteArray> members(std::size_t(complex.ShapesCount()));
  // Each member writes into its own slot, which keeps the blobs in the order of the shapes.
  for (std::int32_t i = 0; i < complex.ShapesCount(); ++i)
    complex.GetShape(i)->ExportToGDO(members[std::size_t(i)]);
  bytes = GdoMembersBlob(gisGdoCollection, members);
}
