/*
 * Reads pairs of shapes from a text fixture and compares the predicates and overlays computed for
 * them with the results stored beside them. readTopologyPairs splits each line and has
 * topologyPairShape build both shapes; describeOverlay reduces an overlay to a short text, so that
 * results compare as strings. Two further tests build their shapes in code: one sets replacing a
 * shape against creating a new one, the other looks at what a failing engine leaves behind.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisTopology.h"

#include "tests/gis/vector/ShapeFromParts.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <limits>

// The predicates and overlays of shape pairs (holes, islands, shared edges) against GDAL's answers,
// recorded in tests/fixtures/shape/topology_pairs.txt: this checks the ring grouping and both
// conversions between shapes and the engine.

namespace {

struct TopologyPairCase
{
  QString name;
  std::unique_ptr<TGIS_Shape> a;
  std::unique_ptr<TGIS_Shape> b;
  QStringList flags;
  QStringList overlays;
};

// Turns "0 0,0 4" into two points with Z and M of 0. Each pair needs both numbers, since xy[1] is
// read without a check.
std::vector<TGIS_Point3D> pointsOfTopologyPairPart(const QString &text)
{
  std::vector<TGIS_Point3D> points;
  for (const QString &pair : text.split(QLatin1Char(','))) {
    const QStringList xy = pair.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    points.push_back(TGIS_Point3D{xy[0].toDouble(), xy[1].toDouble(), 0, 0});
  }
  return points;
}

// Reads "kind:body", where '/' separates polygons, ';' rings or single points, and ',' vertices. A
// kind other than the three named below is built as a polygon.
std::unique_ptr<TGIS_Shape> topologyPairShape(const QString &text)
{
  const QString kind = text.section(QLatin1Char(':'), 0, 0);
  const QString body = text.section(QLatin1Char(':'), 1);
  ShapeFromPartsForTests::Parts parts;
  TGIS_ShapeType type = gisShapeTypePolygon;
  if (kind == QLatin1String("point"))
    type = gisShapeTypePoint;
  else if (kind == QLatin1String("multipoint"))
    type = gisShapeTypeMultiPoint;
  else if (kind == QLatin1String("line"))
    type = gisShapeTypeArc;
  // A multipoint keeps its points in one part: "1 2;3 4" gives one part of two points, where the
  // other branch would give two parts of one.
  if (type == gisShapeTypeMultiPoint) {
    parts.emplace_back();
    for (const QString &point : body.split(QLatin1Char(';')))
      parts.back().push_back(pointsOfTopologyPairPart(point).front());
  } else {
    // Every ring of every polygon is a part of its own: the shape finds holes by nesting.
    for (const QString &polygon : body.split(QLatin1Char('/')))
      for (const QString &ring : polygon.split(QLatin1Char(';')))
        parts.push_back(pointsOfTopologyPairPart(ring));
  }
  return ShapeFromPartsForTests::Make(type, parts);
}

std::vector<TopologyPairCase> readTopologyPairs()
{
  std::vector<TopologyPairCase> cases;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/shape/topology_pairs.txt"));
  // An unreadable file gives an empty list. The test's count of 20 turns that into a failure; its
  // loop alone would pass without comparing anything.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return cases;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
      continue;
    // The columns are the name, both shapes, the flags and, from index 4, the overlays in the
    // order of the test's operations.
    const QStringList fields = line.split(QLatin1Char('|'));
    TopologyPairCase entry;
    entry.name = fields[0];
    entry.a = topologyPairShape(fields[1]);
    entry.b = topologyPairShape(fields[2]);
    entry.flags = fields[3].split(QLatin1Char(' '));
    entry.overlays = fields.mid(4);
    cases.push_back(std::move(entry));
  }
  return cases;
}

// The highest dimension of a result and its measure, as the fixture writes them.
QString describeOverlay(const TGIS_Shape *shape)
{
  if (!shape)
    return QStringLiteral("empty 0");
  switch (shape->ShapeType()) {
  case gisShapeTypePolygon:
    // Nine significant digits absorb rounding noise: an area of 12.0000000001 still reads "polygon
    // 12".
    return QStringLiteral("polygon %1").arg(shape->Area(), 0, 'g', 9);
  case gisShapeTypeArc:
    return QStringLiteral("line %1").arg(shape->Length(), 0, 'g', 9);
  default:
    return QStringLiteral("point %1").arg(shape->GetNumPoints());
  }
}

} // namespace

TEST(ShapeTopologyPairs, PredicatesAndOverlaysMatchTheReference)
{
  const std::vector<TopologyPairCase> cases = readTopologyPairs();
  ASSERT_EQ(cases.size(), 20u);
  for (const TopologyPairCase &c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const TGIS_Shape *a = c.a.get();
    const TGIS_Shape *b = c.b.get();
    // Intersects Touches Within Contains Crosses Overlaps Equals Disjoint
    const bool answers[] = {a->Intersect(b), a->Touch(b),   a->Within(b),   a->Contains(b),
                            a->Cross(b),     a->Overlap(b), a->Equality(b), a->Disjoint(b)};
    // Has to stop the test on a mismatch, as the loop below indexes eight flags.
    ASSERT_EQ(c.flags.size(), 8);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(answers[i], c.flags[i] == QLatin1String("1")) << "predicate " << i;
    // Touch takes the pair in the order of the kinds: asked the other way round it agrees.
    EXPECT_EQ(b->Touch(a), answers[1]);

    const TGIS_TopologyCombineType operations[] = {gisTopologyCombineTypeIntersection, gisTopologyCombineTypeUnion,
                                                   gisTopologyCombineTypeDifference,
                                                   gisTopologyCombineTypeSymmetricalDifference};
    for (int i = 0; i < 4; ++i) {
      const std::unique_ptr<TGIS_Shape> combined = c.a->Combine(b, operations[i]);
      EXPECT_EQ(describeOverlay(combined.get()), c.overlays[i]) << "overlay " << i;
    }
  }
}

TEST(ShapeTopologyPairs, CombineInReplaceMode)
{
  using ShapeFromPartsForTests::Flat;
  auto square = ShapeFromPartsForTests::Make(gisShapeTypePolygon, {Flat({{0, 0}, {0, 4}, {4, 4}, {4, 0}})});
  const auto other = ShapeFromPartsForTests::Make(gisShapeTypePolygon, {Flat({{2, 2}, {2, 6}, {6, 6}, {6, 2}})});
  const auto far = ShapeFromPartsForTests::Make(gisShapeTypePolygon, {Flat({{20, 20}, {20, 21}, {21, 21}})});

  // Passing false writes the union into the square: 16 + 16 - 4 for the shared corner gives 28.
  // The result refers to the square without owning it, so the reset below must not destroy the
  // shape.
  TGIS_ShapeResult same = square->Union(other.get(), false);
  EXPECT_EQ(same.get(), square.get());
  EXPECT_DOUBLE_EQ(square->Area(), 28);
  same.reset();
  EXPECT_DOUBLE_EQ(square->Area(), 28);

  // The square is by now the union, so taking the other's 16 from 28 leaves 12.
  TGIS_ShapeResult created = square->Difference(other.get(), true);
  ASSERT_TRUE(created);
  EXPECT_NE(created.get(), square.get());
  EXPECT_DOUBLE_EQ(created->Area(), 12);

  // A nil result resets the shape.
  EXPECT_EQ(square->Intersection(far.get(), false).get(), square.get());
  EXPECT_TRUE(square->IsEmpty());
}

TEST(ShapeTopologyPairs, EngineFailuresLeaveTheShapeAndAnswerFalse)
{
  using ShapeFromPartsForTests::Flat;
  const double infinite = std::numeric_limits<double>::infinity();
  auto square = ShapeFromPartsForTests::Make(gisShapeTypePolygon, {Flat({{0, 0}, {0, 4}, {4, 4}, {4, 0}})});
  // The engine can neither take nor repair a ring through infinity.
  const auto broken =
      ShapeFromPartsForTests::Make(gisShapeTypePolygon, {Flat({{1, 1}, {1, infinite}, {infinite, infinite}, {3, 1}})});
  // This runs in replace mode, so the area of 16 shows that the square was not written to, and the
  // lock level that the exception left nothing locked.
  EXPECT_THROW(square->Union(broken.get(), false), Exception);
  EXPECT_DOUBLE_EQ(square->Area(), 16);
  EXPECT_EQ(square->LockLevel(), gisLockNone);
  // Predicates report the failure as false instead of raising, so false here does not mean that
  // the shapes are apart.
  EXPECT_FALSE(square->Intersect(broken.get()));
  EXPECT_FALSE(square->Relate(broken.get(), QStringLiteral("T")));
}
