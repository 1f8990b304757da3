/*
 * Reads a list of GeoJSON texts twice, once with GisShapeFromJSON and once with GDAL's C function,
 * and requires the two answers to agree. Both answers are first brought into the same Reading
 * type, then compared in two steps, the second for dimension. No expected results are stored:
 * GDAL's answer is the reference, so a new case is just one more string.
 */
#include "gis/vector/GisJSONReader.h"
#include "tests/gis/vector/GdalGeometryOracle.h"

// GeoJSON geometry as RFC 7946 shows it in its examples and as GDAL, PostGIS and web writers
// write it, each read by our reader and by GDAL's in the test.

namespace {

// Neighbouring string literals join into one, so a case may span several source lines and only the
// comma ends it; leaving a comma out would merge two cases into one text. Refused texts stand in
// the same list without a mark, since GDAL's own answer tells what is expected. A text on which
// the two readers differ cannot be listed here, because the test demands agreement on each entry.
constexpr const char *GeoJsonOracleCases[] = {
  // RFC 7946, Appendix A.
  R"({"type": "Point", "coordinates": [100.0, 0.0]})",
  R"({"type": "LineString", "coordinates": [[100.0, 0.0], [101.0, 1.0]]})",
  R"({"type": "Polygon", "coordinates": [[[100.0, 0.0], [101.0, 0.0], [101.0, 1.0], [100.0, 1.0], [100.0, 0.0]]]})",
  R"({"type": "Polygon", "coordinates": [[[100.0, 0.0], [101.0, 0.0], [101.0, 1.0], [100.0, 1.0], [100.0, 0.0]],)"
  R"( [[100.8, 0.8], [100.8, 0.2], [100.2, 0.2], [100.2, 0.8], [100.8, 0.8]]]})",
  R"({"type": "MultiPoint", "coordinates": [[100.0, 0.0], [101.0, 1.0]]})",
  R"({"type": "MultiLineString", "coordinates": [[[100.0, 0.0], [101.0, 1.0]], [[102.0, 2.0], [103.0, 3.0]]]})",
  R"({"type": "MultiPolygon", "coordinates": [[[[102.0, 2.0], [103.0, 2.0], [103.0, 3.0], [102.0, 3.0], [102.0, 2.0]]],)"
  R"( [[[100.0, 0.0], [101.0, 0.0], [101.0, 1.0], [100.0, 1.0], [100.0, 0.0]],)"
  R"( [[100.2, 0.2], [100.2, 0.8], [100.8, 0.8], [100.8, 0.2], [100.2, 0.2]]]]})",
  R"({"type": "GeometryCollection", "geometries": [{"type": "Point", "coordinates": [100.0, 0.0]},)"
  R"( {"type": "LineString", "coordinates": [[101.0, 0.0], [102.0, 1.0]]}]})",
  // Altitude, foreign members, GDAL's and PostGIS's compact writing.
  R"({"type":"Point","coordinates":[1,2,3]})",
  R"({"type":"LineString","coordinates":[[0,0,1],[1,1,2]]})",
  R"({"type":"LineString","coordinates":[[1,2,3],[4,5]]})",
  // Positions of mixed width: the widest holds for the shape.
  R"({"type":"LineString","coordinates":[[0,0],[5,6,77],[1,1]]})",
  R"({"type":"MultiPoint","coordinates":[[0,0],[5,6,7]]})",
  R"({"type":"MultiLineString","coordinates":[[[0,0],[1,1]],[[2,2,5],[3,3]]]})",
  R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[1,1],[0,0]]],[[[5,5,3],[6,5,3],[6,6,3],[5,5,3]]]]})",
  R"({"type":"Point","coordinates":[1,2],"bbox":[1,2,1,2]})",
  R"({"coordinates":[1.5e2,-2.25E-1],"type":"Point","crs":null})",
  R"({"type":"Polygon","coordinates":[[[0,0],[0,1],[1,1]]]})",
  R"({"type":"GeometryCollection","geometries":[{"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[1,2]}]}]})",
  // Empty lists: empty shapes of the kind.
  R"({"type":"LineString","coordinates":[]})",
  R"({"type":"MultiPoint","coordinates":[]})",
  R"({"type":"MultiLineString","coordinates":[]})",
  R"({"type":"MultiLineString","coordinates":[[]]})",
  R"({"type":"MultiLineString","coordinates":[[[1,2],[3,4]],[]]})",
  R"({"type":"Polygon","coordinates":[[]]})",
  R"({"type":"Polygon","coordinates":[[[0,0],[0,10],[10,10],[10,0],[0,0]],[]]})",
  R"({"type":"MultiPolygon","coordinates":[]})",
  R"({"type":"MultiPolygon","coordinates":[[[]]]})",
  R"({"type":"MultiPolygon","coordinates":[[[[0,0],[0,1],[1,1],[0,0]]],[]]})",
  R"({"type":"GeometryCollection","geometries":[]})",
  // A member without coordinates is left out of its collection.
  R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[1,2]},{"type":"Point"}]})",
  R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[1,2]},{"type":"Point","coordinates":[]}]})",
  // Without coordinates, a position cut short, no JSON: both refuse.
  R"({"type":"Point"})",
  R"({"type":"Point","coordinates":null})",
  R"({"type":"Point","coordinates":[]})",
  R"({"type":"Point","coordinates":[1]})",
  R"({"type":"Point","coordinates":[1,null]})",
  R"({"type":"Point","coordinates":["1","2"]})",
  R"({"type":"Point","coordinates":{"x":1}})",
  R"({"type":"LineString","coordinates":null})",
  R"({"type":"LineString","coordinates":7})",
  R"({"type":"LineString","coordinates":[[1,2],[5],[7,8]]})",
  R"({"type":"LineString","coordinates":[[1,2],[5,6],3,[7,8]]})",
  R"({"type":"LineString","coordinates":[[1,2],[3,null]]})",
  R"({"type":"MultiPoint","coordinates":[[1,2],[]]})",
  R"({"type":"MultiPoint","coordinates":[[1,2],[3]]})",
  R"({"type":"MultiPoint","coordinates":[[1,2],7]})",
  R"({"type":"Polygon","coordinates":[]})",
  R"({"type":"Polygon","coordinates":null})",
  R"({"type":"Feature","geometry":{"type":"Point","coordinates":[1,2]}})",
  R"({"type":"Point","coordinates":[1,2])",
};

TEST(GeoJsonReader, ReadsEachTextAsGdalDoes)
{
  // Needs a name to last until the end of the test: an unnamed temporary would be destroyed at the
  // end of this statement, before the first text is read. Several texts in the list are ones GDAL
  // is expected to refuse.
  const GdalGeometryOracle::QuietGdalErrors quiet;
  for (const char *text : GeoJsonOracleCases) {
    // The call is handed over as a lambda so that it runs inside ReadOurs. Our reader refuses in
    // two ways, with no shape for a Point without coordinates and with an exception for a position
    // of one number, and an exception thrown while evaluating a plain argument would end the loop
    // here.
    const GdalGeometryOracle::Reading ours =
        GdalGeometryOracle::ReadOurs([text] { return GisShapeFromJSON(QString::fromUtf8(text)); });
    // GDAL hands back a handle that the caller has to release, so it goes straight into the
    // wrapper and is only lent out through get() below. For a text GDAL cannot turn into a
    // geometry the handle is null.
    const GdalGeometryOracle::GdalGeometry gdal(OGR_G_CreateGeometryFromJson(text));
    // Called for a null handle too, since a refusal by GDAL is itself the reference that our
    // reader has to match.
    const GdalGeometryOracle::Reading reference = GdalGeometryOracle::ReadGdal(gdal.get());
    GdalGeometryOracle::ExpectSameReading(ours, reference, text);
    GdalGeometryOracle::ExpectSameDimension(ours, reference, text);
  }
}

} // namespace
