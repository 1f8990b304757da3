#include "gis/vector/GisWKTReader.h"
#include "tests/gis/vector/GdalGeometryOracle.h"

// Well-known texts as Simple Features 1.2 writes them in its examples and as PostGIS, GEOS and
// GDAL write them, each read by our reader and by GDAL's in the test.

namespace {

constexpr const char *WktOracleCases[] = {
  // Simple Features 1.2, the examples of its WKT section.
  "POINT (10 10)",
  "LINESTRING (10 10, 20 20, 30 40)",
  "POLYGON ((10 10, 10 20, 20 20, 20 15, 10 10))",
  "MULTIPOINT ((10 10), (20 20))",
  "MULTILINESTRING ((10 10, 20 20), (15 15, 30 15))",
  "MULTIPOLYGON (((10 10, 10 20, 20 20, 20 15, 10 10)), ((60 60, 70 70, 80 60, 60 60)))",
  "GEOMETRYCOLLECTION (POINT (10 10), POINT (30 30), LINESTRING (15 15, 20 20))",
  "POINT Z (10 10 5)",
  "POINT ZM (10 10 5 40)",
  "POINT M (10 10 40)",
  "LINESTRING Z (10 10 1, 20 20 2)",
  "MULTIPOINT Z ((10 10 1), (20 20 2))",
  "MULTIPOINT ZM ((1 2 3 4), (5 6 7 8))",
  "POLYGON Z ((0 0 1, 0 1 1, 1 1 1, 0 0 1))",
  // Without the keyword's dimension, as older GEOS and PostGIS write 3D.
  "POINT (1 2 3)",
  "MULTIPOINT (1 2 3 4, 5 6 7 8)",
  // The older MULTIPOINT form GEOS wrote before 3.12, and PostGIS's spacing.
  "MULTIPOINT (0 1, 2 3)",
  "MULTIPOINT(0 1,2 3)",
  "MULTIPOINT((0 1),(2 3))",
  "MULTIPOINT ( ( 0 1 ) , ( 2 3 ) )",
  "POINTM(1 2 3)",
  // Holes, several polygons, numbers in every form.
  "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 2 4, 4 4, 4 2, 2 2))",
  "MULTIPOLYGON (((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,4 2,2 2)),((20 20,30 20,30 30,20 20)))",
  "POINT (1e3 -2.5E-2)",
  "LINESTRING (-179.99999999999997 89.123456789012345, 0.1 -0.2)",
  // EMPTY, alone and as members.
  "POINT EMPTY",
  "LINESTRING EMPTY",
  "POLYGON EMPTY",
  "MULTIPOINT EMPTY",
  "MULTIPOINT Z EMPTY",
  "GEOMETRYCOLLECTION EMPTY",
  "MULTIPOINT (EMPTY, (1 2))",
  "MULTIPOINT ((1 2), EMPTY, (3 4))",
  "MULTIPOINT Z (EMPTY, (1 2 3))",
  "MULTIPOINT (EMPTY)",
  "POLYGON ((0 0, 1 0, 1 1, 0 0), EMPTY)",
  "POLYGON ((0 0, 10 0, 10 10, 0 0), EMPTY, (1 1, 2 1, 2 2, 1 1))",
  "POLYGON (EMPTY, (0 0, 1 0, 1 1, 0 0))",
  "POLYGON Z ((0 0 1, 0 1 1, 1 1 1, 0 0 1), EMPTY)",
  "MULTILINESTRING ((0 0, 1 1), EMPTY)",
  "MULTILINESTRING (EMPTY, (0 0, 1 1))",
  "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), EMPTY)",
  "MULTIPOLYGON (EMPTY, ((0 0, 1 0, 1 1, 0 0)))",
  "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0), EMPTY))",
  "MULTIPOLYGON ((EMPTY, (0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 5)))",
  "GEOMETRYCOLLECTION (POINT EMPTY, POINT (1 2))",
  "GEOMETRYCOLLECTION (POINT (1 2), LINESTRING EMPTY, POLYGON EMPTY)",
  "GEOMETRYCOLLECTION (POINT EMPTY)",
  "GEOMETRYCOLLECTION (POINT EMPTY, POINT Z (1 2 3))",
  "GEOMETRYCOLLECTION Z (POINT Z (1 2 3), POINT Z EMPTY)",
  "GEOMETRYCOLLECTION (MULTIPOINT (EMPTY, (1 2)), POINT (3 4))",
  "GEOMETRYCOLLECTION (GEOMETRYCOLLECTION (POINT (1 2)), MULTIPOINT ((3 4), (5 6)))",
  "GEOMETRYCOLLECTION (LINESTRING (0 0, 1 1), POLYGON ((0 0, 1 0, 1 1, 0 0)), MULTIPOLYGON EMPTY)",
  // Curves as PostGIS and GDAL write them: a MULTISURFACE member without its keyword is a polygon.
  "CIRCULARSTRING (0 0, 1 1, 2 0)",
  "CIRCULARSTRING (0 0, 1 1, 2 0, 3 -1, 4 0)",
  "COMPOUNDCURVE (CIRCULARSTRING (0 0, 1 1, 2 0), (2 0, 3 0))",
  "CURVEPOLYGON (CIRCULARSTRING (0 0, 2 0, 0 0))",
  "CURVEPOLYGON (COMPOUNDCURVE (CIRCULARSTRING (0 0, 1 1, 2 0), (2 0, 0 0)))",
  "CURVEPOLYGON ((0 0, 0 1, 1 1, 0 0))",
  "MULTICURVE ((0 0, 1 1), CIRCULARSTRING (0 0, 1 1, 2 0))",
  "MULTICURVE (EMPTY, (0 0, 1 1))",
  "MULTISURFACE (CURVEPOLYGON ((0 0, 0 1, 1 1, 0 0)), ((5 5, 5 6, 6 6, 5 5)))",
  "MULTISURFACE (((0 0, 0 1, 1 1, 0 0)))",
  "MULTISURFACE (((0 0, 10 0, 10 10, 0 0), (1 1, 2 1, 2 2, 1 1)), CURVEPOLYGON (CIRCULARSTRING (20 0, 22 0, 20 0)))",
  "MULTISURFACE (EMPTY, ((0 0, 0 1, 1 1, 0 0)))",
  // Malformed: both refuse.
  "POINT (1 2",
  "POINT ()",
  "POINT (1 x)",
  "POINT (1 2 3 4 5)",
  "LINESTRING (0 0, 1)",
  "LINESTRING (0 0; 1 1)",
  "POLYGON ((0 0, 1 0, 1 1, 0 0)",
  "MULTIPOINT ()",
  "MULTIPOINT ((0 1), 2 3)",
  "MULTIPOINT (EMPTY, 1 2)",
  "MULTIPOINT ((1 2) (3 4))",
  "MULTIPOINT ((1 2), (3 4)",
  "MULTILINESTRING ((1 2, 3 4)(5 6, 7 8))",
  "GEOMETRYCOLLECTION (POINT (1 2),)",
  "GEOMETRYCOLLECTION (POINT EMPTY, EMPTY)",
  "CURVEPOLYGON ((0 0, 0 1, 1 1, 0 0), EMPTY)",
  "POLYGON (EMPTY, x)",
  // A word after the keyword other than Z, M, ZM and EMPTY.
  "POINT XYM (1 2 3)",
  "POINT M Z (1 2 3)",
  "POINT MM (1 2)",
  "POINT Q (1 2)",
  "POINT ZMc (0 0 0 0)",
  "LINESTRING Z EMPTIES",
  "GEOMETRYCOLLECTION (POINT XY (1 2))",
};

TEST(GisShapeFromWKT, ReadsEachTextAsGdalDoes)
{
  const GdalGeometryOracle::QuietGdalErrors quiet;
  for (const char *text : WktOracleCases) {
    const GdalGeometryOracle::Reading ours =
        GdalGeometryOracle::ReadOurs([text] { return GisShapeFromWKT(QString::fromLatin1(text)); });
    const GdalGeometryOracle::GdalGeometry gdal = GdalGeometryOracle::GdalFromWkt(text);
    const GdalGeometryOracle::Reading reference = GdalGeometryOracle::ReadGdal(gdal.get());
    GdalGeometryOracle::ExpectSameReading(ours, reference, text);
    GdalGeometryOracle::ExpectSameDimension(ours, reference, text);
    if (ours.Refused) {
      EXPECT_NE(ours.Why.find("0139 Parse error at position "), std::string::npos) << text << ": " << ours.Why;
    }
  }
}

} // namespace
