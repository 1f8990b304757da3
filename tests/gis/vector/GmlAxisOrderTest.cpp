/*
 * Checks that the GML reader turns coordinates into x, y order according to the srsName in force,
 * so that "50 10" becomes POINT(10 50) under a URN for EPSG 4326 and stays POINT(50 10) under the
 * short name. One test runs a table of names over a single point and counts the warnings, one
 * looks at nested elements, and one reads back GML 3 that ogr2ogr wrote. Results are compared as
 * WKT text, so vertex order, dimension and number format all count.
 */
#include "gis/vector/GisGMLReader.h"
#include "gis/vector/GisShape.h"

#include "tests/support/CapturedMessages.h"
#include "tests/support/ReferenceTools.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString PointWithSrsName(const char *srsName)
{
  // Two different numbers make a swap visible in the WKT. An empty name still writes the
  // attribute, as srsName="", so that row tests an empty value and not a missing attribute.
  return QStringLiteral(R"(<gml:Point srsName="%1"><gml:pos>50 10</gml:pos></gml:Point>)").arg(QLatin1String(srsName));
}

struct SrsNameCase
{
  const char *SrsName;
  const char *Wkt;  // of the point written "50 10"
  // An exact count: a second warning for the same name fails the row just as a missing one does.
  int Warnings;
};

// The same system appears under several spellings with different results, 4326 as a URN and as
// EPSG:4326 for example: the spelling decides the order together with the code.
constexpr SrsNameCase SrsNameCases[] = {
  // The system's own axis order: latitude first for these geographic systems, northing first for
  // Poland CS92.
  {"urn:ogc:def:crs:EPSG::4326", "POINT(10 50)", 0},
  {"urn:ogc:def:crs:EPSG:6.6:4326", "POINT(10 50)", 0},
  {"URN:X-OGC:DEF:CRS:EPSG:4674", "POINT(10 50)", 0},
  {"http://www.opengis.net/def/crs/EPSG/0/4269", "POINT(10 50)", 0},
  {"urn:ogc:def:crs:EPSG::2180", "POINT(10 50)", 0},
  // Systems the dataset orders easting first.
  {"urn:ogc:def:crs:EPSG::3857", "POINT(50 10)", 0},
  {"http://www.opengis.net/def/crs/EPSG/0/32633", "POINT(50 10)", 0},
  // The older names and CRS84 are longitude first whatever the system.
  {"EPSG:4326", "POINT(50 10)", 0},
  {"http://www.opengis.net/gml/srs/epsg.xml#4326", "POINT(50 10)", 0},
  {"urn:ogc:def:crs:OGC:1.3:CRS84", "POINT(50 10)", 0},
  {"http://www.opengis.net/def/crs/OGC/1.3/CRS84", "POINT(50 10)", 0},
  {"", "POINT(50 10)", 0},
  // Names of no known system: as written, with a warning.
  {"urn:ogc:def:crs:EPSG::999999", "POINT(50 10)", 1},
  {"EPSG:999999", "POINT(50 10)", 1},
  {"urn:ogc:def:crs:EPSG::", "POINT(50 10)", 1},
  {"my own system", "POINT(50 10)", 1},
};

} // namespace

TEST(GmlAxisOrder, TheSrsNameSaysWhetherCoordinatesComeNorthFirst)
{
  for (const SrsNameCase &c : SrsNameCases) {
    // Made anew for each row and before the read, so that one row's warnings don't count towards
    // the next.
    CapturedMessages log("carteva.gis");
    const auto shape = GisShapeFromGML(PointWithSrsName(c.SrsName));
    ASSERT_TRUE(shape) << c.SrsName;
    EXPECT_EQ(shape->ExportToWKT(), QLatin1String(c.Wkt)) << c.SrsName;
    EXPECT_EQ(log.Messages().size(), c.Warnings) << c.SrsName << ": " << log.Messages().join('|').toStdString();
  }
}

TEST(GmlAxisOrder, InnerElementsTakeTheNearestSrsName)
{
  // The first three members have no srsName and take the URN of the MultiGeometry, each through
  // another coordinate element; the last has a name of its own and stays 50 10. A swap touches the
  // first two numbers only: 50,10,7 becomes 10 50 7.
  const auto shape = GisShapeFromGML(
      u"<gml:MultiGeometry srsName=\"urn:ogc:def:crs:EPSG::4326\">"
      u"<gml:geometryMember><gml:LineString><gml:posList>50 10 51 11</gml:posList></gml:LineString></gml:geometryMember>"
      u"<gml:geometryMember><gml:Point><gml:coordinates>50,10,7</gml:coordinates></gml:Point></gml:geometryMember>"
      u"<gml:geometryMember><gml:Point><gml:coord><gml:X>50</gml:X><gml:Y>10</gml:Y></gml:coord></gml:Point>"
      u"</gml:geometryMember>"
      u"<gml:geometryMember><gml:Point srsName=\"EPSG:4326\"><gml:pos>50 10</gml:pos></gml:Point></gml:geometryMember>"
      u"</gml:MultiGeometry>");
  ASSERT_TRUE(shape);
  // One member with Z makes the collection 3D, the others with Z 0.
  EXPECT_EQ(shape->ExportToWKT(),
            QStringLiteral("GEOMETRYCOLLECTION Z(LINESTRING Z(10 50 0,11 51 0),POINT Z(10 50 7),POINT Z(10 50 0),"
                           "POINT Z(50 10 0))"));
}

// GDAL's GML 3 writer puts coordinates in the system's own axis order under a URN; each geometry it
// writes reads back as the one it was given.
TEST(GmlAxisOrder, GeometryGdalWroteAsGml3ReadsAsItWasGiven)
{
  struct GdalCase
  {
    int Epsg;
    // Both the input for ogr2ogr and the text expected back, so it must be spelt as ExportToWKT
    // writes it, with no space after a comma or the type name.
    const char *Wkt;
  };
  const GdalCase cases[] = {
    {4326, "POINT(10.5 50.25)"},
    {4326, "LINESTRING(10 50,11 51,12.5 49)"},
    {4674, "POLYGON((-46 -23,-45 -23,-45 -22,-46 -23),(-45.75 -22.875,-45.25 -22.875,-45.25 -22.5,-45.75 -22.875))"},
    {2180, "LINESTRING(500000 300000,510000 310000)"},
    {32661, "POINT(2000000 1500000)"},
    {3857, "POINT(1113194 6446276)"},
    {32633, "POLYGON((500000 5500000,510000 5500000,510000 5510000,500000 5500000))"},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  int index = 0;
  for (const GdalCase &c : cases) {
    const QString source = folder.filePath(QStringLiteral("in%1.csv").arg(index));
    const QString written = folder.filePath(QStringLiteral("out%1.gml").arg(index));
    ++index;
    QFile csv(source);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The WKT holds commas and is quoted to stay one field; GDAL's CSV driver takes a column
    // headed WKT as the geometry.
    csv.write(QByteArray("WKT,id\n\"") + c.Wkt + "\",1\n");
    // Closed here so that the buffered bytes are on disk before ogr2ogr opens the file.
    csv.close();
    // The -a_srs option assigns a system without reprojecting, so the numbers stay those of the
    // CSV.
    RunReferenceTool(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("GML"), QStringLiteral("-dsco"),
                                                 QStringLiteral("FORMAT=GML3"), QStringLiteral("-a_srs"),
                                                 QStringLiteral("EPSG:%1").arg(c.Epsg), written, source});
    QFile gml(written);
    ASSERT_TRUE(gml.open(QIODevice::ReadOnly)) << c.Wkt;
    const QString text = QString::fromUtf8(gml.readAll());
    // The greedy match relies on one feature per file; with two it would run from the first
    // opening tag to the last closing one.
    const QRegularExpressionMatch geometry =
        QRegularExpression(QStringLiteral("<ogr:geometryProperty>(.*)</ogr:geometryProperty>"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(text);
    ASSERT_TRUE(geometry.hasMatch()) << text.toStdString();
    const auto shape = GisShapeFromGML(geometry.captured(1));
    ASSERT_TRUE(shape) << geometry.captured(1).toStdString();
    EXPECT_EQ(shape->ExportToWKT(), QLatin1String(c.Wkt)) << "EPSG:" << c.Epsg << " " << geometry.captured(1).toStdString();
  }
}
