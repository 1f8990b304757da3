#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapePolygon.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Ellipsoidal lengths and equal-area areas against GeographicLib's GeodSolve and PROJ's
// cylindrical equal-area projection, recorded in tests/fixtures/kinds/cs_measures.txt.

namespace {

struct CSMeasureCase
{
  bool area = false;
  std::int32_t epsg = 0;
  double expected = 0;
  std::vector<TGIS_Point> points;
};

std::vector<CSMeasureCase> readCSMeasureCases()
{
  std::vector<CSMeasureCase> cases;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/kinds/cs_measures.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return cases;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QStringList words = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 5)
      continue;
    CSMeasureCase entry;
    entry.area = words[0] == QLatin1String("area");
    entry.epsg = words[1].toInt();
    entry.expected = words[2].toDouble();
    for (qsizetype i = 3; i + 1 < words.size(); i += 2)
      entry.points.push_back(TGIS_Point{words[i].toDouble(), words[i + 1].toDouble()});
    cases.push_back(entry);
  }
  return cases;
}

} // namespace

TEST(ShapeCSMeasures, LengthsMatchGeodesicsAndAreasTheEqualAreaProjection)
{
  const std::vector<CSMeasureCase> cases = readCSMeasureCases();
  ASSERT_EQ(cases.size(), 9u);
  for (const CSMeasureCase &c : cases) {
    TGIS_LayerVector layer;
    layer.SetCSByEPSG(c.epsg);
    std::unique_ptr<TGIS_Shape> shape;
    if (c.area)
      shape = std::make_unique<TGIS_ShapePolygon>(nullptr, TGIS_GeometryBlock{}, false, 1, &layer, gisDimensionXY);
    else
      shape = std::make_unique<TGIS_ShapeArc>(nullptr, TGIS_GeometryBlock{}, false, 1, &layer, gisDimensionXY);
    shape->Lock(gisLockProjection);
    shape->AddPart();
    for (const TGIS_Point &ptg : c.points)
      shape->AddPoint(ptg);
    shape->Unlock();
    SCOPED_TRACE(std::to_string(c.epsg) + " " + std::to_string(c.expected));
    if (c.area) {
      EXPECT_NEAR(shape->AreaCS(), c.expected, 1e-6 * c.expected);
    } else {
      // Segments are measured with the ellipsoid's own distance, a great-ellipse formula to first
      // order in the eccentricity: within a millimetre on short segments and within 1e-5 of the
      // geodesic over long ones.
      const double tolerance = std::max(1e-3, 1e-5 * c.expected);
      EXPECT_NEAR(shape->LengthCS(), c.expected, tolerance);
      EXPECT_NEAR(shape->PartLengthCS(0), c.expected, tolerance);
    }
  }
}

TEST(ShapeCSMeasures, WithoutAMeasurableSystemTheAnswerIsMinusOne)
{
  TGIS_LayerVector layer;
  TGIS_ShapePolygon polygon(nullptr, TGIS_GeometryBlock{}, false, 1, &layer, gisDimensionXY);
  polygon.AddPart();
  for (const TGIS_Point &ptg : {TGIS_Point{0, 0}, TGIS_Point{1, 0}, TGIS_Point{1, 1}})
    polygon.AddPoint(ptg);
  EXPECT_EQ(polygon.AreaCS(), -1);
  EXPECT_EQ(polygon.LengthCS(), -1);
  EXPECT_EQ(polygon.PartLengthCS(0), -1);

  layer.SetCSByEPSG(4326);
  EXPECT_EQ(polygon.PartLengthCS(1), -1);
  EXPECT_GT(polygon.AreaCS(), 0);
  // A polygon without a layer measures nothing.
  TGIS_ShapePolygon free;
  EXPECT_EQ(free.AreaCS(), -1);
}

TEST(ShapeCSMeasures, DistanceToAPartOnTheEllipsoid)
{
  TGIS_LayerVector layer;
  layer.SetCSByEPSG(4326);
  TGIS_ShapeArc arc(nullptr, TGIS_GeometryBlock{}, false, 1, &layer, gisDimensionXY);
  arc.AddPart();
  arc.AddPoint(TGIS_Point{10, 0});
  arc.AddPoint(TGIS_Point{11, 0});
  // One degree of latitude north of the equator's segment: the foot lies on the segment.
  TGIS_Point nearest{0, 0};
  const double distance = arc.Distance2PartCS(TGIS_Point{10.5, 1}, 0, 0, nearest);
  EXPECT_NEAR(distance, 110574.4, 1.0);
  EXPECT_NEAR(nearest.X, 10.5, 1e-9);
  EXPECT_NEAR(nearest.Y, 0, 1e-9);
  // Past the end: the end vertex.
  arc.Distance2PartCS(TGIS_Point{12, 1}, 0, 0, nearest);
  EXPECT_NEAR(nearest.X, 11, 1e-9);
  EXPECT_NEAR(nearest.Y, 0, 1e-9);
}

TEST(ShapeCSMeasures, RingDistanceLooksAtBothSegmentsBesideTheNearestVertex)
{
  TGIS_LayerVector layer;
  layer.SetCSByEPSG(4326);
  TGIS_ShapePolygon polygon(nullptr, TGIS_GeometryBlock{}, false, 1, &layer, gisDimensionXY);
  polygon.AddPart();
  for (const TGIS_Point &ptg : {TGIS_Point{0, 10}, TGIS_Point{1, 10}, TGIS_Point{1, 11}, TGIS_Point{0, 11}})
    polygon.AddPoint(ptg);
  // The vertex nearest to the query is vertex 0, (0 10). Its ring predecessor is the point before
  // the closing one, (0 11), so the meridian segment (0 11)-(0 10) is measured and wins: GeodSolve
  // gives 54768.6 m from (-0.5 10.3) to (0 10.3), the meridian's nearest point lying just north.
  TGIS_Point nearest{0, 0};
  const double distance = polygon.Distance2PartCS(TGIS_Point{-0.5, 10.3}, 0, 0, nearest);
  EXPECT_NEAR(nearest.X, 0, 1e-9);
  EXPECT_NEAR(nearest.Y, 10.3, 0.01);
  EXPECT_NEAR(distance, 54768.6, 5.0);
  // A segment along a parallel is a great circle that leaves the parallel between its ends: a
  // foot outside the segment's latitudes is moved to an end vertex.
  polygon.Distance2PartCS(TGIS_Point{0.3, 9.5}, 0, 0, nearest);
  EXPECT_EQ(nearest.Y, 10);
  // The vertex hint overrides the search: from vertex 2, (1 11), its segments reach no nearer
  // than the end (0 11).
  polygon.SetIndexDist2PartCS(2);
  polygon.Distance2PartCS(TGIS_Point{-0.5, 10.3}, 0, 0, nearest);
  EXPECT_NEAR(nearest.X, 0, 1e-9);
  EXPECT_NEAR(nearest.Y, 11, 1e-9);
  polygon.SetIndexDist2PartCS(-1);
}
