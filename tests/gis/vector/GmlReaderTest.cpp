#include "gis/core/GisException.h"
#include "gis/vector/GisGMLReader.h"
#include "gis/vector/GisShapeComplex.h"

#include <gtest/gtest.h>

namespace {

QString GmlFailureOf(const QString &text)
{
  try {
    GisShapeFromGML(text);
  } catch (const EGIS_Exception &e) {
    return e.Message();
  }
  return QString();
}

struct GmlReadCase
{
  const char *gml;
  const char *wkt;  // what the shape read writes; nullptr for no shape
};

constexpr GmlReadCase GmlReadCases[] = {
  {"<gml:Point><gml:pos>1 2</gml:pos></gml:Point>", "POINT(1 2)"},
  // Three numbers make an XYZ point.
  {"<gml:Point><gml:pos>1 2 3</gml:pos></gml:Point>", "POINT Z(1 2 3)"},
  {"<gml:Point><gml:coordinates>1.5,2 </gml:coordinates></gml:Point>", "POINT(1.5 2)"},
  {"<gml:Point><gml:coord><gml:X>1</gml:X><gml:Y>2</gml:Y><gml:Z>3</gml:Z></gml:coord></gml:Point>", "POINT Z(1 2 3)"},
  // A posList of srsDimension 3 and six numbers: an XYZ arc of two vertices.
  {R"(<gml:LineString><gml:posList srsDimension="3">1 2 3 4 5 6</gml:posList></gml:LineString>)",
   "LINESTRING Z(1 2 3,4 5 6)"},
  {"<gml:LineString><gml:coordinates>0,0,1 1,1,2</gml:coordinates></gml:LineString>", "LINESTRING Z(0 0 1,1 1 2)"},
  {"<gml:LineString><gml:coordinates>0 0,1 1</gml:coordinates></gml:LineString>", "LINESTRING(0 0,1 1)"},
  // A posList without srsDimension inside a MultiSurface that has one is read in triples.
  {R"(<gml:MultiSurface srsDimension="3"><gml:surfaceMember><gml:Polygon><gml:exterior><gml:LinearRing>)"
   "<gml:posList>0 0 1 1 0 1 1 1 1 0 0 1</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon>"
   "</gml:surfaceMember></gml:MultiSurface>",
   "POLYGON Z((0 0 1,1 0 1,1 1 1,0 0 1))"},
  // A Box of the corners 0,0 and 2,1 is a closed rectangle of five vertices.
  {"<gml:Box><gml:coordinates>0,0 2,1</gml:coordinates></gml:Box>", "POLYGON((0 0,2 0,2 1,0 1,0 0))"},
  {"<gml:Polygon><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>0,0 0,10 10,10 10,0 0,0</gml:coordinates>"
   "</gml:LinearRing></gml:outerBoundaryIs><gml:innerBoundaryIs><gml:LinearRing><gml:coordinates>2,2 4,2 4,4 2,2"
   "</gml:coordinates></gml:LinearRing></gml:innerBoundaryIs></gml:Polygon>",
   "POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 2))"},
  {"<gml:MultiPoint><gml:pointMember><gml:Point><gml:pos>1 2</gml:pos></gml:Point></gml:pointMember>"
   "<gml:pointMember><gml:Point><gml:pos>3 4</gml:pos></gml:Point></gml:pointMember></gml:MultiPoint>",
   "MULTIPOINT(1 2,3 4)"},
  {"<gml:MultiLineString><gml:lineStringMember><gml:LineString><gml:coordinates>1,2 3,4</gml:coordinates>"
   "</gml:LineString></gml:lineStringMember><gml:lineStringMember><gml:LineString><gml:coordinates>5,6 7,8"
   "</gml:coordinates></gml:LineString></gml:lineStringMember></gml:MultiLineString>",
   "MULTILINESTRING((1 2,3 4),(5 6,7 8))"},
  {"<gml:MultiCurve><gml:curveMember><gml:LineString><gml:posList>1 2 3 4</gml:posList></gml:LineString>"
   "</gml:curveMember><gml:curveMember><gml:LineString><gml:posList>5 6 7 8</gml:posList></gml:LineString>"
   "</gml:curveMember></gml:MultiCurve>",
   "MULTILINESTRING((1 2,3 4),(5 6,7 8))"},
  {"<gml:Surface><gml:patches><gml:PolygonPatch><gml:exterior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0"
   "</gml:posList></gml:LinearRing></gml:exterior></gml:PolygonPatch></gml:patches></gml:Surface>",
   "POLYGON((0 0,1 0,1 1,0 0))"},
  // A member that is no geometry is descended into.
  {"<gml:MultiPolygon><gml:polygonMember><wrapper><gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 1 0 "
   "1 1 0 0</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon></wrapper></gml:polygonMember>"
   "</gml:MultiPolygon>",
   "POLYGON((0 0,1 0,1 1,0 0))"},
  // Our collection writer's prefixed names, and the older unprefixed ones, both read.
  {"<gml:MultiGeometry><gml:geometryMember><gml:Point><gml:pos>1 2</gml:pos></gml:Point></gml:geometryMember>"
   "</gml:MultiGeometry>",
   "GEOMETRYCOLLECTION(POINT(1 2))"},
  {"<MultiGeometry><geometryMember><gml:Point><gml:pos>1 2</gml:pos></gml:Point></geometryMember></MultiGeometry>",
   "GEOMETRYCOLLECTION(POINT(1 2))"},
  // The declaration and a byte-order mark are dropped; a fragment declaring its own prefix reads.
  {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><gml:Point><gml:pos>1 2</gml:pos></gml:Point>", "POINT(1 2)"},
  {"\xEF\xBB\xBF<gml:Point><gml:pos>1 2</gml:pos></gml:Point>", "POINT(1 2)"},
  {R"(<g:Point xmlns:g="http://www.opengis.net/gml/3.2"><g:pos>1 2</g:pos></g:Point>)", "POINT(1 2)"},
  // Elements outside the table give no shape.
  {"<gml:TopoSurface><gml:directedFace/></gml:TopoSurface>", nullptr},
  {"<Feature/>", nullptr},
  {"", nullptr},
};

TEST(GmlReader, ReadsEachElementIntoItsKind)
{
  for (const GmlReadCase &c : GmlReadCases) {
    const auto shape = GisShapeFromGML(QString::fromUtf8(c.gml));
    if (!c.wkt) {
      EXPECT_EQ(shape, nullptr) << c.gml;
      continue;
    }
    ASSERT_TRUE(shape) << c.gml;
    EXPECT_EQ(shape->ExportToWKT(), QLatin1String(c.wkt)) << c.gml;
    EXPECT_EQ(shape->LockLevel(), gisLockNone) << c.gml;
  }
}

TEST(GmlReader, ACircleStrokesFromTheFirstThroughTheSecondToTheThirdPoint)
{
  for (const char *element : {"Circle", "Arc"}) {
    const QString gml = QStringLiteral("<gml:%1><gml:posList>1 0 0 1 -1 0</gml:posList></gml:%1>")
                            .arg(QLatin1String(element));
    const auto shape = GisShapeFromGML(gml);
    ASSERT_TRUE(shape) << element;
    ASSERT_EQ(shape->GetNumParts(), 1);
    const std::int32_t count = shape->GetPartSize(0);
    // Half a turn in steps of a 128th: 64 steps.
    EXPECT_EQ(count, 65) << element;
    EXPECT_EQ(shape->GetPoint(0, 0).X, 1);
    EXPECT_NEAR(shape->GetPoint(0, count - 1).X, -1, 1e-12);
    for (std::int32_t i = 0; i < count; ++i) {
      const TGIS_Point p = shape->GetPoint(0, i);
      EXPECT_GE(p.Y, -1e-12) << "the stroke went round the far side at " << i;
      EXPECT_NEAR(p.X * p.X + p.Y * p.Y, 1, 1e-9);
    }
  }
  // Three points on a line stay as they are.
  EXPECT_EQ(GisShapeFromGML(u"<gml:Arc><gml:posList>0 0 1 1 2 2</gml:posList></gml:Arc>")->ExportToWKT(),
            QStringLiteral("LINESTRING(0 0,1 1,2 2)"));
}

TEST(GmlReader, ACollectionKeepsEachMembersDimension)
{
  const auto shape = GisShapeFromGML(
      u"<gml:MultiGeometry><gml:geometryMember><gml:Point><gml:pos>1 2 3</gml:pos></gml:Point></gml:geometryMember>"
      u"<gml:geometryMember><gml:LineString><gml:posList>0 0 1 1</gml:posList></gml:LineString></gml:geometryMember>"
      u"</gml:MultiGeometry>");
  ASSERT_TRUE(shape);
  ASSERT_EQ(shape->ShapeType(), gisShapeTypeComplex);
  const auto &complex = static_cast<const TGIS_ShapeComplex &>(*shape);
  ASSERT_EQ(complex.ShapesCount(), 2);
  EXPECT_EQ(complex.GetShape(0)->ExportToWKT(), QStringLiteral("POINT Z(1 2 3)"));
  EXPECT_EQ(complex.GetShape(1)->ExportToWKT(), QStringLiteral("LINESTRING(0 0,1 1)"));
}

TEST(GmlReader, DamagedTextRaisesUnsupportedGmlWithTheReason)
{
  const QString prefix = QStringLiteral("0144 Unsupported GML type \"\"\r\n");
  QString deep = QStringLiteral("<gml:Point><gml:pos>1 2</gml:pos></gml:Point>");
  for (int i = 0; i < 40; ++i)
    deep = QStringLiteral("<gml:MultiGeometry><gml:geometryMember>%1</gml:geometryMember></gml:MultiGeometry>").arg(deep);
  const QString cases[] = {
    QStringLiteral("<gml:Point><gml:pos>1 2</gml:pos>"),
    QStringLiteral("<gml:Point><gml:pos>1 2</gml:pos></gml:Polygon>"),
    QStringLiteral("<!DOCTYPE x [<!ENTITY e \"1 2\">]><gml:Point><gml:pos>&e;</gml:pos></gml:Point>"),
    QStringLiteral("<gml:Point><gml:pos>&undefined;</gml:pos></gml:Point>"),
    QStringLiteral("<gml:Point><gml:pos>1 x</gml:pos></gml:Point>"),
    QStringLiteral("<gml:LineString><gml:posList srsDimension=\"0\">1 2 3 4</gml:posList></gml:LineString>"),
    QStringLiteral("<gml:LineString><gml:posList srsDimension=\"-2\">1 2 3 4</gml:posList></gml:LineString>"),
    QStringLiteral("<gml:LineString><gml:posList srsDimension=\"5\">1 2 3 4 5</gml:posList></gml:LineString>"),
    QStringLiteral("<gml:MultiSurface srsDimension=\"0\"/>"),
    deep,
  };
  for (const QString &gml : cases) {
    const QString message = GmlFailureOf(gml);
    EXPECT_TRUE(message.startsWith(prefix)) << gml.left(80).toStdString() << " -> " << message.toStdString();
    EXPECT_GT(message.size(), prefix.size() + 3) << "no reason given for " << gml.left(80).toStdString();
  }
  EXPECT_TRUE(GmlFailureOf(cases[5]).contains(QStringLiteral("srsDimension")));
  EXPECT_TRUE(GmlFailureOf(deep).contains(QStringLiteral("32")));
}

TEST(GmlReader, AFaultSaysWhereItStands)
{
  struct PlacedFault
  {
    const char *gml;
    const char *place;
  };
  const PlacedFault cases[] = {
    // The parser's line and column in the fragment as given (the wrapper and the declaration not counted).
    {"<gml:Point>\n  <gml:pos>1 2</gml:pos>\n</gml:Polygon>", "at line 3, column "},
    {"<?xml version=\"1.0\"?><gml:Point><gml:pos>1 2</gml:pos></gml:Polygonx>", "at line 1, column 70"},
    // A coordinate cut short: the element holding it.
    {"<gml:LineString>\n<gml:posList>0 0 1 1 2</gml:posList></gml:LineString>", "(<posList> at line 2)"},
    {"<gml:Point><gml:pos>1</gml:pos></gml:Point>", "(<pos> at line 1)"},
    {"<gml:Point><gml:coordinates>1</gml:coordinates></gml:Point>", "(<coordinates> at line 1)"},
    {R"(<gml:Point><gml:coordinates cs=";" ts=" ">1;2 3</gml:coordinates></gml:Point>)", "(<coordinates> at line 1)"},
  };
  for (const PlacedFault &c : cases) {
    const QString message = GmlFailureOf(QString::fromUtf8(c.gml));
    EXPECT_TRUE(message.contains(QLatin1String(c.place))) << c.gml << " -> " << message.toStdString();
  }
}

TEST(GmlReader, AnElementWithoutCoordinatesIsAnEmptyShape)
{
  for (const char *gml : {"<gml:Point/>", "<gml:Point><gml:pos/></gml:Point>",
                          "<gml:Point><gml:coordinates> </gml:coordinates></gml:Point>"}) {
    const auto shape = GisShapeFromGML(QString::fromUtf8(gml));
    ASSERT_TRUE(shape) << gml;
    EXPECT_EQ(shape->ShapeType(), gisShapeTypePoint) << gml;
    EXPECT_TRUE(shape->IsEmpty()) << gml;
    EXPECT_EQ(shape->GetNumPoints(), 0) << gml;
  }
}

} // namespace
