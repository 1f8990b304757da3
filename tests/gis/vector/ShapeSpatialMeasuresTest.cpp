/*
 * Compares measures and relations of whole shapes with figures small enough to work out by hand.
 * Make builds a shape from a type and its parts, with Flat for points given by x and y alone, and
 * the table tests run one call over many such shapes. Missing and empty shapes have fixed answers
 * that depend on the call: -1 between shapes, 1.7e308 from a point, and false for the relations
 * except Disjoint.
 */
#include "gis/core/GisLists.h"
#include "gis/vector/GisShape.h"

#include "tests/gis/vector/ShapeFromParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// Distances between shapes, snapping, line-end directions, the extent test and the predicates'
// answers for nil and empty shapes.

namespace {

using ShapeFromPartsForTests::Flat;
using ShapeFromPartsForTests::Make;

// The spherical and geodesic calls take radians, longitude in X and latitude in Y, so degrees are
// multiplied by this first.
constexpr double DegreeForMeasuresTest = std::numbers::pi / 180;

} // namespace

TEST(ShapeSpatialMeasures, SphericalAndGeodesicBasics)
{
  // One degree of arc on a sphere of radius 6378137 is 6378137 * pi / 180, about 111319.49.
  EXPECT_NEAR(TGIS_Shape::SphericalDistance({0, 0}, {0, DegreeForMeasuresTest}), 111319.5, 0.1);
  const TGIS_Point vienna{16.3738 * DegreeForMeasuresTest, 48.2082 * DegreeForMeasuresTest};
  // Coincident points must give exactly 0; a formula that divides by the arc between them would
  // give NaN.
  EXPECT_EQ(TGIS_Shape::GeodesicDistance(vienna, vienna), 0);
}

TEST(ShapeSpatialMeasures, DistanceBetweenShapes)
{
  struct Case
  {
    const char *name;
    TGIS_ShapeType typeA;
    ShapeFromPartsForTests::Parts a;
    TGIS_ShapeType typeB;
    ShapeFromPartsForTests::Parts b;
    double expected;
  };
  // Each expected value rules out a simpler answer. The point inside the polygon gives 0, not its
  // distance of 1 to the edge; the multipoint gives 5 from (3, 4), not the distance to (9, 9); and
  // the two-part line gives 2 from y = 2, where its first part alone would give 10.
  const Case cases[] = {
      {"crossing lines", gisShapeTypeArc, {Flat({{0, 0}, {4, 4}})}, gisShapeTypeArc, {Flat({{0, 4}, {4, 0}})}, 0},
      {"parallel segments", gisShapeTypeArc, {Flat({{0, 0}, {4, 0}})}, gisShapeTypeArc, {Flat({{1, 1}, {3, 1}})}, 1},
      {"point to segment", gisShapeTypePoint, {Flat({{2, 3}})}, gisShapeTypeArc, {Flat({{0, 0}, {4, 0}})}, 3},
      {"point to point", gisShapeTypePoint, {Flat({{0, 0}})}, gisShapeTypeMultiPoint, {Flat({{3, 4}, {9, 9}})}, 5},
      {"point inside polygon", gisShapeTypePoint, {Flat({{1, 1}})}, gisShapeTypePolygon,
       {Flat({{0, 0}, {0, 4}, {4, 4}, {4, 0}})}, 0},
      {"polygons apart", gisShapeTypePolygon, {Flat({{0, 0}, {0, 1}, {1, 1}, {1, 0}})}, gisShapeTypePolygon,
       {Flat({{3, 0}, {3, 1}, {4, 1}, {4, 0}})}, 2},
      // The second part of the line is the near one.
      {"second part", gisShapeTypeArc, {Flat({{0, 10}, {1, 10}}), Flat({{0, 2}, {5, 2}})}, gisShapeTypeArc,
       {Flat({{0, 0}, {5, 0}})}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = Make(c.typeA, c.a);
    const auto b = Make(c.typeB, c.b);
    EXPECT_DOUBLE_EQ(a->Distance2Shape(b.get()), c.expected);
    // Asked the other way round as well, since the distance must not depend on which shape is the
    // receiver.
    EXPECT_DOUBLE_EQ(b->Distance2Shape(a.get()), c.expected);
  }
  const auto line = Make(gisShapeTypeArc, {Flat({{0, 0}, {4, 4}})});
  TGIS_ShapeArc empty;
  // Between shapes, -1 reports that nothing could be measured. A caller looking for the minimum
  // has to sort it out first, or it would win.
  EXPECT_EQ(line->Distance2Shape(nullptr), -1);
  EXPECT_EQ(line->Distance2Shape(&empty), -1);
  EXPECT_EQ(empty.Distance2Shape(line.get()), -1);
  EXPECT_EQ(line->Distance2ShapeCS(nullptr), -1);
  // From a point the answer is the huge value instead, which loses such a search without a check.
  EXPECT_EQ(empty.Distance(TGIS_Point{0, 0}, 0), 1.7e308);
  EXPECT_EQ(empty.DistanceCS(TGIS_Point{0, 0}, 0), 1.7e308);
}

TEST(ShapeSpatialMeasures, SnapPointSearchesWithinThePrecision)
{
  const auto line = Make(gisShapeTypeArc, {Flat({{0, 0}, {10, 0}}), Flat({{20, 0}, {20, 3}})});
  double dist = 0;
  // prec -5 searches within 5: nothing there keeps the point and reports 5.
  TGIS_Point snapped = line->GetSnapPoint({5, 4.5}, -5, dist);
  // The line itself is only 4.5 away, yet nothing is found, because snapping goes to vertices: the
  // nearest ones, (0, 0) and (10, 0), are about 6.73 away.
  EXPECT_EQ(snapped.X, 5);
  EXPECT_EQ(snapped.Y, 4.5);
  EXPECT_EQ(dist, 5);
  // The vertex (20, 3) is sqrt(2) away and (20, 0) is sqrt(5), so the first wins. Snapping to the
  // edge would have given (20, 2) at distance 1. The hit is in the second part, so all parts are
  // searched.
  snapped = line->GetSnapPoint({19, 2}, -5, dist);
  EXPECT_EQ(snapped.X, 20);
  EXPECT_EQ(snapped.Y, 3);
  EXPECT_DOUBLE_EQ(dist, std::sqrt(2.0));

  // Both points share X and Y, so height alone decides: from Z = 2, the second is 1 away and the
  // first 8.
  const auto heights = Make(gisShapeTypeMultiPoint, {{{0, 0, 10, 0}, {0, 0, 1, 0}}}, gisDimensionXYZ);
  const TGIS_Point3D near = heights->GetSnapPoint3D({0, 0, 2, 0}, 5, dist);
  EXPECT_EQ(near.Z, 1);
  EXPECT_EQ(dist, 1);
}

TEST(ShapeSpatialMeasures, AngleOfTheLineEnds)
{
  struct Case
  {
    ShapeFromPartsForTests::Parts parts;
    bool reverse;
    double expected;
  };
  const double pi = std::numbers::pi;
  // Angles run counter-clockwise from the x axis, from 0 up to 2 pi. Forward looks from the first
  // point to the second, reverse from the last point back to the one before it. In the two-part
  // line reverse looks from (1, 1) to (1, 0), hence 3 pi / 2; using the first part would give pi.
  // A single point has no direction and gives 0.
  const Case cases[] = {
      {{Flat({{0, 0}, {0, -1}})}, false, 3 * pi / 2},
      {{Flat({{0, 0}, {1, 0}})}, true, pi},
      {{Flat({{0, 0}, {1, 1}})}, false, pi / 4},
      {{Flat({{5, 5}, {6, 5}}), Flat({{0, 0}, {1, 0}, {1, 1}})}, true, 3 * pi / 2},
      {{Flat({{0, 0}})}, false, 0},
  };
  for (const Case &c : cases) {
    const auto line = Make(gisShapeTypeArc, c.parts);
    EXPECT_NEAR(line->GetAngle(c.reverse), c.expected, 1e-15);
  }
  EXPECT_EQ(TGIS_ShapeArc().GetAngle(false), 0);
}

TEST(ShapeSpatialMeasures, InsideExtent)
{
  const TGIS_Extent extent{0, 0, 10, 10};
  struct Case
  {
    const char *name;
    TGIS_ShapeType type;
    ShapeFromPartsForTests::Parts parts;
    TGIS_InsideType itype;
    bool expected;
  };
  // Partial needs more than a shared edge, and more than overlapping boxes: the multipoint's box
  // crosses the extent while both its points lie outside. Full accepts a box equal to the extent.
  // For the centroid type the border counts: the square from 9 to 11 has its centre on the corner
  // (10, 10), the one from 9 to 13 at (11, 11).
  const Case cases[] = {
      {"touching along an edge", gisShapeTypePolygon, {Flat({{10, 0}, {10, 10}, {20, 10}, {20, 0}})},
       gisInsideTypePartial, false},
      {"line crossing without a vertex inside", gisShapeTypeArc, {Flat({{-5, 5}, {15, 5}})}, gisInsideTypePartial,
       true},
      {"polygon around the extent", gisShapeTypePolygon, {Flat({{-5, -5}, {-5, 15}, {15, 15}, {15, -5}})},
       gisInsideTypePartial, true},
      {"box equal to the extent", gisShapeTypePolygon, {Flat({{0, 0}, {0, 10}, {10, 10}, {10, 0}})},
       gisInsideTypeFull, true},
      {"box larger than the extent", gisShapeTypeArc, {Flat({{0, 0}, {11, 10}})}, gisInsideTypeFull, false},
      {"centroid outside", gisShapeTypePolygon, {Flat({{9, 9}, {9, 13}, {13, 13}, {13, 9}})},
       gisInsideTypeCentroid, false},
      {"centroid on the corner", gisShapeTypePolygon, {Flat({{9, 9}, {9, 11}, {11, 11}, {11, 9}})},
       gisInsideTypeCentroid, true},
      {"multipoint beside", gisShapeTypeMultiPoint, {Flat({{-1, 5}, {11, 5}})}, gisInsideTypePartial, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Make(c.type, c.parts)->IsInsideExtent(extent, c.itype), c.expected);
  }
  EXPECT_FALSE(TGIS_ShapePolygon().IsInsideExtent(extent, gisInsideTypePartial));
}

TEST(ShapeSpatialMeasures, PredicatesWithNilAndEmptyShapes)
{
  const auto box = Make(gisShapeTypePolygon, {Flat({{0, 0}, {0, 4}, {4, 4}, {4, 0}})});
  TGIS_ShapePolygon empty;
  // Disjoint and Intersect stay opposites even for a nil shape.
  EXPECT_TRUE(box->Disjoint(nullptr));
  EXPECT_FALSE(box->Intersect(nullptr));
  // The casts give both list elements one type; without them the type of the braced list could not
  // be deduced.
  for (const TGIS_Shape *other : {static_cast<const TGIS_Shape *>(nullptr), static_cast<const TGIS_Shape *>(&empty)}) {
    EXPECT_FALSE(box->Equality(other));
    EXPECT_FALSE(box->Touch(other));
    EXPECT_FALSE(box->Cross(other));
    EXPECT_FALSE(box->Within(other));
    EXPECT_FALSE(box->Contains(other));
    EXPECT_FALSE(box->Overlap(other));
    EXPECT_FALSE(box->Relate(other, QStringLiteral("T")));
  }
  EXPECT_TRUE(box->Disjoint(&empty));
  // A nil shape gives no list at all, whereas a shape lying apart gives an empty one, so callers
  // must test for null before counting.
  EXPECT_EQ(box->GetCrossings(nullptr), nullptr);
}

TEST(ShapeSpatialMeasures, CrossingsOfLineworkWithSharedStretchEnds)
{
  const auto square = Make(gisShapeTypePolygon, {Flat({{0, 0}, {0, 4}, {4, 4}, {4, 0}})});
  const auto line = Make(gisShapeTypeArc, {Flat({{-1, 2}, {5, 2}})});
  std::unique_ptr<TGIS_PointList> crossings = square->GetCrossings(line.get());
  ASSERT_TRUE(crossings);
  ASSERT_EQ(crossings->Count(), 2);
  // Taking the minimum and maximum keeps the check free of the order in which crossings are
  // listed.
  EXPECT_EQ(std::min(crossings->GetPoint(0).X, crossings->GetPoint(1).X), 0);
  EXPECT_EQ(std::max(crossings->GetPoint(0).X, crossings->GetPoint(1).X), 4);

  // A stretch shared along the bottom edge, crossing three vertices of the line: its two ends only.
  const auto along = Make(gisShapeTypeArc, {Flat({{-2, -1}, {1, 0}, {2, 0}, {3, 0}, {6, -1}})});
  crossings = square->GetCrossings(along.get());
  ASSERT_TRUE(crossings);
  ASSERT_EQ(crossings->Count(), 2);
  EXPECT_EQ(std::min(crossings->GetPoint(0).X, crossings->GetPoint(1).X), 1);
  EXPECT_EQ(std::max(crossings->GetPoint(0).X, crossings->GetPoint(1).X), 3);

  const auto apart = Make(gisShapeTypeArc, {Flat({{10, 10}, {11, 11}})});
  crossings = square->GetCrossings(apart.get());
  ASSERT_TRUE(crossings);
  EXPECT_EQ(crossings->Count(), 0);
}

TEST(ShapeSpatialMeasures, IntersectAndIntersectionWithAnExtent)
{
  const auto square = Make(gisShapeTypePolygon, {Flat({{0, 0}, {0, 4}, {4, 4}, {4, 0}})});
  // The square and the extent share x and y from 2 to 4, so the area is 2 * 2 = 4. With nothing
  // shared the result is null.
  const std::unique_ptr<TGIS_Shape> clipped = square->GetIntersect({2, 2, 10, 10});
  ASSERT_TRUE(clipped);
  EXPECT_DOUBLE_EQ(clipped->Area(), 4);
  EXPECT_FALSE(square->GetIntersect({20, 20, 30, 30}));

  const std::unique_ptr<TGIS_Shape> overlay = square->GetIntersection({2, 2, 10, 10});
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->ShapeType(), gisShapeTypePolygon);
  EXPECT_DOUBLE_EQ(overlay->Area(), 4);
  EXPECT_FALSE(square->GetIntersection({20, 20, 30, 30}));
  // Neither call may leave a lock behind on the source shape, including when it returns null.
  EXPECT_EQ(square->LockLevel(), gisLockNone);
}
