/*
 * Checks the text form of shapes in both directions: text is read into a shape, written out, then
 * read and written once more. The first test drives this from a table of input and expected
 * output; the second builds a polygon point by point to see what the writer does while the shape
 * is still locked. Comparisons are on exact strings, so spacing, number format and ring order all
 * count.
 */
#include "gis/vector/GisWKTReader.h"
#include "gis/vector/GisWKTWriter.h"
#include "gis/vector/GisShapePolygon.h"

#include <gtest/gtest.h>

namespace {

struct WriteCase
{
  const char *read;
  const char *written;
};

TEST(GisShapeToWKT, WritesEveryKindWithItsDimensionTag)
{
  // The two texts differ where the reader accepts more than the writer produces. A third number
  // without a tag is taken as Z, so "point (1 2 3)" comes back as "POINT Z(1 2 3)", while M has to
  // be tagged to be kept as M.
  const WriteCase cases[] = {
    {"POINT(1 2)", "POINT(1 2)"},
    {"point (1 2 3)", "POINT Z(1 2 3)"},
    {"POINT M(1 2 3)", "POINT M(1 2 3)"},
    {"POINT(1 2 3 4)", "POINT ZM(1 2 3 4)"},
    {"POINT(0.1 1E15)", "POINT(0.1 1E15)"},
    {"POINT(-0.5 123456.789)", "POINT(-0.5 123456.789)"},
    {"POINT EMPTY", "POINT EMPTY"},
    {"POINT Z EMPTY", "POINT Z EMPTY"},
    {"POINT ZM EMPTY", "POINT ZM EMPTY"},
    {"MULTIPOINT(1 2,3 4)", "MULTIPOINT(1 2,3 4)"},
    {"MULTIPOINT Z EMPTY", "MULTIPOINT Z EMPTY"},
    {"LINESTRING(1 2,3 4)", "LINESTRING(1 2,3 4)"},
    {"LINESTRING M(0 0 5,1 1 6)", "LINESTRING M(0 0 5,1 1 6)"},
    {"LINESTRING EMPTY", "LINESTRING EMPTY"},
    {"MULTILINESTRING((1 2,3 4),(5 6,7 8))", "MULTILINESTRING((1 2,3 4),(5 6,7 8))"},
    {"MULTILINESTRING ZM((1 2 3 4,5 6 7 8),(9 9 9 9,8 8 8 8))",
     "MULTILINESTRING ZM((1 2 3 4,5 6 7 8),(9 9 9 9,8 8 8 8))"},
    {"POLYGON EMPTY", "POLYGON EMPTY"},
    {"POLYGON Z EMPTY", "POLYGON Z EMPTY"},
    // Stored order and orientation are kept, clockwise or not.
    {"POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,4 2,2 2))",
     "POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,4 2,2 2))"},
    {"MULTIPOLYGON(((0 0,0 1,1 1,0 0)),((5 5,5 6,6 6,5 5)))", "MULTIPOLYGON(((0 0,0 1,1 1,0 0)),((5 5,5 6,6 6,5 5)))"},
    {"MULTIPOLYGON Z(((0 0 1,0 10 1,10 10 1,10 0 1,0 0 1),(2 2 1,4 2 1,4 4 1,2 4 1,2 2 1)),((20 20 2,20 21 2,21 21 2,20 20 2)))",
     "MULTIPOLYGON Z(((0 0 1,0 10 1,10 10 1,10 0 1,0 0 1),(2 2 1,4 2 1,4 4 1,2 4 1,2 2 1)),((20 20 2,20 21 2,21 21 2,20 20 2)))"},
    // A hole stored before its outer ring cannot be nested: two polygons.
    {"POLYGON((2 2,2 4,4 4,4 2,2 2),(0 0,0 10,10 10,10 0,0 0))",
     "MULTIPOLYGON(((2 2,2 4,4 4,4 2,2 2)),((0 0,0 10,10 10,10 0,0 0)))"},
  };
  for (const WriteCase &c : cases) {
    const auto shape = GisShapeFromWKT(QString::fromLatin1(c.read));
    // Ends the test at an unreadable text, because the lines below dereference the shape.
    ASSERT_TRUE(shape) << c.read;
    EXPECT_EQ(shape->ExportToWKT(), QLatin1String(c.written)) << c.read;
    // None of the inputs names a coordinate system, so the extended form has nothing to put in
    // front.
    EXPECT_EQ(shape->ExportToEWKT(), shape->ExportToWKT()) << c.read;
    // What is written reads back into the same text.
    EXPECT_EQ(GisShapeFromWKT(shape->ExportToWKT())->ExportToWKT(), QLatin1String(c.written)) << c.read;
  }
}

TEST(GisShapeToWKT, WritesTheShapesOwnCoordinatesUnderAnyLock)
{
  TGIS_ShapePolygon polygon(gisDimensionXY);
  polygon.Lock(gisLockExtent);
  polygon.AddPart();
  for (const TGIS_Point &p : {TGIS_Point{0, 0}, TGIS_Point{0, 1}, TGIS_Point{1, 1}})
    polygon.AddPointUnconditional(p);
  // While the lock is held the ring is still open, so three points are written as three.
  EXPECT_EQ(GisPolygonToWKT(polygon), QStringLiteral("POLYGON((0 0,0 1,1 1))"));
  // Writing must leave the caller's lock as it was.
  EXPECT_EQ(polygon.LockLevel(), gisLockExtent);
  polygon.Unlock();
  // Unlocking closes the ring by repeating its first point, hence the fourth pair.
  EXPECT_EQ(GisPolygonToWKT(polygon), QStringLiteral("POLYGON((0 0,0 1,1 1,0 0))"));
}

} // namespace
