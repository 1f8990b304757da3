/*
 * Exports shapes to GDO and checks the result at fixed offsets or by reading it back. In a
 * collection the type word is at 0, the member count at 16, the first member's length at 20 and
 * the member itself from 24 on, which the two small decoding helpers rely on. The first tests
 * cover shapes that write little or nothing, then polygons repaired on the way out and complex
 * shapes. The last two go through the shapes' own create and import calls.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisRawBytes.h"
#include "gis/vector/GisGDOReader.h"
#include "gis/vector/GisGDOWriter.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "tests/gis/vector/ShapeFromParts.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ShapeFromPartsForTests::Flat;
using ShapeFromPartsForTests::Make;

// The bytes are made unsigned before they are joined; where char is signed, 0xC6 would otherwise
// extend to a negative number and spoil the high byte. The bytes C6 FF give 0xFFC6.
std::uint16_t GdoWrittenType(const QByteArray &bytes, qsizetype at = 0)
{
  return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

// Does no bounds check, so callers first assert that the blob is long enough.
std::int32_t GdoWrittenInt32(const QByteArray &bytes, qsizetype at) { return GisRawInt32(bytes.constData() + at); }

} // namespace

TEST(GdoWriters, EmptyShapesWriteNothing)
{
  const std::function<std::unique_ptr<TGIS_Shape>()> kinds[] = {
      [] { return std::make_unique<TGIS_ShapePoint>(gisDimensionXY); },
      [] { return std::make_unique<TGIS_ShapeMultiPoint>(gisDimensionXYZ); },
      [] { return std::make_unique<TGIS_ShapeArc>(gisDimensionXYM); },
      [] { return std::make_unique<TGIS_ShapePolygon>(gisDimensionXY); },
      [] { return std::make_unique<TGIS_ShapeMultiPatch>(gisDimensionXYZ); },
      [] { return std::make_unique<TGIS_ShapeComplex>(gisDimensionXY); },
  };
  for (const auto &make : kinds) {
    const std::unique_ptr<TGIS_Shape> shape = make();
    // Filled beforehand to show that exporting an empty shape leaves the caller's array alone and
    // doesn't clear it.
    QByteArray bytes = QByteArrayLiteral("kept");
    shape->ExportToGDO(bytes);
    EXPECT_EQ(bytes, QByteArrayLiteral("kept")) << int(shape->ShapeType());
  }
}

TEST(GdoWriters, APolygonWithoutAreaWritesOneZeroByte)
{
  // The corners lie on one line, so the ring encloses nothing. Unlike an empty shape it still
  // writes something: a single byte, too short for a type, which the reader passes over as a
  // member of a collection.
  const auto line = Make(gisShapeTypePolygon, {Flat({{0, 0}, {1, 1}, {2, 2}, {0, 0}})});
  QByteArray bytes;
  line->ExportToGDO(bytes);
  EXPECT_EQ(bytes, QByteArray(1, '\0'));
}

TEST(GdoWriters, ASelfCrossingPolygonIsWrittenRepaired)
{
  // A bow tie crossing itself at (1, 1): two triangles once repaired.
  const auto bowTie = Make(gisShapeTypePolygon, {Flat({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}})});
  QByteArray bytes;
  bowTie->ExportToGDO(bytes);
  ASSERT_GE(bytes.size(), 20);
  EXPECT_EQ(GdoWrittenType(bytes), 0xFFC6);
  EXPECT_EQ(GdoWrittenInt32(bytes, 16), 2);
  const std::unique_ptr<TGIS_Shape> read = GisShapeFromGDO(bytes);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->GetNumParts(), 2);
  // Each triangle, such as (1, 1), (2, 2), (2, 0), has base 2 and height 1, so an area of 1.
  EXPECT_NEAR(read->Area(), 2.0, 1e-12);
  // The source is left as it was.
  EXPECT_EQ(bowTie->GetNumParts(), 1);
  EXPECT_EQ(bowTie->GetPartSize(0), 5);
}

TEST(GdoWriters, ARepairedPolygonWithHeightsTakesItsOwnVerticesWhereTheyStillLie)
{
  // The height 10 * X + Y differs at each corner (0, 22, 20 and 2), so a vertex that took its
  // height from another corner would be noticed.
  std::vector<TGIS_Point3D> bowTie;
  for (const TGIS_Point &p : std::initializer_list<TGIS_Point>{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}})
    bowTie.push_back(TGIS_Point3D{p.X, p.Y, 10 * p.X + p.Y, 0});
  const auto shape = Make(gisShapeTypePolygon, {bowTie}, gisDimensionXYZ);
  QByteArray bytes;
  shape->ExportToGDO(bytes);
  const std::unique_ptr<TGIS_Shape> read = GisShapeFromGDO(bytes);
  ASSERT_TRUE(read);
  for (std::int32_t part = 0; part < read->GetNumParts(); ++part) {
    for (std::int32_t i = 0; i < read->GetPartSize(part); ++i) {
      const TGIS_Point3D p = read->GetPoint3D(part, i);
      // Every written vertex is one of the source's with its own height, or the crossing made up.
      const bool crossing = p.X == 1 && p.Y == 1;
      EXPECT_TRUE(crossing || p.Z == 10 * p.X + p.Y) << part << " " << i << ": " << p.X << " " << p.Y << " " << p.Z;
    }
  }
}

TEST(GdoWriters, AComplexShapeWritesACollectionOfItsMembers)
{
  TGIS_ShapeComplex complex(gisDimensionXY);
  complex.AddShape(Make(gisShapeTypePoint, {Flat({{1, 2}})}));
  // An arc without vertices, added between two filled members to show that it keeps its place and
  // is counted.
  complex.AddShape(std::make_unique<TGIS_ShapeArc>(gisDimensionXY));
  complex.AddShape(Make(gisShapeTypeArc, {Flat({{0, 0}, {3, 4}})}));
  QByteArray bytes;
  complex.ExportToGDO(bytes);
  // Type and count take 20 bytes, the point 4 + 40, the empty arc only its length and the arc of
  // two vertices 4 + 68, in all 140. Vertices take 24 bytes although the members are XY, because a
  // Z is written too.
  ASSERT_EQ(bytes.size(), 20 + (4 + 40) + 4 + (4 + 20 + 2 * 24));
  EXPECT_EQ(GdoWrittenType(bytes), 0xFFC6);
  EXPECT_EQ(GdoWrittenInt32(bytes, 16), 3);
  EXPECT_EQ(GdoWrittenInt32(bytes, 20), 40);
  EXPECT_EQ(GdoWrittenType(bytes, 24), 0xFFC0);
  // The empty member stands with length 0 and is passed over when read.
  EXPECT_EQ(GdoWrittenInt32(bytes, 64), 0);
  EXPECT_EQ(GdoWrittenInt32(bytes, 68), 20 + 2 * 24);
  EXPECT_EQ(GdoWrittenType(bytes, 72), 0xFFC2);
  // No kind reads collections back: the first member's kind takes every vertex.
  const std::unique_ptr<TGIS_Shape> read = GisShapeFromGDO(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ShapeType(), gisShapeTypeMultiPoint);
  EXPECT_EQ(read->GetNumPoints(), 3);
}

TEST(ShapeGdo, EveryKindExportsAndCreatesForItsLayer)
{
  // Declared before the shapes that point to it, so it outlives them.
  TGIS_LayerVector layer;
  const std::unique_ptr<TGIS_Shape> kinds[] = {
      Make(gisShapeTypePoint, {Flat({{1, 2}})}, gisDimensionXY, &layer),
      Make(gisShapeTypeMultiPoint, {Flat({{1, 2}, {3, 4}})}, gisDimensionXY, &layer),
      Make(gisShapeTypeArc, {Flat({{1, 2}, {3, 4}}), Flat({{5, 5}, {6, 6}})}, gisDimensionXY, &layer),
      Make(gisShapeTypePolygon, {Flat({{0, 0}, {0, 1}, {1, 1}, {0, 0}})}, gisDimensionXY, &layer),
  };
  for (const std::unique_ptr<TGIS_Shape> &shape : kinds) {
    QByteArray bytes;
    shape->ExportToGDO(bytes);
    const std::unique_ptr<TGIS_Shape> created = shape->CreateFromGDO(bytes);
    ASSERT_TRUE(created) << int(shape->ShapeType());
    EXPECT_EQ(created->ShapeType(), shape->ShapeType());
    EXPECT_EQ(created->Layer(), &layer);
    // The new shape takes over the layer of the shape it is created from but gets no identifier of
    // its own.
    EXPECT_EQ(created->Uid(), -1);
    EXPECT_EQ(created->GetNumParts(), shape->GetNumParts());
    EXPECT_EQ(created->GetNumPoints(), shape->GetNumPoints());
  }
  EXPECT_EQ(kinds[0]->CreateFromGDO(QByteArray()), nullptr);
}

TEST(ShapeGdo, ImportReplacesTheGeometryThroughTheKindsAdd)
{
  // Only the type word is filled in; the 14 bytes after it stay zero and the import reads the blob
  // all the same.
  QByteArray rectangle(16, '\0');
  rectangle[0] = char(0xC7);
  rectangle[1] = char(0xFF);
  for (double value : {1.0, 2.0, 0.0, 3.0, 4.0})
    rectangle.append(reinterpret_cast<const char *>(&value), 8);

  TGIS_ShapePolygon polygon(gisDimensionXYZ);
  polygon.ImportFromGDO(rectangle);
  EXPECT_EQ(polygon.LockLevel(), gisLockNone);
  ASSERT_EQ(polygon.GetNumParts(), 1);
  // Added through the polygon's own add, the ring is closed as every ring of the kind.
  ASSERT_EQ(polygon.GetPartSize(0), 5);
  EXPECT_EQ(polygon.GetPoint(0, 4).X, 1);
  // The corner opposite the start: Y 2 plus the height 4.
  EXPECT_EQ(polygon.GetPoint(0, 2).Y, 6);

  QByteArray point;
  Make(gisShapeTypePoint, {Flat({{1, 2}})})->ExportToGDO(point);
  // A blob of another kind throws and leaves the old ring in place, while the empty blob below is
  // accepted and clears the polygon.
  EXPECT_THROW(polygon.ImportFromGDO(point), EGIS_Exception);
  EXPECT_EQ(polygon.GetPartSize(0), 5);
  polygon.ImportFromGDO(QByteArray());
  EXPECT_EQ(polygon.GetNumPoints(), 0);
}
