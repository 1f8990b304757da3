/*
 * Reads well-known text with GisShapeFromWKT and checks the resulting shape, or the position and
 * reason of the parse error. The two large tables drive most of the cases: readable texts are
 * compared through describeShapeForWktTest, which flattens a shape into one line, and broken texts
 * through the lines of the exception message. Separate tests cover what a table line shows badly:
 * the points along a circular arc, the nesting limit, empty input and the uid given to a new
 * shape. The last test covers GisTryShapeFromWKT, which answers with null where the other function
 * raises.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisWKTReader.h"
#include "gis/vector/GisShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

QString kindNameForWktTest(TGIS_ShapeType type)
{
  switch (type) {
  case gisShapeTypePoint:
    return QStringLiteral("point");
  case gisShapeTypeMultiPoint:
    return QStringLiteral("multipoint");
  case gisShapeTypeArc:
    return QStringLiteral("arc");
  case gisShapeTypePolygon:
    return QStringLiteral("polygon");
  case gisShapeTypeComplex:
    return QStringLiteral("complex");
  default:
    return QStringLiteral("other");
  }
}

// "open" stands for a shape whose dimension is not settled, as with POINT EMPTY: it has neither a
// Z or M word nor a coordinate to count.
QString dimensionNameForWktTest(TGIS_DimensionType dim)
{
  switch (dim) {
  case gisDimensionXY:
    return QStringLiteral("XY");
  case gisDimensionXYZ:
    return QStringLiteral("XYZ");
  case gisDimensionXYM:
    return QStringLiteral("XYM");
  case gisDimensionXYZM:
    return QStringLiteral("XYZM");
  default:
    return QStringLiteral("open");
  }
}

// "kind dimension" then each part in parentheses, each point as "x y z m" (stored coordinates).
QString describeShapeForWktTest(const TGIS_Shape &shape)
{
  // Lives until the function returns, so the points below are read under the projection lock. The
  // table test checks for gisLockNone after this call, so the lock must not outlast it.
  const TGIS_ShapeLockLevel own(shape, gisLockProjection);
  QString text = kindNameForWktTest(shape.ShapeType()) + QLatin1Char(' ') + dimensionNameForWktTest(shape.Dimension());
  // Returns before the parts are listed, so an empty shape is told apart from one that has no
  // parts to show, such as the collection expected as just "complex XYZ".
  if (shape.IsEmpty())
    return text + QStringLiteral(" empty");
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    text += QStringLiteral(" (");
    for (std::int32_t i = 0; i < shape.GetPartSize(part); ++i) {
      // An ordinate the shape lacks is expected as 0, so the description has four numbers for a
      // point whatever its dimension: POINT M(1 2 3) becomes "1 2 0 3".
      const TGIS_Point3D p = shape.GetPoint3D(part, i);
      if (i > 0)
        text += QLatin1Char(',');
      text += QStringLiteral("%1 %2 %3 %4").arg(p.X).arg(p.Y).arg(p.Z).arg(p.M);
    }
    text += QLatin1Char(')');
  }
  return text;
}

struct ReadCase
{
  const char *wkt;
  const char *shape;
};

// Without a dimension word the count of numbers decides: three give XYZ, four give XYZM. With the
// word, missing values become 0, so POINT Z (1 2) has Z 0. An unclosed ring gets its first vertex
// again at the end, and EMPTY members leave no part. A circular string whose three points lie on
// one line, as (0 0,1 1,2 2), keeps just its two ends.
TEST(GisShapeFromWKT, ReadsEveryKindAndDimension)
{
  const ReadCase cases[] = {
    {"srid=4326;point(1 2)", "point XY (1 2 0 0)"},
    {"SRID=4326;POINT(1 2)", "point XY (1 2 0 0)"},
    {"POINT(1 2 3)", "point XYZ (1 2 3 0)"},
    {"POINT(1 2 3 4)", "point XYZM (1 2 3 4)"},
    {"POINT M(1 2 3)", "point XYM (1 2 0 3)"},
    {"POINTM(1 2 3)", "point XYM (1 2 0 3)"},
    {"POINT Z (1 2)", "point XYZ (1 2 0 0)"},
    {"POINT ZM (1 2 3 4)", "point XYZM (1 2 3 4)"},
    {"POINT ZM (1 2 3)", "point XYZM (1 2 3 0)"},
    {"SRID=4326 ; POINT ( 1 2 )", "point XY (1 2 0 0)"},
    {"LINESTRING ( 0 0 , 1 1 )", "arc XY (0 0 0 0,1 1 0 0)"},
    {"POINT EMPTY", "point open empty"},
    {"POINT Z EMPTY", "point XYZ empty"},
    {"\tPOINT\r\n(1.5\t-2e3)", "point XY (1.5 -2000 0 0)"},
    {"POINT(+1 .5)", "point XY (1 0.5 0 0)"},
    {"MULTIPOINT(1 2,3 4)", "multipoint XY (1 2 0 0,3 4 0 0)"},
    {"MULTIPOINT Z(1 2 3,4 5 6)", "multipoint XYZ (1 2 3 0,4 5 6 0)"},
    {"MULTIPOINT((1 2),(3 4))", "multipoint XY (1 2 0 0,3 4 0 0)"},
    {"MULTIPOINT (EMPTY, (1 2))", "multipoint XY (1 2 0 0)"},
    {"POLYGON((0 0,0 1,1 1,0 0),EMPTY)", "polygon XY (0 0 0 0,0 1 0 0,1 1 0 0,0 0 0 0)"},
    {"GEOMETRYCOLLECTION(POINT EMPTY,POINT Z(1 2 3))", "complex XYZ"},
    {"LINESTRING(0 0,1 1,2 0)", "arc XY (0 0 0 0,1 1 0 0,2 0 0 0)"},
    {"LINESTRING M (0 0 5,1 1 6)", "arc XYM (0 0 0 5,1 1 0 6)"},
    {"MULTILINESTRING((1 2,3 4),(5 6,7 8))", "arc XY (1 2 0 0,3 4 0 0) (5 6 0 0,7 8 0 0)"},
    {"LINESTRING EMPTY", "arc open empty"},
    {"POLYGON((0 0,0 1,1 1,0 0))", "polygon XY (0 0 0 0,0 1 0 0,1 1 0 0,0 0 0 0)"},
    {"POLYGON((0 0,0 1,1 1))", "polygon XY (0 0 0 0,0 1 0 0,1 1 0 0,0 0 0 0)"},
    {"POLYGON Z((0 0 1,0 4 1,4 4 1,0 0 1),(1 1 2,2 1 2,2 2 2,1 1 2))",
     "polygon XYZ (0 0 1 0,0 4 1 0,4 4 1 0,0 0 1 0) (1 1 2 0,2 1 2 0,2 2 2 0,1 1 2 0)"},
    {"MULTIPOLYGON(((0 0,0 1,1 1,0 0)),((5 5,5 6,6 6,5 5)))",
     "polygon XY (0 0 0 0,0 1 0 0,1 1 0 0,0 0 0 0) (5 5 0 0,5 6 0 0,6 6 0 0,5 5 0 0)"},
    {"CIRCULARSTRING(0 0,1 1,2 2)", "arc XY (0 0 0 0,2 2 0 0)"},
    // A segment starts at the end of the one before: that vertex is kept once.
    {"COMPOUNDCURVE((5 5,0 0),CIRCULARSTRING(0 0,1 1,2 2))", "arc XY (5 5 0 0,0 0 0 0,2 2 0 0)"},
    {"COMPOUNDCURVE M((0 0 1,1 0 2),(1 0 2,2 0 3))", "arc XYM (0 0 0 1,1 0 0 2,2 0 0 3)"},
    // Curves have their Z, M and ZM forms as the other keywords do.
    {"CURVEPOLYGON Z((0 0 1,0 1 1,1 1 1,0 0 1))", "polygon XYZ (0 0 1 0,0 1 1 0,1 1 1 0,0 0 1 0)"},
    {"MULTICURVE ZM((0 0 1 2,1 1 3 4))", "arc XYZM (0 0 1 2,1 1 3 4)"},
    {"CIRCULARSTRING M(0 0 5,1 1 6,2 2 7)", "arc XYM (0 0 0 5,2 2 0 7)"},
    // Vertices are kept as read: a repeated one keeps its own Z.
    {"LINESTRING Z (10 10 1,10 10 2,20 20 3)", "arc XYZ (10 10 1 0,10 10 2 0,20 20 3 0)"},
    {"LINESTRING (10 10,10 10)", "arc XY (10 10 0 0,10 10 0 0)"},
    {"MULTICURVE((0 0,1 0),CIRCULARSTRING(5 5,6 6,7 7))", "arc XY (0 0 0 0,1 0 0 0) (5 5 0 0,7 7 0 0)"},
    {"CURVEPOLYGON((0 0,0 1,1 1,0 0))", "polygon XY (0 0 0 0,0 1 0 0,1 1 0 0,0 0 0 0)"},
    {"MULTISURFACE(CURVEPOLYGON((0 0,0 1,1 1,0 0)),CURVEPOLYGON((5 5,5 6,6 6,5 5)))",
     "polygon XY (0 0 0 0,0 1 0 0,1 1 0 0,0 0 0 0) (5 5 0 0,5 6 0 0,6 6 0 0,5 5 0 0)"},
    {"MULTISURFACE(((0 0,0 1,1 1,0 0)))", "polygon XY (0 0 0 0,0 1 0 0,1 1 0 0,0 0 0 0)"},
  };
  for (const ReadCase &c : cases) {
    std::unique_ptr<TGIS_Shape> shape;
    // Catching here lets the remaining cases run after one text is refused, and puts the reader's
    // message beside the text that caused it.
    try {
      shape = GisShapeFromWKT(QString::fromLatin1(c.wkt));
    } catch (const Exception &e) {
      ADD_FAILURE() << c.wkt << ": " << e.Message().toStdString();
      continue;
    }
    ASSERT_TRUE(shape) << c.wkt;
    EXPECT_EQ(describeShapeForWktTest(*shape), QLatin1String(c.shape)) << c.wkt;
    // Reading and describing must both leave the shape unlocked.
    EXPECT_EQ(shape->LockLevel(), gisLockNone) << c.wkt;
  }
}

// Positions count characters from 1. In POINT(1 abc) the "a" is the ninth character, hence 9, and
// a text that ends too soon fails one past its end: "POINT" has five characters and gives 6. An
// unknown keyword is reported just behind the word, so TRIANGLE with its eight letters gives 9.
struct FailureCase
{
  const char *wkt;
  int position;
  const char *reason;  // the wrapped message's start, "" for none
};

TEST(GisShapeFromWKT, FailuresGiveTheParseErrorAtThePositionReached)
{
  const FailureCase cases[] = {
    {"POINT", 6, ""},
    {"POINT(1 2", 10, ""},
    {"TRIANGLE((0 0,1 0,0 1,0 0))", 9, "0141 Unsupported WKT type \"TRIANGLE\""},
    {"SRID=4326;TRIANGLE((0 0,1 0,0 1,0 0))", 19, "0148 Unsupported EWKT type \"TRIANGLE\""},
    {"MULTIPOINT((1 2),3 4)", 18, ""},
    {"MULTIPOINT(1 2,(3 4))", 16, ""},
    {"POINT(1 abc)", 9, ""},
    {"POINT(1 2,3 inf)", 13, ""},
    {"POLYGON((0 0,1 0,1 1,0 0)", 26, ""},
    {"LINESTRING 1 2", 12, "\"1\" after LINESTRING is none of Z, M, ZM and EMPTY"},
    // A circular string's points are 3, 5, 7 ...; a compound curve's segments join end to start.
    // Refused where the curve refused starts, rather than read with a point dropped or a made-up
    // stretch between segments.
    {"CIRCULARSTRING(0 0,1 1)", 15, "a circular string has 3, 5, 7 ... points, not 2"},
    {"CIRCULARSTRING(0 0,1 1,2 0,3 3)", 15, "a circular string has 3, 5, 7 ... points, not 4"},
    {"COMPOUNDCURVE((0 0,1 1),CIRCULARSTRING(0 0,1 1,2 0))", 25,
     "a compound curve's segment does not start where the one before it ends"},
    {"COMPOUNDCURVE((0 0,1 0),(5 5,6 6))", 25, "a compound curve's segment does not start where the one before it ends"},
    {"COMPOUNDCURVE(LINESTRING(0 0,1 1))", 25, "0141 Unsupported WKT type \"LINESTRING\""},
    // Nothing is invented: a missing number, a coordinate too many or a foreign separator stops
    // the reading where it stands.
    {"POINT()", 7, ""},
    {"POLYGON((,,,))", 10, ""},
    {"LINESTRING(0 0,5 6 77,1 1)", 20, ""},
    {"LINESTRING(0 0;1 1)", 15, ""},
    {"POINT(1 2 3 4 5)", 15, ""},
    {"POINT(1 .)", 9, ""},
    {"POINT Z(1 2 3 4)", 15, ""},
    {"MULTILINESTRING((1 2,3 4)(5 6,7 8))", 26, ""},
    {"SRID=4326 POINT(1 2)", 11, ""},
    // Between a keyword and its body only Z, M, ZM and EMPTY may stand: another word is never
    // passed over to read the values in a dimension the writer did not mean.
    {"POINT XYM (1 2 3)", 7, "\"XYM\" after POINT is none of Z, M, ZM and EMPTY"},
    {"POINT M Z (1 2 3)", 9, "\"Z\" after POINTM is none of Z, M, ZM and EMPTY"},
    {"POINT MM (1 2)", 7, "\"MM\" after POINT is none of Z, M, ZM and EMPTY"},
    {"POINT Q (1 2)", 7, "\"Q\" after POINT is none of Z, M, ZM and EMPTY"},
    {"POINT ZMc (0 0 0 0)", 7, "\"ZMC\" after POINT is none of Z, M, ZM and EMPTY"},
    {"LINESTRING Z EMPTIES", 14, "\"EMPTIES\" after LINESTRINGZ is none of Z, M, ZM and EMPTY"},
  };
  for (const FailureCase &c : cases) {
    try {
      GisShapeFromWKT(QString::fromLatin1(c.wkt));
      // Reached when a text that should be refused was read; the failure is recorded and the loop
      // goes on with the next case.
      ADD_FAILURE() << c.wkt << " read";
    } catch (const EGIS_Exception &e) {
      // The message has the position on its first line and the wrapped reason, if there is one, on
      // the second. value() gives an empty string for a line that is absent, so messages without a
      // reason can go through the same comparison.
      const QStringList lines = e.Message().split(QStringLiteral("\r\n"));
      EXPECT_EQ(lines.value(0),
                QStringLiteral("0139 Parse error at position %1 within geometry text representation").arg(c.position))
          << c.wkt;
      EXPECT_EQ(lines.value(1), QLatin1String(c.reason)) << c.wkt;
    }
  }
}

TEST(GisShapeFromWKT, EmptyTextGivesNoShape)
{
  // Empty text is no parse error in either function: the result is null, and callers have to check
  // for it.
  EXPECT_EQ(GisShapeFromWKT(QString()), nullptr);
  EXPECT_EQ(GisShapeFromEWKT(QString()), nullptr);
}

TEST(GisShapeFromWKT, NestingDeeperThanTheLimitIsRefused)
{
  QString deep = QStringLiteral("MULTISURFACE(");
  for (int i = 0; i < 40; ++i)
    deep += QStringLiteral("CURVEPOLYGON(");
  deep += QStringLiteral("(0 0,0 1,1 1,0 0)");
  // One closing parenthesis for each of the 40 CURVEPOLYGON and one for MULTISURFACE, so the text
  // is balanced and cannot be refused for ending early.
  for (int i = 0; i < 41; ++i)
    deep += QLatin1Char(')');
  EXPECT_THROW(GisShapeFromWKT(deep), EGIS_Exception);
}

TEST(GisShapeFromWKT, CircularStringFollowsTheHalfCircle)
{
  const auto arc = GisShapeFromWKT(u"CIRCULARSTRING(0 0,1 1,2 0)");
  ASSERT_TRUE(arc);
  ASSERT_EQ(arc->GetNumParts(), 1);
  // One arc is drawn with 64 equal steps, which makes 65 vertices with both ends counted.
  ASSERT_EQ(arc->GetPartSize(0), 65);
  for (std::int32_t k = 0; k <= 64; ++k) {
    const TGIS_Point p = arc->GetPoint(0, k);
    // The circle has its centre at (1, 0) and radius 1. The arc runs clockwise from angle pi at
    // (0, 0) down to 0 at (2, 0); at k = 32 the angle is pi / 2, which is the given middle point
    // (1, 1).
    const double angle = std::numbers::pi - k * std::numbers::pi / 64;
    EXPECT_NEAR(p.X, 1 + std::cos(angle), 1e-12) << k;
    EXPECT_NEAR(p.Y, std::sin(angle), 1e-12) << k;
  }
}

TEST(GisShapeFromWKT, ArcsCarryZAndMFromEndToEnd)
{
  // Z and M run evenly with the angle, from the first point's to the last's.
  const auto arc = GisShapeFromWKT(u"CIRCULARSTRING ZM (0 0 10 1,1 1 20 2,2 0 30 3)");
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->Dimension(), gisDimensionXYZM);
  ASSERT_EQ(arc->GetPartSize(0), 65);
  for (std::int32_t k = 0; k <= 64; ++k) {
    const TGIS_Point3D p = arc->GetPoint3D(0, k);
    // Z climbs from 10 to 30 over the 64 steps and M from 1 to 3, so at k = 32 they are 20 and 2,
    // the same values the middle point has in the text.
    EXPECT_NEAR(p.Z, 10 + 20 * k / 64.0, 1e-9) << k;
    EXPECT_NEAR(p.M, 1 + 2 * k / 64.0, 1e-9) << k;
  }
  // Two arcs meet at their shared point, which is there once.
  const auto twoArcs = GisShapeFromWKT(u"CIRCULARSTRING (0 0 0,1 1 5,2 0 10,3 -1 15,4 0 20)");
  ASSERT_TRUE(twoArcs);
  // Two arcs of 64 steps with the joint stored once: 2 * 64 + 1 = 129. Index 64 is the shared
  // point (2, 0), and a doubled joint would give 130.
  ASSERT_EQ(twoArcs->GetPartSize(0), 129);
  EXPECT_EQ(twoArcs->GetPoint3D(0, 64).X, 2);
  EXPECT_EQ(twoArcs->GetPoint3D(0, 64).Z, 10);
  // Index 96 is halfway along the second arc, whose Z runs from 10 to 20: 10 + 10 * 32 / 64 = 15.
  EXPECT_NEAR(twoArcs->GetPoint3D(0, 96).Z, 15, 1e-9);
}

TEST(GisShapeFromWKT, NewShapeGetsTheLayerlessUidGiven)
{
  // The uid has to arrive whether or not the text names a dimension, so the same number is tried
  // with a plain and with a Z point, both without a layer.
  const auto plain = GisShapeFromWKT(u"POINT(1 2)", nullptr, 17);
  const auto tagged = GisShapeFromWKT(u"POINT Z(1 2 3)", nullptr, 17);
  EXPECT_EQ(plain->Uid(), 17);
  EXPECT_EQ(tagged->Uid(), 17);
}

// Truncated text, an unsupported keyword and empty text all end in the same null, so a caller that
// needs the position or the reason has to use GisShapeFromWKT. Good text still has to give a real
// shape.
TEST(GisTryShapeFromWKT, NeverRaises)
{
  EXPECT_EQ(GisTryShapeFromWKT(u"POINT(1"), nullptr);
  EXPECT_EQ(GisTryShapeFromWKT(u"TRIANGLE((0 0,1 0,0 1,0 0))"), nullptr);
  EXPECT_EQ(GisTryShapeFromWKT(u""), nullptr);
  const auto polygon = GisTryShapeFromWKT(u"POLYGON((0 0,0 1,1 1,0 0))");
  ASSERT_TRUE(polygon);
  EXPECT_EQ(polygon->ShapeType(), gisShapeTypePolygon);
}

} // namespace
