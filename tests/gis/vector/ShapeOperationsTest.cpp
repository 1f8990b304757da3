/*
 * Runs each geometry operation on small shapes whose results can be worked out by hand. Operations
 * that return a shape give a new one by default and leave the source alone; with false as the last
 * argument they change the shape itself and return it. Shapes that an operation does not apply to
 * give a null result in the first mode. Most results are checked point by point within 1e-12,
 * since rounding may differ in the last digits.
 */
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewer.h"

#include "tests/gis/vector/ShapeFromParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// The geometry operations: parts split and joined, lines reversed, simplified and smoothed, affine
// transforms, stroked arcs, winding changes, points at a bearing and moves to a position.

namespace {

using ShapeFromPartsForTests::Flat;
using ShapeFromPartsForTests::Make;
using ShapeFromPartsForTests::PointsOf;

// Reads X and Y of one part only; tests that care about Z or M use PointsOf instead.
std::vector<TGIS_Point> flatPointsForOperationsTest(const TGIS_Shape &shape, std::int32_t part)
{
  std::vector<TGIS_Point> points;
  for (std::int32_t pos = 0; pos < shape.GetPartSize(part); ++pos)
    points.push_back(shape.GetPoint(part, pos));
  return points;
}

// The size check leaves only this helper when it fails, not the calling test, and keeps the loop
// from indexing past the end of actual.
void expectPointsForOperationsTest(const TGIS_Shape &shape, std::int32_t part, std::vector<TGIS_Point> expected)
{
  const std::vector<TGIS_Point> actual = flatPointsForOperationsTest(shape, part);
  ASSERT_EQ(actual.size(), expected.size()) << "part " << part;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].X, expected[i].X, 1e-12) << "point " << i;
    EXPECT_NEAR(actual[i].Y, expected[i].Y, 1e-12) << "point " << i;
  }
}

} // namespace

TEST(ShapeOperations, SplitGivesOneShapePerNonEmptyPart)
{
  // A shape with a single part has nothing to split and gives null, not a list of one.
  EXPECT_FALSE(Make(gisShapeTypeArc, {Flat({{0, 0}, {1, 1}})})->Split());
  // The empty middle part is skipped, so three parts give two shapes and the last part becomes
  // shape 1.
  const auto line = Make(gisShapeTypeArc, {Flat({{0, 0}, {1, 1}}), {}, Flat({{5, 5}, {6, 6}, {7, 5}})},
                         gisDimensionXYZ);
  const std::unique_ptr<TGIS_ShapeList> parts = line->Split();
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  expectPointsForOperationsTest(*(*parts)[0], 0, {{0, 0}, {1, 1}});
  expectPointsForOperationsTest(*(*parts)[1], 0, {{5, 5}, {6, 6}, {7, 5}});
  EXPECT_EQ((*parts)[1]->GetNumParts(), 1);
  EXPECT_EQ((*parts)[1]->ShapeType(), gisShapeTypeArc);
}

TEST(ShapeOperations, JoinContinuesTouchingLinesButNotRings)
{
  const auto first = Make(gisShapeTypeArc, {Flat({{0, 0}, {1, 1}})});
  const auto second = Make(gisShapeTypeArc, {Flat({{1, 1}, {2, 0}})});
  // The first line ends at (1, 1), where the second begins, which is why they can run on as one
  // part.
  const std::unique_ptr<TGIS_Shape> joined = first->Join(second.get());
  ASSERT_TRUE(joined);
  // One part; the touching point is passed on twice and the arc keeps both.
  ASSERT_EQ(joined->GetNumParts(), 1);
  expectPointsForOperationsTest(*joined, 0, {{0, 0}, {1, 1}, {1, 1}, {2, 0}});

  // The rings also touch at (1, 1), but running one into the other would no longer give two rings,
  // so they stay separate parts.
  const auto ring1 = Make(gisShapeTypePolygon, {Flat({{0, 0}, {0, 1}, {1, 1}})});
  const auto ring2 = Make(gisShapeTypePolygon, {Flat({{1, 1}, {1, 2}, {2, 2}})});
  const std::unique_ptr<TGIS_Shape> rings = ring1->Join(ring2.get());
  ASSERT_TRUE(rings);
  EXPECT_EQ(rings->ShapeType(), gisShapeTypePolygon);
  EXPECT_EQ(rings->GetNumParts(), 2);

  // A point is no partner; in replace mode the shape takes the joined geometry.
  const auto point = Make(gisShapeTypePoint, {Flat({{3, 3}})});
  EXPECT_FALSE(first->Join(point.get()));
  EXPECT_FALSE(first->Join(nullptr));
  // A refused partner gives null in replace mode too, and first must keep its own points for the
  // join that follows.
  EXPECT_FALSE(first->Join(point.get(), false));
  TGIS_ShapeResult same = first->Join(second.get(), false);
  EXPECT_EQ(same.get(), first.get());
  // Giving up the result must not delete the shape, because first still owns it and is read next.
  same.reset();
  expectPointsForOperationsTest(*first, 0, {{0, 0}, {1, 1}, {1, 1}, {2, 0}});
}

TEST(ShapeOperations, ReverseTurnsPartsAndPoints)
{
  const auto line = Make(gisShapeTypeArc, {Flat({{0, 0}, {1, 0}, {2, 0}}), Flat({{5, 5}, {6, 6}})});
  // The order of the parts turns as well as the points in them: the two-point part now comes
  // first.
  const std::unique_ptr<TGIS_Shape> reversed = line->Reverse();
  ASSERT_TRUE(reversed);
  ASSERT_EQ(reversed->GetNumParts(), 2);
  expectPointsForOperationsTest(*reversed, 0, {{6, 6}, {5, 5}});
  expectPointsForOperationsTest(*reversed, 1, {{2, 0}, {1, 0}, {0, 0}});
  EXPECT_FALSE(Make(gisShapeTypePoint, {Flat({{3, 3}})})->Reverse());

  // The points have heights 1 and 2. After reversing in place the first height is 2, so Z travels
  // with its point.
  const auto heights = Make(gisShapeTypeArc, {{{0, 0, 1, 0}, {1, 0, 2, 0}}}, gisDimensionXYZ);
  heights->Reverse(false);
  EXPECT_EQ(PointsOf(*heights)[0][0].Z, 2);
}

TEST(ShapeOperations, Simplify)
{
  // The inner points lie on the line between the ends, at distance 0, so only the ends remain.
  const auto straight = Make(gisShapeTypeArc, {Flat({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}})});
  const std::unique_ptr<TGIS_Shape> ends = straight->Simplify(0.5);
  ASSERT_TRUE(ends);
  expectPointsForOperationsTest(*ends, 0, {{0, 0}, {5, 0}});

  const std::vector<TGIS_Point> zigzag{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
  const auto wavy = Make(gisShapeTypeArc, {Flat({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}})});
  // A tolerance of 0 drops nothing.
  expectPointsForOperationsTest(*wavy->Simplify(0), 0, zigzag);
  // Points nearer than the tolerance to the last kept one go before Douglas-Peucker runs.
  const auto dense = Make(gisShapeTypeArc, {Flat({{0, 0}, {0.1, 0.5}, {1, 0}, {2, 3}, {4, 0}})});
  // (0.1, 0.5) is about 0.51 from the start and goes first. (2, 3) is 3 away from the base line
  // and stays. (1, 0) is about 0.83 from the line between (0, 0) and (2, 3), under the tolerance
  // of 1, so it goes too.
  expectPointsForOperationsTest(*dense->Simplify(1), 0, {{0, 0}, {2, 3}, {4, 0}});

  const auto point = Make(gisShapeTypeMultiPoint, {Flat({{0, 0}, {1, 1}})});
  EXPECT_FALSE(point->Simplify(1));
  // In place the shape comes back even though there was nothing to simplify, while the copying
  // call above gives null.
  EXPECT_EQ(point->Simplify(1, false).get(), point.get());
}

TEST(ShapeOperations, SmoothAddsFactorPointsPerSegment)
{
  const auto line = Make(gisShapeTypeArc, {Flat({{1, 1}, {3, 2}, {5, 1}})});
  const std::unique_ptr<TGIS_Shape> smooth = line->Smooth(4);
  ASSERT_TRUE(smooth);
  const std::vector<TGIS_Point> points = flatPointsForOperationsTest(*smooth, 0);
  // Two segments of four steps make eight points, plus the start. Index 4 is then the middle
  // vertex (3, 2), which the curve must pass through.
  ASSERT_EQ(points.size(), 9u);
  EXPECT_EQ(points.front().X, 1);
  EXPECT_NEAR(points[4].X, 3, 1e-12);
  EXPECT_NEAR(points[4].Y, 2, 1e-12);
  EXPECT_NEAR(points.back().X, 5, 1e-12);
  // The curve is symmetric about x = 3.
  EXPECT_NEAR(points[2].Y, points[6].Y, 1e-12);
  // The straight segment from (1, 1) to (3, 2) has Y = 1.5 halfway, so a higher value shows that
  // the line was really curved.
  EXPECT_GT(points[2].Y, 1.5);

  // A line starting at the origin keeps its first point too.
  const auto fromOrigin = Make(gisShapeTypeArc, {Flat({{0, 0}, {2, 1}, {4, 0}})});
  EXPECT_EQ(fromOrigin->Smooth(4)->GetPartSize(0), 9);

  const auto ring = Make(gisShapeTypePolygon, {Flat({{0, 0}, {0, 4}, {4, 4}, {4, 0}})});
  const std::unique_ptr<TGIS_Shape> round = ring->Smooth(3);
  ASSERT_TRUE(round);
  // Four segments of three points each, the ring closed where it started.
  EXPECT_EQ(round->GetPartSize(0), 13);
  EXPECT_EQ(round->GetPoint(0, 0).X, round->GetPoint(0, 12).X);
}

TEST(ShapeOperations, TransformIsAffineAroundTheOrigin)
{
  const auto line = Make(gisShapeTypeArc, {{{1, 0, 5, 7}, {2, 0, 5, 8}}}, gisDimensionXYZM);
  // A quarter turn counter-clockwise about (1, 0), then 10 up.
  const std::unique_ptr<TGIS_Shape> turned = line->Transform({1, 0, 0, 0}, 0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 10, 1);
  ASSERT_TRUE(turned);
  const auto points = PointsOf(*turned);
  EXPECT_NEAR(points[0][1].X, 1, 1e-12);
  EXPECT_NEAR(points[0][1].Y, 11, 1e-12);
  EXPECT_EQ(points[0][1].Z, 6);
  EXPECT_EQ(points[0][1].M, 8);

  // Doubles X and Y in place, so the second point's X goes from 2 to 4.
  TGIS_ShapeResult same = line->Transform({0, 0, 0, 0}, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, false);
  EXPECT_EQ(same.get(), line.get());
  same.reset();
  EXPECT_EQ(line->GetPoint(0, 1).X, 4);
}

TEST(ShapeOperations, StrokeArc)
{
  // A zero sweep adds five equal points (a multipoint keeps them all).
  TGIS_ShapeMultiPoint zero;
  zero.StrokeArc({10, 10, 0, 0}, 5, 5, 1, 1, 0);
  ASSERT_EQ(zero.GetNumPoints(), 5);
  EXPECT_NEAR(zero.GetPoint(0, 4).X, 10 + 5 * std::cos(1.0), 1e-12);
  // Y is subtracted: a growing angle runs downwards from the centre at Y = 10.
  EXPECT_NEAR(zero.GetPoint(0, 4).Y, 10 - 5 * std::sin(1.0), 1e-12);

  TGIS_ShapeArc full;
  full.Lock(gisLockExtent);
  full.StrokeArc({0, 0, 0, 0}, 2, 1, 0, 2 * std::numbers::pi, 0);
  // The caller's lock must survive the call, so that the single Unlock below still matches the
  // Lock above.
  EXPECT_EQ(full.LockLevel(), gisLockExtent);
  full.Unlock();
  // One step per degree, with the start point repeated at the end of the full turn.
  ASSERT_EQ(full.GetNumPoints(), 361);
  EXPECT_NEAR(full.GetPoint(0, 0).X, 2, 1e-12);
  // Rotation 0 runs the ellipse clockwise from the end of its long axis: a quarter on, (0, -1).
  EXPECT_NEAR(full.GetPoint(0, 90).X, 0, 1e-12);
  EXPECT_NEAR(full.GetPoint(0, 90).Y, -1, 1e-12);

  TGIS_ShapeArc half;
  // The last argument counts the steps of a full turn. Half a turn takes four of the eight, which
  // makes five points.
  half.StrokeArc({0, 0, 0, 0}, 1, 1, 0, std::numbers::pi, 0, 8);
  EXPECT_EQ(half.GetNumPoints(), 5);
}

TEST(ShapeOperations, ChangeWindingTurnsOnePart)
{
  const auto shape = Make(gisShapeTypeArc, {Flat({{0, 0}, {1, 0}}), Flat({{5, 5}, {6, 6}, {7, 7}})});
  shape->ChangeWinding(1);
  expectPointsForOperationsTest(*shape, 0, {{0, 0}, {1, 0}});
  expectPointsForOperationsTest(*shape, 1, {{7, 7}, {6, 6}, {5, 5}});
  // Only parts 0 and 1 exist, so both indexes are out of range and must leave part 1 as it is.
  shape->ChangeWinding(2);
  shape->ChangeWinding(-1);
  expectPointsForOperationsTest(*shape, 1, {{7, 7}, {6, 6}, {5, 5}});
}

TEST(ShapeOperations, AddPointBearing)
{
  const auto line = Make(gisShapeTypeArc, {Flat({{0, 0}, {0, 10}})});
  // The angle is measured from the direction of the last segment. That one runs straight up, so 0
  // goes on from (0, 10) to (0, 15).
  EXPECT_TRUE(line->AddPointBearing(0, 5));
  expectPointsForOperationsTest(*line, 0, {{0, 0}, {0, 10}, {0, 15}});
  // A right turn, then a compass bearing.
  EXPECT_TRUE(line->AddPointBearing(std::numbers::pi / 2, 2));
  EXPECT_NEAR(line->GetLastPoint().X, 2, 1e-12);
  EXPECT_NEAR(line->GetLastPoint().Y, 15, 1e-12);
  // With true the angle is counted from north, so pi goes down from Y = 15 to 12. Measured from
  // the last segment, which runs right, it would have gone left.
  EXPECT_TRUE(line->AddPointBearing(std::numbers::pi, 3, true));
  EXPECT_NEAR(line->GetLastPoint().Y, 12, 1e-12);

  // A closed ring goes on from the point before its closing one.
  const auto ring = Make(gisShapeTypePolygon, {Flat({{0, 0}, {0, 10}, {10, 10}})});
  // The last side before closing runs right from (0, 10) to (10, 10), so 5 further on is (15, 10).
  // The search below accepts it at any place in the ring.
  ASSERT_TRUE(ring->AddPointBearing(0, 5));
  bool found = false;
  for (const TGIS_Point &p : flatPointsForOperationsTest(*ring, 0))
    found = found || (std::fabs(p.X - 15) < 1e-12 && std::fabs(p.Y - 10) < 1e-12);
  EXPECT_TRUE(found);
  // Without a point there is nowhere to start from, even for a compass bearing.
  EXPECT_FALSE(TGIS_ShapeArc().AddPointBearing(0, 1, true));
}

TEST(ShapeOperations, SetPositionMovesTheCentroid)
{
  const auto square = Make(gisShapeTypePolygon, {Flat({{0, 0}, {0, 2}, {2, 2}, {2, 0}})});
  // The centroid starts at (1, 1), so every point moves by (9, 19) and the area stays 4. No lock
  // may be left behind.
  square->SetPosition({10, 20}, nullptr, 0);
  EXPECT_NEAR(square->Centroid().X, 10, 1e-12);
  EXPECT_NEAR(square->Centroid().Y, 20, 1e-12);
  EXPECT_DOUBLE_EQ(square->Area(), 4);
  EXPECT_EQ(square->LockLevel(), gisLockNone);

  TGIS_ShapePoint empty;
  // An empty point shape has no centroid to move, so it gets a point at the target.
  empty.SetPosition({3, 4}, nullptr, 0);
  ASSERT_FALSE(empty.IsEmpty());
  EXPECT_EQ(empty.GetPoint(0, 0).X, 3);

  // Snapped to the nearest shape of a layer: its nearest point becomes the target.
  TGIS_Viewer viewer;
  // The viewer owns the layer, so this reference is good only while viewer lives.
  auto &layer = *static_cast<TGIS_LayerVector *>(viewer.Add(std::make_unique<TGIS_LayerVector>()));
  TGIS_Shape *road = layer.CreateShape(gisShapeTypeArc);
  road->Lock(gisLockExtent);
  road->AddPart();
  road->AddPoint({0, 100});
  road->AddPoint({100, 100});
  road->Unlock();
  TGIS_ShapePoint marker;
  // The road runs along Y = 100, 3 away from the target and within the limit of 5, so the marker
  // lands on (50, 100).
  marker.SetPosition({50, 97}, &layer, 5);
  EXPECT_NEAR(marker.GetPoint(0, 0).X, 50, 1e-9);
  EXPECT_NEAR(marker.GetPoint(0, 0).Y, 100, 1e-9);
}
