/*
 * Pins down what the GML reader gives for a text, with the expected WKT or message written out
 * here. The reader has three outcomes that the tests keep apart: a shape, null for text that holds
 * no geometry it knows, and an EGIS_Exception for text it refuses. Accepted texts are read by
 * GisShapeFromGML and mostly compared through ExportToWKT; refused ones go through GmlFailureOf,
 * which turns the exception into its message so that the reason and the place can be checked. The
 * tests share no state beyond the constant table at the top.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisGMLReader.h"
#include "gis/vector/GisShapeComplex.h"

#include <gtest/gtest.h>

namespace {

// An empty result means that nothing was thrown, whether a shape or null came back. A check for
// some text in the message therefore also fails when the reader accepts what it had to refuse. An
// exception of another type is not caught here and fails the calling test.
QString GmlFailureOf(const QString &text)
{
  try {
    // The shape is dropped at once, as only the throw matters here.
    GisShapeFromGML(text);
  } catch (const EGIS_Exception &e) {
    return e.Message();
  }
  return QString();
}

// Serves the table below and the one in VerticesComeFromEveryChildInTheOrderWritten. That test
// asserts a shape for each row, so a null wkt can be used only in the table below.
struct GmlReadCase
{
  const char *gml;
  const char *wkt;  // what the shape read writes; nullptr for no shape
};

// Without cs and ts the roles of comma and space follow from the text: "0,0,1 1,1,2" splits at the
// space into two XYZ vertices, "0 0,1 1" at the comma into two XY ones. Areas come out as POLYGON
// whether they were written as Box, Polygon, Surface, MultiPolygon or MultiSurface. The posList
// under the MultiSurface with srsDimension 3 has twelve numbers, which make four vertices; read in
// pairs they would make six.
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
  // Interiors without an exterior make no area: the polygon is empty, no interior made its outline.
  {"<gml:Polygon><gml:interior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0</gml:posList></gml:LinearRing>"
   "</gml:interior></gml:Polygon>",
   "POLYGON EMPTY"},
  {"<gml:Surface><gml:patches><gml:PolygonPatch><gml:interior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0"
   "</gml:posList></gml:LinearRing></gml:interior></gml:PolygonPatch></gml:patches></gml:Surface>",
   "POLYGON EMPTY"},
  // Elements outside the table give no shape.
  {"<gml:TopoSurface><gml:directedFace/></gml:TopoSurface>", nullptr},
  {"<Feature/>", nullptr},
  {"", nullptr},
};

TEST(GmlReader, ReadsEachElementIntoItsKind)
{
  for (const GmlReadCase &c : GmlReadCases) {
    const auto shape = GisShapeFromGML(QString::fromUtf8(c.gml));
    // A row without WKT expects null and no exception: an unknown element or an empty text is not
    // a fault, whereas damaged text throws.
    if (!c.wkt) {
      EXPECT_EQ(shape, nullptr) << c.gml;
      // Skips the checks below, which would dereference the null shape.
      continue;
    }
    // Has to be an ASSERT, since the next lines use the shape. It ends the whole test, so rows
    // after a failing one go unchecked.
    ASSERT_TRUE(shape) << c.gml;
    EXPECT_EQ(shape->ExportToWKT(), QLatin1String(c.wkt)) << c.gml;
    // The shape must come back with no lock left on it from being filled.
    EXPECT_EQ(shape->LockLevel(), gisLockNone) << c.gml;
  }
}

// Both elements are given the same three points, (1,0), (0,1) and (-1,0). They lie on the unit
// circle around the origin, so the expected position of each stroked vertex follows from plain
// arithmetic and no second implementation is needed.
TEST(GmlReader, AnArcStrokesFromTheFirstThroughTheSecondToTheThirdPointAndACircleGoesAllRound)
{
  struct StrokeCase
  {
    const char *element;
    // Half a turn is 64 steps and so 65 vertices; a full turn is 128 steps and 129 vertices,
    // because the first point is written once more at the end.
    std::int32_t points;  // a 128th of a turn a step
    bool fullTurn;
  };
  // The element name is put into both the opening and the closing tag, so one text pattern serves
  // the two cases.
  for (const StrokeCase &c : {StrokeCase{"Arc", 65, false}, StrokeCase{"Circle", 129, true}}) {
    const QString gml = QStringLiteral("<gml:%1><gml:posList>1 0 0 1 -1 0</gml:posList></gml:%1>")
                            .arg(QLatin1String(c.element));
    const auto shape = GisShapeFromGML(gml);
    ASSERT_TRUE(shape) << c.element;
    // Checked with ASSERT because everything below reads part 0.
    ASSERT_EQ(shape->GetNumParts(), 1);
    const std::int32_t count = shape->GetPartSize(0);
    EXPECT_EQ(count, c.points) << c.element;
    // The first vertex has to be the given point itself and is compared exactly; the computed ones
    // below get a tolerance.
    EXPECT_EQ(shape->GetPoint(0, 0).X, 1);
    // The arc ends at its third point, x = -1, while the circle comes back to its first, x = 1.
    EXPECT_NEAR(shape->GetPoint(0, count - 1).X, c.fullTurn ? 1 : -1, 1e-12) << c.element;
    // Zero is a fitting start, as the first point has y = 0. From (1,0) by way of (0,1) the stroke
    // runs counterclockwise, so the arc stays at y of 0 or more, and the circle reaches (0,-1)
    // after three quarters of a turn, at step 96 of 128.
    double lowestY = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      const TGIS_Point p = shape->GetPoint(0, i);
      lowestY = std::min(lowestY, p.Y);
      // The squared distance from the origin must be 1: a vertex off the circle fails here even
      // when the count and the ends are right.
      EXPECT_NEAR(p.X * p.X + p.Y * p.Y, 1, 1e-9);
    }
    // The arc stays on the side of its middle point; the circle passes the far side too.
    EXPECT_NEAR(lowestY, c.fullTurn ? -1 : 0, 1e-12) << c.element;
  }
  // Three points on a line stay as they are on an arc, and make no circle.
  EXPECT_EQ(GisShapeFromGML(u"<gml:Arc><gml:posList>0 0 1 1 2 2</gml:posList></gml:Arc>")->ExportToWKT(),
            QStringLiteral("LINESTRING(0 0,1 1,2 2)"));
  // Points on one line have no circle through them, so there is no round trip to stroke and the
  // reader throws. The check uses endsWith because the message begins with the general error text,
  // and the reason with its place comes last.
  EXPECT_TRUE(GmlFailureOf(QStringLiteral("<gml:Circle><gml:posList>0 0 1 1 2 2</gml:posList></gml:Circle>"))
                  .endsWith(QStringLiteral("the three points of a circle lie on a line (<Circle> at line 1)")));
  // An ArcString may have these five points, as two arcs sharing the middle one; a Circle takes
  // exactly three, so the two counts are checked by separate rules.
  EXPECT_TRUE(GmlFailureOf(QStringLiteral("<gml:Circle><gml:posList>0 0 1 1 2 0 3 -1 4 0</gml:posList></gml:Circle>"))
                  .endsWith(QStringLiteral("a circle runs through 3 points, not 5 (<Circle> at line 1)")));
}

// Looks at the members as well as at the collection, since raising the dimension changes the
// stored members and not just the heading of the WKT.
TEST(GmlReader, ACollectionTakesTheDimensionItsMembersHold)
{
  const auto shape = GisShapeFromGML(
      u"<gml:MultiGeometry><gml:geometryMember><gml:Point><gml:pos>1 2 3</gml:pos></gml:Point></gml:geometryMember>"
      u"<gml:geometryMember><gml:LineString><gml:posList>0 0 1 1</gml:posList></gml:LineString></gml:geometryMember>"
      u"</gml:MultiGeometry>");
  ASSERT_TRUE(shape);
  // Must come before the cast below: static_cast makes no check at run time, and using a shape of
  // another class through it would be undefined behaviour.
  ASSERT_EQ(shape->ShapeType(), gisShapeTypeComplex);
  const auto &complex = static_cast<const TGIS_ShapeComplex &>(*shape);
  // An ASSERT, because both members are fetched by index next.
  ASSERT_EQ(complex.ShapesCount(), 2);
  EXPECT_EQ(complex.GetShape(0)->ExportToWKT(), QStringLiteral("POINT Z(1 2 3)"));
  // This member was written in 2D and is raised by its 3D neighbour, each vertex getting Z 0.
  EXPECT_EQ(complex.GetShape(1)->ExportToWKT(), QStringLiteral("LINESTRING Z(0 0 0,1 1 0)"));
  EXPECT_EQ(shape->ExportToWKT(), QStringLiteral("GEOMETRYCOLLECTION Z(POINT Z(1 2 3),LINESTRING Z(0 0 0,1 1 0))"));
}

// Also covers references: an xlink:href of "#id" is read as if the element with that gml:id stood
// in its place, so its vertices fall where the reference is and not where the element was defined.
TEST(GmlReader, VerticesComeFromEveryChildInTheOrderWritten)
{
  // In the last row the third point refers to b, which refers to c, so 5 6 comes out three times.
  // A line whose last pointProperty refers back to its first point ends where it began: 0 0,1 1,0
  // 0. Surface members are put into one area shape, so a polygon and a reference to it come out as
  // one POLYGON with the same ring twice.
  const GmlReadCase cases[] = {
    {"<gml:LineString><gml:pos>0 0</gml:pos><gml:posList>1 1 2 2</gml:posList><gml:pos>3 3</gml:pos></gml:LineString>",
     "LINESTRING(0 0,1 1,2 2,3 3)"},
    {"<gml:LineString><gml:coordinates>0,0 1,1</gml:coordinates><gml:pos>3 3</gml:pos></gml:LineString>",
     "LINESTRING(0 0,1 1,3 3)"},
    {"<gml:LineString><gml:pointRep><gml:Point><gml:coordinates>0,0</gml:coordinates></gml:Point></gml:pointRep>"
     "<gml:pointRep><gml:Point><gml:coordinates>1,1</gml:coordinates></gml:Point></gml:pointRep></gml:LineString>",
     "LINESTRING(0 0,1 1)"},
    {"<gml:LineString><gml:pos>0 0 5</gml:pos><gml:pointProperty><gml:Point><gml:pos>1 1</gml:pos></gml:Point>"
     "</gml:pointProperty></gml:LineString>",
     "LINESTRING Z(0 0 5,1 1 0)"},
    // A reference within the text stands for the element it names.
    {R"(<gml:MultiPoint xmlns:xlink="http://www.w3.org/1999/xlink"><gml:pointMember><gml:Point gml:id="p1">)"
     R"(<gml:pos>1 2</gml:pos></gml:Point></gml:pointMember><gml:pointMember xlink:href="#p1"/></gml:MultiPoint>)",
     "MULTIPOINT(1 2,1 2)"},
    {R"(<gml:LineString xmlns:xlink="http://www.w3.org/1999/xlink"><gml:pointProperty><gml:Point gml:id="a">)"
     R"(<gml:pos>0 0</gml:pos></gml:Point></gml:pointProperty><gml:pos>1 1</gml:pos>)"
     R"(<gml:pointProperty xlink:href="#a"/></gml:LineString>)",
     "LINESTRING(0 0,1 1,0 0)"},
    {R"(<gml:MultiCurve xmlns:xlink="http://www.w3.org/1999/xlink"><gml:curveMember><gml:LineString gml:id="c">)"
     R"(<gml:posList>0 0 1 1</gml:posList></gml:LineString></gml:curveMember>)"
     R"(<gml:curveMember xlink:href="#c"/></gml:MultiCurve>)",
     "MULTILINESTRING((0 0,1 1),(0 0,1 1))"},
    // A fragment cut from a document that declared the xlink prefix at its root.
    {R"(<gml:MultiPoint><gml:pointMember><gml:Point gml:id="p1"><gml:pos>1 2</gml:pos></gml:Point>)"
     R"(</gml:pointMember><gml:pointMember xlink:href="#p1"/></gml:MultiPoint>)",
     "MULTIPOINT(1 2,1 2)"},
    // A reference on the geometry element itself stands for the element it names, as one on
    // the property does: a point, a line's vertex, a ring, a polygon member, a chain of them.
    {R"(<gml:MultiGeometry xmlns:xlink="http://www.w3.org/1999/xlink"><gml:geometryMember><gml:Point gml:id="p1">)"
     R"(<gml:pos>1 2</gml:pos></gml:Point></gml:geometryMember><gml:geometryMember><gml:Point xlink:href="#p1"/>)"
     R"(</gml:geometryMember></gml:MultiGeometry>)",
     "GEOMETRYCOLLECTION(POINT(1 2),POINT(1 2))"},
    {R"(<gml:LineString xmlns:xlink="http://www.w3.org/1999/xlink"><gml:pointProperty><gml:Point gml:id="a">)"
     R"(<gml:pos>0 0</gml:pos></gml:Point></gml:pointProperty><gml:pos>1 1</gml:pos><gml:pointProperty>)"
     R"(<gml:Point xlink:href="#a"/></gml:pointProperty></gml:LineString>)",
     "LINESTRING(0 0,1 1,0 0)"},
    {R"(<gml:MultiCurve xmlns:xlink="http://www.w3.org/1999/xlink"><gml:curveMember><gml:LineString gml:id="l">)"
     R"(<gml:posList>0 0 1 1</gml:posList></gml:LineString></gml:curveMember><gml:curveMember>)"
     R"(<gml:LineString xlink:href="#l"/></gml:curveMember></gml:MultiCurve>)",
     "MULTILINESTRING((0 0,1 1),(0 0,1 1))"},
    {R"(<gml:MultiSurface xmlns:xlink="http://www.w3.org/1999/xlink"><gml:surfaceMember><gml:Polygon gml:id="s">)"
     R"(<gml:exterior><gml:LinearRing><gml:posList>0 0 1 0 1 1 0 0</gml:posList></gml:LinearRing></gml:exterior>)"
     R"(</gml:Polygon></gml:surfaceMember><gml:surfaceMember><gml:Polygon xlink:href="#s"/></gml:surfaceMember>)"
     R"(</gml:MultiSurface>)",
     "POLYGON((0 0,1 0,1 1,0 0),(0 0,1 0,1 1,0 0))"},
    {R"(<gml:MultiSurface xmlns:xlink="http://www.w3.org/1999/xlink"><gml:surfaceMember><gml:Polygon>)"
     R"(<gml:exterior><gml:LinearRing gml:id="r"><gml:posList>0 0 4 0 4 4 0 0</gml:posList></gml:LinearRing>)"
     R"(</gml:exterior></gml:Polygon></gml:surfaceMember><gml:surfaceMember><gml:Polygon><gml:exterior>)"
     R"(<gml:LinearRing xlink:href="#r"/></gml:exterior></gml:Polygon></gml:surfaceMember></gml:MultiSurface>)",
     "POLYGON((0 0,4 0,4 4,0 0),(0 0,4 0,4 4,0 0))"},
    {R"(<gml:MultiPoint xmlns:xlink="http://www.w3.org/1999/xlink"><gml:pointMember><gml:Point gml:id="c">)"
     R"(<gml:pos>5 6</gml:pos></gml:Point></gml:pointMember><gml:pointMember><gml:Point gml:id="b" xlink:href="#c"/>)"
     R"(</gml:pointMember><gml:pointMember><gml:Point xlink:href="#b"/></gml:pointMember></gml:MultiPoint>)",
     "MULTIPOINT(5 6,5 6,5 6)"},
  };
  for (const GmlReadCase &c : cases) {
    const auto shape = GisShapeFromGML(QString::fromUtf8(c.gml));
    ASSERT_TRUE(shape) << c.gml;
    EXPECT_EQ(shape->ExportToWKT(), QLatin1String(c.wkt)) << c.gml;
  }
}

// Each text is refused with its own reason, and the reason is compared word for word, so a change
// of wording in the reader has to be made here too. The three long texts are built in code first,
// because each tests a bound that a short text can't reach.
TEST(GmlReader, WhatCannotBeReadAsWrittenIsRefusedWithTheReason)
{
  struct RefusedCase
  {
    const char *gml;
    // Must follow directly after the common prefix. What comes after it is not compared, so a
    // reason may stop early, as the one for the fan-out text does by leaving out the place.
    const char *reason;
  };
  // Twenty collections, each referring twice to the next, and the point the last refers to: the
  // text's siblings after the first are there to be referred to.
  QString fanOut;
  // Level 0 is g0 with two references to g1, and level 19 is g19 with two to g20. Followed to the
  // end, the references double at each level and reach g20 2^20 = 1,048,576 times.
  for (int level = 0; level < 20; ++level)
    fanOut += QStringLiteral(R"(<gml:MultiGeometry xmlns:xlink="http://www.w3.org/1999/xlink" gml:id="g%1">)"
                             R"(<gml:geometryMember xlink:href="#g%2"/><gml:geometryMember xlink:href="#g%2"/>)"
                             R"(</gml:MultiGeometry>)")
                  .arg(level)
                  .arg(level + 1);
  fanOut += QStringLiteral(R"(<gml:Point gml:id="g20"><gml:pos>1 2</gml:pos></gml:Point>)");
  // Held in a variable of its own because the table below stores only the pointer from constData;
  // a temporary would be gone before the loop reads it. The other two built texts are kept in the
  // same way.
  const QByteArray fanOutGeometry = fanOut.toUtf8();
  // A line of 10,000 vertices and 999 members referring to it: ten million vertices from some
  // 60 kB of text.
  QString copies = QStringLiteral(R"(<gml:MultiCurve xmlns:xlink="http://www.w3.org/1999/xlink"><gml:curveMember>)"
                                  R"(<gml:LineString gml:id="l"><gml:posList>)");
  for (int v = 0; v < 10000; ++v)
    copies += QStringLiteral("%1 %2 ").arg(v % 10).arg(v % 7);
  copies += QStringLiteral("</gml:posList></gml:LineString></gml:curveMember>");
  for (int r = 0; r < 999; ++r)
    copies += QStringLiteral(R"(<gml:curveMember xlink:href="#l"/>)");
  copies += QStringLiteral("</gml:MultiCurve>");
  const QByteArray copiesGeometry = copies.toUtf8();
  // Points each standing for the next, 40 of them before the one with a position.
  QString chain = QStringLiteral(R"(<gml:MultiPoint xmlns:xlink="http://www.w3.org/1999/xlink">)");
  // Builds c0 to c39, each referring to the next. From c0 the reference "#c1" is the first of the
  // chain and "#c32" the 32nd, so "#c33" is the one refused, as its row expects.
  for (int link = 0; link < 40; ++link)
    chain += QStringLiteral(R"(<gml:pointMember><gml:Point gml:id="c%1" xlink:href="#c%2"/></gml:pointMember>)")
                 .arg(link)
                 .arg(link + 1);
  chain += QStringLiteral(R"(<gml:pointMember><gml:Point gml:id="c40"><gml:pos>1 2</gml:pos></gml:Point>)"
                          R"(</gml:pointMember></gml:MultiPoint>)");
  const QByteArray chainGeometry = chain.toUtf8();
  // A fault in a reference is placed at the element that carries the href: <pointMember> when the
  // property has it, <Point> when the geometry has it. An arc needs three points and each further
  // arc two more, as it starts where the last one ended, so four points fit no number of arcs. In
  // the cycle of a and b the reading starts at a, goes to b and is refused at "#a", the step that
  // would close the ring.
  const RefusedCase cases[] = {
    {R"(<gml:MultiPoint xmlns:xlink="http://www.w3.org/1999/xlink"><gml:pointMember xlink:href="#p2"/></gml:MultiPoint>)",
     R"(the reference "#p2" names no element of the text (<pointMember> at line 1))"},
    {R"(<gml:MultiPoint xmlns:xlink="http://www.w3.org/1999/xlink"><gml:pointMember xlink:href="points.xml#p1"/>)"
     "</gml:MultiPoint>",
     R"(the reference "points.xml#p1" points outside the text (<pointMember> at line 1))"},
    // A reference back into an element that holds it is a cycle, refused where it stands.
    {R"(<gml:MultiGeometry xmlns:xlink="http://www.w3.org/1999/xlink" gml:id="m"><gml:geometryMember)"
     R"( xlink:href="#m"/></gml:MultiGeometry>)",
     R"(the reference "#m" leads back into an element that holds it (<geometryMember> at line 1))"},
    {R"(<gml:LineString xmlns:xlink="http://www.w3.org/1999/xlink"><gml:pointProperty><gml:Point gml:id="q">)"
     R"(<gml:pointProperty xlink:href="#q"/></gml:Point></gml:pointProperty></gml:LineString>)",
     R"(the reference "#q" leads back into an element that holds it (<pointProperty> at line 1))"},
    {"<gml:Point><gml:pos>1 2</gml:pos><gml:pos>3 4</gml:pos></gml:Point>",
     "a point has one coordinate, not 2 (<Point> at line 1)"},
    {"<gml:Point><gml:posList>1 2 3 4</gml:posList></gml:Point>", "a point has one coordinate, not 2 (<Point> at line 1)"},
    {"<gml:MultiPoint><gml:pointMember><gml:Point><gml:coordinates>1,2 3,4</gml:coordinates></gml:Point>"
     "</gml:pointMember></gml:MultiPoint>",
     "a point has one coordinate, not 2 (<Point> at line 1)"},
    {"<gml:ArcString><gml:posList>0 0 1 1 2 0 3 3</gml:posList></gml:ArcString>",
     "an arc runs through 3, 5, 7 ... points, not 4 (<ArcString> at line 1)"},
    {"<gml:Arc><gml:posList>0 0 1 1</gml:posList></gml:Arc>", "an arc runs through 3, 5, 7 ... points, not 2 (<Arc> at line 1)"},
    {R"(<gml:Point><gml:coordinates cs="1" ts=" ">213</gml:coordinates></gml:Point>)",
     R"(the cs separator "1" is not one character other than a digit (<coordinates> at line 1))"},
    {R"(<gml:Point><gml:coordinates cs=";;" ts=" ">2;;3</gml:coordinates></gml:Point>)",
     R"(the cs separator ";;" is not one character other than a digit (<coordinates> at line 1))"},
    {R"(<gml:LineString><gml:coordinates ts="ab">0,0ab1,1</gml:coordinates></gml:LineString>)",
     R"(the ts separator "ab" is not one character other than a digit (<coordinates> at line 1))"},
    {R"(<gml:Point><gml:coordinates decimal="5" cs=";">253;3</gml:coordinates></gml:Point>)",
     R"(the decimal separator "5" is not one character other than a digit (<coordinates> at line 1))"},
    {R"(<gml:Point><gml:coordinates decimal="">1,2</gml:coordinates></gml:Point>)",
     R"(the decimal separator "" is not one character other than a digit (<coordinates> at line 1))"},
    // References that fan out to each other are bounded by what they reach, not followed a
    // million times.
    {fanOutGeometry.constData(),
     "The text's references expand to more than 1000000 bytes (10 times the document, at least 1000000)"},
    {copiesGeometry.constData(),
     "The text's references expand to more than 1000000 bytes (10 times the document, at least 1000000) "
     "(<posList> at line 1)"},
    {chainGeometry.constData(), R"(the reference "#c33" ends a chain of more than 32 references (<Point> at line 1))"},
    // References on geometry elements: refused when they cannot be followed, never read as empty.
    {R"(<gml:MultiPoint xmlns:xlink="http://www.w3.org/1999/xlink"><gml:pointMember><gml:Point xlink:href="#p9"/>)"
     "</gml:pointMember></gml:MultiPoint>",
     R"(the reference "#p9" names no element of the text (<Point> at line 1))"},
    {R"(<gml:MultiGeometry xmlns:xlink="http://www.w3.org/1999/xlink"><gml:geometryMember><gml:LineString gml:id="l">)"
     R"(<gml:posList>0 0 1 1</gml:posList></gml:LineString></gml:geometryMember><gml:geometryMember>)"
     R"(<gml:Point xlink:href="#l"/></gml:geometryMember></gml:MultiGeometry>)",
     R"(the reference "#l" names a <LineString>, not a <Point> (<Point> at line 1))"},
    {R"(<gml:MultiPoint xmlns:xlink="http://www.w3.org/1999/xlink"><gml:pointMember><gml:Point gml:id="a")"
     R"( xlink:href="#b"/></gml:pointMember><gml:pointMember><gml:Point gml:id="b" xlink:href="#a"/>)"
     "</gml:pointMember></gml:MultiPoint>",
     R"(the reference "#a" leads back into an element that holds it (<Point> at line 1))"},
    {R"(<gml:MultiGeometry xmlns:xlink="http://www.w3.org/1999/xlink" gml:id="c"><gml:geometryMember>)"
     R"(<gml:MultiGeometry xlink:href="#c"/></gml:geometryMember></gml:MultiGeometry>)",
     R"(the reference "#c" leads back into an element that holds it (<MultiGeometry> at line 1))"},
    // A property's reference names a geometry, not another property.
    {R"(<gml:MultiPoint xmlns:xlink="http://www.w3.org/1999/xlink"><gml:pointMember gml:id="m"><gml:Point>)"
     R"(<gml:pos>1 2</gml:pos></gml:Point></gml:pointMember><gml:pointMember xlink:href="#m"/></gml:MultiPoint>)",
     R"(the reference "#m" names the property <pointMember>, not a geometry (<pointMember> at line 1))"},
    // A member of another kind than its place holds is refused, never made a ring or an area.
    {"<gml:Polygon><gml:exterior><gml:Point><gml:pos>1 2</gml:pos></gml:Point></gml:exterior></gml:Polygon>",
     "a <Point> stands where a ring belongs (<Point> at line 1)"},
    {R"(<gml:Polygon xmlns:xlink="http://www.w3.org/1999/xlink"><gml:exterior xlink:href="#p"/></gml:Polygon>)"
     R"(<gml:Point gml:id="p"><gml:pos>1 2</gml:pos></gml:Point>)",
     "a <Point> stands where a ring belongs (<Point> at line 1)"},
    {"<gml:MultiSurface><gml:surfaceMember><gml:LineString><gml:posList>0 0 1 0 1 1 0 0</gml:posList>"
     "</gml:LineString></gml:surfaceMember></gml:MultiSurface>",
     "a <LineString> stands where a surface belongs (<LineString> at line 1)"},
    {"<gml:MultiCurve><gml:curveMember><gml:Point><gml:pos>1 2</gml:pos></gml:Point></gml:curveMember></gml:MultiCurve>",
     "a <Point> stands where a curve belongs (<Point> at line 1)"},
  };
  // The quotes are empty in each of these messages, and the reason starts on a new line after the
  // carriage return and line feed.
  const QString prefix = QStringLiteral("0144 Unsupported GML type \"\"\r\n");
  for (const RefusedCase &c : cases) {
    const QString message = GmlFailureOf(QString::fromUtf8(c.gml));
    // A mismatch is reported and the loop goes on. Only the first 100 bytes of the text are
    // printed, as one row holds tens of kilobytes.
    EXPECT_TRUE(message.startsWith(prefix + QString::fromUtf8(c.reason)))
        << QByteArray(c.gml).left(100).constData() << " -> " << message.toStdString();
  }
}

// These texts are checked for having a reason at all and not for its exact words, apart from the
// two checks at the end that look for a telling part of it.
TEST(GmlReader, DamagedTextRaisesUnsupportedGmlWithTheReason)
{
  const QString prefix = QStringLiteral("0144 Unsupported GML type \"\"\r\n");
  QString deep = QStringLiteral("<gml:Point><gml:pos>1 2</gml:pos></gml:Point>");
  // Each round wraps the text so far in one more MultiGeometry, so the point ends up under 40 of
  // them, past the depth of 32 that the last check looks for in the message.
  for (int i = 0; i < 40; ++i)
    deep = QStringLiteral("<gml:MultiGeometry><gml:geometryMember>%1</gml:geometryMember></gml:MultiGeometry>").arg(deep);
  // The order matters: a check after the loop picks the posList with srsDimension="0" as cases[5],
  // so a text added before it has to shift that index.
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
    // More than three characters have to follow the prefix, so a bare general message, or one with
    // just a stray mark after it, fails.
    EXPECT_GT(message.size(), prefix.size() + 3) << "no reason given for " << gml.left(80).toStdString();
  }
  // The message has to name the attribute at fault, since the four numbers in that posList are
  // fine by themselves.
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
  // The second text is 69 characters long, so column 70 is the place just after its wrong closing
  // tag. In the last row the space ends the tuple "1;2" and leaves "3" with a single value, and
  // the fault is placed at the element holding the text. The posList row has its element on the
  // second line, which shows that lines are counted from the start of the fragment.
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
    // Only the place is looked for, anywhere in the message. The first row stops after "column ",
    // which leaves the column number open.
    EXPECT_TRUE(message.contains(QLatin1String(c.place))) << c.gml << " -> " << message.toStdString();
  }
}

// Missing coordinates are no fault: the reader still returns a point shape, but with no vertex in
// it. Null would mean an unknown element, and a vertex at 0,0 would be a position that nobody
// wrote.
TEST(GmlReader, AnElementWithoutCoordinatesIsAnEmptyShape)
{
  // Three ways to give no coordinates: no child at all, an empty pos, and a coordinates element
  // holding only a blank.
  for (const char *gml : {"<gml:Point/>", "<gml:Point><gml:pos/></gml:Point>",
                          "<gml:Point><gml:coordinates> </gml:coordinates></gml:Point>"}) {
    const auto shape = GisShapeFromGML(QString::fromUtf8(gml));
    ASSERT_TRUE(shape) << gml;
    // The kind comes from the element name, as there are no coordinates to tell it from.
    EXPECT_EQ(shape->ShapeType(), gisShapeTypePoint) << gml;
    EXPECT_TRUE(shape->IsEmpty()) << gml;
    EXPECT_EQ(shape->GetNumPoints(), 0) << gml;
  }
}

} // namespace
