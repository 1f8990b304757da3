#include "gis/core/GisException.h"
#include "gis/vector/GisGMLReader.h"
#include "gis/vector/GisJSONReader.h"
#include "gis/vector/GisShape.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Reads a text with both readers: a shape, no shape or the kernel's error are all fine answers;
// anything else (another exception, a crash, a sanitizer finding) fails.
void ReadGeoTextBothWays(const QString &text)
{
  try {
    GisShapeFromJSON(text);
  } catch (const EGIS_Exception &) {
  }
  try {
    GisShapeFromGML(text);
  } catch (const EGIS_Exception &) {
  }
}

const char *const GeoTextFuzzFixtures[] = {
  R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[1,2,3]},)"
  R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[1,1],[0,0]],[[0.2,0.2],[0.4,0.2],[0.2,0.4],[0.2,0.2]]]]},)"
  R"({"type":"MultiLineString","coordinates":[[[1,2],[3,4]],[[5,6,7,8]]]}]})",
  R"(<gml:MultiGeometry><gml:geometryMember><gml:Polygon><gml:exterior><gml:LinearRing><gml:posList )"
  R"(srsDimension="3">0 0 1 1 0 1 1 1 1 0 0 1</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon>)"
  R"(</gml:geometryMember><gml:geometryMember><gml:Box><gml:coordinates>0,0 2,1</gml:coordinates></gml:Box>)"
  R"(</gml:geometryMember><gml:geometryMember><gml:Curve><gml:segments><gml:Arc><gml:posList>1 0 0 1 -1 0)"
  R"(</gml:posList></gml:Arc></gml:segments></gml:Curve></gml:geometryMember></gml:MultiGeometry>)",
};

TEST(GeoTextFuzz, EveryTruncationReadsOrFails)
{
  for (const char *fixture : GeoTextFuzzFixtures) {
    const QString text = QString::fromLatin1(fixture);
    for (qsizetype length = 0; length <= text.size(); ++length)
      ReadGeoTextBothWays(text.left(length));
  }
}

// Random texts of two sorts: bytes of any value, and runs of the readers' own tokens, which reach
// far deeper into the reading than noise does.
TEST(GeoTextFuzz, SeededRandomTextsReadOrFail)
{
  const char *const tokens[] = {
    "{", "}", "[", "]", ",", ":", "\"type\"", "\"coordinates\"", "\"geometries\"", "\"Point\"", "\"Polygon\"",
    "\"MultiPolygon\"", "\"GeometryCollection\"", "\"LineString\"", "1", "-2.5", "1e308", "null", "\"x\"",
    "<gml:Polygon>", "</gml:Polygon>", "<gml:exterior>", "<gml:LinearRing>", "<gml:posList>", "</gml:posList>",
    "<gml:posList srsDimension=\"4\">", "<gml:MultiSurface>", "<gml:surfaceMember>", "<gml:Box>", "<gml:coordinates>",
    "</gml:coordinates>", "<gml:Circle>", "<gml:pos>", "</gml:pos>", "<gml:MultiGeometry>", "<gml:geometryMember>",
    " ", "0,0", "&amp;", "<!--", "-->", "<![CDATA[", "]]>",
  };
  std::mt19937 random(20261215);
  for (int round = 0; round < 3000; ++round) {
    QByteArray bytes;
    const int length = int(random() % 200);
    if (round % 2 == 0) {
      for (int i = 0; i < length; ++i)
        bytes.append(char(random() % 256));
    } else {
      for (int i = 0; i < length / 4; ++i)
        bytes.append(tokens[random() % std::size(tokens)]);
    }
    ReadGeoTextBothWays(QString::fromUtf8(bytes));
  }
}

} // namespace
