#include "gis/vector/GisGMLReader.h"
#include "gis/vector/GisJSONReader.h"
#include "gis/vector/GisWKTReader.h"
#include "tests/gis/vector/GdalGeometryOracle.h"

// Geometry texts as PostGIS, GEOS and GeoJSON validators write them, where a reader once read
// something other than what the text means: curves with Z and M, repeated vertices, collections of
// members in several dimensions, GML points given by property, and damaged texts. Each is read by
// our reader and by GDAL's in the test; both read the same vertices with the same Z and M in the
// same dimension, or both refuse.

namespace {

enum class TextKind
{
  Wkt,
  GeoJson,
  Gml,
};

struct GeometryTextCase
{
  TextKind Kind;
  const char *Text;
};

constexpr GeometryTextCase GeometryTextCases[] = {
  // Z and M run along a densified arc from end to end, as GDAL strokes them, whatever the middle
  // point holds.
  {TextKind::Wkt, "CIRCULARSTRING (0 0 10, 1 1 20, 2 0 30)"},
  {TextKind::Wkt, "CIRCULARSTRING (0 0 0, 0.29289321881345 0.70710678118655 10, 2 0 20)"},
  {TextKind::Wkt, "CIRCULARSTRING ZM (0 0 10 1, 1 1 20 2, 2 0 30 3)"},
  {TextKind::Gml, R"(<gml:Arc srsDimension="3"><gml:posList>0 0 10 1 1 20 2 0 30</gml:posList></gml:Arc>)"},
  {TextKind::Gml,
   R"(<gml:ArcString srsDimension="3"><gml:posList>0 0 10 1 1 20 2 0 30 3 -1 40 4 0 50</gml:posList></gml:ArcString>)"},
  // The curve keywords in their Z and M forms.
  {TextKind::Wkt, "CIRCULARSTRING Z (0 0 10, 1 1 20, 2 0 30)"},
  {TextKind::Wkt, "CURVEPOLYGON Z (CIRCULARSTRING Z (0 0 1, 2 0 2, 0 0 1))"},
  {TextKind::Wkt, "COMPOUNDCURVE M ((0 0 1, 1 0 2), CIRCULARSTRING M (1 0 2, 2 1 3, 3 0 4))"},
  {TextKind::Wkt, "MULTICURVE Z ((0 0 1, 1 1 2))"},
  {TextKind::Wkt, "MULTISURFACE Z (((0 0 1, 0 1 1, 1 1 1, 0 0 1)))"},
  // Segments of a compound curve meet at one vertex.
  {TextKind::Wkt, "COMPOUNDCURVE ((0 0, 1 0), (1 0, 2 0))"},
  // A repeated vertex stays, with its own Z.
  {TextKind::Wkt, "LINESTRING Z (10 10 1, 10 10 2, 20 20 3)"},
  {TextKind::GeoJson, R"({"type":"LineString","coordinates":[[10,10,1],[10,10,2],[20,20,3]]})"},
  {TextKind::Gml, "<gml:LineString><gml:pos>0 0</gml:pos><gml:pos>0 0</gml:pos><gml:pos>1 1</gml:pos></gml:LineString>"},
  // A collection has its members' dimension: RFC 7946 A.7 is 2D; a 3D member makes it 3D.
  {TextKind::GeoJson, R"({"type": "GeometryCollection", "geometries": [{"type": "Point", "coordinates": [100.0, 0.0]},)"
                      R"( {"type": "LineString", "coordinates": [[101.0, 0.0], [102.0, 1.0]]}]})"},
  {TextKind::GeoJson, R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[1,2,3]},)"
                      R"({"type":"Point","coordinates":[1,2]}]})"},
  {TextKind::Gml, "<gml:MultiGeometry><gml:geometryMember><gml:Point><gml:pos>1 2 3</gml:pos></gml:Point>"
                  "</gml:geometryMember><gml:geometryMember><gml:Point><gml:pos>1 2</gml:pos></gml:Point>"
                  "</gml:geometryMember></gml:MultiGeometry>"},
  // A GML multi shape keeps Z when a member has it, whichever member comes last.
  {TextKind::Gml, R"(<gml:MultiCurve><gml:curveMember><gml:LineString><gml:posList srsDimension="3">0 0 1 1 1 2)"
                  "</gml:posList></gml:LineString></gml:curveMember><gml:curveMember><gml:LineString><gml:posList>"
                  "5 5 6 6</gml:posList></gml:LineString></gml:curveMember></gml:MultiCurve>"},
  {TextKind::Gml, "<gml:MultiLineString><gml:lineStringMember><gml:LineString><gml:coordinates>0,0,1 1,1,2"
                  "</gml:coordinates></gml:LineString></gml:lineStringMember><gml:lineStringMember><gml:LineString>"
                  "<gml:coordinates>5,5 6,6</gml:coordinates></gml:LineString></gml:lineStringMember>"
                  "</gml:MultiLineString>"},
  // GML vertices in the order written, from every child that gives one.
  {TextKind::Gml, "<gml:LineString><gml:pos>0 0</gml:pos><gml:pointProperty><gml:Point><gml:pos>1 1</gml:pos>"
                  "</gml:Point></gml:pointProperty><gml:pos>2 0</gml:pos></gml:LineString>"},
  {TextKind::Gml, "<gml:LineString><gml:pointProperty><gml:Point><gml:pos>0 0</gml:pos></gml:Point></gml:pointProperty>"
                  "<gml:pointProperty><gml:Point><gml:pos>1 1</gml:pos></gml:Point></gml:pointProperty></gml:LineString>"},
  // srsDimension is the element's own or an ancestor's, never a sibling's.
  {TextKind::Gml, R"(<gml:Polygon><gml:exterior><gml:LinearRing><gml:posList srsDimension="3">0 0 1 10 0 1 10 10 1)"
                  " 0 0 1</gml:posList></gml:LinearRing></gml:exterior><gml:interior><gml:LinearRing><gml:posList>"
                  "1 1 2 1 2 2 1 1</gml:posList></gml:LinearRing></gml:interior></gml:Polygon>"},
  {TextKind::Gml, R"(<gml:Polygon srsDimension="3"><gml:exterior><gml:LinearRing><gml:posList>0 0 1 10 0 1 10 10 1)"
                  " 0 0 1</gml:posList></gml:LinearRing></gml:exterior><gml:interior><gml:LinearRing><gml:posList>"
                  "1 1 2 1 2 2 1 1</gml:posList></gml:LinearRing></gml:interior></gml:Polygon>"},
  // A LinearRing alone, and a PolyhedralSurface.
  {TextKind::Gml, "<gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0</gml:posList></gml:LinearRing>"},
  {TextKind::Gml, "<gml:PolyhedralSurface><gml:polygonPatches><gml:PolygonPatch><gml:exterior><gml:LinearRing>"
                  "<gml:posList>0 0 1 0 1 1 0 0</gml:posList></gml:LinearRing></gml:exterior></gml:PolygonPatch>"
                  "<gml:PolygonPatch><gml:exterior><gml:LinearRing><gml:posList>5 5 6 5 6 6 5 5</gml:posList>"
                  "</gml:LinearRing></gml:exterior></gml:PolygonPatch></gml:polygonPatches></gml:PolyhedralSurface>"},
  // Damaged: both refuse, nothing made up or dropped.
  {TextKind::Wkt, "COMPOUNDCURVE ((0 0, 1 0), (5 5, 6 6))"},
  {TextKind::Wkt, "CIRCULARSTRING (0 0, 1 1)"},
  {TextKind::Wkt, "CIRCULARSTRING (0 0, 1 1, 2 0, 3 3)"},
  {TextKind::Gml, "<gml:ArcString><gml:posList>0 0 1 1 2 0 3 3</gml:posList></gml:ArcString>"},
  {TextKind::GeoJson, R"({"type":"MultiPolygon"})"},
  {TextKind::GeoJson, R"({"type":"Polygon","coordinates":[1]})"},
  {TextKind::Gml, "<gml:Point><gml:pos>1 2</gml:pos><gml:pos>3 4</gml:pos></gml:Point>"},
  {TextKind::Gml, "<gml:Point><gml:posList>1 2 3 4</gml:posList></gml:Point>"},
  {TextKind::Gml, "<gml:Point><gml:coordinates>1,2 3,4</gml:coordinates></gml:Point>"},
  {TextKind::Gml, "<gml:MultiPoint><gml:pointMember><gml:Point><gml:coordinates>1,2 3,4</gml:coordinates></gml:Point>"
                  "</gml:pointMember></gml:MultiPoint>"},
  {TextKind::Gml, R"(<gml:Point><gml:coordinates cs="1" ts=" ">213</gml:coordinates></gml:Point>)"},
  {TextKind::Gml, R"(<gml:Point><gml:coordinates cs=";;" ts=" ">2;;3</gml:coordinates></gml:Point>)"},
  {TextKind::Gml, R"(<gml:Point><gml:coordinates decimal="5" cs=";" ts=" ">253;3</gml:coordinates></gml:Point>)"},
  {TextKind::Gml, R"(<gml:LineString><gml:coordinates cs="," ts="ab">0,0ab1,1</gml:coordinates></gml:LineString>)"},
};

GdalGeometryOracle::Reading ReadOursOf(const GeometryTextCase &c)
{
  const QString text = QString::fromUtf8(c.Text);
  return GdalGeometryOracle::ReadOurs([&]() -> std::unique_ptr<TGIS_Shape> {
    switch (c.Kind) {
    case TextKind::Wkt:
      return GisShapeFromWKT(text);
    case TextKind::GeoJson:
      return GisShapeFromJSON(text);
    case TextKind::Gml:
      return GisShapeFromGML(text);
    }
    return nullptr;
  });
}

GdalGeometryOracle::GdalGeometry ReadGdalOf(const GeometryTextCase &c)
{
  switch (c.Kind) {
  case TextKind::Wkt:
    return GdalGeometryOracle::GdalFromWkt(c.Text);
  case TextKind::GeoJson:
    return GdalGeometryOracle::GdalGeometry(OGR_G_CreateGeometryFromJson(c.Text));
  case TextKind::Gml:
    return GdalGeometryOracle::GdalGeometry(OGR_G_CreateFromGML(c.Text));
  }
  return nullptr;
}

TEST(GeometryTexts, ReadAsGdalReadsThemInTheirOwnDimension)
{
  const GdalGeometryOracle::QuietGdalErrors quiet;
  for (const GeometryTextCase &c : GeometryTextCases) {
    const GdalGeometryOracle::Reading ours = ReadOursOf(c);
    const GdalGeometryOracle::GdalGeometry gdalGeometry = ReadGdalOf(c);
    const GdalGeometryOracle::Reading gdal = GdalGeometryOracle::ReadGdal(gdalGeometry.get());
    GdalGeometryOracle::ExpectSameReading(ours, gdal, c.Text);
    GdalGeometryOracle::ExpectSameDimension(ours, gdal, c.Text);
  }
}

} // namespace
