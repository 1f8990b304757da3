/*
 * Converts shapes to and from WKT, WKB and their extended forms, and checks what a refused import
 * leaves behind. The Create methods return a new shape whose kind and dimension follow the input,
 * while the Import methods fill the shape they are called on and raise when the input is of
 * another kind. The table from wellKnownKindCases drives the round trips; the other tests cover
 * closed rings, refused and empty input, and the multipatch.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct WellKnownKindCase
{
  std::function<std::unique_ptr<TGIS_Shape>(TGIS_DimensionType)> make;
  // Compared character for character with the export, so a new case has to be written in the
  // export's own spacing and number format.
  const char *wkt;
};

std::vector<WellKnownKindCase> wellKnownKindCases()
{
  return {
    {[](TGIS_DimensionType d) { return std::make_unique<TGIS_ShapePoint>(d); }, "POINT Z(1 2 3)"},
    {[](TGIS_DimensionType d) { return std::make_unique<TGIS_ShapePoint>(d); }, "POINT(1.25 -2)"},
    {[](TGIS_DimensionType d) { return std::make_unique<TGIS_ShapeMultiPoint>(d); }, "MULTIPOINT M(1 2 3,4 5 6)"},
    {[](TGIS_DimensionType d) { return std::make_unique<TGIS_ShapeArc>(d); }, "LINESTRING(0 0,1 1,2 0)"},
    {[](TGIS_DimensionType d) { return std::make_unique<TGIS_ShapeArc>(d); },
     "MULTILINESTRING ZM((1 2 3 4,5 6 7 8),(9 9 9 9,8 8 8 8))"},
    {[](TGIS_DimensionType d) { return std::make_unique<TGIS_ShapePolygon>(d); },
     "POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))"},
    {[](TGIS_DimensionType d) { return std::make_unique<TGIS_ShapePolygon>(d); },
     "MULTIPOLYGON Z(((0 0 1,0 1 1,1 1 1,0 0 1)),((5 5 2,5 6 2,6 6 2,5 5 2)))"},
  };
}

TEST(ShapeWellKnown, ExportCreateAndImportRoundTripEveryKind)
{
  for (const WellKnownKindCase &c : wellKnownKindCases()) {
    const QString wkt = QString::fromLatin1(c.wkt);
    // The probe is XY even for texts with Z or M: the created shape takes its dimension from the
    // text, or its export could not match.
    const auto probe = c.make(gisDimensionXY);
    const auto created = probe->CreateFromWKT(wkt);
    ASSERT_TRUE(created) << c.wkt;
    EXPECT_EQ(created->ShapeType(), probe->ShapeType()) << c.wkt;
    EXPECT_EQ(created->ExportToWKT(), wkt) << c.wkt;

    const auto imported = c.make(created->Dimension());
    imported->ImportFromWKT(wkt);
    EXPECT_EQ(imported->ExportToWKT(), wkt) << c.wkt;
    EXPECT_EQ(imported->LockLevel(), gisLockNone) << c.wkt;

    QByteArray wkb;
    created->ExportToWKB(wkb);
    const auto fromBytes = c.make(created->Dimension());
    fromBytes->ImportFromWKB(wkb);
    QByteArray again;
    fromBytes->ExportToWKB(again);
    EXPECT_EQ(again, wkb) << c.wkt;
    // Plain WKB is accepted as EWKB, and with no SRID in it the EWKT comes out equal to the WKT.
    EXPECT_EQ(fromBytes->CreateFromEWKB(wkb)->ExportToEWKT(), fromBytes->ExportToWKT()) << c.wkt;
  }
}

TEST(ShapeWellKnown, ImportFromWKTClosesAWrittenClosedRingOnce)
{
  TGIS_ShapePolygon polygon(gisDimensionXY);
  polygon.ImportFromWKT(u"POLYGON((0 0,0 1,1 1,0 0))");
  ASSERT_EQ(polygon.GetNumParts(), 1);
  // Three corners and the closing vertex; closing the ring a second time would give 5.
  EXPECT_EQ(polygon.GetPartSize(0), 4);
  EXPECT_EQ(polygon.ExportToWKT(), QStringLiteral("POLYGON((0 0,0 1,1 1,0 0))"));
}

TEST(ShapeWellKnown, ImportOfAnotherKindRaisesAndKeepsTheShape)
{
  TGIS_ShapePolygon polygon(gisDimensionXY);
  polygon.ImportFromWKT(u"POLYGON((0 0,0 1,1 1,0 0))");
  // Compared after each of three refusals: a text of another kind, a missing closing bracket, and
  // the WKB of a point.
  const QString before = polygon.ExportToWKT();
  try {
    polygon.ImportFromWKT(u"LINESTRING(0 0,5 5)");
    ADD_FAILURE() << "imported";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0010 "))) << e.Message().toStdString();
  }
  EXPECT_EQ(polygon.ExportToWKT(), before);
  EXPECT_THROW(polygon.ImportFromWKT(u"POLYGON((0 0,0 1,1 1,0 0)"), EGIS_Exception);
  EXPECT_EQ(polygon.ExportToWKT(), before);
  QByteArray point;
  TGIS_ShapePoint(gisDimensionXY).CreateFromWKT(u"POINT(1 2)")->ExportToWKB(point);
  EXPECT_THROW(polygon.ImportFromWKB(point), EGIS_Exception);
  EXPECT_EQ(polygon.ExportToWKT(), before);
}

TEST(ShapeWellKnown, EmptyInputEmptiesTheShape)
{
  TGIS_ShapeArc arc(gisDimensionXY);
  arc.ImportFromWKT(u"LINESTRING(0 0,5 5)");
  // Empty text gives no shape from Create, whereas Import takes it as an empty shape and clears
  // the line.
  EXPECT_EQ(arc.CreateFromWKT(QString()), nullptr);
  arc.ImportFromEWKT(QString());
  EXPECT_EQ(arc.ExportToWKT(), QStringLiteral("LINESTRING EMPTY"));
}

TEST(ShapeWellKnown, MultipatchWritesAsPolygon)
{
  TGIS_ShapeMultiPatch patch(gisDimensionXYZ);
  patch.Lock(gisLockInternal);
  patch.AddPart();
  for (const TGIS_Point3D &p : {TGIS_Point3D{0, 0, 1, 0}, TGIS_Point3D{0, 1, 1, 0}, TGIS_Point3D{1, 1, 1, 0},
                                TGIS_Point3D{0, 0, 1, 0}})
    patch.AddPointUnconditional3D(p);
  patch.Unlock();
  EXPECT_EQ(patch.ExportToWKT(), QStringLiteral("POLYGON Z((0 0 1,0 1 1,1 1 1,0 0 1))"));
  QByteArray bytes;
  patch.ExportToWKB(bytes);
  // The bytes say polygon, so reading them back gives a polygon even when asked through a
  // multipatch: the kind does not survive the round trip.
  const auto back = patch.CreateFromWKB(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ShapeType(), gisShapeTypePolygon);
  EXPECT_EQ(back->ExportToWKT(), patch.ExportToWKT());
  // A polygon is not a multipatch: the import refuses it and keeps the patch.
  EXPECT_THROW(patch.ImportFromWKT(u"POLYGON((0 0,0 1,1 1,0 0))"), EGIS_Exception);
  EXPECT_EQ(patch.GetNumPoints(), 4);
}

} // namespace
