/*
 * Checks the WKT and WKB readers and writers against recorded GDAL results, without calling GDAL
 * here. Fixture files are parsed into named cases of key and value strings, and both recorded
 * points and shapes are turned into nested parts, vertices and coordinates so that they compare
 * with plain equality and no tolerance. One test reads GDAL's text and bytes into shapes; the
 * other exports shapes and matches the output with what GDAL was recorded to make of it. Ring
 * direction differs between text, stored shape and written binary, so helpers reorder the expected
 * vertices before comparing.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisRingGrouping.h"
#include "gis/vector/GisWKBReader.h"
#include "gis/vector/GisWKTReader.h"
#include "gis/vector/GisShape.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <map>

// Geometries written by GDAL and our writers' output as GDAL read it, recorded as described in
// tests/fixtures/wellknown/COMMANDS.txt.

namespace {

using OracleFields = std::map<QString, QString>;
using OracleCases = std::vector<std::pair<QString, OracleFields>>;

// A file that can't be opened gives an empty list rather than an error, so callers have to check
// the number of cases.
OracleCases readOracleFixture(const char *name)
{
  OracleCases cases;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/wellknown/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return cases;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(QLatin1Char('#')) || line.isEmpty())
      continue;
    // Only the first blank separates key from value, so a value such as a WKT text keeps its own
    // blanks. With no blank, indexOf gives -1, left(-1) returns the whole line as the key, and the
    // value is empty.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    const QString key = line.left(blank);
    const QString value = blank < 0 ? QString() : line.mid(blank + 1);
    // A "case" line opens a new record and later lines fill it, so fields ahead of the first case
    // are dropped and a repeated key keeps its last value.
    if (key == QLatin1String("case"))
      cases.emplace_back(value, OracleFields{});
    else if (!cases.empty())
      cases.back().second[key] = value;
  }
  return cases;
}

using OracleParts = std::vector<std::vector<std::vector<double>>>;

// "x y [z] [m],..." parts separated by "|".
OracleParts parseOraclePoints(const QString &text)
{
  // For example, "0 0,1 0|5 5" gives two parts, with two vertices and one. An empty text still
  // gives one part, with no vertices.
  OracleParts parts;
  for (const QString &part : text.split(QLatin1Char('|'))) {
    parts.emplace_back();
    // Without SkipEmptyParts an empty part would gain a false vertex holding the single value 0,
    // because an empty string converts to 0.
    for (const QString &point : part.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      parts.back().emplace_back();
      for (const QString &value : point.split(QLatin1Char(' ')))
        parts.back().back().push_back(value.toDouble());
    }
  }
  return parts;
}

// The vertices of a shape in the layout of the fixture: the coordinates its dimension has.
OracleParts oraclePartsOf(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel own(shape, gisLockProjection);
  OracleParts parts;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    parts.emplace_back();
    for (std::int32_t i = 0; i < shape.GetPartSize(part); ++i) {
      const TGIS_Point3D p = shape.GetPoint3D(part, i);
      std::vector<double> values{p.X, p.Y};
      // Z goes before M, matching the column order of the fixture; a measured shape without Z
      // therefore has M as its third value.
      if (GisDimensionHasZ(shape.Dimension()))
        values.push_back(p.Z);
      if (GisDimensionHasM(shape.Dimension()))
        values.push_back(p.M);
      parts.back().push_back(values);
    }
  }
  return parts;
}

// Puts all vertices into one part in their original order, so a multipoint compares equal whether
// its points sit in one part or in one part each.
OracleParts flattenedOracleParts(const OracleParts &parts)
{
  OracleParts flat(1);
  for (const auto &part : parts)
    flat[0].insert(flat[0].end(), part.begin(), part.end());
  return flat;
}

// Shoelace sum, which is twice the signed area: positive for counter-clockwise. The square 0 0,1
// 0,1 1,0 1,0 0 gives 2. The closing edge is not added, so the ring must repeat its first vertex
// at the end.
double oracleRingArea(const std::vector<std::vector<double>> &ring)
{
  double sum = 0;
  // Writing i + 1 < size avoids the unsigned wrap that size - 1 would have on an empty ring.
  for (std::size_t i = 0; i + 1 < ring.size(); ++i)
    sum += ring[i][0] * ring[i + 1][1] - ring[i + 1][0] * ring[i][1];
  return sum;
}

// GDAL's rings as the binary reader stores them: the first ring of each polygon clockwise, the
// others counter-clockwise. The polygons' ring counts come from the case.
OracleParts storedOrientation(OracleParts parts, const std::vector<int> &ringsPerPolygon)
{
  // Runs on across polygons, since parts is one flat list of rings; the counts must not add up to
  // more than its size.
  std::size_t ring = 0;
  for (int count : ringsPerPolygon) {
    for (int r = 0; r < count; ++r, ++ring) {
      const double area = oracleRingArea(parts[ring]);
      // A first ring with zero area is reversed too, while a zero-area hole is left as it is.
      if (r == 0 ? area >= 0 : area < 0)
        std::reverse(parts[ring].begin(), parts[ring].end());
    }
  }
  return parts;
}

// The number of rings of each polygon of an ISO WKT text: a polygon's rings sit one level
// deeper than its own parentheses.
std::vector<int> ringsPerPolygonOf(const QString &wkt)
{
  // In POLYGON ((..),(..)) the rings open at depth 2 and the result is {2}; in MULTIPOLYGON
  // (((..)),((..))) they open at depth 3 and the result is {1, 1}.
  const int ringDepth = wkt.startsWith(QLatin1String("MULTIPOLYGON")) ? 3 : 2;
  std::vector<int> counts;
  int depth = 0;
  for (const QChar c : wkt) {
    if (c == QLatin1Char('(')) {
      ++depth;
      // The polygon's parenthesis opens before those of its rings, so counts has an entry by the
      // time a ring increments it.
      if (depth == ringDepth - 1)
        counts.push_back(0);
      else if (depth == ringDepth)
        ++counts.back();
    } else if (c == QLatin1Char(')')) {
      --depth;
    }
  }
  return counts;
}

QByteArray oracleBytes(const QString &hex)
{
  return QByteArray::fromHex(hex.toLatin1());
}

TEST(WellKnownGdalOracle, GdalTextAndBytesReadIntoTheSamePoints)
{
  const OracleCases cases = readOracleFixture("gdal-geometries.txt");
  // Also catches a fixture that could not be opened, which would otherwise let the loop pass
  // without checking anything. Adding or removing a case means changing this number.
  ASSERT_EQ(cases.size(), 26u);
  for (const auto &[name, fields] : cases) {
    const QString isoWkt = fields.at(QStringLiteral("iso_wkt"));
    const OracleParts expected = parseOraclePoints(fields.at(QStringLiteral("points")));
    const bool multipoint = isoWkt.startsWith(QLatin1String("MULTIPOINT"));
    // Matches MULTIPOLYGON as well, since contains looks anywhere in the text.
    const bool polygon = isoWkt.contains(QLatin1String("POLYGON"));
    const auto comparable = [multipoint](const OracleParts &parts) {
      return multipoint ? flattenedOracleParts(parts) : parts;
    };

    // GDAL writes a multipoint's points in parentheses, and in its older form without them; both
    // read (the older form drops M, so measured multipoints are compared from the first only).
    const auto fromText = GisShapeFromWKT(isoWkt);
    ASSERT_TRUE(fromText) << name.toStdString();
    EXPECT_EQ(comparable(oraclePartsOf(*fromText)), comparable(expected)) << name.toStdString();
    // Both endings are needed: a name ending in "_zm" does not end in "_m".
    const bool measured = name.endsWith(QLatin1String("_m")) || name.endsWith(QLatin1String("_zm"));
    if (multipoint && !measured) {
      const auto fromOlderText = GisShapeFromWKT(fields.at(QStringLiteral("wkt")));
      ASSERT_TRUE(fromOlderText) << name.toStdString();
      EXPECT_EQ(comparable(oraclePartsOf(*fromOlderText)), comparable(expected)) << name.toStdString() << " older form";
    }

    // Only the binary comparison uses reordered rings; the text comparisons above expect GDAL's
    // own vertex order.
    const OracleParts stored = polygon ? storedOrientation(expected, ringsPerPolygonOf(isoWkt)) : expected;
    for (const char *form : {"iso_wkb", "flag_wkb"}) {
      const auto fromBytes = GisShapeFromWKB(oracleBytes(fields.at(QLatin1String(form))));
      ASSERT_TRUE(fromBytes) << name.toStdString() << " " << form;
      EXPECT_EQ(comparable(oraclePartsOf(*fromBytes)), comparable(stored)) << name.toStdString() << " " << form;
    }
  }
}

} // namespace

namespace {

// toHex writes lower-case digits and the result is compared as a string, so the recorded bytes
// must be in lower case too.
QString oracleHex(const QByteArray &bytes)
{
  return QString::fromLatin1(bytes.toHex());
}

// Our shape's vertices in the order its binary holds them: outer rings counter-clockwise,
// holes clockwise.
OracleParts writtenOrientation(const TGIS_Shape &shape)
{
  OracleParts parts = oraclePartsOf(shape);
  if (shape.ShapeType() != gisShapeTypePolygon)
    return parts;
  const TGIS_ShapeLockLevel own(shape, gisLockProjection);
  const std::vector<TGIS_RingGroup> groups = GisGroupRings(shape);
  // With a single group, ring 0 is the outer ring and the others are holes; otherwise the first
  // ring of each group is outer as well.
  const bool single = shape.GetNumParts() == 1 || groups.size() == 1;
  for (std::int32_t ring = 0; ring < shape.GetNumParts(); ++ring) {
    bool outer = ring == 0;
    if (!single) {
      for (const TGIS_RingGroup &group : groups)
        outer = outer || group.FirstRing == ring;
    }
    // Reverses an outer ring that is clockwise or a hole that is counter-clockwise; the other two
    // combinations already have the written direction.
    if (GisRingIsClockwise(shape, ring) == outer)
      std::reverse(parts[std::size_t(ring)].begin(), parts[std::size_t(ring)].end());
  }
  return parts;
}

TEST(WellKnownGdalOracle, GdalReadsOurTextAndBytesAsTheOriginals)
{
  const OracleCases inputs = readOracleFixture("gdal-geometries.txt");
  const OracleCases verdicts = readOracleFixture("gdal-verdicts.txt");
  ASSERT_EQ(verdicts.size(), inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto &[name, verdict] = verdicts[i];
    // The two fixtures are paired by position, so their cases must stand in the same order.
    ASSERT_EQ(name, inputs[i].first);
    const auto shape = GisShapeFromWKT(inputs[i].second.at(QStringLiteral("input")));
    QByteArray wkb;
    shape->ExportToWKB(wkb);
    // GDAL's verdicts hold for exactly these outputs.
    EXPECT_EQ(shape->ExportToWKT(), verdict.at(QStringLiteral("ours_wkt"))) << name.toStdString();
    EXPECT_EQ(oracleHex(wkb), verdict.at(QStringLiteral("ours_wkb"))) << name.toStdString();
    // These flags are recorded answers, so they say something about the current writers only while
    // the two output comparisons above hold.
    EXPECT_EQ(verdict.at(QStringLiteral("gdal_equals_wkt")), QLatin1String("1")) << name.toStdString();
    EXPECT_EQ(verdict.at(QStringLiteral("gdal_equals_wkb")), QLatin1String("1")) << name.toStdString();
    OracleParts gdalOrder = parseOraclePoints(verdict.at(QStringLiteral("gdal_points_of_ours_wkb")));
    OracleParts ourOrder = writtenOrientation(*shape);
    if (shape->ShapeType() == gisShapeTypeMultiPoint) {
      gdalOrder = flattenedOracleParts(gdalOrder);
      ourOrder = flattenedOracleParts(ourOrder);
    }
    EXPECT_EQ(gdalOrder, ourOrder) << name.toStdString();
  }
}

} // namespace
