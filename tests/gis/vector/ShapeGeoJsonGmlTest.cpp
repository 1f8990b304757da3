/*
 * Reads GeoJSON and GML text into shapes and checks the result mainly through WKT, so that both
 * formats are held to the same geometry. A table gives a factory, both texts and the expected WKT
 * for each kind. One test uses it to create new shapes from a probe on a layer, another to fill
 * existing shapes and compare their JSON. The other tests cover ring points, refused input that
 * must leave the old geometry alone, and a collection read into a complex shape.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct GeoTextKindCase
{
  // Takes the dimension as an argument, so the same row serves the test that asks for XY and the
  // one that asks for XYZ.
  std::function<std::unique_ptr<TGIS_Shape>(TGIS_DimensionType)> make;
  const char *json;
  const char *gml;
  const char *wkt;  // the geometry both give
};

std::vector<GeoTextKindCase> GeoTextKindCases()
{
  // The point row alone has a third coordinate, and its WKT shows that Z comes through the parse.
  return {
    {[](TGIS_DimensionType d) { return std::make_unique<TGIS_ShapePoint>(d); },
     R"({"type":"Point","coordinates":[1,2,3]})", "<gml:Point><gml:pos>1 2 3</gml:pos></gml:Point>", "POINT Z(1 2 3)"},
    {[](TGIS_DimensionType d) { return std::make_unique<TGIS_ShapeMultiPoint>(d); },
     R"({"type":"MultiPoint","coordinates":[[1,2],[3,4]]})",
     "<gml:MultiPoint><gml:pointMembers><gml:Point><gml:pos>1 2</gml:pos></gml:Point><gml:Point><gml:pos>3 4</gml:pos>"
     "</gml:Point></gml:pointMembers></gml:MultiPoint>",
     "MULTIPOINT(1 2,3 4)"},
    {[](TGIS_DimensionType d) { return std::make_unique<TGIS_ShapeArc>(d); },
     R"({"type":"MultiLineString","coordinates":[[[1,2],[3,4]],[[5,6],[7,8]]]})",
     "<gml:MultiLineString><gml:lineStringMember><gml:LineString><gml:posList>1 2 3 4</gml:posList></gml:LineString>"
     "</gml:lineStringMember><gml:lineStringMember><gml:LineString><gml:posList>5 6 7 8</gml:posList>"
     "</gml:LineString></gml:lineStringMember></gml:MultiLineString>",
     "MULTILINESTRING((1 2,3 4),(5 6,7 8))"},
    {[](TGIS_DimensionType d) { return std::make_unique<TGIS_ShapePolygon>(d); },
     R"({"type":"Polygon","coordinates":[[[0, 0],[10, 0],[10, 10],[0, 10],[0, 0]]]})",
     "<gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 10 0 10 10 0 10 0 0</gml:posList>"
     "</gml:LinearRing></gml:exterior></gml:Polygon>",
     "POLYGON((0 0,10 0,10 10,0 10,0 0))"},
  };
}

TEST(ShapeGeoJsonGml, CreateFromBindsTheNewShapeToTheLayerWithoutUid)
{
  TGIS_LayerVector layer;
  for (const GeoTextKindCase &c : GeoTextKindCases()) {
    // The factory's shape lives just long enough to give its type; the probe itself comes from the
    // layer.
    TGIS_Shape *probe = layer.CreateShape(c.make(gisDimensionXY)->ShapeType());
    ASSERT_TRUE(probe);
    // Both texts are parsed before the first pass of the loop, the JSON one first.
    for (const auto &created : {probe->CreateFromJSON(QString::fromLatin1(c.json)),
                                probe->CreateFromGML(QString::fromLatin1(c.gml))}) {
      ASSERT_TRUE(created) << c.wkt;
      EXPECT_EQ(created->Layer(), &layer) << c.wkt;
      // The new shape knows its layer but carries no number of its own yet, hence -1.
      EXPECT_EQ(created->Uid(), -1) << c.wkt;
      EXPECT_EQ(created->ShapeType(), probe->ShapeType()) << c.wkt;
      EXPECT_EQ(created->ExportToWKT(), QLatin1String(c.wkt)) << c.wkt;
    }
  }
  // Creating answers unusable text with a null result, here a point without coordinates and an
  // element that gives no shape, whereas importing throws.
  TGIS_ShapePoint loose(gisDimensionXY);
  EXPECT_EQ(loose.CreateFromJSON(uR"({"type":"Point"})"), nullptr);
  EXPECT_EQ(loose.CreateFromGML(u"<gml:TopoSurface/>"), nullptr);
}

TEST(ShapeGeoJsonGml, ImportReplacesTheGeometryThroughEachKind)
{
  for (const GeoTextKindCase &c : GeoTextKindCases()) {
    const auto fromJson = c.make(gisDimensionXYZ);
    fromJson->ImportFromJSON(QString::fromLatin1(c.json));
    const auto fromGml = c.make(gisDimensionXYZ);
    fromGml->ImportFromGML(QString::fromLatin1(c.gml));
    // Comparing the two exports shows up a difference between the readers without fixing the exact
    // JSON layout.
    EXPECT_EQ(fromJson->ExportToJSON(), fromGml->ExportToJSON()) << c.wkt;
    EXPECT_EQ(fromJson->LockLevel(), gisLockNone) << c.wkt;
    // Two empty shapes would also export alike, so the points are counted too.
    EXPECT_GT(fromJson->GetNumPoints(), 0) << c.wkt;
  }
}

TEST(ShapeGeoJsonGml, ImportOfAPolygonKeepsEveryRingPoint)
{
  TGIS_ShapePolygon polygon(gisDimensionXY);
  polygon.ImportFromWKT(u"POLYGON((5 5,6 5,6 6,5 5))");
  // The outer ring runs clockwise and the hole counter-clockwise. Both must come back in the given
  // order with their closing points, and the triangle at (5, 5) must be gone.
  polygon.ImportFromJSON(uR"({"type":"Polygon","coordinates":[[[0,0],[0,10],[10,10],[10,0],[0,0]],[[2,2],[4,2],[4,4],[2,2]]]})");
  EXPECT_EQ(polygon.ExportToWKT(), QStringLiteral("POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 2))"));
  polygon.ImportFromGML(u"<gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0</gml:posList>"
                        u"</gml:LinearRing></gml:exterior></gml:Polygon>");
  // One ring replaces two, so no hole may be left over from the JSON import.
  EXPECT_EQ(polygon.ExportToWKT(), QStringLiteral("POLYGON((0 0,1 0,1 1,0 0))"));
}

TEST(ShapeGeoJsonGml, ImportOfAnotherKindRaisesTheWrongShapeErrorAndKeepsTheShape)
{
  TGIS_ShapePolygon polygon(gisDimensionXY);
  polygon.ImportFromWKT(u"POLYGON((0 0,0 1,1 1,0 0))");
  const QString before = polygon.ExportToWKT();
  // Each lambda has its own type; wrapping them in std::function lets one list hold both and
  // delays the import until the try block.
  for (const std::function<void()> &import :
       {std::function<void()>([&] { polygon.ImportFromJSON(uR"({"type":"LineString","coordinates":[[0,0],[5,5]]})"); }),
        std::function<void()>([&] { polygon.ImportFromGML(u"<gml:Point><gml:pos>1 2</gml:pos></gml:Point>"); })}) {
    try {
      import();
      // Reached when the import returns normally. The failure is not fatal, so the geometry is
      // still compared below.
      ADD_FAILURE() << "imported";
    } catch (const EGIS_Exception &e) {
      // The number at the start of the message tells the wrong-kind error from a parsing error of
      // the same class.
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0010 "))) << e.Message().toStdString();
    }
    EXPECT_EQ(polygon.ExportToWKT(), before);
  }
  // Text cut off in the middle must throw as well; here the exception's type is enough.
  EXPECT_THROW(polygon.ImportFromJSON(u"{\"type\":"), EGIS_Exception);
  EXPECT_THROW(polygon.ImportFromGML(u"<gml:Polygon>"), EGIS_Exception);
  EXPECT_EQ(polygon.ExportToWKT(), before);
}

TEST(ShapeGeoJsonGml, AComplexShapeTakesAnyParsedShapeOver)
{
  TGIS_ShapeComplex complex(gisDimensionXY);
  complex.ImportFromJSON(uR"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[1,2]}]})");
  EXPECT_EQ(complex.ShapesCount(), 1);
  // The exported GML proves that the child arrived as a point with its coordinates, which the
  // count alone would not.
  EXPECT_EQ(complex.ExportToGML(), QStringLiteral("<gml:MultiGeometry><gml:geometryMember><gml:Point><gml:pos>1 2"
                                                  "</gml:pos></gml:Point></gml:geometryMember></gml:MultiGeometry>"));
}

} // namespace
