#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"

#include "tests/gis/vector/ShapeFromParts.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// The geodesic operations against GeographicLib, recorded in tests/fixtures/shape/geodesics.txt
// (with the commands that made them).

namespace {

constexpr double DegreeForGeodesicsTest = std::numbers::pi / 180;

struct GeodesicFixtureCase
{
  QString kind;
  TGIS_Point a;
  TGIS_Point b;
  double metres = 0;
};

std::vector<GeodesicFixtureCase> readGeodesicFixture()
{
  std::vector<GeodesicFixtureCase> cases;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/shape/geodesics.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return cases;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(QLatin1Char('#')))
      continue;
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.size() != 6)
      continue;
    // Latitude first in the fixture, longitude in X here.
    cases.push_back({w[0],
                     {w[2].toDouble() * DegreeForGeodesicsTest, w[1].toDouble() * DegreeForGeodesicsTest},
                     {w[4].toDouble() * DegreeForGeodesicsTest, w[3].toDouble() * DegreeForGeodesicsTest},
                     w[5].toDouble()});
  }
  return cases;
}

} // namespace

TEST(ShapeGeodesics, DistancesMatchGeographicLib)
{
  const std::vector<GeodesicFixtureCase> cases = readGeodesicFixture();
  ASSERT_EQ(cases.size(), 31u);
  for (const GeodesicFixtureCase &c : cases) {
    if (c.kind == QLatin1String("nearest"))
      continue;
    SCOPED_TRACE((c.kind + QStringLiteral(" %1").arg(c.metres, 0, 'f', 3)).toStdString());
    if (c.kind == QLatin1String("spherical")) {
      EXPECT_NEAR(TGIS_Shape::SphericalDistance(c.a, c.b), c.metres, 1e-6);
    } else {
      // The ellipsoid's distance is a great-ellipse formula to first order in the eccentricity:
      // within a millimetre up to tens of kilometres, within 1e-5 of the geodesic beyond.
      EXPECT_NEAR(TGIS_Shape::GeodesicDistance(c.a, c.b), c.metres, std::max(1e-3, 1e-5 * c.metres));
    }
  }
}

TEST(ShapeGeodesics, SegmentFootIsClampedToTheEnds)
{
  const double d = DegreeForGeodesicsTest;
  TGIS_Point nearest{0, 0};
  // Along the equator: the foot of (5, 1) on (0, 0)-(10, 0) is (5, 0).
  double metres = TGIS_Shape::GeodesicDistanceToSegment({5 * d, 1 * d}, {0, 0}, {10 * d, 0}, nearest, false);
  EXPECT_NEAR(nearest.X, 5 * d, 1e-12);
  EXPECT_NEAR(nearest.Y, 0, 1e-12);
  EXPECT_NEAR(metres, TGIS_Shape::GeodesicDistance({5 * d, 1 * d}, {5 * d, 0}), 1e-9);
  // Beyond the end: the segment's end, unless the whole great circle is asked for.
  TGIS_Shape::GeodesicDistanceToSegment({15 * d, 1 * d}, {0, 0}, {10 * d, 0}, nearest, false);
  EXPECT_NEAR(nearest.X, 10 * d, 1e-12);
  TGIS_Shape::GeodesicDistanceToSegment({15 * d, 1 * d}, {0, 0}, {10 * d, 0}, nearest, true);
  EXPECT_NEAR(nearest.X, 15 * d, 1e-12);
}

TEST(ShapeGeodesics, NearestPointOfALineMatchesGeographicLib)
{
  TGIS_LayerVector layer;
  layer.SetCSByEPSG(4326);
  const auto line = ShapeFromPartsForTests::Make(
      gisShapeTypeArc, {ShapeFromPartsForTests::Flat({{16.0, 48.0}, {16.1, 48.05}, {16.2, 48.0}})}, gisDimensionXY,
      &layer);
  int checked = 0;
  for (const GeodesicFixtureCase &c : readGeodesicFixture()) {
    if (c.kind != QLatin1String("nearest"))
      continue;
    ++checked;
    const TGIS_Point query{c.a.X / DegreeForGeodesicsTest, c.a.Y / DegreeForGeodesicsTest};
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(query.X).arg(query.Y).toStdString());
    TGIS_Point nearest{0, 0};
    const double metres = line->Distance2PartCS(query, 0, 0, nearest);
    EXPECT_NEAR(nearest.X, c.b.X / DegreeForGeodesicsTest, 1e-9);
    EXPECT_NEAR(nearest.Y, c.b.Y / DegreeForGeodesicsTest, 1e-9);
    // The ellipsoid's own distance (a great-ellipse formula to first order) is what the kinds
    // measure with: it keeps within 1e-5 of the geodesic.
    EXPECT_NEAR(metres, c.metres, std::max(1e-3, 1e-5 * c.metres));
    // The distance between shapes narrows to the same nearest pair.
    const auto point = ShapeFromPartsForTests::Make(gisShapeTypePoint, {ShapeFromPartsForTests::Flat({query})},
                                                    gisDimensionXY, &layer);
    EXPECT_NEAR(point->Distance2ShapeCS(line.get()), metres, 1e-6);
    EXPECT_NEAR(line->Distance2ShapeCS(point.get()), metres, 1e-6);
  }
  EXPECT_EQ(checked, 5);
}
