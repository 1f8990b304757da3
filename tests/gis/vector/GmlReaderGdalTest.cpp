/*
 * Runs a table of GML fragments through two readers, ours and GDAL's, and expects the same outcome
 * from both. The table holds no expected values: GDAL's answer, worked out in the same run, is the
 * reference, so a row can't say which reader is right when they differ. Each text goes through
 * GisShapeFromGML inside ReadOurs and through OGR_G_CreateFromGML into ReadGdal, and the two
 * readings then meet in one check of their content and one of their dimension. Valid, empty and
 * malformed texts share this path, as a refusal is a reading too.
 */
#include "gis/vector/GisGMLReader.h"
#include "tests/gis/vector/GdalGeometryOracle.h"

// GML geometry as the GML 2 and 3 standards show it and as GDAL, PostGIS and WFS servers write it,
// each read by our reader and by GDAL's in the test.

namespace {

// A row is just a text, and neighbouring literals join into one, so a comma forgotten between two
// rows would merge them into a single text and lose a case. No row declares the gml prefix, so
// both readers have to take it undeclared, and none has an srsName, so axis order plays no part.
// Some rows turn on counting: "0 0 1 1 1 2" with srsDimension 3 is two vertices, and "0 0 1 1 2"
// leaves one number over after two pairs. With decimal "," and cs ";" the text "1,5;2,5" is the
// point 1.5 2.5.
constexpr const char *GmlOracleCases[] = {
  // GML 2: coordinates, outer and inner boundaries, members, boxes.
  "<gml:Point><gml:coordinates>1,2</gml:coordinates></gml:Point>",
  "<gml:Point><gml:coordinates>1,2,3</gml:coordinates></gml:Point>",
  "<gml:Point><gml:coord><gml:X>1</gml:X><gml:Y>2</gml:Y></gml:coord></gml:Point>",
  "<gml:LineString><gml:coordinates>0,0 1,1 2,0</gml:coordinates></gml:LineString>",
  "<gml:LineString><gml:coordinates>\n  0,0\n  1.5,1e1\n</gml:coordinates></gml:LineString>",
  "<gml:Polygon><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>0,0 0,10 10,10 10,0 0,0</gml:coordinates>"
  "</gml:LinearRing></gml:outerBoundaryIs><gml:innerBoundaryIs><gml:LinearRing><gml:coordinates>2,2 4,2 4,4 2,2"
  "</gml:coordinates></gml:LinearRing></gml:innerBoundaryIs></gml:Polygon>",
  "<gml:MultiPoint><gml:pointMember><gml:Point><gml:coordinates>1,2</gml:coordinates></gml:Point></gml:pointMember>"
  "<gml:pointMember><gml:Point><gml:coordinates>3,4</gml:coordinates></gml:Point></gml:pointMember></gml:MultiPoint>",
  "<gml:MultiLineString><gml:lineStringMember><gml:LineString><gml:coordinates>1,2 3,4</gml:coordinates>"
  "</gml:LineString></gml:lineStringMember><gml:lineStringMember><gml:LineString><gml:coordinates>5,6 7,8"
  "</gml:coordinates></gml:LineString></gml:lineStringMember></gml:MultiLineString>",
  "<gml:MultiPolygon><gml:polygonMember><gml:Polygon><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>"
  "0,0 1,0 1,1 0,0</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs></gml:Polygon></gml:polygonMember>"
  "<gml:polygonMember><gml:Polygon><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>5,5 6,5 6,6 5,5"
  "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs></gml:Polygon></gml:polygonMember></gml:MultiPolygon>",
  "<gml:MultiGeometry><gml:geometryMember><gml:Point><gml:coordinates>1,2</gml:coordinates></gml:Point>"
  "</gml:geometryMember><gml:geometryMember><gml:LineString><gml:coordinates>0,0 1,1</gml:coordinates>"
  "</gml:LineString></gml:geometryMember></gml:MultiGeometry>",
  // Coordinates with separators of their own (cs between values, ts between tuples).
  R"(<gml:Point><gml:coordinates cs=";" ts=" " decimal=",">1;2</gml:coordinates></gml:Point>)",
  R"(<gml:Point><gml:coordinates cs=";" ts=" " decimal=",">1,5;2,5</gml:coordinates></gml:Point>)",
  R"(<gml:Point><gml:coordinates cs=" " ts=";" decimal=".">1.5 2.5</gml:coordinates></gml:Point>)",
  R"(<gml:LineString><gml:coordinates cs=" " ts=";">1.5 2.5;3 4</gml:coordinates></gml:LineString>)",
  R"(<gml:LineString><gml:coordinates decimal="," cs=";" ts=" ">1,5;2,5 3;4</gml:coordinates></gml:LineString>)",
  R"(<gml:LineString><gml:coordinates cs="," ts=" " decimal=".">0,0 1,1</gml:coordinates></gml:LineString>)",
  // GML 3: pos and posList, srsDimension.
  "<gml:Point><gml:pos>1 2</gml:pos></gml:Point>",
  R"(<gml:Point gml:id="p1" srsDimension="3"><gml:pos>1 2 3</gml:pos></gml:Point>)",
  "<gml:LineString><gml:posList>0 0 1 1 2 0</gml:posList></gml:LineString>",
  R"(<gml:LineString><gml:posList srsDimension="3">0 0 1 1 1 2</gml:posList></gml:LineString>)",
  "<gml:LineString><gml:pos>0 0</gml:pos><gml:pos>1 1</gml:pos></gml:LineString>",
  "<gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 10 0 10 10 0 10 0 0</gml:posList></gml:LinearRing>"
  "</gml:exterior><gml:interior><gml:LinearRing><gml:posList>2 2 2 4 4 4 2 2</gml:posList></gml:LinearRing>"
  "</gml:interior></gml:Polygon>",
  "<gml:MultiSurface><gml:surfaceMember><gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0"
  "</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon></gml:surfaceMember><gml:surfaceMember><gml:Polygon>"
  "<gml:exterior><gml:LinearRing><gml:posList>5 5 6 5 6 6 5 5</gml:posList></gml:LinearRing></gml:exterior>"
  "</gml:Polygon></gml:surfaceMember></gml:MultiSurface>",
  "<gml:MultiSurface><gml:surfaceMembers><gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0"
  "</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon><gml:Polygon><gml:exterior><gml:LinearRing>"
  "<gml:posList>5 5 6 5 6 6 5 5</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon></gml:surfaceMembers>"
  "</gml:MultiSurface>",
  "<gml:Surface><gml:patches><gml:PolygonPatch><gml:exterior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0"
  "</gml:posList></gml:LinearRing></gml:exterior></gml:PolygonPatch></gml:patches></gml:Surface>",
  "<gml:MultiCurve><gml:curveMember><gml:LineString><gml:posList>1 2 3 4</gml:posList></gml:LineString>"
  "</gml:curveMember><gml:curveMember><gml:LineString><gml:posList>5 6 7 8</gml:posList></gml:LineString>"
  "</gml:curveMember></gml:MultiCurve>",
  // Curves of several segments are one line; a ring of several members is one ring.
  "<gml:Curve><gml:segments><gml:LineStringSegment><gml:posList>0 0 1 0</gml:posList></gml:LineStringSegment>"
  "<gml:LineStringSegment><gml:posList>1 0 1 1</gml:posList></gml:LineStringSegment></gml:segments></gml:Curve>",
  "<gml:MultiCurve><gml:curveMember><gml:Curve><gml:segments><gml:LineStringSegment><gml:posList>0 0 1 0"
  "</gml:posList></gml:LineStringSegment><gml:LineStringSegment><gml:posList>1 0 1 1</gml:posList>"
  "</gml:LineStringSegment></gml:segments></gml:Curve></gml:curveMember></gml:MultiCurve>",
  "<gml:Polygon><gml:exterior><gml:Ring><gml:curveMember><gml:LineString><gml:posList>0 0 1 0 1 1</gml:posList>"
  "</gml:LineString></gml:curveMember><gml:curveMember><gml:LineString><gml:posList>1 1 0 1 0 0</gml:posList>"
  "</gml:LineString></gml:curveMember></gml:Ring></gml:exterior></gml:Polygon>",
  "<gml:Polygon><gml:exterior><gml:Ring><gml:curveMember><gml:Curve><gml:segments><gml:LineStringSegment>"
  "<gml:posList>0 0 1 0 1 1</gml:posList></gml:LineStringSegment><gml:LineStringSegment><gml:posList>1 1 0 1 0 0"
  "</gml:posList></gml:LineStringSegment></gml:segments></gml:Curve></gml:curveMember></gml:Ring></gml:exterior>"
  "</gml:Polygon>",
  "<gml:Ring><gml:curveMember><gml:LineString><gml:posList>0 0 1 0 1 1</gml:posList></gml:LineString>"
  "</gml:curveMember><gml:curveMember><gml:LineString><gml:posList>1 1 0 1 0 0</gml:posList></gml:LineString>"
  "</gml:curveMember></gml:Ring>",
  "<gml:CompositeCurve><gml:curveMember><gml:LineString><gml:posList>0 0 1 0</gml:posList></gml:LineString>"
  "</gml:curveMember><gml:curveMember><gml:LineString><gml:posList>1 0 1 1</gml:posList></gml:LineString>"
  "</gml:curveMember></gml:CompositeCurve>",
  "<gml:Polygon><gml:exterior><gml:CompositeCurve><gml:curveMember><gml:LineString><gml:posList>0 0 1 0 1 1"
  "</gml:posList></gml:LineString></gml:curveMember><gml:curveMember><gml:LineString><gml:posList>1 1 0 1 0 0"
  "</gml:posList></gml:LineString></gml:curveMember></gml:CompositeCurve></gml:exterior><gml:interior>"
  "<gml:LinearRing><gml:posList>0.2 0.2 0.4 0.2 0.4 0.4 0.2 0.2</gml:posList></gml:LinearRing></gml:interior>"
  "</gml:Polygon>",
  // Arcs.
  "<gml:Arc><gml:posList>1 0 0 1 -1 0</gml:posList></gml:Arc>",
  "<gml:ArcString><gml:posList>0 0 1 1 2 0</gml:posList></gml:ArcString>",
  "<gml:Curve><gml:segments><gml:ArcString><gml:posList>0 0 1 1 2 0 3 -1 4 0</gml:posList></gml:ArcString>"
  "</gml:segments></gml:Curve>",
  "<gml:Curve><gml:segments><gml:Arc><gml:posList>0 0 1 1 2 0</gml:posList></gml:Arc><gml:LineStringSegment>"
  "<gml:posList>2 0 3 0</gml:posList></gml:LineStringSegment></gml:segments></gml:Curve>",
  "<gml:Polygon><gml:exterior><gml:Ring><gml:curveMember><gml:Curve><gml:segments><gml:ArcString><gml:posList>"
  "-1 0 0 1 1 0</gml:posList></gml:ArcString><gml:LineStringSegment><gml:posList>1 0 -1 0</gml:posList>"
  "</gml:LineStringSegment></gml:segments></gml:Curve></gml:curveMember></gml:Ring></gml:exterior></gml:Polygon>",
  // A circle goes all round, from the first point through the other two back to the first.
  "<gml:Circle><gml:posList>0 0 1 1 2 0</gml:posList></gml:Circle>",
  "<gml:Circle><gml:posList>1 0 0 1 -1 0</gml:posList></gml:Circle>",
  R"(<gml:Circle srsDimension="3"><gml:posList>0 0 1 1 1 2 2 0 3</gml:posList></gml:Circle>)",
  "<gml:Curve><gml:segments><gml:Circle><gml:posList>0 0 1 1 2 0</gml:posList></gml:Circle></gml:segments></gml:Curve>",
  "<gml:Circle><gml:posList>0 0 2 0 0 0</gml:posList></gml:Circle>",
  "<gml:Circle><gml:posList>0 0 1 1 2 2</gml:posList></gml:Circle>",
  "<gml:Circle><gml:posList>0 0 1 1 2 0 3 -1 4 0</gml:posList></gml:Circle>",
  // Collections: geometryMember and geometryMembers.
  "<gml:MultiGeometry><gml:geometryMembers><gml:Point><gml:pos>1 2</gml:pos></gml:Point><gml:LineString>"
  "<gml:posList>0 0 1 1</gml:posList></gml:LineString></gml:geometryMembers></gml:MultiGeometry>",
  "<gml:MultiGeometry><gml:geometryMember><gml:Point><gml:pos>1 2</gml:pos></gml:Point></gml:geometryMember>"
  "<gml:geometryMembers><gml:Point><gml:pos>3 4</gml:pos></gml:Point></gml:geometryMembers></gml:MultiGeometry>",
  // Without coordinates: empty, never 0,0.
  "<gml:Point><gml:pos/></gml:Point>",
  "<gml:Point><gml:pos></gml:pos></gml:Point>",
  "<gml:Point><gml:coordinates></gml:coordinates></gml:Point>",
  "<gml:LineString><gml:posList></gml:posList></gml:LineString>",
  // Malformed: both refuse.
  "<gml:Point><gml:pos>1</gml:pos></gml:Point>",
  "<gml:Point><gml:coordinates>1</gml:coordinates></gml:Point>",
  "<gml:LineString><gml:posList>0 0 1 1 2</gml:posList></gml:LineString>",
  "<gml:LineString><gml:coordinates>0,0 1,1 2</gml:coordinates></gml:LineString>",
  "<gml:Point><gml:pos>1 2</gml:pos>",
  "<gml:Point><gml:pos>1 2</gml:pos></gml:Polygon>",
  // Members of another kind than their place holds: refused; interiors without an exterior: empty.
  "<gml:Polygon><gml:exterior><gml:Point><gml:pos>1 2</gml:pos></gml:Point></gml:exterior></gml:Polygon>",
  "<gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 10 0 10 10 0 0</gml:posList></gml:LinearRing>"
  "</gml:exterior><gml:interior><gml:Point><gml:pos>1 2</gml:pos></gml:Point></gml:interior></gml:Polygon>",
  "<gml:Polygon><gml:exterior><gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0</gml:posList>"
  "</gml:LinearRing></gml:exterior></gml:Polygon></gml:exterior></gml:Polygon>",
  "<gml:MultiSurface><gml:surfaceMember><gml:Point><gml:pos>1 2</gml:pos></gml:Point></gml:surfaceMember>"
  "</gml:MultiSurface>",
  "<gml:MultiSurface><gml:surfaceMember><gml:LineString><gml:posList>0 0 1 0 1 1 0 0</gml:posList></gml:LineString>"
  "</gml:surfaceMember></gml:MultiSurface>",
  "<gml:MultiCurve><gml:curveMember><gml:Point><gml:pos>1 2</gml:pos></gml:Point></gml:curveMember></gml:MultiCurve>",
  "<gml:Polygon><gml:interior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0</gml:posList></gml:LinearRing>"
  "</gml:interior></gml:Polygon>",
  "<gml:Surface><gml:patches><gml:PolygonPatch><gml:interior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0"
  "</gml:posList></gml:LinearRing></gml:interior></gml:PolygonPatch></gml:patches></gml:Surface>",
};

// Both readings are complete before anything is compared, so a refusal by one reader still meets
// the other's result. The rows share no shape or geometry: each round makes its own and drops them
// at its end, which lets rows be added, removed or moved freely. To test a new text it is enough
// to add it to the table, provided GDAL's reading is the wanted one; where the two should differ,
// the expected WKT belongs in a table that spells it out, as GmlReadCases does.
TEST(GmlReader, ReadsEachTextAsGdalDoes)
{
  // GDAL reports malformed text through its error handler, which prints by default, and the table
  // has such rows on purpose. The guard must have a name: an unnamed temporary would end with its
  // own statement and the loop would run without it.
  const GdalGeometryOracle::QuietGdalErrors quiet;
  // The loop variable points to a string literal, which lives as long as the program, so the
  // lambda below can copy the pointer without copying the text.
  for (const char *text : GmlOracleCases) {
    // The read is passed as a callable and not as a finished shape because GisShapeFromGML throws
    // on malformed text. Called out here, it would throw past the loop at the first such row and
    // leave the rest of the table unread; called within ReadOurs, the refusal can become a reading
    // like the others. The lambda converts the text to a QString itself, while GDAL below gets the
    // same bytes as they stand.
    const GdalGeometryOracle::Reading ours =
        GdalGeometryOracle::ReadOurs([text] { return GisShapeFromGML(QString::fromUtf8(text)); });
    // OGR_G_CreateFromGML returns a handle that the caller has to destroy, or null when it refuses
    // the text. The wrapper owns the handle until the end of the round, so the geometry is still
    // there while ReadGdal looks at it.
    const GdalGeometryOracle::GdalGeometry gdal(OGR_G_CreateFromGML(text));
    // Only the bare handle is lent here. For a refused text it is null, and that null is how
    // GDAL's refusal gets into the comparison.
    const GdalGeometryOracle::Reading reference = GdalGeometryOracle::ReadGdal(gdal.get());
    // Our reading comes first and the reference second, here and in the next call. The text goes
    // along so that a failure can be tied to its row, since the loop gives the rows no number or
    // name.
    GdalGeometryOracle::ExpectSameReading(ours, reference, text);
    // The dimension gets a check of its own because equal x and y don't settle it: a point 1 2 and
    // a point 1 2 with Z 0 lie in the same place, yet one is 2D and the other 3D.
    GdalGeometryOracle::ExpectSameDimension(ours, reference, text);
  }
}

} // namespace
