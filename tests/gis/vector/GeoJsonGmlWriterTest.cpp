/*
 * Checks the GeoJSON and GML text that shapes export, character by character, against literal
 * strings. A table of WKT inputs drives two tests: one compares both exports of each parsed shape
 * with the table, the other feeds those exports to the readers and expects the same text when the
 * result is exported again. Two further tests fill shapes by hand between Lock and Unlock: a
 * multipatch, and a point with a coordinate that JSON cannot express.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisGMLReader.h"
#include "gis/vector/GisJSONReader.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisWKTReader.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One WKT input with the exact text each writer must give for it. An empty string is an expected
// result in its own right: the writer returns no text for that shape, and the read-back test
// passes over that format.
struct GeoTextWriteCase
{
  // Also printed with every failed check, since the loops give no other clue to which row failed.
  const char *wkt;
  // Blanks count, because whole strings are compared: polygon positions are written "[0, 0]",
  // point and line positions "[0,0]". An empty point or polygon gives no text at all, while an
  // empty multipoint, line or collection gives an object with an empty list.
  const char *json;
  // An M without Z is dropped, so POINT M(1 2 4) gives "1 2", while XYZM keeps all four values. A
  // posList of three or four values per position carries srsDimension, a single pos does not, and
  // multipoint members are cut to X and Y. Every empty form gives no text.
  const char *gml;
};

// Each kind in XY, XYZ, XYM and XYZM, the empty forms, and polygons whose rings the GeoJSON writer
// turns: outer rings counter-clockwise, holes clockwise (GML keeps them as stored).
constexpr GeoTextWriteCase GeoTextWriteCases[] = {
  {"POINT(1 2)", R"({"type":"Point","coordinates":[1,2]})", "<gml:Point><gml:pos>1 2</gml:pos></gml:Point>"},
  {"POINT Z(1 2 3)", R"({"type":"Point","coordinates":[1,2,3]})", "<gml:Point><gml:pos>1 2 3</gml:pos></gml:Point>"},
  {"POINT M(1 2 4)", R"({"type":"Point","coordinates":[1,2,4]})", "<gml:Point><gml:pos>1 2</gml:pos></gml:Point>"},
  {"POINT ZM(1 2 3 4)", R"({"type":"Point","coordinates":[1,2,3,4]})",
   "<gml:Point><gml:pos>1 2 3 4</gml:pos></gml:Point>"},
  {"POINT(0.1 -123456.789012345)", R"({"type":"Point","coordinates":[0.1,-123456.789012345]})",
   "<gml:Point><gml:pos>0.1 -123456.789012345</gml:pos></gml:Point>"},
  {"POINT EMPTY", "", ""},
  {"MULTIPOINT(1 2,3.5 -4)", R"({"type":"MultiPoint","coordinates":[[1,2],[3.5,-4]]})",
   "<gml:MultiPoint><gml:pointMembers><gml:Point><gml:pos>1 2</gml:pos></gml:Point><gml:Point><gml:pos>3.5 -4</gml:pos>"
   "</gml:Point></gml:pointMembers></gml:MultiPoint>"},
  {"MULTIPOINT Z(1 2 3,4 5 6)", R"({"type":"MultiPoint","coordinates":[[1,2,3],[4,5,6]]})",
   "<gml:MultiPoint><gml:pointMembers><gml:Point><gml:pos>1 2</gml:pos></gml:Point><gml:Point><gml:pos>4 5</gml:pos>"
   "</gml:Point></gml:pointMembers></gml:MultiPoint>"},
  {"MULTIPOINT M(1 2 3)", R"({"type":"MultiPoint","coordinates":[[1,2,3]]})",
   "<gml:MultiPoint><gml:pointMembers><gml:Point><gml:pos>1 2</gml:pos></gml:Point></gml:pointMembers></gml:MultiPoint>"},
  {"MULTIPOINT ZM(1 2 3 4)", R"({"type":"MultiPoint","coordinates":[[1,2,3,4]]})",
   "<gml:MultiPoint><gml:pointMembers><gml:Point><gml:pos>1 2</gml:pos></gml:Point></gml:pointMembers></gml:MultiPoint>"},
  {"MULTIPOINT EMPTY", R"({"type":"MultiPoint","coordinates":[]})", ""},
  {"LINESTRING(0 0,1 1)", R"({"type":"LineString","coordinates":[[0,0],[1,1]]})",
   "<gml:LineString><gml:posList>0 0 1 1</gml:posList></gml:LineString>"},
  {"LINESTRING Z(0 0 1,1 1 2)", R"({"type":"LineString","coordinates":[[0,0,1],[1,1,2]]})",
   R"(<gml:LineString><gml:posList srsDimension="3">0 0 1 1 1 2</gml:posList></gml:LineString>)"},
  {"LINESTRING M(0 0 5,1 1 6)", R"({"type":"LineString","coordinates":[[0,0,5],[1,1,6]]})",
   "<gml:LineString><gml:posList>0 0 1 1</gml:posList></gml:LineString>"},
  {"LINESTRING ZM(0 0 1 5,1 1 2 6)", R"({"type":"LineString","coordinates":[[0,0,1,5],[1,1,2,6]]})",
   R"(<gml:LineString><gml:posList srsDimension="4">0 0 1 5 1 1 2 6</gml:posList></gml:LineString>)"},
  {"LINESTRING EMPTY", R"({"type":"LineString","coordinates":[]})", ""},
  {"MULTILINESTRING((1 2,3 4),(5 6,7 8))", R"({"type":"MultiLineString","coordinates":[[[1,2],[3,4]],[[5,6],[7,8]]]})",
   "<gml:MultiLineString><gml:lineStringMember><gml:LineString><gml:posList>1 2 3 4</gml:posList></gml:LineString>"
   "</gml:lineStringMember><gml:lineStringMember><gml:LineString><gml:posList>5 6 7 8</gml:posList></gml:LineString>"
   "</gml:lineStringMember></gml:MultiLineString>"},
  {"MULTILINESTRING Z((1 2 3,4 5 6),(7 8 9,1 1 1))",
   R"({"type":"MultiLineString","coordinates":[[[1,2,3],[4,5,6]],[[7,8,9],[1,1,1]]]})",
   R"(<gml:MultiLineString><gml:lineStringMember><gml:LineString><gml:posList srsDimension="3">1 2 3 4 5 6)"
   R"(</gml:posList></gml:LineString></gml:lineStringMember><gml:lineStringMember><gml:LineString>)"
   R"(<gml:posList srsDimension="3">7 8 9 1 1 1</gml:posList></gml:LineString></gml:lineStringMember>)"
   "</gml:MultiLineString>"},
  {"POLYGON((0 0,10 0,10 10,0 10,0 0))", R"({"type":"Polygon","coordinates":[[[0, 0],[10, 0],[10, 10],[0, 10],[0, 0]]]})",
   "<gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 10 0 10 10 0 10 0 0</gml:posList></gml:LinearRing>"
   "</gml:exterior></gml:Polygon>"},
  // As shapefiles keep them: outer ring clockwise, hole counter-clockwise.
  {"POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))",
   R"({"type":"Polygon","coordinates":[[[0, 0],[10, 0],[10, 10],[0, 10],[0, 0]],[[2, 2],[2, 4],[4, 4],[4, 2],[2, 2]]]})",
   "<gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 0 10 10 10 10 0 0 0</gml:posList></gml:LinearRing>"
   "</gml:exterior><gml:interior><gml:LinearRing><gml:posList>2 2 4 2 4 4 2 4 2 2</gml:posList></gml:LinearRing>"
   "</gml:interior></gml:Polygon>"},
  {"POLYGON Z((0 0 1,1 0 2,1 1 3,0 0 1))", R"({"type":"Polygon","coordinates":[[[0, 0, 1],[1, 0, 2],[1, 1, 3],[0, 0, 1]]]})",
   R"(<gml:Polygon><gml:exterior><gml:LinearRing><gml:posList srsDimension="3">0 0 1 1 0 2 1 1 3 0 0 1)"
   "</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon>"},
  {"POLYGON M((0 0 1,1 0 2,1 1 3,0 0 1))", R"({"type":"Polygon","coordinates":[[[0, 0, 1],[1, 0, 2],[1, 1, 3],[0, 0, 1]]]})",
   "<gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0</gml:posList></gml:LinearRing>"
   "</gml:exterior></gml:Polygon>"},
  {"POLYGON ZM((0 0 1 9,1 0 2 8,1 1 3 7,0 0 1 9))",
   R"({"type":"Polygon","coordinates":[[[0, 0, 1, 9],[1, 0, 2, 8],[1, 1, 3, 7],[0, 0, 1, 9]]]})",
   R"(<gml:Polygon><gml:exterior><gml:LinearRing><gml:posList srsDimension="4">0 0 1 9 1 0 2 8 1 1 3 7 0 0 1 9)"
   "</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon>"},
  {"MULTIPOLYGON(((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))",
   R"({"type":"MultiPolygon","coordinates":[[[[0, 0],[1, 0],[1, 1],[0, 0]]],[[[5, 5],[6, 5],[6, 6],[5, 5]]]]})",
   "<gml:MultiPolygon><gml:polygonMember><gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0"
   "</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon></gml:polygonMember><gml:polygonMember><gml:Polygon>"
   "<gml:exterior><gml:LinearRing><gml:posList>5 5 6 5 6 6 5 5</gml:posList></gml:LinearRing></gml:exterior>"
   "</gml:Polygon></gml:polygonMember></gml:MultiPolygon>"},
  {"POLYGON EMPTY", "", ""},
  {"GEOMETRYCOLLECTION(POINT(1 2),LINESTRING(0 0,1 1))",
   R"({"type":"GeometryCollection","geometries": [{"type":"Point","coordinates":[1,2]},)"
   R"({"type":"LineString","coordinates":[[0,0],[1,1]]}]})",
   "<gml:MultiGeometry><gml:geometryMember><gml:Point><gml:pos>1 2</gml:pos></gml:Point></gml:geometryMember>"
   "<gml:geometryMember><gml:LineString><gml:posList>0 0 1 1</gml:posList></gml:LineString></gml:geometryMember>"
   "</gml:MultiGeometry>"},
  {"GEOMETRYCOLLECTION EMPTY", R"({"type":"GeometryCollection","geometries": []})", ""},
};

TEST(GeoJsonGmlWriters, WriteEveryKindAndDimension)
{
  for (const GeoTextWriteCase &c : GeoTextWriteCases) {
    const auto shape = GisShapeFromWKT(QString::fromLatin1(c.wkt));
    // Ends the test at the first row that gives no shape, because the checks below dereference the
    // pointer. The EXPECT checks let the loop go on, so one run can report several differing rows.
    ASSERT_TRUE(shape) << c.wkt;
    // The clockwise outer ring 0 0, 0 10, 10 10, 10 0, 0 0 must come out backwards, as 0 0, 10 0,
    // 10 10, 0 10, 0 0. Its hole, stored counter-clockwise, is reversed as well, from 2 2, 4 2, 4
    // 4 to 2 2, 2 4, 4 4.
    EXPECT_EQ(shape->ExportToJSON(), QString::fromLatin1(c.json)) << c.wkt;
    EXPECT_EQ(shape->ExportToGML(), QString::fromLatin1(c.gml)) << c.wkt;
  }
}

// What the writers write reads back into the same text (an XYM shape's M comes back as Z in
// GeoJSON and is lost in GML, so those are left out).
TEST(GeoJsonGmlWriters, WrittenTextsReadBack)
{
  for (const GeoTextWriteCase &c : GeoTextWriteCases) {
    const auto shape = GisShapeFromWKT(QString::fromLatin1(c.wkt));
    if (shape->Dimension() == gisDimensionXYM)
      continue;
    // LINESTRING EMPTY has JSON text but no points, so the text check alone would let it through;
    // this round trip is for shapes with vertices.
    if (*c.json && shape->GetNumPoints() > 0) {
      const auto fromJson = GisShapeFromJSON(shape->ExportToJSON());
      ASSERT_TRUE(fromJson) << c.wkt;
      // Compares text with text, not with the WKT: rings turned by the first writing would differ
      // from the stored order, but they are already in GeoJSON order when written again.
      EXPECT_EQ(fromJson->ExportToJSON(), shape->ExportToJSON()) << c.wkt;
    }
    // No point count is needed here, as the empty forms in the table all have empty GML.
    if (*c.gml) {
      const auto fromGml = GisShapeFromGML(shape->ExportToGML());
      ASSERT_TRUE(fromGml) << c.wkt;
      // What the first writing drops does not count as a difference. MULTIPOINT Z(1 2 3,4 5 6) is
      // written as "1 2" and "4 5", and only that text has to survive.
      EXPECT_EQ(fromGml->ExportToGML(), shape->ExportToGML()) << c.wkt;
    }
  }
}

// A patch of one part must export as a polygon with a single exterior ring in both formats. The
// part is a triangle at Z 1, closed by repeating its first point.
TEST(GeoJsonGmlWriters, MultipatchWritesAsPolygon)
{
  // The dimension decides how many values are written: the fourth value of each point below, 0,
  // appears in neither expected text.
  TGIS_ShapeMultiPatch patch(gisDimensionXYZ);
  patch.Lock(gisLockInternal);
  patch.AddPart();
  for (const TGIS_Point3D &p : {TGIS_Point3D{0, 0, 1, 0}, TGIS_Point3D{1, 0, 1, 0}, TGIS_Point3D{1, 1, 1, 0},
                                TGIS_Point3D{0, 0, 1, 0}})
    patch.AddPointUnconditional3D(p);
  patch.Unlock();
  // The ring 0 0, 1 0, 1 1 already runs counter-clockwise, with a signed area of +0.5, so the
  // points appear in the order they were added.
  EXPECT_EQ(patch.ExportToJSON(),
            QStringLiteral(R"({"type":"Polygon","coordinates":[[[0, 0, 1],[1, 0, 1],[1, 1, 1],[0, 0, 1]]]})"));
  // With srsDimension 3 the twelve numbers stand for four positions, the closing one included.
  EXPECT_EQ(patch.ExportToGML(), QStringLiteral("<gml:Polygon><gml:exterior><gml:LinearRing><gml:posList "
                                                "srsDimension=\"3\">0 0 1 1 0 1 1 1 1 0 0 1</gml:posList>"
                                                "</gml:LinearRing></gml:exterior></gml:Polygon>"));
}

// JSON has no literal for NaN or infinity, so the export must raise the kernel's exception instead
// of returning text.
TEST(GeoJsonGmlWriters, ACoordinateThatIsNotFiniteHasNoJson)
{
  // NaN compares false with everything, while infinity orders above all finite numbers, so a check
  // that catches one can miss the other.
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    TGIS_ShapePoint point(gisDimensionXY);
    point.Lock(gisLockInternal);
    point.AddPart();
    // Only Y is bad; a writer that looked at X alone would let this point pass.
    point.AddPointUnconditional(TGIS_Point{1, bad});
    point.Unlock();
    try {
      point.ExportToJSON();
      // Reached only when the export returns normally. It marks the test as failed but does not
      // leave the loop, so the other value is still tried.
      ADD_FAILURE() << "written";
    } catch (const EGIS_Exception &e) {
      // Only the error number is fixed, not the wording after it; the blank in the prefix keeps a
      // longer number from matching.
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0040 "))) << e.Message().toStdString();
    }
  }
}

} // namespace
