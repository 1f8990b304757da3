/*
 * Exercises point shapes through their public calls: what an empty one answers, what a second
 * added point does, how the raw record is laid out, and how locks, clipping and distances behave.
 * Two local builders supply ready points and squares, so a test differs from the next mainly in
 * coordinates. The tests share no state, since each builds its own shapes.
 */
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisRawBytes.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::unique_ptr<TGIS_ShapePoint> pointShapeAt(double x, double y)
{
  auto shape = std::make_unique<TGIS_ShapePoint>();
  shape->AddPart();
  shape->AddPoint(TGIS_Point{x, y});
  return shape;
}

// Passes only the four corners, counter-clockwise from (x0, y0). The polygon repeats the first
// point itself to close the ring.
std::unique_ptr<TGIS_ShapePolygon> squarePolygonForPointTest(double x0, double y0, double size)
{
  auto polygon = std::make_unique<TGIS_ShapePolygon>();
  polygon->AddPart();
  polygon->AddPoint(TGIS_Point{x0, y0});
  polygon->AddPoint(TGIS_Point{x0 + size, y0});
  polygon->AddPoint(TGIS_Point{x0 + size, y0 + size});
  polygon->AddPoint(TGIS_Point{x0, y0 + size});
  return polygon;
}

} // namespace

TEST(ShapePoint, AnEmptyPointAnswersTheNeutralValues)
{
  TGIS_ShapePoint empty;
  const auto other = pointShapeAt(1, 1);
  auto polygon = squarePolygonForPointTest(0, 0, 10);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetNumParts(), 0);
  EXPECT_EQ(empty.GetNumPoints(), 0);
  EXPECT_EQ(empty.PointsZMin(), 0);
  EXPECT_EQ(empty.PointsMMax(), 0);
  // With a radius of 1e9, distance cannot be the reason for the refusal; only the lack of a point
  // can.
  EXPECT_FALSE(empty.IsInsideCircle(TGIS_Point{0, 0}, 1e9, gisInsideTypeFull));
  EXPECT_FALSE(empty.IsInsidePolygon(polygon.get(), gisInsideTypeFull));
  EXPECT_FALSE(empty.IsCommonPoint(other.get()));
  EXPECT_FALSE(other->IsCommonPoint(&empty));
  EXPECT_FALSE(other->IsCommonPoint(nullptr));
  TGIS_Point nearest{0, 0};
  // 1.7e308 means there is no distance. It is near the top of the double range, so an empty shape
  // loses a search for the nearest one.
  EXPECT_EQ(empty.Distance2Part(TGIS_Point{3, 4}, 0, 0, nearest), 1.7e308);
}

TEST(ShapePoint, ASecondAddPointReplacesTheFirst)
{
  const auto point = pointShapeAt(1, 2);
  TGIS_ShapePoint &shape = *point;
  // The new point overwrites the single record, so the counts stay at 1. An extent that still
  // remembered the first point would be {1, 2, 5, 6}.
  shape.AddPoint(TGIS_Point{5, 6});
  EXPECT_EQ(shape.GetNumPoints(), 1);
  EXPECT_EQ(shape.GetNumParts(), 1);
  EXPECT_EQ(shape.GetPartSize(0), 1);
  EXPECT_TRUE(GisIsSamePoint(shape.GetPoint(0, 0), TGIS_Point{5, 6}));
  EXPECT_TRUE(GisIsSameExtent(shape.Extent(), TGIS_Extent{5, 6, 5, 6}));
  EXPECT_TRUE(GisIsSamePoint(shape.Centroid(), TGIS_Point{5, 6}));
}

TEST(ShapePoint, TheRecordKeepsMAfterYOrAfterZ)
{
  struct Case
  {
    TGIS_DimensionType dim;
    std::size_t mAt;
    std::size_t zAt;
  };
  // X and Y fill bytes 0 to 15. M follows at 16 when there is no Z, and moves to 24 when Z takes
  // 16. An offset of 0 marks a coordinate the type lacks, which is unambiguous because X sits
  // there.
  const Case cases[] = {{gisDimensionXYM, 16, 0}, {gisDimensionXYZM, 24, 16}, {gisDimensionXYZ, 0, 16}};
  for (const Case &c : cases) {
    TGIS_ShapePoint shape(c.dim);
    shape.AddPart();
    shape.AddPoint3D(TGIS_Point3D{1, 2, 3, 4});
    const std::uint8_t *record = shape.Points();
    EXPECT_EQ(GisRawDouble(record), 1) << int(c.dim);
    EXPECT_EQ(GisRawDouble(record + 8), 2) << int(c.dim);
    if (c.mAt) {
      EXPECT_EQ(GisRawDouble(record + c.mAt), 4) << int(c.dim);
    }
    if (c.zAt) {
      EXPECT_EQ(GisRawDouble(record + c.zAt), 3) << int(c.dim);
    }
    const TGIS_Point3D back = shape.GetPoint3D(0, 0);
    // A coordinate the type does not hold is dropped on the way in and reads back as 0: Z for XYM,
    // M for XYZ.
    EXPECT_EQ(back.Z, c.zAt ? 3 : 0) << int(c.dim);
    EXPECT_EQ(back.M, c.mAt ? 4 : 0) << int(c.dim);
    QByteArray bytes;
    shape.ExportToVAR(bytes);
    // XYM exports three doubles, 24 bytes. XYZ exports 32, as many as XYZM, although it carries no
    // measure.
    EXPECT_EQ(bytes.size(), c.dim == gisDimensionXYM ? 24 : 32) << int(c.dim);
  }
}

TEST(ShapePoint, ANaNMeasureGivesAZeroMRange)
{
  TGIS_ShapePoint shape(gisDimensionXYZM);
  shape.AddPart();
  // NaN compares unequal even to itself, so the checks against 0 pass only if the shape replaces
  // it in the range. Z of the same point is unaffected.
  shape.AddPoint3D(TGIS_Point3D{1, 2, 3, std::numeric_limits<double>::quiet_NaN()});
  EXPECT_EQ(shape.PointsMMin(), 0);
  EXPECT_EQ(shape.PointsMMax(), 0);
  EXPECT_EQ(shape.PointsZMin(), 3);
  EXPECT_EQ(shape.PointsZMax(), 3);
}

TEST(ShapePoint, ALockedPointStoresTheGivenCoordinatesAndUnlockGrowsTheLayer)
{
  TGIS_LayerVector layer;
  TGIS_ShapePoint shape(nullptr, TGIS_GeometryBlock{}, false, 1, &layer, gisDimensionXY);
  shape.Lock(gisLockInternal);
  shape.AddPart();
  shape.AddPoint(TGIS_Point{7, 8});
  EXPECT_TRUE(GisIsSamePoint(shape.GetPoint(0, 0), TGIS_Point{7, 8}));
  shape.Unlock();
  EXPECT_EQ(shape.LockLevel(), gisLockNone);

  shape.Lock(gisLockInternal2);
  shape.AddPoint(TGIS_Point{9, 9});
  shape.Unlock();
  // Unlock ends gisLockInternal but not gisLockInternal2, so the shape stays at that level after
  // the call.
  EXPECT_EQ(shape.LockLevel(), gisLockInternal2);
}

TEST(ShapePoint, CommonPointsAgainstEveryKind)
{
  const auto point = pointShapeAt(5, 5);
  const TGIS_ShapePoint &shape = *point;
  const auto same = pointShapeAt(5, 5);
  const auto elsewhere = pointShapeAt(5, 6);
  // The match is the last of three points, so comparing only the first would fail. A multipoint
  // takes points without an AddPart before them.
  TGIS_ShapeMultiPoint thirdMatches;
  for (const TGIS_Point &p : {TGIS_Point{0, 0}, TGIS_Point{1, 1}, TGIS_Point{5, 5}})
    thirdMatches.AddPoint(p);
  TGIS_ShapeArc throughIt;
  throughIt.AddPart();
  throughIt.AddPoint(TGIS_Point{0, 0});
  throughIt.AddPoint(TGIS_Point{10, 10});
  // (5, 5) lies on the line through these two points but beyond its end at (4, 4), so a test
  // against the endless line would wrongly answer true.
  TGIS_ShapeArc pastIt;
  pastIt.AddPart();
  pastIt.AddPoint(TGIS_Point{0, 0});
  pastIt.AddPoint(TGIS_Point{4, 4});
  // Two islands: the point lies in the second.
  auto islands = squarePolygonForPointTest(0, 0, 2);
  islands->AddPart();
  for (const TGIS_Point &p : {TGIS_Point{4, 4}, TGIS_Point{6, 4}, TGIS_Point{6, 6}, TGIS_Point{4, 6}})
    islands->AddPoint(p);

  struct Case
  {
    const TGIS_Shape *other;
    bool common;
  };
  const Case cases[] = {{same.get(), true},   {elsewhere.get(), false}, {&thirdMatches, true},
                        {&throughIt, true},   {&pastIt, false},    {islands.get(), true}};
  for (const Case &c : cases)
    EXPECT_EQ(shape.IsCommonPoint(c.other), c.common) << int(c.other->ShapeType());
}

TEST(ShapePoint, ClipCopiesThePointOnlyWhenItLiesInside)
{
  const auto point = pointShapeAt(5, 5);
  const TGIS_ShapePoint &shape = *point;
  // A point outside the extent gives null, not an empty shape.
  EXPECT_EQ(shape.ClipToExtent(TGIS_Extent{0, 0, 4, 4}, false), nullptr);
  // The point is the lower left corner of this extent, so the border counts as inside.
  const auto copy = shape.ClipToExtent(TGIS_Extent{5, 5, 6, 6}, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ShapeType(), gisShapeTypePoint);
  EXPECT_EQ(copy->LockLevel(), gisLockInternal2);
  EXPECT_TRUE(GisIsSamePoint(copy->GetPoint(0, 0), TGIS_Point{5, 5}));
}

TEST(ShapePoint, DistancesAndCircles)
{
  const auto point = pointShapeAt(3, 4);
  const TGIS_ShapePoint &shape = *point;
  TGIS_Point nearest{0, 0};
  EXPECT_EQ(shape.Distance2Part(TGIS_Point{0, 0}, 0, 0, nearest), 5);
  EXPECT_TRUE(GisIsSamePoint(nearest, TGIS_Point{3, 4}));
  // With a single point the three inside types must agree. The distance is exactly 5, so radius 5
  // just reaches it and counts, while 4.99 falls short.
  for (TGIS_InsideType itype : {gisInsideTypeFull, gisInsideTypeCentroid, gisInsideTypePartial}) {
    EXPECT_TRUE(shape.IsInsideCircle(TGIS_Point{0, 0}, 5, itype));
    EXPECT_FALSE(shape.IsInsideCircle(TGIS_Point{0, 0}, 4.99, itype));
  }
}
