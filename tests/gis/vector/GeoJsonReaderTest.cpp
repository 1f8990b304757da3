#include "gis/core/GisException.h"
#include "gis/vector/GisJSONReader.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisWKTReader.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// The message of the failure a text raises; empty when it raises none.
QString GeoJsonFailureOf(const QString &text)
{
  try {
    GisShapeFromJSON(text);
  } catch (const EGIS_Exception &e) {
    return e.Message();
  }
  return QString();
}

struct GeoJsonReadCase
{
  const char *json;
  const char *wkt;  // what the shape read writes; nullptr for no shape
};

constexpr GeoJsonReadCase GeoJsonReadCases[] = {
  // Three coordinates make an XYZ point.
  {R"({"type":"Point","coordinates":[1,2,3]})", "POINT Z(1 2 3)"},
  {R"({"type":"Point","coordinates":[1,2,3,4]})", "POINT ZM(1 2 3 4)"},
  {R"({"coordinates":[1,2],"type":"Point","bbox":[1,2,1,2],"crs":null})", "POINT(1 2)"},
  {R"({"type":"Point"})", nullptr},
  {R"({"coordinates":[1,2]})", nullptr},
  {R"([1,2])", nullptr},
  {R"({"type":"MultiPoint","coordinates":[[1,2],[3,4]]})", "MULTIPOINT(1 2,3 4)"},
  {R"({"type":"MultiPoint","coordinates":[]})", "MULTIPOINT EMPTY"},
  {R"({"type":"LineString","coordinates":[[0,0,1],[1,1,2]]})", "LINESTRING Z(0 0 1,1 1 2)"},
  // An empty list is an empty shape of the kind; coordinates that are no list give no shape.
  {R"({"type":"LineString","coordinates":[]})", "LINESTRING EMPTY"},
  {R"({"type":"Point","coordinates":[]})", nullptr},
  {R"({"type":"Point","coordinates":null})", nullptr},
  {R"({"type":"LineString","coordinates":7})", nullptr},
  {R"({"type":"LineString"})", nullptr},
  {R"({"type":"MultiLineString","coordinates":[[[1,2],[3,4]],[[5,6],[7,8]]]})", "MULTILINESTRING((1 2,3 4),(5 6,7 8))"},
  {R"({"type":"MultiLineString","coordinates":[[]]})", "LINESTRING EMPTY"},
  // Rings are kept as given: neither turned nor closed.
  {R"({"type":"Polygon","coordinates":[[[0,0],[0,10],[10,10],[10,0],[0,0]],[[2,2],[4,2],[4,4],[2,2]]]})",
   "POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 2))"},
  {R"({"type":"Polygon","coordinates":[]})", nullptr},
  {R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[1,1],[0,0]]],[[[5,5],[6,5],[6,6],[5,5]]]]})",
   "MULTIPOLYGON(((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))"},
  // An empty MultiPolygon is an empty XYZM polygon.
  {R"({"type":"MultiPolygon","coordinates":[]})", "POLYGON ZM EMPTY"},
  // Without coordinates there is nothing to read, a MultiPolygon as any other kind.
  {R"({"type":"MultiPolygon"})", nullptr},
  // A collection has its members' dimension; members without geometry are left out.
  {R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[1,2]},{"type":"Point"}]})",
   "GEOMETRYCOLLECTION(POINT(1 2))"},
  {R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[1,2,3]},)"
   R"({"type":"LineString","coordinates":[[0,0],[1,1]]}]})",
   "GEOMETRYCOLLECTION Z(POINT Z(1 2 3),LINESTRING Z(0 0 0,1 1 0))"},
  {R"({"type":"GeometryCollection"})", "GEOMETRYCOLLECTION EMPTY"},
  // Vertices are kept as read, a repeated one with its own Z.
  {R"({"type":"LineString","coordinates":[[10,10,1],[10,10,2],[20,20,3]]})",
   "LINESTRING Z(10 10 1,10 10 2,20 20 3)"},
  // A shape takes its widest position, wherever it stands; the narrower ones get Z and M 0, and
  // values past the fourth are left out.
  {R"({"type":"LineString","coordinates":[[0,0],[5,6,77],[1,1]]})", "LINESTRING Z(0 0 0,5 6 77,1 1 0)"},
  {R"({"type":"Point","coordinates":[1,2,3,4,5]})", "POINT ZM(1 2 3 4)"},
  {R"({"type":"MultiPoint","coordinates":[[0,0],[5,6,7,8]]})", "MULTIPOINT ZM(0 0 0 0,5 6 7 8)"},
  {R"({"type":"Polygon","coordinates":[[[0,0],[0,1],[1,1],[1,0],[0,0]],[[0.2,0.2,9],[0.4,0.2],[0.4,0.4],[0.2,0.2]]]})",
   "POLYGON Z((0 0 0,0 1 0,1 1 0,1 0 0,0 0 0),(0.2 0.2 9,0.4 0.2 0,0.4 0.4 0,0.2 0.2 0))"},
  {R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[1,1],[0,0]]],[[[5,5,3],[6,5,3],[6,6,3],[5,5,3]]]]})",
   "MULTIPOLYGON Z(((0 0 0,1 0 0,1 1 0,0 0 0)),((5 5 3,6 5 3,6 6 3,5 5 3)))"},
};

TEST(GeoJsonReader, ReadsEachTypeIntoItsKind)
{
  for (const GeoJsonReadCase &c : GeoJsonReadCases) {
    const auto shape = GisShapeFromJSON(QString::fromLatin1(c.json));
    if (!c.wkt) {
      EXPECT_EQ(shape, nullptr) << c.json;
      continue;
    }
    ASSERT_TRUE(shape) << c.json;
    EXPECT_EQ(shape->ExportToWKT(), QLatin1String(c.wkt)) << c.json;
    EXPECT_EQ(shape->LockLevel(), gisLockNone) << c.json;
  }
}

TEST(GeoJsonReader, ACollectionReadsBackFromItsOwnWellKnownText)
{
  const auto shape = GisShapeFromJSON(
      uR"({"type":"GeometryCollection","geometries":[{"type":"LineString","coordinates":[[0,0],[1,1]]}]})");
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->ShapeType(), gisShapeTypeComplex);
  EXPECT_EQ(shape->Dimension(), gisDimensionXY);
  EXPECT_EQ(static_cast<TGIS_ShapeComplex &>(*shape).ShapesCount(), 1);
  const auto again = GisShapeFromWKT(shape->ExportToWKT());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ExportToWKT(), shape->ExportToWKT());
}

TEST(GeoJsonReader, AnXYMArcComesBackWithItsMAsZ)
{
  const auto arc = GisShapeFromWKT(u"LINESTRING M(0 0 5,1 1 6)");
  const QString json = arc->ExportToJSON();
  EXPECT_EQ(json, QStringLiteral(R"({"type":"LineString","coordinates":[[0,0,5],[1,1,6]]})"));
  EXPECT_EQ(GisShapeFromJSON(json)->ExportToWKT(), QStringLiteral("LINESTRING Z(0 0 5,1 1 6)"));
}

TEST(GeoJsonReader, CoordDimensionCountsNumbers)
{
  EXPECT_EQ(GisJSONCoordDimension(QJsonArray{1, 2}), gisDimensionXY);
  EXPECT_EQ(GisJSONCoordDimension(QJsonArray{1, 2, 3}), gisDimensionXYZ);
  EXPECT_EQ(GisJSONCoordDimension(QJsonArray{1, 2, 3, 4}), gisDimensionXYZM);
  EXPECT_EQ(GisJSONCoordDimension(QJsonArray{1}), gisDimensionUnknown);
  EXPECT_EQ(GisJSONCoordDimension(QJsonArray{1, 2, 3, 4, 5}), gisDimensionUnknown);
  EXPECT_EQ(GisJSONCoordDimension(QJsonValue(3.0)), gisDimensionUnknown);
}

TEST(GeoJsonReader, UnknownTypesRaiseTheUnsupportedTypeError)
{
  // Type names compare exactly; features are not geometry.
  for (const char *type : {"point", "Feature", "FeatureCollection", "Curve"}) {
    const QString json = QStringLiteral(R"({"type":"%1","coordinates":[1,2]})").arg(QLatin1String(type));
    EXPECT_EQ(GeoJsonFailureOf(json), QStringLiteral("0143 Unsupported JSON type \"%1\"").arg(QLatin1String(type)));
  }
}

struct GeoJsonBadCase
{
  QString text;
  QString expectedStart;  // the message's start: the parse error with its position
};

TEST(GeoJsonReader, DamagedTextRaisesTheParseError)
{
  const QString deepArrays = QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']'));
  QString deepCollection;
  for (int i = 0; i < 40; ++i)
    deepCollection += QStringLiteral(R"({"type":"GeometryCollection","geometries":[)");
  deepCollection += QString(40, QLatin1Char(']')).replace(QLatin1String("]"), QLatin1String("]}"));
  const GeoJsonBadCase cases[] = {
    {QStringLiteral(R"({"type":"Point","coordinates":[1,2)"), QStringLiteral("0139 Parse error at position ")},
    {QStringLiteral("\x01\x7f garbage"), QStringLiteral("0139 Parse error at position ")},
    {deepArrays, QStringLiteral("0139 Parse error at position ")},
    {QStringLiteral(R"({"type":"Point","coordinates":[1e400,2]})"), QStringLiteral("0139 Parse error at position ")},
    // A string inside a position is refused rather than read as 0, at the value refused.
    {QStringLiteral(R"({"type":"Point","coordinates":["1","2"]})"), QStringLiteral("0139 Parse error at position 32 ")},
    {QStringLiteral(R"({"type":"LineString","coordinates":[[1,2],[3,null]]})"),
     QStringLiteral("0139 Parse error at position 46 ")},
    // A position of fewer than two numbers, or no array, is never read as 0, 0.
    {QStringLiteral(R"({"type":"Point","coordinates":[1]})"), QStringLiteral("0139 Parse error at position 31 ")},
    {QStringLiteral(R"({"type":"LineString","coordinates":[[1,2],[5],[7,8]]})"),
     QStringLiteral("0139 Parse error at position 43 ")},
    {QStringLiteral(R"({"type":"LineString","coordinates":[[1,2],3,[7,8]]})"),
     QStringLiteral("0139 Parse error at position 43 ")},
    // Something else where a ring belongs, and a line of one position: refused, neither read as
    // nothing nor padded with a second vertex.
    {QStringLiteral(R"({"type":"Polygon","coordinates":[1]})"), QStringLiteral("0139 Parse error at position 34 ")},
    {QStringLiteral(R"({"type":"LineString","coordinates":[[1,2]]})"), QStringLiteral("0139 Parse error at position 36 ")},
    {QStringLiteral(R"({"type":"MultiLineString","coordinates":[[[0,0],[1,1]],[[1,2]]]})"),
     QStringLiteral("0139 Parse error at position 56 ")},
    // The collection one level too deep, the 34th.
    {deepCollection, QStringLiteral("0139 Parse error at position 1420 ")},
  };
  for (const GeoJsonBadCase &c : cases) {
    const QString message = GeoJsonFailureOf(c.text);
    EXPECT_TRUE(message.startsWith(c.expectedStart)) << c.text.left(60).toStdString() << " -> " << message.toStdString();
  }
}

TEST(GeoJsonReader, ARefusedValueIsFoundInTheTextAsWritten)
{
  // Blanks, a repeated member (the last counts, as the parsed object keeps it), strings holding
  // brackets and characters of two bytes all stand before the value refused.
  const QString text = QStringLiteral(
      "{ \"note\": \"é [x], {y}\", \"coordinates\": 5,\n  \"type\" : \"LineString\",\n  \"coordinates\" : [ [1, 2] , [ 9 ] ] }");
  const QString message = GeoJsonFailureOf(text);
  EXPECT_TRUE(message.startsWith(QStringLiteral("0139 Parse error at position %1 ").arg(text.indexOf(QStringLiteral("[ 9 ]")) + 1)))
      << message.toStdString();
  EXPECT_TRUE(message.endsWith(QStringLiteral("a position is an array of at least two numbers"))) << message.toStdString();
}

TEST(GeoJsonReader, TheParsePositionCountsCharactersNotBytes)
{
  // "é" is two bytes in UTF-8 but one character: the same position as with "e".
  const QString accented = GeoJsonFailureOf(QStringLiteral("{\"é\":}"));
  EXPECT_TRUE(accented.startsWith(QStringLiteral("0139 "))) << accented.toStdString();
  EXPECT_EQ(accented.section(QLatin1Char(' '), 0, 5), GeoJsonFailureOf(QStringLiteral("{\"e\":}")).section(QLatin1Char(' '), 0, 5));
}

TEST(GeoJsonReader, ThirtyTwoNestedCollectionsStillRead)
{
  QString json = QStringLiteral(R"({"type":"Point","coordinates":[1,2]})");
  for (int i = 0; i < 32; ++i)
    json = QStringLiteral(R"({"type":"GeometryCollection","geometries":[%1]})").arg(json);
  EXPECT_TRUE(GisShapeFromJSON(json));
  json = QStringLiteral(R"({"type":"GeometryCollection","geometries":[%1]})").arg(json);
  EXPECT_THROW(GisShapeFromJSON(json), EGIS_Exception);
}

} // namespace
